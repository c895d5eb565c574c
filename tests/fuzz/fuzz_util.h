// Helpers for the fuzz targets: a scratch file per process in memory-backed
// storage, and the engine's start-up state.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/name_fold.h"

namespace plenova::fuzz {

inline std::string ScratchFile(const std::string& extension) {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/plenova-fuzz-" + std::to_string(::getpid()) + extension;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline void InitOnce() {
    static const bool done = [] {
        InitNameFoldTable();
        return true;
    }();
    (void)done;
}

}  // namespace plenova::fuzz
