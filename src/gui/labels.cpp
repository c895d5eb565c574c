/*
 * Makes labels owned by their parent and fixed to plain text, so angle brackets in a shown name
 * aren't markup.
 */
#include "gui/labels.h"

#include <QLabel>

namespace plenova {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, const QString& meaning) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    if (!meaning.isEmpty()) label->setAccessibleDescription(meaning);
    return label;
}

}  // namespace plenova
