// The window's text labels. A label's text is what a screen reader speaks;
// meaning, when given, is its description ("Space Free" for a label that
// shows "78.9 GB").
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace plenova {

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text,
                 const QString& meaning = {});

}  // namespace plenova
