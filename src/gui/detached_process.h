// Programs the window starts and leaves running: itself again (New
// Instance, the restart after a reset) or itself through pkexec. Unattended
// runs (tests) record the command instead of starting it.
#pragma once

#include <QStringList>
#include <functional>

namespace plenova {

// True when the program started.
bool StartDetached(const QString& program, const QStringList& arguments);

using TProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Empty restores starting real processes.
void SetProcessStarter(TProcessStarter starter);

}  // namespace plenova
