// The MFT pass: the table is read in chunks of up to 256 records into two
// alternating buffers while TNTFS_ProcessThread decodes the previous chunk;
// then deferred extension records, orphans and the source are dealt with.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/mft/ntfs_process_thread.h"
#include "engine/ntfs_files.h"

namespace plenova {

namespace {

constexpr size_t kChunkRecords = 256;
constexpr uint64_t kProgressEveryChunks = 50;
constexpr char kTrailer2[] = "VOLDATA2";  // + volume data + drive letter
constexpr char kTrailer1[] = "VOLDATA";   // + volume data
constexpr size_t kTrailer2Size = 8 + sizeof(TNTFS_VOLUME_DATA_BUFFER) + 1;
constexpr size_t kTrailer1Size = 7 + sizeof(TNTFS_VOLUME_DATA_BUFFER);

// Reads up to size bytes at offset, retrying short reads; returns the count.
size_t ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<uint8_t*>(buffer) + done, size - done,
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::runtime_error(std::string("Read error: ") + std::strerror(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool IsPowerOfTwoIn(uint64_t value, uint64_t low, uint64_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

int32_t Percent(uint64_t done, uint64_t total) {
    return total == 0 ? 100 : static_cast<int32_t>(done * 100 / total);
}

// Bytes in a block device or image file, 0 when unknown.
uint64_t SourceByteSize(int fd) {
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) return 0;
    if (S_ISREG(info.st_mode)) return static_cast<uint64_t>(info.st_size);
    uint64_t bytes = 0;
    if (S_ISBLK(info.st_mode) && ::ioctl(fd, BLKGETSIZE64, &bytes) == 0) return bytes;
    return 0;
}

}  // namespace

// Reads the records from r on that lie together: up to 256 from a dump, up to
// the end of the table's run on a volume. A record that cannot be located on
// the volume reads as zeros, which the decoder skips.
bool TNTFS_FILES::ReadChunk(uint64_t r, uint8_t* buffer, size_t& count) {
    const size_t recordSize = FVolData.BytesPerFileRecordSegment;
    if (FMFTFile >= 0) {
        const uint64_t recordsInFile = FDumpFileSize / recordSize;
        // A dump that promises more records than it holds is cut short.
        if (recordsInFile <= r) return false;
        count = static_cast<size_t>(std::min<uint64_t>(recordsInFile - r, kChunkRecords));
        const size_t bytes = count * recordSize;
        return ReadAt(FMFTFile, buffer, bytes, r * recordSize) == bytes;
    }
    const auto at = FMFTExtentsAvailable ? GetMFTRecordPos2(r) : GetMFTRecordPos(FMFT, r);
    if (!at || at->count == 0 || FUseReadMFTFunction) {
        count = 1;
        ReadMFTRecord(r, buffer, recordSize);
        return true;
    }
    count = static_cast<size_t>(std::min<uint64_t>(at->count, kChunkRecords));
    // A volume or image that ends inside its own table is cut short.
    return ReadVolume(at->position, buffer, count * recordSize) == count * recordSize;
}

void TNTFS_FILES::OpenDumpFile() {
    FDriveLetter = u'C';
    const std::string path = Utf16ToBytes(FSource);
    FMFTFile = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FMFTFile < 0)
        throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errno));

    struct stat info {};
    FDumpFileSize = ::fstat(FMFTFile, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    const size_t fileSize = FDumpFileSize;
    FVolData = {};
    FVolData.BytesPerFileRecordSegment = 1024;
    FVolData.MftValidDataLength = static_cast<int64_t>(fileSize);
    FVolData.BytesPerCluster = 4096;
    FVolData.BytesPerSector = 512;
    FVOLDATADRIVELETTER = 0;

    char tag[8] = {};
    if (fileSize >= kTrailer1Size && ReadAt(FMFTFile, tag, 7, fileSize - kTrailer1Size) == 7 &&
        std::memcmp(tag, kTrailer1, 7) == 0) {
        ReadAt(FMFTFile, &FVolData, sizeof FVolData, fileSize - kTrailer1Size + 7);
        FVOLDATAFLAG = true;
    } else if (fileSize >= kTrailer2Size &&
               ReadAt(FMFTFile, tag, 8, fileSize - kTrailer2Size) == 8 &&
               std::memcmp(tag, kTrailer2, 8) == 0) {
        ReadAt(FMFTFile, &FVolData, sizeof FVolData, fileSize - kTrailer2Size + 8);
        FVOLDATAFLAG = true;
        uint8_t letter = 0;
        ReadAt(FMFTFile, &letter, 1, fileSize - 1);
        FVOLDATADRIVELETTER = letter;
        // A letter that is no drive letter leaves the default name "C:".
        if (std::isalpha(letter)) FDriveLetter = static_cast<char16_t>(std::toupper(letter));
    }
    FRootName = {FDriveLetter, u':'};
    // Geometry from the file decides every read and division of the pass.
    if (!IsPowerOfTwoIn(FVolData.BytesPerFileRecordSegment, 256, 65536) ||
        !IsPowerOfTwoIn(FVolData.BytesPerCluster, 256, 2 * 1024 * 1024) ||
        FVolData.MftValidDataLength < 0) {
        ::close(FMFTFile);
        FMFTFile = -1;
        throw std::runtime_error("Invalid volume data in MFT dump file \"" + path + "\"");
    }
}

void TNTFS_FILES::RunMFTPass() {
    const size_t recordSize = FVolData.BytesPerFileRecordSegment;
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kChunkRecords * recordSize),
                                       std::vector<uint8_t>(kChunkRecords * recordSize)};
    uint64_t n = static_cast<uint64_t>(FVolData.MftValidDataLength) / recordSize;
    NumMFTRecords = static_cast<int32_t>(std::min<uint64_t>(n, INT32_MAX));
    FPlaceholderLimit = n;
    // No record numbers beyond the table (nor, for a dump, beyond the file).
    uint64_t indexable = n;
    if (FSourceKind == TSourceKind::DumpFile && recordSize > 0)
        indexable = std::min<uint64_t>(indexable, FDumpFileSize / recordSize + 1);
    if (FSourceKind == TSourceKind::Volume && recordSize > 0)
        if (const uint64_t bytes = SourceByteSize(FVolumeHandle); bytes > 0)
            indexable = std::min<uint64_t>(indexable, bytes / recordSize + 1);
    FRecNoIndexLimit = std::min<uint64_t>(indexable, FRecNoIndexLimit);
    auto decoder = std::make_unique<TNTFS_ProcessThread>(*this);
    auto report = [&](int32_t percent) {
        if (!OnProgress) return;
        const int64_t folders =
            decoder ? decoder->StoredFolders() : static_cast<int64_t>(FDirList.size());
        const int64_t records =
            decoder ? decoder->StoredRecords() : static_cast<int64_t>(FFileList.size());
        OnProgress(index, percent, records - folders, folders);
    };
    uint64_t r = 0;
    auto readPercent = [&] {
        const uint64_t deferred = decoder ? decoder->DeferredRecords() : FOOSFileList.size();
        return Percent(r, n + deferred);
    };
    if (OnProgress) OnProgress(index, 0, 0, 0);

    try {
        // Room for what the source can hold, whatever its geometry claims.
        const uint64_t indexSize = std::min<uint64_t>({n, FRecNoIndexLimit, INT32_MAX});
        FFileList.reserve(indexSize);
        if (FFileListIndex.size() < indexSize) FFileListIndex.resize(indexSize, 0);
        if (FDirListIndex.size() < indexSize) FDirListIndex.resize(indexSize, 0);
        FExFileListKeys.assign(indexSize, false);

        int current = 0;
        for (uint64_t chunk = 1; r < n; ++chunk) {
            uint8_t* buffer = buffers[current].data();  // the decoder has the other one
            size_t count = 0;
            if (!ReadChunk(r, buffer, count))
                throw std::runtime_error("Did not read correct number of bytes");
            if (decoder->WasError()) throw std::runtime_error(decoder->ErrorMessage());
            decoder->ProcessRecords(r, static_cast<int32_t>(count), buffer);
            current ^= 1;
            r += count;
            if (Cancelled()) n = r;
            if (chunk % kProgressEveryChunks == 0) report(readPercent());
        }
    } catch (const std::exception& e) {
        SetError(std::string_view(e.what()));
    }

    decoder->WaitWhileBusy();
    // An error in the last chunk has no next chunk to raise it.
    if (decoder->WasError() && !WasError) SetError(std::string_view(decoder->ErrorMessage()));
    const int32_t percent = readPercent();
    decoder.reset();
    report(percent);
    ProcessOOSList();
    report(100);
    FLastParent = nullptr;  // removals below may free it
    RemoveOrphans();
    if (FDamagedRecords > 0)
        WriteLogLine("Damaged records left out: " + std::to_string(FDamagedRecords));
    CloseSource();
    FreeFreemeList();
    // The merge state serves the pass only.
    FExFileList = {};
    FExFileListKeys = {};
    FIndexFileList = {};
    FBaseFileList = {};
    FPlaceholderLimit = UINT64_MAX;
}

void TNTFS_FILES::ProcessOOSList() {
    TMFT_DECODED_RECORD scratch;
    THardLinkList links;
    for (TDeferredMFTRecord& deferred : FOOSFileList) {
        DecodeAndStore(deferred.Raw.data(), deferred.RecNo, true, scratch, links);
        deferred.Raw = {};
    }
    FOOSFileList.clear();
}

}  // namespace plenova
