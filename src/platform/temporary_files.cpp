#include "platform/temporary_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace plenova {

namespace {

// A fixed table the handler can read without allocating or locking: a slot
// is free, being written, or holds a path.
enum TSlotState : int { kFree = 0, kWriting = 1, kHeld = 2 };

struct TSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

constexpr int kSlots = 32;
TSlot gSlots[kSlots];

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

void RemoveAndRaise(int signal) {
    const int saved = errno;
    for (TSlot& slot : gSlots)
        if (slot.state.load(std::memory_order_acquire) == kHeld) ::unlink(slot.path);
    errno = saved;
    // SA_RESETHAND restored the default action; the signal is blocked while
    // this handler runs and takes that action as soon as it returns.
    ::raise(signal);
}

}  // namespace

TTemporaryFileMark::TTemporaryFileMark(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kWriting)) continue;
        std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
        gSlots[i].state.store(kHeld, std::memory_order_release);
        FSlot = i;
        return;
    }
}

void TTemporaryFileMark::Release() {
    if (FSlot < 0) return;
    gSlots[FSlot].state.store(kFree, std::memory_order_release);
    FSlot = -1;
}

void RemoveTemporaryFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndRaise;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace plenova
