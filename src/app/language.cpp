/*
 * Chooses the interface language at the start and loads its texts. StartCatalogue runs the whole
 * chain: it finds the locale folder, lists the codes that have a catalogue there, lets
 * StartLanguageCode weigh the stored code against the environment, and loads the result. English
 * has no catalogue to load, so "en" and a failed load both end in a null pointer. The functions
 * share no state; each takes the folder or the list of codes from the step before.
 */
#include "app/language.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/message_catalogue.h"
#include "engine/diagnostic_log.h"

namespace plenova {

namespace {

namespace fs = std::filesystem;

// Spelled out for ASCII, as std::isalnum depends on the C locale and must not be given a negative
// char.
bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    const size_t underscore = code.find('_');
    // Without an underscore, find returns npos and npos + 1 wraps to 0, which no non-empty code
    // has as its size. "_BR" and "pt_" are turned away here.
    if (underscore == 0 || underscore + 1 == code.size()) return false;
    // Only the first underscore is exempt, so the second one in "a_b_c" fails the test.
    for (size_t i = 0; i < code.size(); ++i)
        if (i != underscore && !IsAlnum(code[i])) return false;
    return true;
}

std::string LocaleFolder(const std::string& executable) {
    // Only beside the program itself: never from the current folder.
    if (executable.empty() || executable.front() != '/') return {};
    // The fixed paths follow from this: for /usr/bin/plenova they are /usr/bin/locale, then
    // /usr/share/plenova/locale once ".." is resolved.
    const fs::path folder = fs::path(executable).parent_path();
    for (const fs::path& candidate :
         {folder / "locale", (folder / ".." / "share" / "plenova" / "locale").lexically_normal()}) {
        std::error_code error;
        if (fs::is_directory(candidate, error)) return candidate.string();
    }
    return {};
}

std::string CataloguePath(const std::string& localeFolder, const std::string& code) {
    return (fs::path(localeFolder) / code / "LC_MESSAGES" / "default.mo").string();
}

std::vector<std::string> CatalogueCodes(const std::string& localeFolder) {
    std::vector<std::string> codes;
    std::error_code error;
    if (localeFolder.empty()) return codes;
    // If the folder cannot be opened, the error_code overload gives an end iterator and the list
    // stays empty.
    for (const auto& entry : fs::directory_iterator(localeFolder, error)) {
        const std::string code = entry.path().filename().string();
        if (IsLanguageCode(code) && fs::is_regular_file(CataloguePath(localeFolder, code), error))
            codes.push_back(code);
    }
    // A directory is listed in no particular order; sorting makes the prefix match in
    // DefaultLanguageCode pick the same code each time.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The environment comes in as a function, so the choice can be made for any set of variables. A
// variable set to an empty string counts as not set.
std::string DefaultLanguageCode(const std::vector<std::string>& available,
                                const std::function<const char*(const char*)>& environment) {
    std::string wanted;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value && *value) {
            wanted = value;
            break;
        }
    }
    // "de_DE:en" is cut to "de_DE" here and to "de" on the next line; the languages after the
    // colon are not tried.
    wanted = wanted.substr(0, wanted.find(':'));  // LANGUAGE lists several
    const std::string two = wanted.substr(0, 2);
    // The locale "C" is too short and "C.UTF-8" gives "C.", so both mean English.
    if (two.size() < 2 || !IsAlnum(two[0]) || !IsAlnum(two[1])) return "en";
    for (const std::string& code : available)
        if (code == two) return code;
    // Runs only when no code matches exactly. With zh_CHS and zh_CHT available, "zh" takes zh_CHS,
    // the first in the list.
    for (const std::string& code : available)
        if (code.rfind(two + "_", 0) == 0) return code;
    return "en";
}

std::shared_ptr<const TMessageCatalogue> StartCatalogue(const std::string& storedCode,
                                                        const std::string& executable) {
    const std::string folder = LocaleFolder(executable);
    const std::string code = StartLanguageCode(storedCode, CatalogueCodes(folder));
    if (code == "en") return nullptr;
    auto catalogue = LoadCatalogue(folder, code);
    // The catalogue is moved into shared, read-only ownership, so its holders need not copy it.
    return catalogue ? std::make_shared<const TMessageCatalogue>(std::move(*catalogue)) : nullptr;
}

std::optional<TMessageCatalogue> LoadCatalogue(const std::string& localeFolder,
                                               const std::string& code) {
    std::string failure;
    auto catalogue = TMessageCatalogue::Load(CataloguePath(localeFolder, code), failure);
    if (!catalogue)
        WriteLogLine("Catalogue of " + code + " left out: " + failure);
    else
        WriteLogLine("Language " + code + ": " + std::to_string(catalogue->Size()) + " texts");
    return catalogue;
}

std::string StartLanguageCode(const std::string& storedCode,
                              const std::vector<std::string>& available) {
    // Worked out even when the stored code wins, so that the log line below is always written.
    const std::string fallback =
        DefaultLanguageCode(available, [](const char* name) { return std::getenv(name); });
    WriteLogLine("DefaultLanguageCode=" + fallback);
    const bool known = IsLanguageCode(storedCode) &&
                       std::find(available.begin(), available.end(), storedCode) != available.end();
    // "en" is accepted without being in the list, as it needs no catalogue. An empty stored code
    // falls through to the default, without the log line about a missing catalogue.
    if (storedCode == "en" || known) return storedCode;
    if (!storedCode.empty())
        WriteLogLine("Language " + storedCode + " has no catalogue: " + fallback + " instead");
    return fallback;
}

}  // namespace plenova
