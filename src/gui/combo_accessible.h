// What a screen reader hears of a drop-down list: its label and its choice
// ("Max files to display: ALL"); an editable one, its label and its text. Qt's own interface
// names such a box by its current text alone on Linux, leaving the label to
// a relation that not every reader follows.
#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace plenova {

class TComboAccessible : public QAccessibleWidget {
  public:
    explicit TComboAccessible(QComboBox* combo);

    QAccessible::Role role() const override { return QAccessible::ComboBox; }
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;

  private:
    QComboBox* Combo() const;
};

// Installs the interface for every QComboBox: one that is not editable is
// named by its accessible name (the label) and its choice, an editable one
// by its label, its text being its line edit's.
void InstallComboAccessibility();

}  // namespace plenova
