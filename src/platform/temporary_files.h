// Temporary files that must not outlive the program: an interrupt, a
// termination request or a hang-up while one exists removes it before the
// program ends with the status that signal gives.
#pragma once

#include <string>

namespace plenova {

// Holds a path for the signal handlers while it lives. A path longer than
// the handlers' table holds is not held (such a path cannot be created).
class TTemporaryFileMark {
  public:
    explicit TTemporaryFileMark(const std::string& path);
    ~TTemporaryFileMark() { Release(); }
    TTemporaryFileMark(const TTemporaryFileMark&) = delete;
    TTemporaryFileMark& operator=(const TTemporaryFileMark&) = delete;

    // The file is gone or in its place: the handlers forget it.
    void Release();

  private:
    int FSlot = -1;
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP where a signal is
// left at its default action (an ignored hang-up, as under
// nohup, stays ignored). The handler removes the marked files, then the
// signal takes its default action.
void RemoveTemporaryFilesOnSignals();

}  // namespace plenova
