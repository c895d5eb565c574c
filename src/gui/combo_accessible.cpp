/*
 * Answers a screen reader's questions about a combo box from the live widget, keeping no copy of
 * its state. InstallComboAccessibility registers ComboFactory with Qt, which calls it when an
 * object's interface is first asked for. The child methods share one numbering, 0 for the list and
 * 1 for the line edit, and have to change together.
 */
#include "gui/combo_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace plenova {

TComboAccessible::TComboAccessible(QComboBox* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {}

QComboBox* TComboAccessible::Combo() const {
    return static_cast<QComboBox*>(widget());
}

QString TComboAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            // An editable box: its text is read from its line edit.
            if (Combo()->isEditable()) return Combo()->accessibleName();
            // Without a label the choice stands alone, so the name does not begin with a bare
            // colon; label "Size" and choice "ALL" give "Size: ALL".
            if (Combo()->accessibleName().isEmpty()) return Combo()->currentText();
            return Combo()->accessibleName() + QStringLiteral(": ") + Combo()->currentText();
        case QAccessible::Value:
            return Combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State TComboAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Combo()->view()->isVisible();
    s.collapsed = !s.expanded;
    s.hasPopup = true;
    return s;
}

// The list that drops down and, in an editable box, the line edit, as Qt's
// own interface offers them.
int TComboAccessible::childCount() const {
    return Combo()->isEditable() && Combo()->lineEdit() ? 2 : 1;
}

QAccessibleInterface* TComboAccessible::child(int index) const {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && childCount() == 2)
        return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
}

int TComboAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    if (child->object() == Combo()->view()) return 0;
    // The isEditable test matters: a plain box has a null line edit, which a child without an
    // object would equal.
    if (Combo()->isEditable() && child->object() == Combo()->lineEdit()) return 1;
    return -1;
}

QStringList TComboAccessible::actionNames() const {
    return {showMenuAction(), pressAction()};
}

void TComboAccessible::doAction(const QString& name) {
    if (name == showMenuAction() || name == pressAction()) Combo()->showPopup();
}

namespace {

QAccessibleInterface* ComboFactory(const QString& key, QObject* object) {
    // Null lets Qt go on looking for an interface elsewhere. Qt tries the class names from the
    // most derived up, so subclasses arrive here under this key too.
    if (key != QLatin1String("QComboBox")) return nullptr;
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo) return nullptr;
    return new TComboAccessible(combo);
}

}  // namespace

void InstallComboAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(ComboFactory);
}

}  // namespace plenova
