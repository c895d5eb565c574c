#include "gui/catalogue_translator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "app/language.h"
#include "engine/diagnostic_log.h"

namespace plenova {

namespace {

std::string gCurrentLanguage = "en";
bool gLanguageChosen = false;

const char kQtTranslatorName[] = "qtTranslator";

TCatalogueTranslator* InstalledCatalogue() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->findChild<TCatalogueTranslator*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void RemoveInstalledTranslators() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Deleting a translator takes it out of the application's list.
    delete InstalledCatalogue();
    delete app->findChild<QTranslator*>(QString::fromLatin1(kQtTranslatorName),
                                        Qt::FindDirectChildrenOnly);
}

// Qt's own dialog texts ("&Yes", "Cancel", the file dialog) in the same
// language, when Qt's catalogues are installed.
void InstallQtCatalogue(const std::string& code) {
    auto* qt = new QTranslator(QCoreApplication::instance());
    qt->setObjectName(QString::fromLatin1(kQtTranslatorName));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qt->load(QStringLiteral("qtbase_") + QString::fromStdString(code), folder)) {
        WriteLogLine("Qt's texts stay English: no qtbase_" + code + " in " + folder.toStdString());
        delete qt;
        return;
    }
    QCoreApplication::installTranslator(qt);
}

// Installs the catalogue of code from folder; false (logged) when it is
// missing or damaged.
bool InstallCatalogue(const std::string& folder, const std::string& code) {
    auto catalogue = LoadCatalogue(folder, code);
    if (!catalogue) return false;
    QCoreApplication::installTranslator(
        new TCatalogueTranslator(std::move(*catalogue), QCoreApplication::instance()));
    InstallQtCatalogue(code);
    return true;
}

std::string InstallLanguage(const std::string& code, const std::string& executable) {
    RemoveInstalledTranslators();
    gCurrentLanguage = "en";
    if (code == "en" || !IsLanguageCode(code)) return gCurrentLanguage;
    if (InstallCatalogue(LocaleFolder(executable), code)) gCurrentLanguage = code;
    return gCurrentLanguage;
}

}  // namespace

TCatalogueTranslator::TCatalogueTranslator(TMessageCatalogue catalogue, QObject* parent)
    : QTranslator(parent), FCatalogue(std::move(catalogue)) {}

// Made at the first switch of language, not at every start.
void TCatalogueTranslator::IndexEnglish() const {
    if (FIndexed) return;
    FIndexed = true;
    FCatalogue.ForEach([this](const std::string& english, const std::string& translated) {
        const QString key = QString::fromStdString(translated);
        const QString value = QString::fromStdString(english);
        // Two texts with one translation: the shorter English wins, the same
        // one every time whatever order the table has.
        auto at = FEnglish.find(key);
        if (at == FEnglish.end())
            FEnglish.insert(key, value);
        else if (value.size() < at->size() || (value.size() == at->size() && value < *at))
            *at = value;
    });
}

QString TCatalogueTranslator::translate(const char*, const char* sourceText, const char*,
                                        int) const {
    if (!sourceText) return {};
    const std::string* text = FCatalogue.Find(sourceText);
    return text ? QString::fromStdString(*text) : QString();
}

QString TCatalogueTranslator::EnglishOf(const QString& translated) const {
    IndexEnglish();
    return FEnglish.value(translated);
}

std::string InstallInterfaceLanguage(const std::string& storedCode, const std::string& executable) {
    const std::string code =
        StartLanguageCode(storedCode, CatalogueCodes(LocaleFolder(executable)));
    const std::string now = InstallLanguage(code, executable);
    // The desktop's names of file types in that language too (English
    // leaves them to the environment, as it leaves the rest).
    if (now != "en") QLocale::setDefault(QLocale(QString::fromStdString(now)));
    return now;
}

std::string SwitchInterfaceLanguage(const std::string& code, const std::string& executable) {
    gLanguageChosen = true;
    const std::string now = InstallLanguage(code, executable);
    // The desktop's own texts (the names of file types) follow the default
    // locale's language; numbers and dates keep the system's formats.
    QLocale::setDefault(QLocale(QString::fromStdString(now)));
    return now;
}

std::string CurrentInterfaceLanguage() {
    return gCurrentLanguage;
}

bool InterfaceLanguageChosen() {
    return gLanguageChosen;
}

QString EnglishOfShown(const QString& shown) {
    const TCatalogueTranslator* catalogue = InstalledCatalogue();
    const QString english = catalogue ? catalogue->EnglishOf(shown) : QString();
    return english.isNull() ? shown : english;
}

}  // namespace plenova
