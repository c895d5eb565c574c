// Which language the interface speaks: language codes, the catalogues
// installed, and the default the environment asks for.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenova {

class TMessageCatalogue;

// Letters and digits with at most one "_" part ("de", "pt_BR", "zh_CHS");
// anything else (a path, "../x", "de-DE") is no code and means English.
bool IsLanguageCode(std::string_view code);

// The folder of the catalogues: "locale" beside the program (a build tree, a
// portable copy), else the installed share/plenova/locale; empty when
// neither exists or the program's own path is not known.
std::string LocaleFolder(const std::string& executable);
// localeFolder/<code>/LC_MESSAGES/default.mo
std::string CataloguePath(const std::string& localeFolder, const std::string& code);
// The codes with a catalogue in localeFolder, sorted.
std::vector<std::string> CatalogueCodes(const std::string& localeFolder);

// The first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set, reduced
// to its two-letter code and matched against the catalogues: one of that
// code, else one starting with it + "_"; else "en".
std::string DefaultLanguageCode(const std::vector<std::string>& available,
                                const std::function<const char*(const char*)>& environment);

// The language a start speaks: the stored code when it has a catalogue (or
// is "en"), else the environment's default. Each step goes to the log.
std::string StartLanguageCode(const std::string& storedCode,
                              const std::vector<std::string>& available);

// The catalogue of code in localeFolder; none when it is missing or damaged
// (logged, with its size when loaded: the texts stay English).
std::optional<TMessageCatalogue> LoadCatalogue(const std::string& localeFolder,
                                               const std::string& code);

// The catalogue of the start's language beside executable; none for English
// or when it is missing or damaged.
std::shared_ptr<const TMessageCatalogue> StartCatalogue(const std::string& storedCode,
                                                        const std::string& executable);

}  // namespace plenova
