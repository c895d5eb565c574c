/*
 * Moves a living widget tree to another interface language without rebuilding it.
 * RetranslateWidgetTexts first captures the English behind the texts it finds, then runs
 * switchLanguage, then writes the new translations. The capture has to come first because
 * EnglishOfShown is given texts in the old language. The English comes from properties left by the
 * previous pass if the text is unchanged since, and is otherwise worked back from what is shown.
 * Widgets marked by MarkUserText keep their contents, but their tips and accessible names still
 * change.
 */
#include "gui/interface_retranslation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <vector>

#include "gui/catalogue_translator.h"
#include "gui/gui_text.h"

namespace plenova {

namespace {

const char kUserText[] = "plenovaUserText";
const QString kDots = QStringLiteral("...");
const char kDisplayTB[] = "Display TB values";

enum class TField {
    ActionText,
    ActionToolTip,
    ActionStatusTip,
    ButtonText,
    LabelText,
    GroupTitle,
    TabText,
    TabToolTip,
    ComboItem,
    Placeholder,
    ToolTip,
    StatusTip,
    AccessibleName,
    AccessibleDescription,
    WindowTitle,
};

// One text of one object: where it is and what it says in English.
struct TShownText {
    // Becomes null when the object is destroyed, so Apply can skip an object that did not outlive
    // the language switch.
    QPointer<QObject> object;
    TField field;
    int index = 0;
    QString english;
};

// The static casts rely on the caller pairing each field with its class, as CaptureAction and
// CaptureWidget do. For an action, widget is null, and the action cases do not use it. The index
// matters only for tabs and combo items.
QString Get(QObject* object, TField field, int index) {
    auto* widget = qobject_cast<QWidget*>(object);
    switch (field) {
        case TField::ActionText:
            return static_cast<QAction*>(object)->text();
        case TField::ActionToolTip:
            return static_cast<QAction*>(object)->toolTip();
        case TField::ActionStatusTip:
            return static_cast<QAction*>(object)->statusTip();
        case TField::ButtonText:
            return static_cast<QAbstractButton*>(object)->text();
        case TField::LabelText:
            return static_cast<QLabel*>(object)->text();
        case TField::GroupTitle:
            return static_cast<QGroupBox*>(object)->title();
        case TField::TabText:
            return static_cast<QTabWidget*>(object)->tabText(index);
        case TField::TabToolTip:
            return static_cast<QTabWidget*>(object)->tabToolTip(index);
        case TField::ComboItem:
            return static_cast<QComboBox*>(object)->itemText(index);
        case TField::Placeholder:
            return static_cast<QLineEdit*>(object)->placeholderText();
        case TField::ToolTip:
            return widget->toolTip();
        case TField::StatusTip:
            return widget->statusTip();
        case TField::AccessibleName:
            return widget->accessibleName();
        case TField::AccessibleDescription:
            return widget->accessibleDescription();
        case TField::WindowTitle:
            return widget->windowTitle();
    }
    return {};
}

// The counterpart of Get, with the same pairing of field and class. A new TField needs a case in
// both: one lacking in Get reads as empty, and Add then drops it.
void Set(QObject* object, TField field, int index, const QString& text) {
    auto* widget = qobject_cast<QWidget*>(object);
    switch (field) {
        case TField::ActionText:
            return static_cast<QAction*>(object)->setText(text);
        case TField::ActionToolTip:
            return static_cast<QAction*>(object)->setToolTip(text);
        case TField::ActionStatusTip:
            return static_cast<QAction*>(object)->setStatusTip(text);
        case TField::ButtonText:
            return static_cast<QAbstractButton*>(object)->setText(text);
        case TField::LabelText:
            return static_cast<QLabel*>(object)->setText(text);
        case TField::GroupTitle:
            return static_cast<QGroupBox*>(object)->setTitle(text);
        case TField::TabText:
            return static_cast<QTabWidget*>(object)->setTabText(index, text);
        case TField::TabToolTip:
            return static_cast<QTabWidget*>(object)->setTabToolTip(index, text);
        case TField::ComboItem:
            return static_cast<QComboBox*>(object)->setItemText(index, text);
        case TField::Placeholder:
            return static_cast<QLineEdit*>(object)->setPlaceholderText(text);
        case TField::ToolTip:
            return widget->setToolTip(text);
        case TField::StatusTip:
            return widget->setStatusTip(text);
        case TField::AccessibleName:
            return widget->setAccessibleName(text);
        case TField::AccessibleDescription:
            return widget->setAccessibleDescription(text);
        case TField::WindowTitle:
            return widget->setWindowTitle(text);
    }
}

// The dynamic properties that remember, per text, the English it was set
// from and what was shown: a text shown unchanged since keeps its English
// even where two English texts share one translation.
QByteArray MemoryName(const char* what, TField field, int index) {
    // The "Shown" text of a label gives plenovaShown_4_0, as LabelText is the fifth enumerator,
    // counted from 0, and a label uses index 0.
    return QByteArray("plenova") + what + '_' + QByteArray::number(int(field)) + '_' +
           QByteArray::number(index);
}

// "Caption: value": the caption is a program text, the value is not.
qsizetype CaptionEnd(const QString& text) {
    // The result includes the colon but not the space: "Files: 12" gives 6, which splits it into
    // "Files:" and " 12". A text without ": ", or starting with it, gives -1.
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    return colon > 0 ? colon + 1 : -1;
}

// Tries the whole text, then the text without its closing dots, then the caption alone. An answer
// equal to the input counts as not found, and the dots or the value are put back untouched.
QString EnglishCaption(const QString& shown) {
    const QString english = EnglishOfShown(shown);
    if (english != shown) return english;
    if (shown.endsWith(kDots)) return EnglishOfShown(shown.chopped(kDots.size())) + kDots;
    if (const qsizetype end = CaptionEnd(shown); end > 0)
        return EnglishOfShown(shown.left(end)) + shown.mid(end);
    return shown;
}

class TCapture {
  public:
    void Add(QObject* object, TField field, int index = 0) {
        const QString shown = Get(object, field, index);
        if (shown.trimmed().isEmpty()) return;
        const QVariant remembered = object->property(MemoryName("Shown", field, index));
        // If the program has set another text since the last pass, it no longer equals the
        // remembered one, and its English is looked up afresh.
        const QString english =
            remembered.isValid() && remembered.toString() == shown
                ? object->property(MemoryName("English", field, index)).toString()
                : EnglishCaption(shown);
        FTexts.push_back({object, field, index, english});
    }

    void Apply() const {
        for (const TShownText& text : FTexts) {
            if (!text.object) continue;
            const QString translated = TranslatedCaption(text.english);
            // A text that is already right is not set again, but its memory is still written
            // below, as the next pass compares against it.
            if (Get(text.object, text.field, text.index) != translated)
                Set(text.object, text.field, text.index, translated);
            text.object->setProperty(MemoryName("English", text.field, text.index), text.english);
            text.object->setProperty(MemoryName("Shown", text.field, text.index), translated);
        }
    }

  private:
    std::vector<TShownText> FTexts;
};

// The tip Qt makes of an action's text: no dots, no accelerator marks.
QString TipOfText(QString text) {
    text.remove(kDots);
    // After a removal the next character slides into place i and is stepped over, so "&&" keeps
    // one "&", while "&Save" becomes "Save".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'&') text.remove(i, 1);
    return text.trimmed();
}

// Only a tip that differs from the derived one is captured. Writing a derived tip back with
// setToolTip would fix it, and it would stop following later changes of the text.
void CaptureAction(TCapture& capture, QAction* action) {
    if (action->isSeparator()) return;
    capture.Add(action, TField::ActionText);
    // A tip Qt derives from the text follows the text by itself.
    if (action->toolTip() != TipOfText(action->text())) capture.Add(action, TField::ActionToolTip);
    capture.Add(action, TField::ActionStatusTip);
}

// Looks up through the parents, so a mark on a combo box also covers its line edit, and a mark on
// a container covers everything inside it.
bool IsUserText(const QObject* object) {
    for (; object; object = object->parent())
        if (object->property(kUserText).toBool()) return true;
    return false;
}

void CaptureWidget(TCapture& capture, QWidget* widget) {
    // Names and hints are the program's own even where the contents are not.
    capture.Add(widget, TField::ToolTip);
    capture.Add(widget, TField::StatusTip);
    capture.Add(widget, TField::AccessibleName);
    capture.Add(widget, TField::AccessibleDescription);
    if (widget->isWindow()) capture.Add(widget, TField::WindowTitle);
    // What follows is contents: button and label texts, group titles, tabs, combo items and
    // placeholders of marked widgets are left alone.
    if (IsUserText(widget)) return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        capture.Add(button, TField::ButtonText);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        capture.Add(label, TField::LabelText);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        capture.Add(group, TField::GroupTitle);
    else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
        // The index is part of the memory's name, so a different text found at a tab's old place
        // fails the comparison in Add and gets a new lookup.
        for (int i = 0; i < tabs->count(); ++i) {
            capture.Add(tabs, TField::TabText, i);
            capture.Add(tabs, TField::TabToolTip, i);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            capture.Add(combo, TField::ComboItem, i);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        capture.Add(edit, TField::Placeholder);
    }
}

}  // namespace

QString TranslatedCaption(const QString& english) {
    const QString translated = TrText(english);
    if (translated != english) return translated;
    // This returns whether or not the shorter text has a translation, so a text that ends in dots
    // never reaches the caption split below.
    if (english.endsWith(kDots)) return TrText(english.chopped(kDots.size())) + kDots;
    if (const qsizetype end = CaptionEnd(english); end > 0)
        return TrText(english.left(end)) + english.mid(end);
    // A catalogue without the TB command's text gets its GB wording.
    if (english == QLatin1String(kDisplayTB)) {
        // The translated GB text has its "GB" turned into "TB". A translation that does not
        // contain those letters cannot be adapted, and the English text is returned.
        const QString gb = Tr("Display GB values");
        if (gb.contains(QLatin1String("GB")))
            return QString(gb).replace(QLatin1String("GB"), QLatin1String("TB"));
    }
    return translated;
}

// Has to be set before a retranslation pass to count. The owner of a marked widget must renew any
// program words among its contents itself, as THistoryCombo does with its clear entry.
void MarkUserText(QWidget& widget) {
    widget.setProperty(kUserText, true);
}

void RetranslateWidgetTexts(QWidget& root, const std::function<void()>& switchLanguage) {
    TCapture capture;
    // findChildren searches all levels below root but leaves out root itself, hence the separate
    // CaptureWidget call for it.
    for (QAction* action : root.findChildren<QAction*>())
        CaptureAction(capture, action);
    CaptureWidget(capture, &root);
    for (QWidget* widget : root.findChildren<QWidget*>())
        CaptureWidget(capture, widget);
    // Objects created from here on are not in the capture and must already be made in the new
    // language.
    switchLanguage();
    capture.Apply();
}

}  // namespace plenova
