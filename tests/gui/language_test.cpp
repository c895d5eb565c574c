// The window in the language of a catalogue beside the program, and English
// whenever the catalogue is missing or damaged.
#include <QMenuBar>

#include "app/language.h"
#include "gui/catalogue_translator.h"
#include "window_fixture.h"

namespace plenova {
namespace {

using testing::WindowFixture;
using testing::WriteBytes;

// The menu bar's first title, as the window shows it.
QString FirstMenu(TfrmPlenovaMain& w) {
    return w.menuBar()->actions().value(0) ? w.menuBar()->actions()[0]->text() : QString();
}

void RemoveTranslators() {
    for (auto* translator : QCoreApplication::instance()->findChildren<TCatalogueTranslator*>())
        delete translator;  // leaves the application's list as it goes
}

TEST(Language, TheWindowSpeaksTheCataloguesLanguage) {
    WindowFixture f;
    const std::string program = f.dir.File("prog/plenova");
    const std::string locale = f.dir.File("prog/locale");
    std::filesystem::create_directories(locale + "/de/LC_MESSAGES");
    std::filesystem::create_directories(locale + "/xx/LC_MESSAGES");
    WriteBytes(f.dir.File("de.po"),
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"&File\"\nmsgstr \"&Datei\"\n\n"
               "msgid \"Tree View\"\nmsgstr \"Baumansicht\"\n");
    ASSERT_EQ(std::system(
                  ("msgfmt -o '" + CataloguePath(locale, "de") + "' '" + f.dir.File("de.po") + "'")
                      .c_str()),
              0);
    WriteBytes(CataloguePath(locale, "xx"), "not a catalogue");

    EXPECT_EQ(InstallInterfaceLanguage("de", program), "de");
    TfrmPlenovaMain& w = f.Open();
    EXPECT_EQ(FirstMenu(w), QStringLiteral("&Datei"));
    EXPECT_EQ(f.Child<QTabWidget>("PageControl1").tabText(0), QStringLiteral("Baumansicht"));
    EXPECT_EQ(f.Child<QTabWidget>("PageControl1").tabText(2), QStringLiteral("About"));
    f.Close();
    RemoveTranslators();

    // A damaged catalogue, or a code that is none, leaves English.
    for (const char* stored : {"xx", "../de", "en"}) {
        SCOPED_TRACE(stored);
        ::setenv("LANG", "C.UTF-8", 1);
        EXPECT_EQ(InstallInterfaceLanguage(stored, program), "en");
        EXPECT_EQ(FirstMenu(f.Open()), QStringLiteral("&File"));
        f.Close();
        RemoveTranslators();
    }
}

}  // namespace
}  // namespace plenova
