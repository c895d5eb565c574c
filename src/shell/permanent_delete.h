// Deleting files and folders for good, by descriptors: every entry is
// removed relative to its open folder (unlinkat), symbolic links are
// removed and never followed, and no other file system is entered (a mount
// point inside a folder is left, with the folder above it, and named).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plenova {

struct TDeleteFailure {
    std::string path;
    std::string reason;
};

struct TDeleteReport {
    int64_t deleted = 0;  // entries removed, folders included
    std::vector<TDeleteFailure> failures;
    bool cancelled = false;
};

// Deletes the item at path (absolute, bytes) with everything below it,
// adding to report. A vanished item is a failure "not found". Checks cancel
// and reports progress (entries removed so far) between entries.
void DeletePermanently(const std::string& path, TDeleteReport& report,
                       const std::atomic<bool>* cancel = nullptr,
                       const std::function<void(int64_t)>& progress = {});

}  // namespace plenova
