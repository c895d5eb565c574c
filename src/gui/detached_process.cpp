/*
 * Starts a program that goes on running by itself: StartDetached logs its name, then uses the
 * starter given to SetProcessStarter or, when that is empty, QProcess.
 */
#include "gui/detached_process.h"

#include <QProcess>

#include "engine/diagnostic_log.h"

namespace plenova {

namespace {

TProcessStarter& Starter() {
    static TProcessStarter starter;
    return starter;
}

}  // namespace

void SetProcessStarter(TProcessStarter starter) {
    Starter() = std::move(starter);
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    WriteLogLine("Starting " + program.toStdString());
    if (Starter()) return Starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

}  // namespace plenova
