/*
 * Reads an INI file into an ordered list of sections and lines, answers and changes keys there,
 * and writes the whole text back. Each line keeps its raw form beside the parsed key and value:
 * lookups use the parsed parts, Text() only the raw ones, so a change must update both. A read
 * error is remembered from the constructor on and makes Save refuse. The last functions work apart
 * from the class, on a file's byte-order mark and on storing non-ASCII text as hexadecimal.
 */
#include "app/ini_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/command_line.h"
#include "resultfile/result_writer.h"

namespace plenova {

namespace {

// The sizes are compared first because a view has no terminator, and because "Key" must not match
// the start of "KeyTwo".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A carriage return is dropped only at the end, where a CR LF file leaves one after the split at
// the line feed.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The file's bytes; a missing file reads as empty. Any other failure (a
// folder or a pipe under the name, no permission, an I/O error) leaves the
// reason in error.
std::string ReadFile(const std::string& path, std::string& error) {
    error.clear();
    // Not blocking: a pipe under the name must not hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) error = std::strerror(errno);
        return {};
    }
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    } else {
        char chunk[1 << 16];
        while (true) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = std::strerror(errno);
            if (got <= 0) break;
            text.append(chunk, static_cast<size_t>(got));
        }
    }
    ::close(fd);
    // Bytes read before a failure are dropped, so half a file is never parsed as if it were whole.
    if (!error.empty()) text.clear();
    return text;
}

// Takes upper-case digits too, although EncodeStoredText writes lower-case ones; -1 marks anything
// else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::string_view kUtf8Prefix = "{UTF8}:";

}  // namespace

TIniFile::TIniFile(std::string path) : FPath(std::move(path)) {
    Parse(ReadFile(FPath, FReadError));
}

void TIniFile::Parse(std::string_view text) {
    // The first section has no header and collects the lines before any "[name]". It also means
    // FSections.back() below always exists.
    FSections.assign(1, TSection{});
    // An editor's byte-order mark (or several, as careless tools repeat it).
    while (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A line feed at the very end leaves nothing behind it, so it adds no blank last line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The line is kept as it was (a CR LF file is written back with CR LF);
        // only its reading ignores the line end.
        const std::string_view line = Trim(raw);
        // "[]" passes as a section with an empty name. That is why the searches tell the
        // headerless first section by its header and not by its name.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            FSections.push_back(
                {std::string(line.substr(1, line.size() - 2)), std::string(raw), {}});
            continue;
        }
        TLine entry{{}, {}, std::string(raw)};
        const size_t eq = line.find('=');
        // Finding "=" proves the line is not empty, so front() may be called only after that test.
        // A line such as "=x" gets an empty key and is then treated like a comment: kept, but not
        // found by a search.
        if (eq != std::string_view::npos && line.front() != ';' && line.front() != '#') {
            entry.key = std::string(Trim(line.substr(0, eq)));
            // Blanks after "=" stay in the value: " Name = x " gives the key "Name" and the value
            // " x". The blank at the end went with the trim of the whole line.
            entry.value = std::string(line.substr(eq + 1));
        }
        FSections.back().lines.push_back(std::move(entry));
    }
}

TIniFile::TSection* TIniFile::FindSection(std::string_view name) {
    // When a name occurs twice, the first section wins; reads and writes do not look at the
    // second.
    for (TSection& s : FSections)
        if (!s.header.empty() && SameName(s.name, name)) return &s;
    return nullptr;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    // The cast only shares the search above, which changes nothing; the result is const again.
    return const_cast<TIniFile*>(this)->FindSection(name);
}

// The first line with the key counts, later duplicates are passed over. A key with nothing after
// "=" returns an empty string, while nullopt means there is no such key.
std::optional<std::string> TIniFile::Read(std::string_view section, std::string_view key) const {
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->lines)
            if (!line.key.empty() && SameName(line.key, key)) return line.value;
    return std::nullopt;
}

size_t TIniFile::KeyCount(std::string_view section) const {
    size_t count = 0;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->lines)
            count += line.key.empty() ? 0 : 1;
    return count;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const {
    const auto value = Read(section, key);
    return value ? *value : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const auto value = Read(section, key);
    if (!value) return def;
    // Trimmed here because Parse keeps the blanks after "=".
    return ParseInteger(Trim(*value)).value_or(def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const auto value = Read(section, key);
    if (!value) return def;
    const std::string_view v = Trim(*value);
    if (SameName(v, "TRUE") || SameName(v, "YES") || SameName(v, "Y")) return true;
    if (SameName(v, "FALSE") || SameName(v, "NO") || SameName(v, "N")) return false;
    return def;
}

void TIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
    TSection* s = FindSection(section);
    // Adding a section can move the others in memory, so s is taken from emplace_back and no older
    // section pointer may be used afterwards.
    if (!s)
        s = &FSections.emplace_back(
            TSection{std::string(section), "[" + std::string(section) + "]", {}});
    for (TLine& line : s->lines)
        if (!line.key.empty() && SameName(line.key, key)) {
            line.value.assign(value);
            // The key keeps the spelling and place it has in the file, but blanks around "=" go:
            // "Size = 1" set to 2 is written as "Size=2".
            line.raw = line.key + "=" + line.value;
            return;
        }
    s->lines.push_back(
        {std::string(key), std::string(value), std::string(key) + "=" + std::string(value)});
}

// Removes every line with the key, not just the first, or a duplicate further down would become
// the value that Read returns.
void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (TSection* s = FindSection(section))
        std::erase_if(s->lines, [&](const TLine& line) {
            return !line.key.empty() && SameName(line.key, key);
        });
}

// Takes out all sections of this name, duplicates included; the headerless first one always stays.
void TIniFile::EraseSection(std::string_view section) {
    std::erase_if(FSections, [&](const TSection& s) {
        return !s.header.empty() && SameName(s.name, section);
    });
}

// Each line gets a line feed, so a file whose last line had none gains one when saved.
std::string TIniFile::Text() const {
    std::string text;
    for (const TSection& s : FSections) {
        if (!s.header.empty()) text += s.header + "\n";
        for (const TLine& line : s.lines)
            text += line.raw + "\n";
    }
    return text;
}

void TIniFile::Save() const {
    // The store is empty or incomplete after a failed read, and writing it would replace settings
    // that were never loaded.
    if (!FReadError.empty())
        throw std::runtime_error(FPath + ": not written, it could not be read (" + FReadError +
                                 ")");
    CreateParentFolders(FPath);
    WriteSettingsFile(FPath, Text());
}

void WriteSettingsFile(const std::string& path, std::string_view text) {
    // New files are private: they hold search histories and folder names.
    TResultWriter writer(path, {.newFileMode = 0600});
    writer.Write(text);
    writer.Commit();
}

void StripUtf8Bom(const std::string& path) {
    std::string error;
    const std::string text = ReadFile(path, error);
    // An unreadable file arrives as empty text and ends here, and a file without the mark is not
    // rewritten. Only one mark is removed; Parse drops repeated ones itself.
    if (text.size() <= 2 || text.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
    try {
        WriteSettingsFile(path, std::string_view(text).substr(3));
    } catch (const std::exception&) {
        // Left as it is: the reader copes with the mark as part of a line.
    }
}

// The two bytes of "é", C3 A9, become "{UTF8}:c3a9".
std::string EncodeStoredText(std::string_view text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // A plain text that happens to start with the prefix is encoded too, or
    // it would be read back as hexadecimal.
    if (ascii && text.substr(0, kUtf8Prefix.size()) != kUtf8Prefix) return std::string(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kUtf8Prefix);
    // The unsigned type matters: a negative char shifted right would give a negative index into
    // kHex.
    for (unsigned char c : text) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
    return out;
}

std::string DecodeStoredText(std::string_view stored) {
    if (stored.substr(0, kUtf8Prefix.size()) != kUtf8Prefix) return std::string(stored);
    stored.remove_prefix(kUtf8Prefix.size());
    std::string out;
    // Two digits make one byte: "c3" gives 12 * 16 + 3 = 195. A single digit left at the end is
    // ignored, and a pair with a character that is no hexadecimal digit becomes a zero byte.
    for (size_t i = 0; i + 1 < stored.size(); i += 2) {
        const int high = HexDigit(stored[i]), low = HexDigit(stored[i + 1]);
        out.push_back(high < 0 || low < 0 ? '\0' : static_cast<char>(high * 16 + low));
    }
    return out;
}

}  // namespace plenova
