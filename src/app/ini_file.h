// An INI file held in memory: sections of key=value lines, keys compared
// ignoring case. Lines the program does not know (other keys, comments)
// are kept and written back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenova {

class TIniFile {
  public:
    TIniFile() = default;
    // Loads path. A missing file gives an empty store; a file that cannot be
    // read (a folder, no permission, an I/O error) gives an empty store that
    // says why and is never saved over that file.
    explicit TIniFile(std::string path);
    void Parse(std::string_view text);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // A decimal integer; anything else gives def.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // TRUE/YES/Y and FALSE/NO/N (any case); anything else gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // How many keys the section holds (0 when it is absent).
    size_t KeyCount(std::string_view section) const;

    void Write(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value) {
        Write(section, key, std::to_string(value));
    }
    void WriteBool(std::string_view section, std::string_view key, bool value) {
        Write(section, key, value ? "TRUE" : "FALSE");
    }
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    std::string Text() const;
    // Writes the file (see WriteSettingsFile); throws std::system_error, or
    // std::runtime_error for a file that could not be read.
    void Save() const;
    const std::string& Path() const { return FPath; }
    // Why the file could not be read; empty when it was read or is missing.
    const std::string& ReadError() const { return FReadError; }

  private:
    struct TLine {
        std::string key;  // empty for a comment or blank line
        std::string value;
        std::string raw;
    };
    struct TSection {
        std::string name;
        std::string header;  // the section line as read; empty before the first section
        std::vector<TLine> lines;
    };
    TSection* FindSection(std::string_view name);
    const TSection* FindSection(std::string_view name) const;

    std::string FPath;
    std::string FReadError;
    std::vector<TSection> FSections;
};

// Replaces the settings file at path (a link is followed, the file's mode
// kept, a new file made private); throws std::system_error.
void WriteSettingsFile(const std::string& path, std::string_view text);

// Removes a UTF-8 byte-order mark from the start of the file; errors are
// ignored.
void StripUtf8Bom(const std::string& path);

// Plain ASCII stays as it is; any other text (and ASCII that starts with
// the prefix) becomes "{UTF8}:" and its UTF-8 bytes in lower-case hexadecimal.
std::string EncodeStoredText(std::string_view text);
std::string DecodeStoredText(std::string_view stored);

}  // namespace plenova
