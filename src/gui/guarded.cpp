/*
 * Logs an exception caught at a slot's boundary and adds a message box when memory ran out; the
 * log line goes first, so a failing box cannot lose it.
 */
#include "gui/guarded.h"

#include <QApplication>

#include "engine/diagnostic_log.h"
#include "engine/failure_text.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"

namespace plenova {

void ReportEscapedException(const std::exception& error, bool outOfMemory) {
    const std::string text = FailureText(error, "finish this step");
    WriteLogLine("Exception Message: " + text);
    if (outOfMemory)
        MessageDlg(QApplication::activeWindow(),
                   Tr("Exception:") + u' ' + QString::fromStdString(text), TMsgDlgType::Error);
}

}  // namespace plenova
