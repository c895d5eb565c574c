#include "gui/guarded.h"

#include <QApplication>

#include "engine/diagnostic_log.h"
#include "gui/message_dialog.h"

namespace plenova {

void ReportEscapedException(const std::exception& error, bool outOfMemory) {
    WriteLogLine(std::string("Exception Message: ") + error.what());
    if (outOfMemory)
        MessageDlg(QApplication::activeWindow(),
                   QStringLiteral("Exception: ") + QString::fromUtf8(error.what()),
                   TMsgDlgType::Error);
}

}  // namespace plenova
