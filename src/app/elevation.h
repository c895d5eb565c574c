// Running with read access to NTFS devices: what "elevated" means on Linux.
// A process that needs it relaunches itself through pkexec with the same
// arguments plus the relaunch marker.
#pragma once

#include <string>
#include <vector>

namespace plenova {

// The executable file a program name runs: the name itself when it holds a
// "/", else the first one on PATH; empty when there is none.
std::string ProgramOnPath(const std::string& name);

// The program being run (/proc/self/exe).
std::string SelfExecutable();

// The relaunched program and its arguments: self, every argument as given,
// then "--runningas".
std::vector<std::string> ElevatedArguments(const std::string& self,
                                           const std::vector<std::string>& arguments);

// pkexec can be started and someone can answer its password prompt (a
// display or a terminal).
bool CanRelaunchElevated();

// The window's relaunch: pkexec starts "env" with the display variables of
// this session (pkexec clears the environment) and the request to say when
// the window is up, then the program. Without them the relaunched window
// could not open.
std::vector<std::string> WindowRelaunchCommand(const std::string& self,
                                               const std::vector<std::string>& arguments);

// The message when a device cannot be read and no relaunch can help.
std::string DeviceAccessMessage(const std::string& device);

}  // namespace plenova
