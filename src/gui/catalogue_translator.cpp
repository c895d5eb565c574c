#include "gui/catalogue_translator.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>

#include "app/language.h"
#include "engine/diagnostic_log.h"

namespace plenova {

TCatalogueTranslator::TCatalogueTranslator(TMessageCatalogue catalogue, QObject* parent)
    : QTranslator(parent), FCatalogue(std::move(catalogue)) {}

QString TCatalogueTranslator::translate(const char*, const char* sourceText, const char*,
                                        int) const {
    if (!sourceText) return {};
    const std::string* text = FCatalogue.Find(sourceText);
    return text ? QString::fromStdString(*text) : QString();
}

std::string InstallInterfaceLanguage(const std::string& storedCode, const std::string& executable) {
    const std::string folder = LocaleFolder(executable);
    const std::vector<std::string> codes = CatalogueCodes(folder);
    const std::string fallback =
        DefaultLanguageCode(codes, [](const char* name) { return std::getenv(name); });
    WriteLogLine("DefaultLanguageCode=" + fallback);
    std::string code = fallback;
    if (storedCode == "en" || (IsLanguageCode(storedCode) &&
                               std::find(codes.begin(), codes.end(), storedCode) != codes.end()))
        code = storedCode;
    else if (!storedCode.empty())
        WriteLogLine("Language " + storedCode + " has no catalogue: " + fallback + " instead");
    if (code == "en") return code;
    std::string failure;
    auto catalogue = TMessageCatalogue::Load(CataloguePath(folder, code), failure);
    if (!catalogue) {
        WriteLogLine("Catalogue of " + code + " left out: " + failure);
        return "en";
    }
    WriteLogLine("Language " + code + ": " + std::to_string(catalogue->Size()) + " texts");
    QCoreApplication::installTranslator(
        new TCatalogueTranslator(std::move(*catalogue), QCoreApplication::instance()));
    return code;
}

}  // namespace plenova
