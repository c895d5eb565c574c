#include "resultfile/result_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

namespace plenova {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string TemporaryName(const std::string& target, uint64_t salt) {
    const std::filesystem::path path(target);
    const std::string name = "." + path.filename().string() + "." + std::to_string(salt) + ".tmp";
    return (path.parent_path() / name).string();
}

}  // namespace

TResultWriter::TResultWriter(std::string target) : FTarget(std::move(target)) {
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^
                           static_cast<uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
        FTemporary = TemporaryName(FTarget, random() % 1000000000);
        // The mode lets the umask decide, as for any new file.
        FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FFd < 0 && errno != EEXIST) Fail(FTarget);
    }
    if (FFd < 0) Fail(FTarget);
    FBuffer.reserve(kBufferSize + (1 << 16));
}

TResultWriter::~TResultWriter() {
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(FTemporary.c_str());
    }
}

void TResultWriter::Flush() {
    const char* data = FBuffer.data();
    size_t left = FBuffer.size();
    while (left > 0) {
        const ssize_t written = ::write(FFd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(FTarget);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    FBuffer.clear();
}

void TResultWriter::Commit() {
    Flush();
    if (::fsync(FFd) != 0) Fail(FTarget);
    if (::close(FFd) != 0) {
        FFd = -1;
        ::unlink(FTemporary.c_str());
        Fail(FTarget);
    }
    FFd = -1;
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) {
        const int error = errno;
        ::unlink(FTemporary.c_str());
        errno = error;
        Fail(FTarget);
    }
}

void CreateParentFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
}

}  // namespace plenova
