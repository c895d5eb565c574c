// An edit box with the drop-down history of its earlier texts (the file
// search and the two filter boxes): leaving the box puts its normalised text
// on top; choosing an item copies it into the box and moves it to the top;
// the last item, "<Clear>", empties the history; Down opens the list.
#pragma once

#include <QComboBox>

#include "views/search_history.h"

namespace plenova {

class THistoryCombo : public QComboBox {
    Q_OBJECT
  public:
    THistoryCombo(const QString& objectName, const QString& accessibleName,
                  QWidget* parent = nullptr);

    // Replaces the history (newest first) without touching the text.
    void SetHistory(const std::vector<std::string>& items);
    // The entries, newest first, without the clear entry.
    std::vector<std::string> History() const;
    QString Text() const { return currentText(); }
    void SetText(const QString& text);
    // The text as it is now goes on top of the history (leaving the box).
    void CommitText();

  signals:
    // The history changed in a way the configuration keeps.
    void HistoryChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void ShowItems();
    void OnChosen(int index);

    TSearchHistory FHistory;
};

}  // namespace plenova
