// What the window benchmarks share: a clock in milliseconds, resident
// memory, the longest stall of the event loop, waiting for the window and
// printing a row of the Markdown table.
#pragma once

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace plenova::bench {

using TClock = std::chrono::steady_clock;

inline double Ms(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double MsSince(TClock::time_point start) {
    return Ms(TClock::now() - start);
}

inline long RssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Longest time the event loop did not come round, from a 5 ms timer.
class TStallMonitor : public QObject {
  public:
    TStallMonitor() {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const auto now = TClock::now();
            if (FLast != TClock::time_point{}) FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        FTimer.start();
    }
    double LongestMs() const { return std::max(0.0, Ms(FLongest) - 5.0); }
    void Reset() {
        FLongest = {};
        FLast = {};
    }

  private:
    QTimer FTimer;
    TClock::time_point FLast{};
    TClock::duration FLongest{};
};

// Runs the event loop until done() holds; the benchmark drives the window
// from outside, as a user's events would.
template <class Done>
void RunUntil(Done done) {
    while (!done())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

inline void Row(const char* what, double value, const char* unit, const char* target) {
    std::printf("| %s | %.0f %s | %s |\n", what, value, unit, target);
}

}  // namespace plenova::bench
