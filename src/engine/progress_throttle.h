// Thins out progress reports for a display: a report is shown when it
// completes the work, raises the percentage, or comes a second or more after
// the last one shown (so a stalled or falling value refreshes once a second).
#pragma once

#include <chrono>

namespace plenova {

class TProgressThrottle {
  public:
    bool ShouldShow(int percent, std::chrono::steady_clock::time_point now) {
        if (percent < 100 && percent <= FShown &&
            now - FLastProgressUpdate < std::chrono::seconds(1))
            return false;
        FShown = percent;
        FLastProgressUpdate = now;
        return true;
    }

  private:
    int FShown = -1;
    std::chrono::steady_clock::time_point FLastProgressUpdate{};
};

}  // namespace plenova
