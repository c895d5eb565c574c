// Bounds-checked little-endian reads from one raw FILE record. Every offset
// and length in a record comes from the disk, so every read is checked against
// the record size; a read outside it marks the record as corrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plenova::mft {

// Thrown by the reads below; DecodeMFTRecord turns it into "not decoded".
struct TCorruptRecord {};

class TRawRecord {
  public:
    TRawRecord(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    size_t Size() const { return FSize; }
    const uint8_t* Data() const { return FData; }

    template <typename T>
    T Get(size_t offset) const {
        Check(offset, sizeof(T));
        T value;
        std::memcpy(&value, FData + offset, sizeof value);
        return value;
    }
    uint8_t U8(size_t offset) const { return Get<uint8_t>(offset); }
    uint16_t U16(size_t offset) const { return Get<uint16_t>(offset); }
    uint32_t U32(size_t offset) const { return Get<uint32_t>(offset); }
    uint64_t U64(size_t offset) const { return Get<uint64_t>(offset); }

    // Throws unless [offset, offset + length) lies inside the record.
    void Check(size_t offset, size_t length) const {
        if (offset > FSize || FSize - offset < length) throw TCorruptRecord{};
    }

  private:
    const uint8_t* FData;
    size_t FSize;
};

// FILE record header fields.
inline constexpr size_t kUsaOffset = 0x04;
inline constexpr size_t kUsaCount = 0x06;
inline constexpr size_t kFirstAttribute = 0x14;
inline constexpr size_t kRecordFlags = 0x16;
inline constexpr size_t kBaseReference = 0x20;
inline constexpr size_t kFixupStride = 512;

// Attribute header fields.
inline constexpr size_t kAttrType = 0x00;
inline constexpr size_t kAttrLength = 0x04;
inline constexpr size_t kAttrNonResident = 0x08;
inline constexpr size_t kAttrNameLength = 0x09;
inline constexpr size_t kAttrValueLength = 0x10;
inline constexpr size_t kAttrValueOffset = 0x14;
inline constexpr size_t kAttrRunListOffset = 0x20;
inline constexpr size_t kAttrDataSize = 0x30;

inline constexpr uint32_t kAttrStandardInformation = 0x10;
inline constexpr uint32_t kAttrAttributeList = 0x20;
inline constexpr uint32_t kAttrFileName = 0x30;
inline constexpr uint32_t kAttrData = 0x80;
inline constexpr uint32_t kAttrEnd = 0xFFFFFFFF;

inline constexpr uint8_t kDosNamespace = 2;

}  // namespace plenova::mft
