/*
 * Copies an NTFS volume's master file table into a dump file and builds the texts shown around
 * that job. DumpMFTFile checks the source, settles the overwrite question, then opens an output
 * and a store and hands the output's descriptor to SaveFileToStream. That method walks the table
 * run by run, reads each run from the volume in blocks, and appends a trailer that OpenDumpFile
 * later looks for at the end of the file. Failures inside the copy travel as exceptions and become
 * the result's error text.
 */
#include "engine/mft/mft_dump.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/mft/volume_source.h"
#include "platform/output_file.h"

namespace plenova {

namespace {

constexpr size_t kReadBuffer = size_t{2} << 20;
// With reads of up to 2 MiB, progress is reported at most about 200 MiB apart.
constexpr uint64_t kProgressEveryReads = 100;

// Gives upper-case digits without prefix or padding; 64 bits need at most 16 digits plus the
// terminator, so 20 chars suffice.
std::string Hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// Loops because write may accept only part of the data. An interrupted call is repeated, while a
// return of 0 counts as failure so that the loop cannot spin without progress.
void WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw std::runtime_error(std::string("Cannot write the dump file: ") +
                                     std::strerror(errno));
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// The search resumes behind the inserted text, so a replacement is never scanned again. The
// pattern must not be empty: it would match at every position and the loop would not end.
std::string ReplaceIgnoringCase(std::string text, const std::string& what,
                                const std::string& with) {
    for (size_t pos = 0; pos + what.size() <= text.size();) {
        bool match = true;
        for (size_t i = 0; i < what.size() && match; ++i)
            match = std::tolower(static_cast<unsigned char>(text[pos + i])) ==
                    std::tolower(static_cast<unsigned char>(what[i]));
        if (match) {
            text.replace(pos, what.size(), with);
            pos += with.size();
        } else {
            ++pos;
        }
    }
    return text;
}

// Inserts from the right, so positions still to come stay valid: 1234567 becomes 1234,567 at i = 4
// and 1,234,567 at i = 1.
std::string GroupThousands(uint64_t whole, char separator) {
    std::string digits = std::to_string(whole);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), 1, separator);
    return digits;
}

// Rounds to whole tenths before splitting, so a carry reaches the integer part: 1234.96 gives
// 12350 tenths and thus "1,235.0".
std::string OneDecimal(double value, char thousands, char decimal) {
    const auto tenths = static_cast<uint64_t>(std::llround(value * 10));
    return GroupThousands(tenths / 10, thousands) + decimal + std::to_string(tenths % 10);
}

}  // namespace

// Writes exactly FileSize bytes of table data followed by the trailer. Any failed lookup, read or
// write throws, leaving dest partly written for the caller to discard.
void TNTFS_FILES::SaveFileToStream(const TMFT_DECODED_RECORD& mft, int dest, bool UseMFTExtents) {
    // Without extents, each lookup goes through the passed record instead.
    const bool useExtents = UseMFTExtents && FMFTExtentsAvailable;
    WriteLogLine(std::string("SaveFileToStream, UseMFTExtents=") + (UseMFTExtents ? "1" : "0"));
    std::vector<uint8_t> buffer(kReadBuffer);
    const uint64_t total = mft.FileSize;
    WriteLogLine("FileSize=" + Hex(total));
    uint64_t done = 0;
    uint64_t reads = 0;
    auto report = [&](int32_t percent, uint64_t bytes) {
        if (OnProgress)
            OnProgress(index, percent, static_cast<int64_t>(bytes), static_cast<int64_t>(total));
    };
    report(0, 0);
    for (uint64_t k = 0; done < total;) {
        const auto at = useExtents ? GetClusterPos2(k) : GetClusterPos(mft, k);
        const std::string form = useExtents ? "GetClusterPos2" : "GetClusterPos";
        if (!at) {
            // There is no record-by-record query to fall back on here, and a
            // dump with a hole would be wrong without saying so.
            WriteLogLine("Failed to locate");
            throw std::runtime_error("Could not locate cluster " + std::to_string(k) +
                                     " of the master file table");
        }
        WriteLogLine(form + " nextcluster: " + Hex(k) +
                     ", location=" + Hex(static_cast<uint64_t>(at->position)) +
                     ", numclustersfromhere=" + Hex(at->count));
        // The last run is cut at the file size, not at a cluster boundary: 10 clusters of 4096
        // bytes with 10240 bytes left copy only 10240.
        uint64_t bytes = std::min<uint64_t>(at->count * FVolData.BytesPerCluster, total - done);
        int64_t position = at->position;
        while (bytes > 0) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(bytes, kReadBuffer));
            ssize_t got;
            do {
                got = ::pread(FVolumeHandle, buffer.data(), want, static_cast<off_t>(position));
            } while (got < 0 && errno == EINTR);
            // A return of 0 means the volume ended inside the table; errno says nothing then, so
            // its text is added only for negative results.
            if (got <= 0)
                throw std::runtime_error(
                    "Could not read the volume at byte " + std::to_string(position) +
                    (got < 0 ? std::string(": ") + std::strerror(errno) : std::string()));
            // A short read is fine: only the bytes received are written, and the next read
            // continues right behind them.
            WriteAll(dest, buffer.data(), static_cast<size_t>(got));
            done += static_cast<uint64_t>(got);
            bytes -= static_cast<uint64_t>(got);
            position += got;
            if (++reads % kProgressEveryReads == 0 && total != 0)
                report(static_cast<int32_t>(done * 100 / total), done);
        }
        k += at->count;
    }
    // Tag without terminator, raw volume data, one letter byte: OpenDumpFile finds these by their
    // distance from the end of the file, so size and order must match its trailer constants.
    WriteAll(dest, "VOLDATA2", 8);
    WriteAll(dest, &FVolData, sizeof FVolData);
    const char letter = static_cast<char>(FDriveLetter & 0xFF);
    WriteAll(dest, &letter, 1);
    report(100, total);
}

// The extension is checked after substitution: at 07:08:09 "dump_%T" becomes "dump_070809.mft",
// but "dump.%t" becomes "dump.070809" and stays so.
std::string ExpandDumpFileName(const std::string& value, const std::tm& start) {
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y%m%d", &start);
    std::strftime(time, sizeof time, "%H%M%S", &start);
    std::string name = ReplaceIgnoringCase(ReplaceIgnoringCase(value, "%d", date), "%t", time);
    if (!IsStreamName(name) && std::filesystem::path(name).extension().empty()) name += ".mft";
    return name;
}

TDumpResult DumpMFTFile(const TDumpRequest& request) {
    TDumpResult result;
    const auto volume = ResolveVolumeSource(request.source);
    // The window warns; a command-line run reports the reason as its error.
    auto refuse = [&](const char* warning, std::string reason) {
        if (request.fromCommandLine)
            result.error = std::move(reason);
        else
            result.warning = warning;
        return result;
    };
    // Reading the device is what running "elevated" means here.
    if (volume && ::access(volume->device.c_str(), R_OK) != 0)
        return refuse("Please restart Plenova as Administrator to dump the MFT file",
                      "Cannot read " + volume->device + ": " + std::strerror(errno));
    // A source that did not resolve skips the access check and is refused here. Testing access
    // first keeps a missing permission from being reported as a wrong file system.
    if (!volume || !HasNtfsBootSector(volume->device))
        return refuse("Please select an NTFS formatted drive.",
                      request.source + " is not an NTFS volume");
    const std::filesystem::path target(request.target);
    // Taking an error code keeps a failed directory creation from throwing outside the try block
    // below.
    std::error_code ignored;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ignored);
    // A missing confirmOverwrite callback counts as a refusal; command-line runs replace an
    // existing target without asking.
    if (std::filesystem::exists(target) && !request.fromCommandLine &&
        !(request.confirmOverwrite && request.confirmOverwrite())) {
        result.status = "MFT Dump cancelled...";
        return result;
    }

    // This text stays in the result if the copy fails, so callers must go by written or error.
    result.status = "Dumping MFT file, please wait...";
    try {
        TOutputFile output(request.target);
        TNTFS_FILES store(TSourceKind::Volume, BytesToUtf16(request.source));
        store.OnProgress = request.onProgress;
        store.SaveFileToStream(*store.GetMFTRecord(), output.Fd(), true);
        // Reached only once the trailer is written, since an exception from the copy skips it.
        output.Commit();
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    result.written = true;
    result.status = "MFT data dump complete.";
    if (!request.fromCommandLine) result.information = "MFT data dumped to file " + request.target;
    return result;
}

// The percentage is printed as passed, not derived from the byte counts: 50, 1572864 and 3145728
// give "Dumping file 50% (1.5/3.0 MB)".
std::string DumpProgressText(int percent, uint64_t done, uint64_t total, char thousands,
                             char decimal) {
    return "Dumping file " + std::to_string(percent) + "% (" +
           OneDecimal(done / 1048576.0, thousands, decimal) + "/" +
           OneDecimal(total / 1048576.0, thousands, decimal) + " MB)";
}

}  // namespace plenova
