// A window's texts put into another language while it stays open: every
// caption, hint, tab, combo item and accessible name of a widget tree is
// traced back to its English text in the language it is shown in, the
// language is switched, and each is set again in the new one. Texts that
// are no program text (names, numbers, paths, texts composed of parts) are
// left as they are; their owners compose them again on the LanguageChange
// event. The contents of widgets marked with MarkUserText (a combo of
// targets, a history) are passed over; their names and hints are not.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plenova {

void RetranslateWidgetTexts(QWidget& root, const std::function<void()>& switchLanguage);

// The translation of an English caption; "Colors..." is that of "Colors"
// with "..." (the commands that open a dialog).
QString TranslatedCaption(const QString& english);

// Leaves a widget's contents (text, items) to its owner: they are data, or
// it fills them again after a switch.
void MarkUserText(QWidget& widget);

}  // namespace plenova
