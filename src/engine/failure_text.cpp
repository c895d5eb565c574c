/*
 * Turns a failure into one line for the user: exceptions that mean memory ran out go to
 * NotEnoughMemoryText, which adds the resident size when it can be read, and others keep their own
 * message.
 */
#include "engine/failure_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <stdexcept>

namespace plenova {

namespace {

// Resident memory from /proc/self/statm, read without allocating (the
// heap is what ran out); 0 when it cannot be read.
uint64_t ResidentBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128] = {};
    // One byte stays unread so the zeroed buffer is still NUL-terminated for sscanf.
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long size = 0, resident = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    // The count is in pages: 2560 pages of 4096 bytes are 10485760 bytes, shown as 10 MB.
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::string NotEnoughMemoryText(std::string_view task) {
    std::string text = "not enough memory to ";
    text += task;
    if (const uint64_t resident = ResidentBytes(); resident > 0)
        text += " (" + std::to_string(resident >> 20) + " MB in use)";
    return text;
}

std::string FailureText(const std::exception& error, std::string_view task) {
    if (dynamic_cast<const std::bad_alloc*>(&error) ||
        dynamic_cast<const std::length_error*>(&error))
        return NotEnoughMemoryText(task);
    return error.what();
}

}  // namespace plenova
