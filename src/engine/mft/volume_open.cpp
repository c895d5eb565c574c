// Opening an NTFS volume (block device or image) for a raw MFT pass: its
// geometry from the boot sector, the $MFT record with its runs, the volume's
// upper-case table and its free space; and locating records and clusters
// through the runs of a decoded record.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/mft/boot_sector.h"
#include "engine/mft/raw_record.h"
#include "engine/mft/volume_source.h"
#include "engine/name_fold.h"
#include "engine/ntfs_files.h"

namespace plenova {

namespace {

// Sizes the buffer OpenVolume reads the start of the table into. kLastMftExtensionRecord must stay
// below it, because an extension's number is used directly as an index into that buffer.
constexpr uint64_t kRecordsReadAtOpen = 16;
constexpr uint64_t kUpcaseRecord = 10;
constexpr uint64_t kBitmapRecord = 6;
constexpr uint64_t kLastMftExtensionRecord = 15;

[[noreturn]] void Fail(const std::string& logText, const std::string& message) {
    WriteLogLine(logText);
    throw std::runtime_error(message);
}

// Walks a run list: calls visit(first cluster on the volume, first cluster
// index in the file, length) until it returns true.
template <typename Visit>
bool WalkRuns(const std::vector<TDATA_RUN>& runs, Visit&& visit) {
    int64_t cluster = 0;
    uint64_t start = 0;
    for (const TDATA_RUN& run : runs) {
        // A relative offset counts from the first cluster of the previous run, not from its end,
        // and may be negative. Runs {100, length 8} and {relative -20, length 4} are visited as
        // (100, 0, 8) and (80, 8, 4).
        cluster = run.IsOffset ? cluster + run.Offset : run.Offset;
        if (visit(cluster, start, run.RunLength)) return true;
        start += run.RunLength;
    }
    return false;
}

}  // namespace

// Reads at an absolute byte position until the buffer is full, the source ends or an error other
// than an interrupted call occurs. The result is the number of bytes really read; a negative
// position reads none and leaves the buffer all zero.
size_t TNTFS_FILES::ReadVolume(int64_t position, uint8_t* buffer, size_t size) const {
    size_t done = 0;
    while (done < size && position >= 0) {
        const ssize_t n = ::pread(FVolumeHandle, buffer + done, size - done,
                                  static_cast<off_t>(position + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Stale bytes must never be decoded as records.
    std::memset(buffer + done, 0, size - done);
    return done;
}

// The steps build on each other: the boot sector gives the record and cluster sizes, these locate
// record 0, and its runs in FMFT let ReadTableRecord find the other records. Each failure that
// stops the opening is logged and thrown as std::runtime_error, while an unusable upper-case table
// or bitmap is tolerated.
void TNTFS_FILES::OpenVolume() {
    const std::string source = Utf16ToBytes(FSource);
    const auto resolved = ResolveVolumeSource(source);
    if (!resolved) {
        const std::string reason = "not an NTFS device, image or mount point";
        Fail("Could not open volume " + source + ", error: " + reason,
             "Could not open volume " + source + ", Error: " + reason);
    }
    FPathSeparator = resolved->separator;
    FRootName = resolved->rootName;
    FDriveLetter = u'C';
    FVolumeHandle = ::open(resolved->device.c_str(), O_RDONLY | O_CLOEXEC);
    if (FVolumeHandle < 0) {
        std::string reason = std::strerror(errno);
        if (errno == EACCES || errno == EPERM)
            reason += " (reading a volume needs root or membership in the disk group)";
        Fail("Could not open volume " + source + ", error: " + reason,
             "Could not open volume " + source + ", Error: " + reason);
    }

    uint8_t boot[kBootSectorSize];
    std::string reason = ReadVolume(0, boot, sizeof boot) == sizeof boot
                             ? ParseNtfsBootSector(boot, FVolData)
                             : std::string("cannot read the boot sector");
    if (!reason.empty())
        Fail("Could not get volume data for " + source + ", error: " + reason,
             "Could not get volume data for " + source + ", Error: " + reason);

    const size_t r = FVolData.BytesPerFileRecordSegment;
    // No runs are known yet, so the first 16 records are read as one contiguous piece from the
    // start cluster in the boot sector.
    const int64_t tableStart = int64_t{FVolData.BytesPerCluster} * FVolData.MftStartLcn;
    std::vector<uint8_t> buffer(kRecordsReadAtOpen * r);
    FMFTExtentsAvailable = false;
    WriteLogLine("GetMFTExtents");
    GetMFTExtents();
    ReadVolume(tableStart, buffer.data(), buffer.size());

    THardLinkList links;
    if (!DecodeMFTRecord(buffer.data(), FMFT, 0, links, true, false))
        Fail("Could not decode first MFT record", "Could not decode first MFT record!");

    // $MFT's own runs may continue in extension records among the first 16.
    WriteLogLine("Checking attributes");
    TMFT_DECODED_RECORD extension;
    // Runs are appended in list order because WalkRuns derives each run's place in the file by
    // adding up the lengths before it. Skipping an undecodable extension would shift every later
    // run, so the loop stops there. Record 0 is passed over, its runs being in FMFT already.
    for (const TATTRIB_RECORD& entry : FMFT.AttribList) {
        const uint64_t number = entry.FileRef & kRecordNumberMask;
        if (entry.AttribType != mft::kAttrData || number < 1 || number > kLastMftExtensionRecord)
            continue;
        if (!DecodeMFTRecord(buffer.data() + number * r, extension, number, links, true, false))
            break;
        WriteLogLine("Merging data runs");
        FMFT.DataRuns.insert(FMFT.DataRuns.end(), extension.DataRuns.begin(),
                             extension.DataRuns.end());
        FMFT.NumDataRuns += extension.NumDataRuns;
    }
    // Replaces any earlier value with the size from the table's own record; DecodeChunk derives
    // from it the record number at which decoding stops.
    FVolData.MftValidDataLength = static_cast<int64_t>(FMFT.FileSize);

    if (!ReadTableRecord(kUpcaseRecord, FMFT_UPCASE))
        Fail("Could not decode first MFT Upcase record!",
             "Could not decode first MFT Upcase record!");
    std::vector<uint8_t> upcase(kFoldTableBytes, 0);
    const size_t loaded = LoadFileDirect(FMFT_UPCASE, upcase.data(), upcase.size());
    std::u16string table(loaded / 2, u'\0');
    std::memcpy(table.data(), upcase.data(), table.size() * 2);
    // A table that could not be read whole, or that does not even upper-case
    // "a", would damage every name comparison: the current one stays.
    if (table.size() == kFoldTableEntries && table[u'a'] == u'A' && table[u'z'] == u'Z') {
        LoadNameFoldTableFromUpcase(table);
        WriteLogLine("Upcase file loaded");
    } else {
        WriteLogLine("Upcase file unreadable, keeping the current name table");
    }
    FMFT_UPCASE.Reset();
    // Finds $Bitmap through FMFT, so it has to come after the extension runs are merged.
    CountFreeClusters();
}

void TNTFS_FILES::GetMFTExtents() {
    // Linux has no query for the extents of a file on a raw volume: the table
    // is located through the runs of its own record.
    WriteLogLine("GetMFTExtents start");
    FMFTExtents.clear();
    WriteLogLine("Complete total=0");
    FMFTExtentsAvailable = false;
    WriteLogLine("FMFTExtentsAvailable=0");
}

// Finds the byte position of record n on the volume, and how many whole records from there on lie
// in the same run, so a caller can read them in one go. The result is empty when no run covers the
// record.
std::optional<TNTFS_FILES::TLocation> TNTFS_FILES::GetMFTRecordPos(const TMFT_DECODED_RECORD& rec,
                                                                   uint64_t n) const {
    const uint64_t r = FVolData.BytesPerFileRecordSegment;
    const uint64_t c = FVolData.BytesPerCluster;
    const uint64_t v = n * r / c;      // cluster of the record within the file
    const uint64_t w = n * r - v * c;  // byte offset inside that cluster
    std::optional<TLocation> found;
    WalkRuns(rec.DataRuns, [&](int64_t cluster, uint64_t start, uint64_t length) {
        if (v < start || v >= start + length) return false;
        // With 1024-byte records and 4096-byte clusters, record 5 has v = 1 and w = 1024. In a run
        // of 8 clusters from volume cluster 100 that is byte 101 * 4096 + 1024 = 414720, with (7 *
        // 4096 - 1024) / 1024 = 27 records left, numbers 5 to 31.
        found = TLocation{static_cast<int64_t>((cluster + static_cast<int64_t>(v - start)) * c + w),
                          ((start + length - v) * c - w) / r};
        return true;
    });
    return found;
}

// The same arithmetic as GetMFTRecordPos over FMFTExtents, whose entries carry their own file
// position and an absolute volume cluster, so nothing is summed up. While that list is empty,
// every lookup comes back empty.
std::optional<TNTFS_FILES::TLocation> TNTFS_FILES::GetMFTRecordPos2(uint64_t n) const {
    const uint64_t r = FVolData.BytesPerFileRecordSegment;
    const uint64_t c = FVolData.BytesPerCluster;
    const uint64_t v = n * r / c;
    const uint64_t w = n * r - v * c;
    for (const TMFT_EXTENTS& e : FMFTExtents) {
        const auto start = static_cast<uint64_t>(e.VCNStart);
        const auto length = static_cast<uint64_t>(e.VCNLength);
        if (v >= start && v < start + length)
            return TLocation{static_cast<int64_t>(c * (e.LCN + (v - start)) + w),
                             ((start + length - v) * c - w) / r};
    }
    return std::nullopt;
}

// Here k is a cluster index within the file, and the count returned is in clusters, not records.
// If 8 clusters come first and the next run holds 4 from volume cluster 80, k = 10 gives cluster
// 82 and a count of 2.
std::optional<TNTFS_FILES::TLocation> TNTFS_FILES::GetClusterPos(const TMFT_DECODED_RECORD& rec,
                                                                 uint64_t k) const {
    const uint64_t c = FVolData.BytesPerCluster;
    std::optional<TLocation> found;
    WalkRuns(rec.DataRuns, [&](int64_t cluster, uint64_t start, uint64_t length) {
        if (k < start || k >= start + length) return false;
        found = TLocation{static_cast<int64_t>(c * (k + cluster - start)), start + length - k};
        return true;
    });
    return found;
}

std::optional<TNTFS_FILES::TLocation> TNTFS_FILES::GetClusterPos2(uint64_t k) const {
    const uint64_t c = FVolData.BytesPerCluster;
    for (const TMFT_EXTENTS& e : FMFTExtents) {
        const auto start = static_cast<uint64_t>(e.VCNStart);
        const auto length = static_cast<uint64_t>(e.VCNLength);
        if (k >= start && k < start + length)
            return TLocation{static_cast<int64_t>(c * (k + e.LCN - start)), start + length - k};
    }
    return std::nullopt;
}

bool TNTFS_FILES::ReadMFTRecord(uint64_t, uint8_t* buffer, size_t size) {
    std::memset(buffer, 0, size);
    return false;
}

// Needs the runs in FMFT. False means that they do not cover the number or that the record did not
// decode; hard links found on the way are dropped.
bool TNTFS_FILES::ReadTableRecord(uint64_t number, TMFT_DECODED_RECORD& into) {
    const auto at = GetMFTRecordPos(FMFT, number);
    if (!at) return false;
    std::vector<uint8_t> raw(FVolData.BytesPerFileRecordSegment);
    ReadVolume(at->position, raw.data(), raw.size());
    THardLinkList links;
    return DecodeMFTRecord(raw.data(), into, number, links, true, false);
}

// Loads at most max bytes of a file's content into dest, which must have room for them. The file
// is treated as a table of record-sized units so that GetMFTRecordPos can locate its pieces; the
// result falls short of the wanted size when the runs end early.
size_t TNTFS_FILES::LoadFileDirect(const TMFT_DECODED_RECORD& rec, uint8_t* dest, size_t max) {
    WriteLogLine("LoadFileDirect MFT Rec No " + std::to_string(rec.RecNo));
    const size_t r = FVolData.BytesPerFileRecordSegment;
    const size_t size = std::min<uint64_t>(rec.FileSize, max);
    size_t done = 0;
    for (uint64_t index = 0; done < size;) {
        const auto at = GetMFTRecordPos(rec, index);
        if (!at || at->count == 0) break;
        // Each pass takes the rest of one run. For 131072 bytes in 1024-byte units, a first run of
        // 20 clusters of 4096 bytes gives 80 units or 81920 bytes; the next pass starts at unit 80
        // and is capped at the remaining 49152.
        const size_t bytes = std::min<uint64_t>(at->count * r, size - done);
        ReadVolume(at->position, dest + done, bytes);
        done += bytes;
        index += at->count;
    }
    return done;
}

// Free clusters: the clusters of the volume whose bit in $Bitmap is clear.
void TNTFS_FILES::CountFreeClusters() {
    TMFT_DECODED_RECORD bitmap;
    if (!ReadTableRecord(kBitmapRecord, bitmap)) return;
    const uint64_t clusters = static_cast<uint64_t>(FVolData.TotalClusters);
    // One bit per cluster, rounded up to whole bytes: 20 clusters need 3. An early return below
    // leaves FreeClusters as it was.
    std::vector<uint8_t> bits((clusters + 7) / 8, 0);
    uint64_t done = 0;
    for (uint64_t k = 0; done < bits.size();) {
        const auto run = GetClusterPos(bitmap, k);
        if (!run || run->count == 0) return;  // a bitmap we cannot read counts nothing
        const size_t bytes =
            std::min<uint64_t>(run->count * FVolData.BytesPerCluster, bits.size() - done);
        ReadVolume(run->position, bits.data() + done, bytes);
        done += bytes;
        k += run->count;
    }
    uint64_t used = 0;
    for (uint64_t i = 0; i < clusters / 8; ++i)
        used += static_cast<uint64_t>(__builtin_popcount(bits[i]));
    // Bits past the last cluster must not count as used, so a partly used last byte is read bit by
    // bit, lowest first. With 20 clusters, two bytes are counted whole and then clusters 16 to 19
    // come from the low four bits of the third.
    for (uint64_t c = clusters / 8 * 8; c < clusters; ++c)
        used += (bits[c / 8] >> (c % 8)) & 1;
    FVolData.FreeClusters = static_cast<int64_t>(clusters - used);
}

}  // namespace plenova
