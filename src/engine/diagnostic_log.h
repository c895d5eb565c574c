// The optional diagnostic log: one line per call, appended to a file named
// after the process start time in $XDG_STATE_HOME/Plenova3/DebugLogs. Off
// unless the program was started with debug=1; when off, a call costs one test.
#pragma once

#include <string>
#include <string_view>

namespace plenova {

// Switches logging on or off. Start-up calls it once, from the debug option;
// switching on resolves the log folder from the environment at that moment.
void EnableDiagnosticLog(bool on);
bool DiagnosticLogEnabled();

// Full path of this process's log file (valid once logging is on).
std::string DiagnosticLogFilePath();

// Writes "yyyymmdd hhnnss L<level> <text>" and CR LF under a process-wide
// lock, opening and closing the file each time. Creates the log folder with
// its parents when the file does not exist yet. Throws std::system_error when
// the folder or file cannot be created or written.
void WriteLogLine(std::string_view text, int level = 0);
void WriteLogLine(std::u16string_view text, int level = 0);

}  // namespace plenova
