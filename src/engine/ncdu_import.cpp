// Reading a JSON export of ncdu or gdu as a scan source. One pass over the
// (possibly gzip-compressed) file with a buffer of its own: no document tree,
// no recursion, folders on an explicit stack, so neither the size nor the
// depth of the export costs more than the records it holds. The records come
// out as a folder walk of the same tree makes them.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/counted_inodes.h"
#include "engine/diagnostic_log.h"
#include "engine/file_attributes.h"
#include "engine/file_name_encoding.h"
#include "engine/ncdu_format.h"
#include "engine/ntfs_files.h"
#include "engine/owner_ids.h"
#include "engine/scan_file_input.h"

namespace plenova {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr int64_t kItemsPerCheck = 8192;  // cancellation and progress
constexpr uint64_t kFirstRecNo = 24;      // as a walk numbers its records
// No name is longer than a path can be: a longer one is a hostile file
// (a gigabyte of name in a few megabytes of gzip), refused before it fills
// the memory. Keys and other kept texts are held to the same bound; texts
// that are skipped are never held.
constexpr size_t kMaxNameBytes = 4096;
// Values of keys this reader does not know are skipped; no writer nests
// them deeply, and a hostile file must not grow the skipping stack without
// end.
constexpr size_t kMaxSkippedNesting = 1024;

class TFormatError : public std::runtime_error {
  public:
    TFormatError(const std::string& what, uint64_t offset)
        : std::runtime_error("not a valid ncdu/gdu JSON export: " + what + " at byte " +
                             std::to_string(offset)) {}
};

// What an info object says of one item.
struct TItem {
    std::string name;
    bool hasName = false;
    uint64_t asize = 0, dsize = 0, dev = 0, ino = 0, nlink = 0;
    bool hasDev = false, hasIno = false;
    bool hlnkc = false, readError = false, notreg = false;
    std::string excluded;
    bool hasMtime = false;
    int64_t mtime = 0;
    bool hasMode = false;
    uint64_t mode = 0;
    std::optional<uint64_t> uid, gid;

    // Back to an item that says nothing, keeping the strings' buffers.
    void Reset() {
        std::string keptName = std::move(name), keptExcluded = std::move(excluded);
        *this = {};
        name = std::move(keptName);
        name.clear();
        excluded = std::move(keptExcluded);
        excluded.clear();
    }
};

struct TOpenFolder {
    PMFT_RECORD rec;
    uint64_t device;
};

bool IsBlank(int c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

enum class TKey {
    Name,
    Asize,
    Dsize,
    Dev,
    Ino,
    Nlink,
    Hlnkc,
    ReadError,
    Notreg,
    Excluded,
    Mtime,
    Mode,
    Uid,
    Gid,
    Other
};

// Keys told apart by their length first: one comparison per field.
TKey KeyOf(std::string_view k) {
    auto is = [&](std::string_view name, TKey key) { return k == name ? key : TKey::Other; };
    switch (k.size()) {
        case 3:
            switch (k[0]) {
                case 'd':
                    return is("dev", TKey::Dev);
                case 'i':
                    return is("ino", TKey::Ino);
                case 'u':
                    return is("uid", TKey::Uid);
                case 'g':
                    return is("gid", TKey::Gid);
                default:
                    return TKey::Other;
            }
        case 4:
            return k[0] == 'n' ? is("name", TKey::Name) : is("mode", TKey::Mode);
        case 5:
            switch (k[0]) {
                case 'a':
                    return is("asize", TKey::Asize);
                case 'd':
                    return is("dsize", TKey::Dsize);
                case 'n':
                    return is("nlink", TKey::Nlink);
                case 'h':
                    return is("hlnkc", TKey::Hlnkc);
                case 'm':
                    return is("mtime", TKey::Mtime);
                default:
                    return TKey::Other;
            }
        case 6:
            return is("notreg", TKey::Notreg);
        case 8:
            return is("excluded", TKey::Excluded);
        case 10:
            return is("read_error", TKey::ReadError);
        default:
            return TKey::Other;
    }
}

class TNcduReader {
  public:
    TNcduReader(TNTFS_FILES& store, TScanFileInput& input)
        : FStore(store), FInput(input), FBuffer(kChunk) {}

    void Run();

  private:
    // --- bytes ---
    int Peek() {
        if (FPos == FEnd && !Refill()) return -1;
        return static_cast<unsigned char>(FBuffer[FPos]);
    }
    int Next() {
        const int c = Peek();
        if (c >= 0) ++FPos;
        return c;
    }
    bool Refill();
    uint64_t Offset() const { return FBase + FPos; }
    [[noreturn]] void Fail(const std::string& what) const { throw TFormatError(what, Offset()); }
    [[noreturn]] void FailAt(const std::string& what, uint64_t offset) const {
        throw TFormatError(what, offset);
    }
    int SkipBlanks() {
        int c;
        while (IsBlank(c = Peek()))
            ++FPos;
        return c;
    }
    void Expect(char wanted, const char* what);

    // --- values ---
    // A string into out (nullptr: skipped, not held); what names it when
    // it is longer than kMaxNameBytes ("name too long at byte N").
    void ReadString(std::string* out, const char* what = "text");
    void ReadEscape(std::string& out);
    uint32_t ReadHex4();
    // A whole number, with its sign; fractions and exponents are refused.
    uint64_t ReadWholeNumber(bool& negative);
    uint64_t ReadUnsigned(const char* what);
    bool ReadBool();
    void SkipNumber();
    void SkipLiteral();
    void SkipValue();

    // --- items ---
    void ReadInfo(TItem& item);
    void TakeField(TItem& item, TKey field);
    // A key without escapes that lies whole in the buffer, read in place.
    bool KeyInBuffer(std::string_view& key);
    // An item's device: its own "dev", else its folder's.
    uint64_t DeviceOf(const TItem& item) const {
        return item.hasDev ? item.dev : FOpen.empty() ? 0 : FOpen.back().device;
    }
    PMFT_RECORD AddRecord(TItem& item, bool folder);
    void OpenFolder();
    void ReportProgress();

    TNTFS_FILES& FStore;
    TScanFileInput& FInput;
    std::vector<char> FBuffer;
    size_t FPos = 0, FEnd = 0;
    uint64_t FBase = 0;  // offset of FBuffer[0] in the (decompressed) data
    bool FEof = false;

    std::vector<TOpenFolder> FOpen;
    TItem FItem;
    std::string FKey;
    std::string FSkipped;  // escapes of a skipped string, dropped as they come
    std::u16string FName;
    TCountedInodes FCountedInodes;
    uint64_t FNextRecNo = kFirstRecNo;
    int64_t FFiles = 0, FFolders = 0, FSinceCheck = 0, FUnreadable = 0;
};

bool TNcduReader::Refill() {
    if (FEof) return false;
    FBase += FEnd;
    FPos = FEnd = 0;
    FEnd = FInput.Read(FBuffer.data(), FBuffer.size());
    FEof = FEnd == 0;
    return !FEof;
}

void TNcduReader::Expect(char wanted, const char* what) {
    const int c = SkipBlanks();
    if (c != wanted)
        Fail(c < 0 ? std::string("the file ends where ") + what + " should follow"
                   : std::string("expected ") + what);
    ++FPos;
}

// Names are bytes: everything between the quotes is kept as it is (invalid
// UTF-8 included), escapes are decoded.
void TNcduReader::ReadString(std::string* out, const char* what) {
    const uint64_t start = Offset();
    if (Next() != '"') Fail("expected a string");
    std::string& text = out ? *out : FSkipped;
    text.clear();
    while (true) {
        if (FPos == FEnd && !Refill()) FailAt("unterminated string", start);
        const char* at = FBuffer.data() + FPos;
        const char* end = FBuffer.data() + FEnd;
        const char* stop = at;
        while (stop < end && *stop != '"' && *stop != '\\' &&
               static_cast<unsigned char>(*stop) >= 0x20)
            ++stop;
        if (out) text.append(at, stop);
        FPos += static_cast<size_t>(stop - at);
        if (text.size() > kMaxNameBytes) FailAt(std::string(what) + " too long", start);
        if (stop == end) continue;
        if (*stop == '"') {
            ++FPos;
            return;
        }
        if (*stop == '\\') {
            ++FPos;
            ReadEscape(text);
            if (!out) text.clear();
            continue;
        }
        Fail("control character inside a string");
    }
}

uint32_t TNcduReader::ReadHex4() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = Next();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            Fail("bad \\u escape");
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void AppendUtf8(uint32_t cp, std::string& out) {
    // Lone surrogates are written with the same three-byte pattern as any
    // other unit; the name conversion keeps those bytes as they are.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void TNcduReader::ReadEscape(std::string& out) {
    const int c = Next();
    switch (c) {
        case '"':
            out.push_back('"');
            return;
        case '\\':
            out.push_back('\\');
            return;
        case '/':
            out.push_back('/');
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            break;
        case -1:
            Fail("unterminated string");
        default:
            Fail("unknown escape in a string");
    }
    uint32_t unit = ReadHex4();
    // A high surrogate followed by an escaped low one is one character.
    if (unit >= 0xD800 && unit < 0xDC00 && Peek() == '\\') {
        ++FPos;
        if (Next() != 'u') Fail("bad escape after a high surrogate");
        const uint32_t low = ReadHex4();
        if (low >= 0xDC00 && low < 0xE000) {
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            return;
        }
        AppendUtf8(unit, out);
        unit = low;
    }
    AppendUtf8(unit, out);
}

bool TNcduReader::KeyInBuffer(std::string_view& key) {
    if (FPos >= FEnd || FBuffer[FPos] != '"') return false;
    const char* begin = FBuffer.data() + FPos + 1;
    const char* end = FBuffer.data() + std::min(FEnd, FPos + 1 + kMaxNameBytes);
    for (const char* at = begin; at < end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"') {
            key = std::string_view(begin, static_cast<size_t>(at - begin));
            FPos += key.size() + 2;
            return true;
        }
        if (c == '\\' || c < 0x20) return false;
    }
    return false;
}

uint64_t TNcduReader::ReadWholeNumber(bool& negative) {
    // Most numbers lie whole in the buffer with their next byte: up to 19
    // digits never overflow. Anything else takes the careful way below.
    if (FEnd - FPos > 21) {
        const char* at = FBuffer.data() + FPos;
        const char* const begin = at;
        const bool minus = *at == '-';
        at += minus ? 1 : 0;
        const char* const digits = at;
        uint64_t value = 0;
        while (at - digits < 19 && *at >= '0' && *at <= '9')
            value = value * 10 + static_cast<uint64_t>(*at++ - '0');
        const char next = *at;
        if (at > digits && !(next >= '0' && next <= '9') && next != '.' && next != 'e' &&
            next != 'E' && (!minus || value <= uint64_t{INT64_MAX} + 1)) {
            negative = minus;
            FPos += static_cast<size_t>(at - begin);
            return value;
        }
    }
    const uint64_t start = Offset();
    negative = Peek() == '-';
    if (negative) ++FPos;
    int c = Peek();
    if (c < '0' || c > '9') Fail("expected a number");
    uint64_t value = 0;
    while ((c = Peek()) >= '0' && c <= '9') {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) FailAt("number beyond 64 bits", start);
        value = value * 10 + digit;
        ++FPos;
    }
    if (c == '.' || c == 'e' || c == 'E') Fail("expected a whole number");
    if (negative && value > uint64_t{INT64_MAX} + 1) FailAt("number beyond 64 bits", start);
    return value;
}

uint64_t TNcduReader::ReadUnsigned(const char* what) {
    const uint64_t start = Offset();
    bool negative = false;
    const uint64_t value = ReadWholeNumber(negative);
    if (negative && value != 0) FailAt(std::string("negative ") + what, start);
    return value;
}

bool TNcduReader::ReadBool() {
    const int c = Peek();
    if (c == 't' || c == 'f') {
        const bool value = c == 't';
        SkipLiteral();
        return value;
    }
    // ncdu 1.x wrote some flags as numbers.
    bool negative = false;
    return ReadWholeNumber(negative) != 0;
}

void TNcduReader::SkipNumber() {
    if (Peek() == '-') ++FPos;
    int c = Peek();
    if (c < '0' || c > '9') Fail("expected a number");
    auto digits = [&] {
        while ((c = Peek()) >= '0' && c <= '9')
            ++FPos;
    };
    digits();
    if (c == '.') {
        ++FPos;
        digits();
    }
    if (c == 'e' || c == 'E') {
        ++FPos;
        if ((c = Peek()) == '+' || c == '-') ++FPos;
        digits();
    }
}

void TNcduReader::SkipLiteral() {
    const int c = Peek();
    const char* word = c == 't' ? "true" : c == 'f' ? "false" : c == 'n' ? "null" : nullptr;
    if (!word) Fail("expected a value");
    for (const char* w = word; *w; ++w)
        if (Next() != *w) Fail("expected a value");
}

// Any value of a key this reader does not know (the format allows
// additions), objects and arrays included, with their nesting on a stack.
void TNcduReader::SkipValue() {
    std::vector<char> closers;
    auto key = [&] {
        SkipBlanks();
        ReadString(nullptr);
        Expect(':', "\":\"");
    };
    while (true) {
        // A value starts here.
        int c = SkipBlanks();
        if (c == '{' || c == '[') {
            ++FPos;
            const char closer = c == '{' ? '}' : ']';
            if (SkipBlanks() != closer) {
                if (closers.size() == kMaxSkippedNesting) Fail("a value nested too deeply");
                closers.push_back(closer);
                if (closer == '}') key();
                continue;
            }
            ++FPos;  // empty
        } else if (c == '"') {
            ReadString(nullptr);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            SkipNumber();
        } else if (c < 0) {
            Fail("the file ends inside a value");
        } else {
            SkipLiteral();
        }
        // A value ended: close what ends with it.
        while (true) {
            if (closers.empty()) return;
            c = SkipBlanks();
            if (c == ',') {
                ++FPos;
                if (closers.back() == '}') key();
                break;
            }
            if (c != closers.back())
                Fail(c < 0 ? "the file ends inside a value"
                           : "expected \",\" or the end of an object or array");
            ++FPos;
            closers.pop_back();
        }
    }
}

void TNcduReader::ReadInfo(TItem& item) {
    const uint64_t start = Offset();
    if (SkipBlanks() != '{') Fail("expected an item's info object");
    ++FPos;
    item.Reset();
    if (SkipBlanks() == '}') {
        ++FPos;
    } else {
        while (true) {
            SkipBlanks();
            // Told apart before reading on: a key read in place lies in the
            // buffer, which the next refill overwrites.
            std::string_view key;
            if (!KeyInBuffer(key)) {
                ReadString(&FKey, "key");
                key = FKey;
            }
            const TKey field = KeyOf(key);
            Expect(':', "\":\"");
            SkipBlanks();
            TakeField(item, field);
            const int c = SkipBlanks();
            ++FPos;
            if (c == ',') continue;
            if (c == '}') break;
            --FPos;
            Fail(c < 0 ? "the file ends inside an info object" : "expected \",\" or \"}\"");
        }
    }
    if (!item.hasName) FailAt("an item without a name", start);
}

void TNcduReader::TakeField(TItem& item, TKey field) {
    switch (field) {
        case TKey::Name:
            ReadString(&item.name, "name");
            item.hasName = true;
            break;
        case TKey::Asize:
            item.asize = ReadUnsigned("size");
            break;
        case TKey::Dsize:
            item.dsize = ReadUnsigned("size");
            break;
        case TKey::Dev:
            item.dev = ReadUnsigned("device");
            item.hasDev = true;
            break;
        case TKey::Ino:
            item.ino = ReadUnsigned("inode");
            item.hasIno = true;
            break;
        case TKey::Nlink:
            item.nlink = ReadUnsigned("link count");
            break;
        case TKey::Hlnkc:
            item.hlnkc = ReadBool();
            break;
        case TKey::ReadError:
            item.readError = ReadBool();
            break;
        case TKey::Notreg:
            item.notreg = ReadBool();
            break;
        case TKey::Excluded:
            if (Peek() == '"')
                ReadString(&item.excluded);
            else
                item.excluded = ReadBool() ? "pattern" : "";  // older writers: a flag
            break;
        case TKey::Mtime: {
            bool negative = false;
            const uint64_t value = ReadWholeNumber(negative);
            item.mtime = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
            item.hasMtime = true;
            break;
        }
        case TKey::Mode:
            item.mode = ReadUnsigned("mode");
            item.hasMode = true;
            break;
        case TKey::Uid:
            item.uid = ReadUnsigned("user");
            break;
        case TKey::Gid:
            item.gid = ReadUnsigned("group");
            break;
        case TKey::Other:
            SkipValue();
            break;
    }
}

// An item written as an object is a file, unless it is a folder the scan
// did not enter: a mount point of another file system, or what its mode
// says is a folder.
bool IsFolderObject(const TItem& item) {
    if (item.hasMode) return S_ISDIR(item.mode);
    return item.excluded == "otherfs" || item.excluded == "othfs" || item.excluded == "kernfs";
}

uint32_t Attributes(const TItem& item, bool folder) {
    uint32_t attributes = folder ? kAttrDirectory : 0;
    if (!item.name.empty() && item.name[0] == '.') attributes |= kAttrHidden;
    if (item.hasMode) {
        if ((item.mode & 0222) == 0) attributes |= kAttrReadOnly;
        if (S_ISLNK(item.mode)) attributes |= kAttrSymlink;
    }
    const bool regular = item.hasMode ? S_ISREG(item.mode) : !item.notreg;
    if (!folder && regular && item.dsize < item.asize) attributes |= kAttrSparse;
    return attributes;
}

PMFT_RECORD TNcduReader::AddRecord(TItem& item, bool folder) {
    const TOpenFolder* parent = FOpen.empty() ? nullptr : &FOpen.back();
    PMFT_RECORD rec = FStore.NewRecord();
    rec->RecNo = parent ? FNextRecNo++ : kRootRecNo;
    rec->ParentMFTRec = parent ? parent->rec : nullptr;
    rec->FileRecFlags = folder ? (kRecordInUse | kRecordIsFolder) : kRecordInUse;
    if (!parent) {
        // The root is named with the scanned path, as a walk names it.
        while (item.name.size() > 1 && item.name.back() == '/')
            item.name.pop_back();
        rec->DOSAttrib = kAttrDirectory;
    } else {
        rec->DOSAttrib = Attributes(item, folder);
    }
    FName.clear();
    AppendBytesAsUtf16(item.name, FName);
    FStore.SetRecordName(rec, FName);
    // A folder's own size is not counted, as in a walk.
    if (!folder) {
        rec->FileSize = item.asize;
        rec->AllocSize = item.dsize;
    }
    if (item.hasMtime) rec->ModifiedDate = UnixTimeToDateTime(item.mtime);
    if (item.hasMode) rec->Mode = static_cast<uint16_t>(item.mode);
    if (item.uid && *item.uid <= UINT32_MAX) rec->OwnerIndex = OwnerIndexOf(uint32_t(*item.uid));
    if (item.gid && *item.gid <= UINT32_MAX) rec->GroupIndex = OwnerIndexOf(uint32_t(*item.gid));
    if (folder && item.readError) {
        FStore.FUnreadFolders.push_back({rec, kUnreadImported});
        ++FUnreadable;
    }
    const bool special = item.hasMode
                             ? !S_ISREG(item.mode) && !S_ISDIR(item.mode) && !S_ISLNK(item.mode)
                             : item.notreg;
    if (!folder && special) rec->FileFlags |= kFileFlagNotRegular;
    // Names of one inode: the first counts its allocation, the others only
    // their size, as in a walk.
    const uint64_t device = DeviceOf(item);
    if (!folder && item.hasIno && (item.hlnkc || item.nlink > 1)) {
        if (!FCountedInodes.FirstName(device, item.ino)) rec->DoNotCountFlag = true;
        FStore.FLinkedFiles[rec->RecNo] = {
            device, item.ino, static_cast<uint32_t>(std::min<uint64_t>(item.nlink, UINT32_MAX))};
    }
    FStore.AddToFileList(rec);
    if (folder) {
        FStore.AddToDirList(rec);
        ++FFolders;
    } else {
        ++FFiles;
    }
    return rec;
}

void TNcduReader::OpenFolder() {
    ReadInfo(FItem);
    const uint64_t device = DeviceOf(FItem);
    FOpen.push_back({AddRecord(FItem, true), device});
}

void TNcduReader::ReportProgress() {
    if (!FStore.OnProgress) return;
    const double percent = 100.0 * static_cast<double>(FInput.FileOffset()) /
                           static_cast<double>(std::max<uint64_t>(FInput.FileSize(), 1));
    FStore.OnProgress(FStore.index, static_cast<int32_t>(std::min(percent, 99.0)), FFiles,
                      FFolders);
}

void TNcduReader::Run() {
    int c = SkipBlanks();
    if (c < 0) Fail(Offset() == 0 ? "the file is empty" : "the file holds only blanks");
    if (c != '[') Fail("it does not start with \"[\"");
    ++FPos;
    SkipBlanks();
    const uint64_t versionAt = Offset();
    const uint64_t major = ReadUnsigned("version");
    if (major != kNcduMajorVersion)
        FailAt("format version " + std::to_string(major) + " (version 1 is read)", versionAt);
    Expect(',', "\",\"");
    SkipBlanks();
    ReadUnsigned("minor version");  // every minor version of 1 reads alike
    Expect(',', "\",\"");
    if (SkipBlanks() != '{') Fail("expected the metadata object");
    SkipValue();
    Expect(',', "\",\"");
    Expect('[', "the root folder");
    OpenFolder();
    while (!FOpen.empty()) {
        c = SkipBlanks();
        if (c == ',') {
            ++FPos;
            c = SkipBlanks();
            if (c == '{') {
                ReadInfo(FItem);
                AddRecord(FItem, IsFolderObject(FItem));
            } else if (c == '[') {
                ++FPos;
                OpenFolder();
            } else {
                Fail(c < 0 ? "the file ends where an item should follow"
                           : "expected an item (\"{\" or \"[\")");
            }
        } else if (c == ']') {
            ++FPos;
            FOpen.pop_back();
        } else if (c < 0) {
            Fail("the file ends inside " + std::to_string(FOpen.size()) + " open folders");
        } else {
            Fail("expected \",\" or \"]\"");
        }
        if (++FSinceCheck == kItemsPerCheck) {
            FSinceCheck = 0;
            if (FStore.Cancelled()) return;
            ReportProgress();
        }
    }
    // Elements a later version may add after the root folder are skipped.
    while ((c = SkipBlanks()) == ',') {
        ++FPos;
        SkipValue();
    }
    Expect(']', "the closing \"]\"");
    if (SkipBlanks() >= 0) Fail("more text after the end of the export");
    FStore.FUnreadableFolders = FUnreadable;
    MarkIncompleteFolders(FStore.FUnreadFolders);
    if (FStore.OnProgress) FStore.OnProgress(FStore.index, 100, FFiles, FFolders);
}

}  // namespace

void TNTFS_FILES::ImportNcduFile() {
    WasNcduFile = true;
    FPathSeparator = u'/';
    FUnreadableFolders = 0;
    FUnreadFolders.clear();
    TScanFileInput input(Utf16ToBytes(FSource));
    TNcduReader(*this, input).Run();
    if (FUnreadableFolders > 0)
        WriteLogLine("Folders the scan could not read: " + std::to_string(FUnreadableFolders));
}

}  // namespace plenova
