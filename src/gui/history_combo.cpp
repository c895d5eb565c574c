/*
 * Keeps the drop-down items a copy of FHistory, which holds their order and ends with the clear
 * entry. Typed text enters through CommitText, on Enter or when the event filter sees the focus
 * leave; a picked item goes through OnChosen. Both change FHistory, rebuild the list with
 * ShowItems and then emit HistoryChanged. SetHistory and a language change rebuild the list
 * without that signal.
 */
#include "gui/history_combo.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "engine/file_name_encoding.h"
#include "filter/filter_parse.h"
#include "gui/gui_text.h"
#include "gui/interface_retranslation.h"

namespace plenova {

THistoryCombo::THistoryCombo(const QString& objectName, const QString& accessibleName,
                             QWidget* parent)
    : QComboBox(parent), FHistory(Tr("Clear")) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setEditable(true);
    // Otherwise Qt would insert the typed text on Enter by itself, and the items would no longer
    // match FHistory.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(TSearchHistory::kMaxItems);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(16);
    lineEdit()->setObjectName(objectName + QStringLiteral("Edit"));
    lineEdit()->installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, &THistoryCombo::OnChosen);
    // Enter keeps what was typed, as leaving the box does.
    connect(lineEdit(), &QLineEdit::returnPressed, this, &THistoryCombo::CommitText);
    // The items are the user's, filled again here after a language switch.
    MarkUserText(*this);
    ShowItems();
}

void THistoryCombo::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    FHistory.SetClearWord(Tr("Clear"));
    ShowItems();
}

// Clearing and refilling an editable combo box changes its edit text and current index, so the
// text is put back afterwards and the box's signals are held meanwhile.
void THistoryCombo::ShowItems() {
    const QString text = currentText();
    const bool blocked = blockSignals(true);
    clear();
    addItems(FHistory.Items());
    setCurrentIndex(-1);
    setEditText(text);
    blockSignals(blocked);
}

void THistoryCombo::SetHistory(const std::vector<std::string>& items) {
    FHistory.ResetSearchHistory();
    // Each Add goes on top, so the oldest is added first: for "a", "b" the calls are b, then a,
    // and "a" ends up on top.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        FHistory.Add(QString::fromStdString(*it));
    ShowItems();
}

std::vector<std::string> THistoryCombo::History() const {
    std::vector<std::string> items;
    // Stops one short of the end to leave out the clear entry: three items give two, and an
    // emptied history gives none.
    for (qsizetype i = 0; i + 1 < FHistory.Items().size(); ++i)
        items.push_back(FHistory.Items()[i].toStdString());
    return items;
}

void THistoryCombo::SetText(const QString& text) {
    setEditText(text);
}

void THistoryCombo::CommitText() {
    const std::u16string typed = currentText().toStdU16String();
    const QString normalised = QString::fromStdU16String(NormaliseSeparators(typed)).trimmed();
    if (normalised.isEmpty()) return;
    if (normalised != currentText()) setEditText(normalised);
    // Text already on top changes nothing, so leaving the box after Enter does not emit
    // HistoryChanged a second time.
    if (FHistory.Items().indexOf(normalised) == 0) return;
    FHistory.Add(normalised);
    ShowItems();
    emit HistoryChanged();
}

void THistoryCombo::OnChosen(int index) {
    if (!isEnabled()) return;
    if (FHistory.IsClearEntry(index)) {
        const QString text = lineEdit()->text();
        FHistory.ResetSearchHistory();
        ShowItems();
        // Picking the clear entry can leave its own caption in the box; that is blanked, while
        // other text stays. After the reset the clear entry is the front item.
        setEditText(text == FHistory.Items().front() ? QString() : text);
        emit HistoryChanged();
        return;
    }
    const QString text = FHistory.Choose(index);
    // Once the list has closed: the item moves to the top.
    QTimer::singleShot(0, this, [this, text] {
        ShowItems();
        setEditText(text);
        lineEdit()->setFocus();
        emit HistoryChanged();
    });
}

bool THistoryCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusOut) CommitText();
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
            showPopup();
            // The key is consumed, so Down opens the list instead of also stepping to another
            // item.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace plenova
