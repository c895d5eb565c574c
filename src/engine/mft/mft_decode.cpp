// Decoding of one raw FILE record into a TMFT_DECODED_RECORD: fixups,
// deferral of early extension records, the attribute walk, additional names
// (hard links) and the cluster exchange between extension and base records.
#include <algorithm>
#include <cmath>

#include "engine/date_time.h"
#include "engine/mft/raw_record.h"
#include "engine/name_fold.h"
#include "engine/ntfs_files.h"
#include "engine/saturating.h"

namespace plenova {

using mft::TRawRecord;

namespace {

// Cuts a file reference to the low 32 bits of its record number, which also drops the sequence
// number in the top 16 bits.
constexpr uint64_t kLow32 = 0xFFFFFFFFull;

// Identifies a name within its folder: the parent number in hex without leading zeros, then the
// name. Parent 0x2F and "a.txt" give "2Fa.txt" before folding; parent 0 still gives the digit "0".
std::u16string HardLinkKey(uint64_t parent, std::u16string_view name) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string key;
    key.reserve(17 + name.size());
    bool started = false;
    for (int shift = 60; shift >= 0; shift -= 4) {
        const unsigned digit = (parent >> shift) & 0xF;
        started = started || digit != 0 || shift == 0;
        if (started) key.push_back(kHex[digit]);
    }
    key.append(name);
    FoldText(key);  // keys compare without regard to case
    return key;
}

// A date of 0 or less counts as unset and never overwrites one the receiver already has.
void CopyPositiveDates(const TMFT_RECORD& from, TMFT_RECORD& to) {
    if (from.ModifiedDate > 0) to.ModifiedDate = from.ModifiedDate;
    if (from.LastAccessDate > 0) to.LastAccessDate = from.LastAccessDate;
    if (from.CreatedDate > 0) to.CreatedDate = from.CreatedDate;
}

// Both failures reject the record, but only Torn can add to the damaged count.
enum class TFixups { Applied, Outside, Torn };

// Applies the update sequence: the last two bytes of every 512-byte stride
// hold the sequence number and are restored from the array. Outside when
// the array lies outside the record; torn when a stride ends in another
// number (a write that reached only part of the record).
TFixups ApplyFixups(uint8_t* raw, size_t recordSize) {
    const TRawRecord bytes(raw, recordSize);
    const size_t usaOffset = bytes.U16(mft::kUsaOffset);
    const size_t usaCount = bytes.U16(mft::kUsaCount);
    if (usaCount > 0 && usaOffset + 2 > recordSize) return TFixups::Outside;
    // The count includes the sequence number itself, so strides start at 1: a 1024-byte record
    // with a count of 3 restores the bytes at 510 and 1022.
    for (size_t i = 1; i < usaCount; ++i) {
        const size_t target = i * mft::kFixupStride - 2;
        if (target >= recordSize) break;
        const size_t source = usaOffset + 2 * i;
        if (source + 2 > recordSize) return TFixups::Outside;
        if (std::memcmp(raw + target, raw + usaOffset, 2) != 0) return TFixups::Torn;
        // This changes the buffer in place. A second run would find the restored bytes instead of
        // the sequence number and report the record as torn.
        std::memcpy(raw + target, raw + source, 2);
    }
    return TFixups::Applied;
}

}  // namespace

// Looks in the two keyed lists first and then in the main list; null when none holds the number.
// The result is the stored record itself, so a caller that writes to it changes the list's entry.
PMFT_RECORD TNTFS_FILES::FindBaseRecord(uint64_t baseNumber) const {
    if (auto it = FIndexFileList.find(baseNumber); it != FIndexFileList.end()) return it->second;
    if (auto it = FExFileList.find(baseNumber); it != FExFileList.end()) return it->second.record;
    const int32_t pos = SearchFileRec(baseNumber);
    return pos >= 0 ? FFileList[pos] : nullptr;
}

// Decodes one record into target and its additional names into links. False means target is not to
// be used, either because the record was rejected or because it was put aside for a later call
// with reprocess set. raw is modified when fixups are applied.
bool TNTFS_FILES::DecodeMFTRecord(uint8_t* raw, TMFT_DECODED_RECORD& target, uint64_t recNo,
                                  THardLinkList& links, bool keepRuns, bool reprocess) {
    links.clear();
    target.Reset();
    const size_t recordSize = FVolData.BytesPerFileRecordSegment;
    // The header fields are read before the try block begins, so a record too short to hold them
    // is turned away first.
    if (recordSize < 0x30) return false;
    // A record the file system itself marked bad, or one torn by a write
    // that did not finish, is left out and counted.
    if (std::memcmp(raw, "BAAD", 4) == 0) {
        ++FDamagedRecords;
        return false;
    }
    if (std::memcmp(raw, "FILE", 4) != 0) return false;
    // A record that was put aside was copied after its fixups, so reprocessing must not apply them
    // again.
    if (!FUseReadMFTFunction && !reprocess) {
        const TFixups fixups = ApplyFixups(raw, recordSize);
        // A torn record that is not in use is dropped without being counted.
        if (fixups == TFixups::Torn &&
            (TRawRecord(raw, recordSize).U16(mft::kRecordFlags) & kRecordInUse))
            ++FDamagedRecords;
        if (fixups != TFixups::Applied) return false;
    }

    const TRawRecord bytes(raw, recordSize);
    // Bit 1 says FileSize is known, bit 2 says AllocSize is known; DecodeData sets them and
    // ExchangeExtensionClusters relies on them.
    target.HasFileSizeFlags = 0;
    target.RecNo = recNo;
    target.BaseFileRec = bytes.U64(mft::kBaseReference);

    // Extension record 40 with base 95 waits here, while one with base 30 is decoded at once
    // because its base has already had its turn.
    if (!reprocess && (target.BaseFileRec & kLow32) > recNo) {
        // An extension record whose base comes later: decode it after the pass.
        FOOSFileList.push_back({recNo, std::vector<uint8_t>(raw, raw + recordSize)});
        return false;
    }
    target.FileRecFlags = bytes.U16(mft::kRecordFlags);
    // Tested after the deferral, so an unused extension record may be put aside and is then turned
    // away on reprocessing.
    if (!(target.FileRecFlags & kRecordInUse)) return false;

    try {
        // Becomes true once a data attribute of this record has supplied a size or clusters; only
        // then are sizes passed on to the base record.
        bool sizesSeen = false;
        size_t pos = bytes.U16(mft::kFirstAttribute);
        while (true) {
            const uint32_t type = bytes.U32(pos + mft::kAttrType);
            const uint32_t length = bytes.U32(pos + mft::kAttrLength);
            // A length of 0 would repeat the same attribute forever. An attribute that reaches the
            // record's end leaves no room for the end marker, so it ends the walk undecoded.
            if (pos + length >= recordSize || type == mft::kAttrEnd || length == 0) break;
            const bool resident = bytes.U8(pos + mft::kAttrNonResident) == 0;
            switch (type) {
                case mft::kAttrStandardInformation:
                    if (resident) {
                        // Value offsets count from the start of the attribute, not of the record.
                        const size_t value = pos + bytes.U16(pos + mft::kAttrValueOffset);
                        target.CreatedDate = FileTimeToDate(bytes.U64(value + 0x00));
                        target.ModifiedDate = FileTimeToDate(bytes.U64(value + 0x08));
                        // The time at 0x10, the last change of the record itself, is passed over.
                        target.LastAccessDate = FileTimeToDate(bytes.U64(value + 0x18));
                        target.DOSAttrib = bytes.U32(value + 0x20);
                    }
                    break;
                case mft::kAttrAttributeList: {
                    // Read the same way resident or not: a non-resident list has 0
                    // in these fields (its first cluster number), so it is skipped.
                    const uint32_t valueLength = bytes.U32(pos + mft::kAttrValueLength);
                    const size_t value = pos + bytes.U16(pos + mft::kAttrValueOffset);
                    if (valueLength != 0) DecodeAttributeList(raw, value, valueLength, target);
                    break;
                }
                case mft::kAttrFileName:
                    if (resident)
                        DecodeFileName(raw, pos + bytes.U16(pos + mft::kAttrValueOffset), target,
                                       links);
                    break;
                case mft::kAttrData:
                    DecodeData(raw, pos, target, links, keepRuns, sizesSeen);
                    break;
                default:
                    break;
            }
            pos += length;
        }
        // Runs after the walk because it needs the attribute list and the record's complete
        // cluster total.
        ExchangeExtensionClusters(target, reprocess, sizesSeen);
        return true;
    } catch (const mft::TCorruptRecord&) {
        return false;  // copies already made stay in links for the caller
    }
}

// Takes one name of the file. The first name of a base record becomes its own; a further name, or
// a name found in an extension record, becomes a copy in links unless the same folder and name are
// already there.
void TNTFS_FILES::DecodeFileName(const uint8_t* raw, size_t value, TMFT_DECODED_RECORD& target,
                                 THardLinkList& links) {
    const TRawRecord bytes(raw, FVolData.BytesPerFileRecordSegment);
    const uint64_t parentRef = bytes.U64(value + 0x00);
    const size_t nameLength = bytes.U8(value + 0x40);
    const uint8_t nameSpace = bytes.U8(value + 0x41);
    // A DOS name is the short alias of a long name; kept, it would look like another hard link.
    if (nameSpace == mft::kDosNamespace || nameLength == 0) return;
    // The copies below read raw directly, so the whole name is checked first; its length is in
    // UTF-16 units, two bytes each.
    bytes.Check(value + 0x42, nameLength * 2);

    // The first name of a base record needs no comparison and makes no copy:
    // it becomes the record's own name and parent.
    if (target.FilenameLen == 0 && target.BaseFileRec == 0 && target.ParentRec == 0) {
        target.NameBuffer.resize(nameLength);
        std::memcpy(target.NameBuffer.data(), raw + value + 0x42, nameLength * 2);
        // Filename points into NameBuffer, so it must be set again whenever that buffer is
        // resized.
        target.Filename = target.NameBuffer.data();
        target.FilenameLen = static_cast<uint16_t>(nameLength);
        target.ParentRec = parentRef & kLow32;
        return;
    }

    // The name as a NUL-terminated text for the comparisons below.
    thread_local std::u16string name;
    name.resize(nameLength);
    std::memcpy(name.data(), raw + value + 0x42, nameLength * 2);

    const uint64_t parent = parentRef & kRecordNumberMask;
    const uint64_t ownParent = target.ParentRec & kRecordNumberMask;
    const bool differs = CompareNames(name.c_str(), target.Filename) != 0;
    // Three cases make a copy: another folder than the known one, an extension record whose folder
    // or name differs from its own, and a base record with a second name. With "a.txt" in folder 5
    // already held, "a.txt" in folder 9 meets the first and "b.txt" in folder 5 the third; "a.txt"
    // in folder 5 again meets none.
    const bool makeCopy =
        (parent != 0 && target.ParentRec != 0 && parent != ownParent) ||
        (target.BaseFileRec != 0 && parent != 0 && (parent != ownParent || differs)) ||
        (target.BaseFileRec == 0 && differs && target.FilenameLen != 0);
    if (makeCopy) {
        std::u16string key = HardLinkKey(parent, name);
        const bool known = std::any_of(links.begin(), links.end(),
                                       [&](const THardLink& l) { return l.Key == key; });
        if (!known) {
            if (target.ParentRec == 0) target.ParentRec = parent;
            auto copy = std::make_unique<TMFT_DECODED_RECORD>();
            CopyMFTRecord(target, *copy);
            copy->BaseFileRec = target.BaseFileRec;
            copy->ParentRec = parent;
            copy->SetName(name);
            if (target.BaseFileRec != 0) {
                // An extension record normally lacks the standard information, so attributes,
                // sizes and dates come from the base. If the base is not found, the copy keeps
                // what target had.
                if (PMFT_RECORD base = FindBaseRecord(target.BaseFileRec & kRecordNumberMask)) {
                    copy->DOSAttrib = base->DOSAttrib;
                    copy->FileRecFlags = base->FileRecFlags;
                    copy->FileSize = base->FileSize;
                    copy->AllocSize = base->AllocSize;
                    copy->HasFileSizeFlags = base->HasFileSizeFlags;
                    CopyPositiveDates(*base, *copy);
                }
            }
            copy->DoNotCountFlag = true;
            links.push_back({std::move(key), std::move(copy)});
        }
    }
    // Comes after the comparison, which needs the name and parent held before this one.
    if (target.FilenameLen == 0) target.SetName(name);
    if (target.ParentRec == 0) target.ParentRec = parentRef & kLow32;
}

// Adds one data attribute to the record's sizes. A non-resident one takes its clusters from the
// run list, and its size only if it is unnamed; a resident unnamed one occupies no clusters of its
// own. Copies in links are then brought up to date.
void TNTFS_FILES::DecodeData(const uint8_t* raw, size_t pos, TMFT_DECODED_RECORD& target,
                             THardLinkList& links, bool keepRuns, bool& sizesSeen) {
    const TRawRecord bytes(raw, FVolData.BytesPerFileRecordSegment);
    const bool unnamed = bytes.U8(pos + mft::kAttrNameLength) == 0;
    if (bytes.U8(pos + mft::kAttrNonResident) == 1) {
        const uint64_t dataSize = bytes.U64(pos + mft::kAttrDataSize) & kRecordNumberMask;
        if (unnamed) {
            target.FileSize = dataSize;
            target.HasFileSizeFlags |= 1;
            sizesSeen = true;
        }
        // The run count starts afresh for each attribute while AllocSize adds up: with 4096-byte
        // clusters, 10 clusters of the unnamed stream and 5 of a named one give 40960 + 20480 =
        // 61440.
        DecodeDataRuns(raw, pos + bytes.U16(pos + mft::kAttrRunListOffset), target, keepRuns);
        // Named streams add their clusters, never their size.
        target.AllocSize += uint64_t{target.TotDataRunClusters} * FVolData.BytesPerCluster;
        if (target.TotDataRunClusters > 0) {
            sizesSeen = true;
            target.HasFileSizeFlags |= 2;
        }
    } else if (unnamed) {
        // The content lies inside the record: 600 bytes give FileSize 600 and AllocSize 0, and
        // flags 3 mark both as known.
        target.FileSize = bytes.U32(pos + mft::kAttrValueLength);
        target.AllocSize = 0;
        target.HasFileSizeFlags = 3;
        sizesSeen = true;
    }
    // NTFS orders attributes by type, names before data, so the copies were made before these
    // sizes were known. Repeating this after each data attribute keeps them at the running total.
    for (THardLink& link : links) {
        TMFT_DECODED_RECORD& copy = *link.Record;
        if (target.HasFileSizeFlags & 2) {
            copy.AllocSize = target.AllocSize;
            copy.HasFileSizeFlags |= 2;
        }
        if (target.HasFileSizeFlags & 1) {
            copy.FileSize = target.FileSize;
            copy.HasFileSizeFlags |= 1;
        }
        CopyPositiveDates(target, copy);
    }
}

// Standard NTFS mapping pairs. The first pass counts runs and stored clusters
// (runs without an offset field are sparse and store nothing); the second,
// only with keepRuns, keeps the runs themselves.
void TNTFS_FILES::DecodeDataRuns(const uint8_t* raw, size_t start, TMFT_DECODED_RECORD& rec,
                                 bool keepRuns) {
    const TRawRecord bytes(raw, FVolData.BytesPerFileRecordSegment);
    rec.NumDataRuns = 0;
    rec.TotDataRunClusters = 0;
    auto readField = [&](size_t at, size_t size, bool isSigned) -> uint64_t {
        // The loop below reads raw directly, so the field must be checked here; a field past the
        // record's end rejects the whole record.
        bytes.Check(at, size);
        uint64_t value = 0;
        for (size_t b = 0; b < size; ++b)
            value |= uint64_t{raw[at + b]} << (8 * b);
        // A one-byte 0xF0 becomes -16. Size 0 has no top byte to test, and size 8 needs no
        // extension and would shift by 64, which is undefined.
        if (isSigned && size > 0 && size < 8 && (raw[at + size - 1] & 0x80))
            value |= ~uint64_t{0} << (8 * size);  // sign-extend from the top byte
        return value;
    };
    const size_t passes = keepRuns ? 2 : 1;
    for (size_t pass = 0; pass < passes; ++pass) {
        if (pass == 1) {
            if (rec.NumDataRuns == 0) break;
            rec.DataRuns.assign(static_cast<size_t>(rec.NumDataRuns), TDATA_RUN{});
        }
        size_t pos = start;
        for (size_t j = 0; pos < bytes.Size(); ++j) {
            const uint8_t header = bytes.U8(pos);
            const size_t lengthSize = header & 0x0F;
            const size_t offsetSize = header >> 4;
            // A zero header ends the list. The bytes 21 18 34 56 hold one length byte and two
            // offset bytes: 0x18 = 24 clusters at offset 0x5634 = 22068, and pos moves on by 4.
            if (header == 0 || lengthSize > 8 || offsetSize > 8) break;
            const uint64_t length = readField(pos + 1, lengthSize, false);
            const auto offset =
                static_cast<int64_t>(readField(pos + 1 + lengthSize, offsetSize, true));
            pos += 1 + lengthSize + offsetSize;
            if (pass == 0) {
                ++rec.NumDataRuns;
                // The first offset counts from the start of the volume, so a negative one names no
                // real cluster; the run is counted, its clusters are not.
                const bool negativeFirst = j == 0 && offset < 0;
                if (offsetSize > 0 && !negativeFirst)
                    rec.TotDataRunClusters += static_cast<uint32_t>(length & kLow32);
            } else if (j < rec.DataRuns.size()) {
                // Offsets stay as stored: the first is absolute, later ones are relative to the
                // run before, and j > 0 tells them apart.
                rec.DataRuns[j] = {length, offset, j > 0};
            }
        }
    }
}

// Collects the type and file reference of each entry. A length that runs past the record is caught
// by the checked reads, which throw and so reject the record.
void TNTFS_FILES::DecodeAttributeList(const uint8_t* raw, size_t start, size_t length,
                                      TMFT_DECODED_RECORD& rec) {
    const TRawRecord bytes(raw, FVolData.BytesPerFileRecordSegment);
    const size_t end = start + length;
    // Entries are walked twice, counting first; an entry of length 0 would
    // stand still, so it ends the list like the end marker.
    auto walk = [&](auto&& visit) {
        for (size_t pos = start; pos < end;) {
            const uint32_t type = bytes.U32(pos);
            if (type == mft::kAttrEnd) break;
            const uint16_t entryLength = bytes.U16(pos + 0x04);
            visit(type, bytes.U64(pos + 0x10));
            if (entryLength == 0) break;
            pos += entryLength;
        }
    };
    size_t count = 0;
    // Both walks read the same bytes, so the reserved count matches what the second one adds.
    walk([&](uint32_t, uint64_t) { ++count; });
    rec.AttribList.clear();
    rec.AttribList.reserve(count);
    walk([&](uint32_t type, uint64_t ref) { rec.AttribList.push_back({type, ref}); });
    rec.NumAttrib = static_cast<int32_t>(rec.AttribList.size());
}

// Brings together the clusters of a file spread over several records. An extension record adds its
// clusters to its base and may supply the file size; a base record adds those of extension records
// already indexed.
void TNTFS_FILES::ExchangeExtensionClusters(TMFT_DECODED_RECORD& target, bool reprocess,
                                            bool sizesSeen) {
    const uint64_t baseNumber = target.BaseFileRec & kRecordNumberMask;
    if (target.BaseFileRec != 0) {
        target.IndexMe = true;
        if (PMFT_RECORD base = FindBaseRecord(baseNumber))
            AddSaturating(base->AllocSize, target.AllocSize);
    } else if (target.NumAttrib > 0) {
        // Clusters of extension records read before this base record. Each
        // extension record counts once, however many data attributes it holds.
        thread_local std::vector<uint64_t> counted;
        counted.clear();
        for (const TATTRIB_RECORD& entry : target.AttribList) {
            const uint64_t number = entry.FileRef & kRecordNumberMask;
            // Take base record 50 with data entries in 30, 50, 80 and 30 again. 50 is the record
            // itself, 80 is left on the first pass because it adds its own clusters when it is
            // decoded, and 30 is looked up once.
            if (entry.AttribType != mft::kAttrData || number == target.RecNo) continue;
            target.IndexMe = true;
            if (number >= target.RecNo && !reprocess) continue;
            if (std::find(counted.begin(), counted.end(), number) != counted.end()) continue;
            counted.push_back(number);
            if (auto it = FIndexFileList.find(number); it != FIndexFileList.end())
                AddSaturating(target.AllocSize, it->second->AllocSize);
        }
    }
    // Here the base must be in the main list; without it there is nothing to update.
    if (target.BaseFileRec != 0 && sizesSeen) {
        const int32_t pos = SearchFileRec(baseNumber);
        if (pos < 0) return;
        PMFT_RECORD base = FFileList[pos];
        // A size other than 0 that the base already knows is kept, so a later extension record
        // cannot replace it.
        if ((target.HasFileSizeFlags & 1) &&
            (!(base->HasFileSizeFlags & 1) || base->FileSize == 0)) {
            base->FileSize = target.FileSize;
            base->HasFileSizeFlags |= 1;
        }
        if (target.HasFileSizeFlags & 3) {
            if (auto it = FBaseFileList.find(baseNumber); it != FBaseFileList.end()) {
                for (PMFT_RECORD other : it->second) {
                    // The other entries under this base number take over the base's current
                    // totals. Values are assigned rather than added, so repeating this for each
                    // extension record counts nothing twice.
                    if (other == base) continue;
                    other->FileSize = base->FileSize;
                    other->AllocSize = base->AllocSize;
                    other->HasFileSizeFlags = base->HasFileSizeFlags;
                }
            }
        }
    }
}

}  // namespace plenova
