// Reading a result file back as a scan source: every row becomes a record,
// folders missing from the file are created from the paths, and the drive
// capacity of the first row is kept.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>

#include "engine/file_name_encoding.h"
#include "engine/local_time.h"
#include "engine/name_fold.h"
#include "engine/ntfs_files.h"
#include "engine/result_file_format.h"

namespace plenova {

namespace {

constexpr size_t kReadChunk = 1 << 20;
// A path field may run across line breaks (names holding them), but no
// further than this: a quote that never closes cannot swallow the file.
constexpr size_t kMaxRowContinuation = 1 << 16;
constexpr int64_t kProgressLines = 500;
constexpr uint64_t kFirstRecNo = kRootRecNo;
// No row is longer than this, however deep its path: a file without line
// breaks is refused before it fills the memory.
constexpr size_t kMaxRowBytes = size_t{64} << 20;
// No name is longer than a path can be: 4,096 bytes for Linux paths,
// 32,767 UTF-16 units for Windows-style ones.
constexpr size_t kMaxLinuxNameBytes = 4096;
constexpr size_t kMaxWindowsNameUnits = 32767;

// A folder row's count of files or folders: beyond what a count holds it
// stays at the largest.
int64_t CountOfField(std::string_view field) {
    return static_cast<int64_t>(
        std::min<uint64_t>(ParseResultNumber(field), std::numeric_limits<int64_t>::max()));
}

class TRowError : public std::runtime_error {
  public:
    TRowError(const std::string& what, uint64_t offset)
        : std::runtime_error(what + " at byte " + std::to_string(offset)) {}
};

// Rows of a result file, read in large chunks. A row is one line, unless
// its path field is still open at the line break; the line end (LF or
// CR LF) is not part of the row.
class TRowReader {
  public:
    TRowReader(int fd, char separator) : FFd(fd), FSeparator(separator) {}

    // False at the end of the file. lines receives the line breaks the row
    // spans plus one.
    bool Next(std::string_view& row, int64_t& lines) {
        FRowStart = FAbsolute + FPos;
        const size_t lineEnd = FindLineEnd(0);
        if (FPos == FEnd) return false;
        size_t rowEnd = lineEnd;
        if (FAbsolute + FPos >= FNoContinuationBefore && MayBeOpen(lineEnd) &&
            Scan(std::string_view(FBuffer.data() + FPos, lineEnd)).open)
            rowEnd = ContinuedRowEnd(lineEnd);
        const char* base = FBuffer.data() + FPos;
        lines = rowEnd == lineEnd ? 1 : 1 + std::count(base, base + rowEnd, '\n');
        size_t length = rowEnd;
        if (length > 0 && base[length - 1] == '\r') --length;
        row = std::string_view(base, length);
        FPos += std::min(rowEnd + 1, FEnd - FPos);
        return true;
    }

    int64_t BytesConsumed() const { return static_cast<int64_t>(FAbsolute + FPos); }
    // File offset of the row Next gave last.
    uint64_t RowStart() const { return FRowStart; }

  private:
    // Quotes come in pairs in every complete row; only a line with an odd
    // number of them can end inside a quoted field worth continuing.
    bool MayBeOpen(size_t lineEnd) const {
        const char* at = FBuffer.data() + FPos;
        const char* end = at + lineEnd;
        bool odd = false;
        while (
            (at = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at))))) {
            odd = !odd;
            ++at;
        }
        return odd;
    }

    struct TScanResult {
        bool open = false;   // still inside a quoted field at the end
        bool valid = true;   // every quoted field that crossed a line break closed cleanly
        size_t end = 0;      // the line feed that ends the row, or the text's size
        bool ended = false;  // end is a line feed outside quotes
    };

    // Follows the quoting of a row: the path and every field that starts
    // with a quote are quoted, a doubled quote stands for one. A quoted field
    // that ran across a line break must close right before a separator or a
    // line end; anything else means the line was cut off and the quote is the
    // next row's.
    TScanResult Scan(std::string_view text) const {
        TScanResult r;
        bool quoted = !text.empty() && text[0] == '"';
        bool crossed = false;
        for (size_t i = quoted ? 1 : 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                if (c == '\n') crossed = true;
                if (c != '"') continue;
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                    continue;
                }
                quoted = false;
                if (crossed) {
                    const char next = i + 1 < text.size() ? text[i + 1] : '\n';
                    if (next != FSeparator && next != '\r' && next != '\n') {
                        r.valid = false;
                        r.end = i;
                        return r;
                    }
                }
            } else if (c == '\n') {
                r.end = i;
                r.ended = true;
                return r;
            } else if (c == '"' && text[i - 1] == FSeparator) {
                quoted = true;
            }
        }
        r.open = quoted;
        r.end = text.size();
        return r;
    }

    // Offset from FPos of the first LF at or after from, or of the end of
    // the file when no LF follows.
    size_t FindLineEnd(size_t from) {
        while (true) {
            const char* start = FBuffer.data() + FPos + from;
            const void* lf = std::memchr(start, '\n', FEnd - FPos - from);
            if (lf)
                return static_cast<size_t>(static_cast<const char*>(lf) - (FBuffer.data() + FPos));
            from = FEnd - FPos;
            if (from > kMaxRowBytes) throw TRowError("row too long", FAbsolute + FPos);
            if (!Fill(from + kReadChunk)) return FEnd - FPos;
        }
    }

    // The row end when its open quoted field closes within the continuation
    // limit, else the line end (the line is taken alone). A failed search
    // marks its range so that no later line rescans it: the work stays
    // linear.
    size_t ContinuedRowEnd(size_t lineEnd) {
        Fill(kMaxRowContinuation + 1);
        const size_t window = std::min(FEnd - FPos, kMaxRowContinuation);
        const TScanResult scan = Scan(std::string_view(FBuffer.data() + FPos, window));
        if (scan.ended) return scan.end;
        if (scan.valid && !scan.open && window == FEnd - FPos)
            return scan.end;                                       // the file's last row
        if (scan.valid && !scan.open) return FindLineEnd(window);  // closed; the line goes on
        FNoContinuationBefore = FAbsolute + FPos + std::max(scan.end, lineEnd);
        return lineEnd;
    }

    // Makes at least want bytes from FPos available, unless the file ends
    // first. False when nothing more could be read.
    bool Fill(size_t want) {
        bool grew = false;
        while (FEnd - FPos < want && !FEof) {
            if (FPos > 0) {
                std::memmove(FBuffer.data(), FBuffer.data() + FPos, FEnd - FPos);
                FAbsolute += FPos;
                FEnd -= FPos;
                FPos = 0;
            }
            if (FBuffer.size() < want + 1)
                FBuffer.resize(std::max({want + 1, kReadChunk + 1, FBuffer.size() * 2}));
            const ssize_t got = ::read(FFd, FBuffer.data() + FEnd, FBuffer.size() - FEnd - 1);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), "read");
            }
            if (got == 0) FEof = true;
            FEnd += static_cast<size_t>(got);
            grew = grew || got > 0;
        }
        return grew;
    }

    int FFd;
    char FSeparator;
    std::string FBuffer;
    size_t FPos = 0, FEnd = 0;
    uint64_t FAbsolute = 0;  // file offset of FBuffer[0]
    uint64_t FRowStart = 0;
    uint64_t FNoContinuationBefore = 0;
    bool FEof = false;
};

// Where the optional columns sit, from the title line.
struct TColumns {
    int64_t recNo = -1, lastAccess = -1, created = -1;
    std::vector<std::string_view> titles;  // after the path title
};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c -= 32;
    return upper;
}

}  // namespace

// The state of one import.
class TResultFileImport {
  public:
    TResultFileImport(TNTFS_FILES& store, char separator) : FStore(store), FSeparator(separator) {}

    void Run(int fd, uint64_t fileSize, bool& hasFiles, int64_t& errorLine);

  private:
    void TakeTitles(std::string_view line);
    void TakeRow(const TResultRow& row, int64_t lineNumber, bool& hasFiles, int64_t& errorLine);
    void CheckNameLengths(std::string_view path, uint64_t offset) const;
    std::optional<TDateTime> ReadDate(std::string_view field);
    void ReadCapacity(const TResultRow& row);
    std::u16string IndexKey(std::u16string_view path) const;
    std::u16string_view ParentPath(std::u16string_view path) const;
    PMFT_RECORD FindFolder(std::u16string_view path);
    PMFT_RECORD CreateFolder(std::u16string_view path);
    PMFT_RECORD NewRecord(std::u16string_view name, PMFT_RECORD parent, bool folder,
                          uint64_t recNo);

    TNTFS_FILES& FStore;
    char FSeparator;
    char16_t FPathSeparator = u'\\';
    bool FPathSeparatorKnown = false;
    std::string FTitleLine;
    TColumns FColumns;
    bool FRowTaken = false;
    uint64_t FNextRecNo = kFirstRecNo;
    int64_t FFiles = 0, FFolders = 0;
    std::unordered_map<std::u16string, PMFT_RECORD> FIndex;
    std::u16string FCachedParent;
    PMFT_RECORD FCachedRecord = nullptr;
    std::u16string FPath, FKey;
};

void TResultFileImport::Run(int fd, uint64_t fileSize, bool& hasFiles, int64_t& errorLine) {
    TRowReader reader(fd, FSeparator);
    FIndex.reserve(static_cast<size_t>(std::min<uint64_t>(fileSize / 1000, 1 << 22)));
    std::string_view line;
    int64_t spanned = 0;
    int64_t lineNumber = 0;
    int64_t sinceProgress = 0;
    TResultRow row;
    auto report = [&] {
        if (!FStore.OnProgress) return;
        const double percent = 100.0 * static_cast<double>(reader.BytesConsumed()) /
                               static_cast<double>(std::max<uint64_t>(fileSize, 1));
        FStore.OnProgress(FStore.index, static_cast<int32_t>(std::min(percent, 100.0)), FFiles,
                          FFolders);
    };
    bool first = true;
    while (!FStore.Cancelled() && reader.Next(line, spanned)) {
        const int64_t rowLine = lineNumber + 1;
        lineNumber += spanned;
        if (first && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (first || (!FRowTaken && Upper(line).find(std::string(1, FSeparator) +
                                                     "DRIVECAPACITY") != std::string::npos))
            TakeTitles(line);
        if (!first && ParseResultRow(line, FSeparator, row)) {
            CheckNameLengths(row.path, reader.RowStart());
            TakeRow(row, rowLine, hasFiles, errorLine);
        }
        first = false;
        if ((sinceProgress += spanned) >= kProgressLines) {
            sinceProgress = 0;
            report();
        }
    }
    report();
}

void TResultFileImport::CheckNameLengths(std::string_view path, uint64_t offset) const {
    if (path.size() <= kMaxLinuxNameBytes) return;  // no name in it can be longer
    const char separator = FPathSeparatorKnown   ? static_cast<char>(FPathSeparator)
                           : path.front() == '/' ? '/'
                                                 : '\\';
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(separator, start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        const bool tooLong = separator == '/'
                                 ? name.size() > kMaxLinuxNameBytes
                                 : name.size() > kMaxWindowsNameUnits &&
                                       BytesToUtf16(name).size() > kMaxWindowsNameUnits;
        if (tooLong) throw TRowError("name too long", offset);
        start = end + 1;
    }
}

void TResultFileImport::TakeTitles(std::string_view line) {
    FTitleLine.assign(line);
    FColumns = {};
    // Titles are never quoted; the first names the path column.
    std::vector<std::string_view> titles;
    std::string_view rest(FTitleLine);
    for (size_t cut; (cut = rest.find(FSeparator)) != std::string_view::npos;) {
        titles.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    titles.push_back(rest);
    titles.erase(titles.begin());
    for (size_t i = 0; i < titles.size(); ++i) {
        const std::string title = Upper(titles[i]);
        const auto at = static_cast<int64_t>(i);
        if (title == "MFTRECNO") FColumns.recNo = at;
        if (title == "LASTACCESSDATE") FColumns.lastAccess = at;
        if (title == "CREATEDDATE") FColumns.created = at;
    }
    FColumns.titles = std::move(titles);
}

std::optional<TDateTime> TResultFileImport::ReadDate(std::string_view field) {
    const auto civil = ParseResultDate(field);
    if (!civil) return std::nullopt;
    if (IsZeroResultDate(*civil)) return 0.0;
    const auto utc = LocalToUtcTime(EncodeDateTime(*civil));
    return utc ? *utc : 0.0;
}

void TResultFileImport::TakeRow(const TResultRow& row, int64_t lineNumber, bool& hasFiles,
                                int64_t& errorLine) {
    auto field = [&](size_t i) {
        return i < row.fields.size() ? row.fields[i] : std::string_view();
    };
    // A row without a path has no place in the tree; were it kept, the
    // file types would count what the tree does not.
    if (row.path.empty()) {
        ++FStore.FSkippedRows;
        return;
    }
    FPath.clear();
    AppendBytesAsUtf16(row.path, FPath);
    if (!FPathSeparatorKnown) {
        // A file written from Linux paths starts its first path with "/".
        FPathSeparator = !FPath.empty() && FPath.front() == u'/' ? u'/' : u'\\';
        FStore.FPathSeparator = FPathSeparator;
        FPathSeparatorKnown = true;
    }
    const bool folder = !FPath.empty() && FPath.back() == FPathSeparator;
    if (folder && FPath.size() > 1) FPath.pop_back();

    const auto modified = ReadDate(field(2));
    if (!modified) {
        FStore.WasError = true;
        errorLine = lineNumber;
        FStore.CancelProcess();  // the import ends with this line
    }
    if (!folder) hasFiles = true;

    // The parent: the cached one, the index, or created from the path.
    const std::u16string_view parentPath = ParentPath(FPath);
    PMFT_RECORD parent = nullptr;
    bool ownRoot = false;
    if (!parentPath.empty()) {
        if (FCachedRecord && parentPath == FCachedParent) {
            parent = FCachedRecord;
        } else if ((parent = FindFolder(parentPath)) != nullptr) {
            FCachedParent.assign(parentPath);
            FCachedRecord = parent;
        } else if (folder && FIndex.empty() && FPathSeparator == u'/') {
            // The first folder of a Linux file is its scan root, named with
            // its whole path as a folder walk names it.
            ownRoot = true;
        } else {
            parent = CreateFolder(parentPath);
            FCachedRecord = nullptr;
        }
    }
    if (!parent && !folder && !ownRoot) {
        ++FStore.FSkippedRows;  // a file outside every folder: no place either
        return;
    }
    const size_t cut = FPath.rfind(FPathSeparator);
    std::u16string_view name = ownRoot || cut == std::u16string::npos || FPath.size() == 1
                                   ? std::u16string_view(FPath)
                                   : std::u16string_view(FPath).substr(cut + 1);
    // The export marks a file name without a dot with a trailing one; the
    // name itself is what came before it.
    if (!folder && name.size() > 1 && name.back() == u'.' && name.find(u'.') == name.size() - 1)
        name.remove_suffix(1);
    const uint64_t recNo = FColumns.recNo >= 0
                               ? ParseResultNumber(field(static_cast<size_t>(FColumns.recNo)))
                               : FNextRecNo++;
    PMFT_RECORD rec = NewRecord(name, parent, folder, recNo);
    const std::string_view allocated = field(1);
    rec->FileSize = ParseResultNumber(field(0));
    rec->AllocSize = ParseResultNumber(allocated);
    rec->DoNotCountFlag = allocated.size() > 1 && allocated[0] == '0';
    rec->DOSAttrib = static_cast<uint32_t>(ParseResultNumber(field(3)));
    rec->ModifiedDate = modified.value_or(0);
    if (FColumns.lastAccess >= 0)
        rec->LastAccessDate = ReadDate(field(static_cast<size_t>(FColumns.lastAccess))).value_or(0);
    if (FColumns.created >= 0)
        rec->CreatedDate = ReadDate(field(static_cast<size_t>(FColumns.created))).value_or(0);
    if (folder) {
        rec->Folder->SubFoldersNumFiles = CountOfField(field(4));
        rec->Folder->SubFoldersNumDirs = CountOfField(field(5));
        FIndex.emplace(IndexKey(FPath), rec);
    }

    if (!FRowTaken) {
        FRowTaken = true;
        ReadCapacity(row);
    }
}

void TResultFileImport::ReadCapacity(const TResultRow& row) {
    const auto& titles = FColumns.titles;
    for (size_t i = 0; i < titles.size() && i < row.fields.size(); ++i) {
        if (Upper(titles[i]) != kDriveCapacityTitle) continue;
        if (i + 3 >= row.fields.size()) return;
        TDiskSizeInfo& info = FStore.CSVDinfo;
        info.totalspace = ParseResultNumber(row.fields[i]);
        info.freespace = ParseResultNumber(row.fields[i + 1]);
        info.usedspace = ParseResultNumber(row.fields[i + 2]);
        info.reservedspace = ParseResultNumber(row.fields[i + 3]);
        info.hastotalandfreespace = !row.fields[i].empty() && !row.fields[i + 1].empty() &&
                                    !row.fields[i + 2].empty() && !row.fields[i + 3].empty();
        return;
    }
}

std::u16string TResultFileImport::IndexKey(std::u16string_view path) const {
    std::u16string key(path);
    // Windows paths ignore case; Linux names differing in case are different.
    if (FPathSeparator == u'\\') FoldText(key);
    return key;
}

std::u16string_view TResultFileImport::ParentPath(std::u16string_view path) const {
    const size_t cut = path.rfind(FPathSeparator);
    if (cut == std::u16string_view::npos || path.size() == 1) return {};
    if (cut == 0) return FPathSeparator == u'/' ? path.substr(0, 1) : std::u16string_view();
    return path.substr(0, cut);
}

PMFT_RECORD TResultFileImport::FindFolder(std::u16string_view path) {
    FKey = IndexKey(path);
    const auto it = FIndex.find(FKey);
    return it == FIndex.end() ? nullptr : it->second;
}

PMFT_RECORD TResultFileImport::CreateFolder(std::u16string_view path) {
    if (PMFT_RECORD found = FindFolder(path)) return found;
    const bool uncServer = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\' &&
                           path.find(u'\\', 2) == std::u16string_view::npos;
    PMFT_RECORD parent = nullptr;
    const std::u16string_view parentPath = uncServer ? std::u16string_view() : ParentPath(path);
    if (!parentPath.empty()) parent = CreateFolder(parentPath);
    const size_t cut = path.rfind(FPathSeparator);
    std::u16string_view name =
        cut == std::u16string_view::npos || path.size() == 1 ? path : path.substr(cut + 1);
    if (name.empty() || uncServer) name = path;
    PMFT_RECORD rec = NewRecord(name, parent, true, FNextRecNo++);
    FIndex.emplace(IndexKey(path), rec);
    FCachedParent.assign(path);
    FCachedRecord = rec;
    return rec;
}

PMFT_RECORD TResultFileImport::NewRecord(std::u16string_view name, PMFT_RECORD parent, bool folder,
                                         uint64_t recNo) {
    PMFT_RECORD rec = FStore.NewRecord();
    rec->RecNo = recNo;
    rec->ParentMFTRec = parent;
    rec->FileRecFlags = static_cast<uint16_t>(kRecordInUse | (folder ? kRecordIsFolder : 0));
    FStore.SetRecordName(rec, name);
    FStore.AddToFileList(rec);
    if (folder) {
        FStore.AddToDirList(rec);
        ++FFolders;
    } else {
        ++FFiles;
    }
    return rec;
}

bool TNTFS_FILES::ImportResultFile(bool& hasFiles, int64_t& errorLine) {
    hasFiles = false;
    errorLine = 0;
    const std::string path = Utf16ToBytes(FSource);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path);
    struct stat info {};
    const uint64_t size =
        ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 1;
    // Record numbers read from the file index only as far as rows can exist.
    FRecNoIndexLimit = std::min<uint64_t>(FRecNoIndexLimit, size / 8 + 65536);
    try {
        TResultFileImport(*this, ResultFileSeparator(FSource)).Run(fd, size, hasFiles, errorLine);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (FDirList.empty()) {
        // Nothing to hang the rows on: a placeholder root first, and a failure.
        PMFT_RECORD root = NewRecord();
        root->RecNo = kRootRecNo;
        root->FileRecFlags = kRecordInUse | kRecordIsFolder;
        SetRecordName(root, u" ");
        std::vector<PMFT_RECORD> rows = std::move(FFileList);
        FFileList.clear();
        FFileListIndex.clear();
        AddToFileList(root);
        for (PMFT_RECORD r : rows)
            AddToFileList(r);
        AddToDirList(root);
        errorLine = 0;
        return false;
    }
    return !WasError;
}

}  // namespace plenova
