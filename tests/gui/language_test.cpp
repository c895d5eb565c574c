// The window in the language of a catalogue beside the program, and English
// whenever the catalogue is missing or damaged.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <fstream>
#include <map>
#include <set>

#include "app/language.h"
#include "app/tweaks.h"
#include "gui/catalogue_translator.h"
#include "gui/colours_dialog.h"
#include "gui/export_dialog.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/file_types_panel.h"
#include "gui/gui_text.h"
#include "gui/language_command.h"
#include "gui/language_dialog.h"
#include "gui/tree_page.h"
#include "gui/treemap_export_dialog.h"
#include "gui/tweaks_dialog.h"
#include "gui/unread_folders_dialog.h"
#include "window_fixture.h"

namespace plenova {
namespace {

using testing::DataTreeFixture;
using testing::WindowFixture;
using testing::WriteBytes;

// The menu bar's first title, as the window shows it.
QString FirstMenu(TfrmPlenovaMain& w) {
    // An empty menu bar gives an empty string, because value(0) returns null when the list has no
    // first action. The mnemonic's ampersand stays in the text, as in "&File".
    return w.menuBar()->actions().value(0) ? w.menuBar()->actions()[0]->text() : QString();
}

// locale/<code>/LC_MESSAGES/default.mo of these texts, by msgfmt from po.
bool WriteCatalogue(const std::string& locale, const std::string& code,
                    const std::vector<std::pair<std::string, std::string>>& texts,
                    const std::string& po) {
    // msgfmt does not create the folders of its output file.
    std::filesystem::create_directories(locale + "/" + code + "/LC_MESSAGES");
    // The entry with the empty msgid is the catalogue's header; it declares the charset of the
    // texts that follow. The doubled backslash leaves an escaped line break in the po file, as its
    // syntax wants.
    std::string source = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    // The pair "&File" and "&Datei" becomes one msgid line and one msgstr line. The texts are
    // pasted in unescaped, so they must hold no quotes or backslashes.
    for (const auto& [english, translated] : texts)
        source += "\nmsgid \"" + english + "\"\nmsgstr \"" + translated + "\"\n";
    WriteBytes(po, source);
    const std::string command = "msgfmt -o '" + CataloguePath(locale, code) + "' '" + po + "'";
    // False also when msgfmt is not installed, so callers assert the result before they rely on
    // the catalogue.
    return std::system(command.c_str()) == 0;
}

// Drops the translators between cases, so that one left by an earlier language cannot answer for
// the next. findChildren returns a list of its own, which the deletions do not disturb.
void RemoveTranslators() {
    for (auto* translator : QCoreApplication::instance()->findChildren<TCatalogueTranslator*>())
        delete translator;  // leaves the application's list as it goes
}

// The language is installed before the window opens, so this covers captions set while the window
// is built; switching an open window is tested further down.
TEST(Language, TheWindowSpeaksTheCataloguesLanguage) {
    WindowFixture f;
    // Nothing is written under this name: the path only tells where to look, since the catalogues
    // lie in the locale folder beside it.
    const std::string program = f.dir.File("prog/plenova");
    const std::string locale = f.dir.File("prog/locale");
    std::filesystem::create_directories(locale + "/xx/LC_MESSAGES");
    ASSERT_TRUE(WriteCatalogue(locale, "de", {{"&File", "&Datei"}, {"Tree View", "Baumansicht"}},
                               f.dir.File("de.po")));
    WriteBytes(CataloguePath(locale, "xx"), "not a catalogue");

    // The result is the language really in use, which differs from the requested code when its
    // catalogue cannot be loaded, as the loop below shows.
    EXPECT_EQ(InstallInterfaceLanguage("de", program), "de");
    TfrmPlenovaMain& w = f.Open();
    EXPECT_EQ(FirstMenu(w), QStringLiteral("&Datei"));
    EXPECT_EQ(f.Child<QTabWidget>("PageControl1").tabText(0), QStringLiteral("Baumansicht"));
    // The catalogue has no entry for this tab, so this single text stays English while its
    // neighbour is translated.
    EXPECT_EQ(f.Child<QTabWidget>("PageControl1").tabText(2), QStringLiteral("About"));
    // The window closes before the translators go, because removing one makes Qt send a language
    // change to the windows still there.
    f.Close();
    RemoveTranslators();

    // A damaged catalogue, or a code that is none, leaves English.
    for (const char* stored : {"xx", "../de", "en"}) {
        // LANG is set anew before each install, so that its value in the tester's session plays no
        // part in the outcome.
        SCOPED_TRACE(stored);
        ::setenv("LANG", "C.UTF-8", 1);
        EXPECT_EQ(InstallInterfaceLanguage(stored, program), "en");
        EXPECT_EQ(FirstMenu(f.Open()), QStringLiteral("&File"));
        f.Close();
        RemoveTranslators();
    }
}

// Every text the window shows, by where it is: captions, hints, items,
// accessible names, column headers and the cells of the first rows.
std::map<std::string, QString> ShownTexts(QWidget& window) {
    // The key joins the object's address, the kind of text and an index, so two snapshots can be
    // compared only while the same objects live. Hidden widgets are included, since findChildren
    // does not ask what is visible.
    std::map<std::string, QString> texts;
    auto put = [&](const QObject* object, const char* what, int index, const QString& text) {
        // Blank texts get no entry, so a caption that turns blank later is missing from the second
        // snapshot, not equal to an empty one.
        if (text.trimmed().isEmpty()) return;
        texts[std::to_string(quintptr(object)) + what + std::to_string(index)] = text;
    };
    for (QAction* action : window.findChildren<QAction*>()) {
        put(action, "text", 0, action->text());
        put(action, "tip", 0, action->toolTip());
    }
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        put(widget, "name", 0, widget->accessibleName());
        put(widget, "tip", 0, widget->toolTip());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            put(button, "text", 0, button->text());
        if (auto* label = qobject_cast<QLabel*>(widget)) put(label, "text", 0, label->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) put(group, "text", 0, group->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                put(tabs, "tab", i, tabs->tabText(i));
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                put(combo, "item", i, combo->itemText(i));
        // Sections are counted by logical index, so hidden columns are read too and a moved column
        // keeps its key.
        if (auto* header = qobject_cast<QHeaderView*>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                put(header, "header", i,
                    header->model()->headerData(i, header->orientation()).toString());
        // A QHeaderView is an item view as well, so a header gets here too and adds its model's
        // cells under its own address.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel& model = *view->model();
            // Cells are numbered in the order visited, not by row and column: one row more or less
            // shifts the keys of all that follow.
            int cell = 0;
            // Two levels of at most 20 rows each bound the work on a large model.
            for (int row = 0; row < std::min(model.rowCount(), 20); ++row) {
                const QModelIndex parent = model.index(row, 0);
                for (int column = 0; column < model.columnCount(); ++column)
                    put(view, "cell", cell++, model.index(row, column).data().toString());
                for (int child = 0; child < std::min(model.rowCount(parent), 20); ++child)
                    for (int column = 0; column < model.columnCount(parent); ++column)
                        put(view, "cell", cell++,
                            model.index(child, column, parent).data().toString());
            }
        }
    }
    return texts;
}

// The English texts of the catalogue template (every marked text).
std::vector<QString> TemplateTexts() {
    std::ifstream in(PLENOVA_SOURCE_DIR "/po/plenova.pot");
    std::vector<QString> texts;
    std::string line;
    // The prefix up to the opening quote takes 7 characters and the closing quote one more: a line
    // with "Scan" has 12, and 4 from position 7 are kept. A line of just 8 has an empty msgid, as
    // the header has, and is passed over.
    while (std::getline(in, line))
        if (line.rfind("msgid \"", 0) == 0 && line.size() > 8)
            texts.push_back(QString::fromStdString(line.substr(7, line.size() - 8)));
    return texts;
}

// A pseudo catalogue "zz" with every text of the template as «text»: what
// shows no « » after a switch to it was never marked, or is composed of
// parts nobody composed again.
void WritePseudoCatalogue(const std::string& locale, const std::string& po) {
    std::filesystem::create_directories(locale + "/zz/LC_MESSAGES");
    // msgen copies each English text into its translation, and msgfilter sends each translation
    // but the header through sed, which marks the first line's start and the last line's end, so a
    // text of several lines gets one pair of marks. The charset has to be set first because the
    // marks are not ASCII.
    const std::string command = "msgen '" PLENOVA_SOURCE_DIR
                                "/po/plenova.pot' | sed 's/charset=CHARSET/charset=UTF-8/' | "
                                "msgfilter --keep-header -o '" +
                                po + "' sed -e '1s/^/«/' -e '$s/$/»/' && msgfmt -o '" +
                                CataloguePath(locale, "zz") + "' '" + po + "'";
    // A failed assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Where a template text stands in text outside « »: the texts left in
// English. Short and brand words are left out: they stand in names.
std::vector<QString> EnglishLeftIn(const QString& text, const std::vector<QString>& english) {
    // With "Size" and "Folder" as template texts, "«Size»: Folder" shrinks to ": Folder", and only
    // "Folder" is reported.
    QString rest = text;
    rest.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
    std::vector<QString> found;
    for (const QString& e : english) {
        if (e.size() < 3 || e == QLatin1String("Plenova")) continue;
        // The search goes on after a hit inside a longer word: in "Files: File", the "File" at 0
        // is followed by a letter and rejected, the one at 7 counts.
        for (qsizetype at = rest.indexOf(e); at >= 0; at = rest.indexOf(e, at + 1)) {
            // The bounds are tested first, so no character before the start or past the end is
            // read.
            const bool before = at == 0 || !rest[at - 1].isLetterOrNumber();
            const qsizetype end = at + e.size();
            const bool after = end == rest.size() || !rest[end].isLetterOrNumber();
            if (before && after) {
                found.push_back(e);
                break;
            }
        }
    }
    return found;
}

// The window switched while open: every text into the other language and
// back to exactly what it was; the choice saved.
TEST(Language, TheOpenWindowSwitchesAndSwitchesBack) {
    DataTreeFixture f;
    const std::string program = f.dir.File("prog/plenova");
    const std::string locale = f.dir.File("prog/locale");
    WritePseudoCatalogue(locale, f.dir.File("zz.po"));
    std::filesystem::create_directories(locale + "/de/LC_MESSAGES");
    std::filesystem::copy_file(PLENOVA_LOCALE_DIR "/de/LC_MESSAGES/default.mo",
                               CataloguePath(locale, "de"));
    TfrmPlenovaMain& w = f.OpenScanned({f.data});
    auto* command = new TLanguageCommand(w, program);
    // The treemap's labels are drawn again on a worker; its status passes.
    auto choose = [&](const char* code) {
        command->Choose(code);
        ASSERT_TRUE(
            testing::WaitUntil([&] { return w.Document().Mode() != TWindowMode::Drawing; }));
    };
    const std::map<std::string, QString> english = ShownTexts(w);
    // With an empty snapshot the comparison after switching back would pass without checking a
    // thing.
    ASSERT_GT(english.size(), 100u);

    choose("zz");
    const std::vector<QString> marked = TemplateTexts();
    for (const auto& [where, text] : ShownTexts(w))
        for (const QString& left : EnglishLeftIn(text, marked))
            ADD_FAILURE() << "\"" << left.toStdString() << "\" left in English in \""
                          << text.toStdString() << "\"";
    // The caption is composed: the translated word, the dots, then the code, here without a
    // language name, unlike German below.
    EXPECT_EQ(command->Action()->text(), QStringLiteral("«Language»... (zz)"));
    // The dialogs made on demand speak it from the start.
    TfrmTweaks tweaks(LoadTweaks(*f.config), nullptr);
    TfrmSelectLanguage language(nullptr);
    language.SetupLanguages("zz", {"zz"});
    TfrmColors colours(TTreemapColours{}, 0, false, nullptr);
    const TCommandLine noArguments(std::vector<std::string>{});
    TfrmExportOptions exportOptions(*f.config, noArguments, nullptr);
    TfrmExportTreemap treemapImage(*f.config, TrText(QStringLiteral("Show Free Space on Treemap")),
                                   false, nullptr);
    TUnreadFoldersDialog unread({{QStringLiteral("/data/x"), QStringLiteral("r")}}, nullptr);
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             &tweaks, &language, &colours, &exportOptions, &treemapImage, &unread}) {
        const std::map<std::string, QString> texts = ShownTexts(*dialog);
        // The loop below finds no fault in a dialog without texts, so a minimum is required first.
        EXPECT_GE(texts.size(), 3u) << dialog->objectName().toStdString();
        for (const auto& [where, text] : texts)
            for (const QString& left : EnglishLeftIn(text, marked))
                ADD_FAILURE() << dialog->objectName().toStdString() << ": \"" << left.toStdString()
                              << "\" left in English in \"" << text.toStdString() << "\"";
    }

    choose("en");
    const std::map<std::string, QString> back = ShownTexts(w);
    // Walks the first snapshot, so a text that changed or vanished is reported, but one that only
    // appeared since is not. It also needs the switches to keep the widgets, as a rebuilt one
    // would have another address.
    for (const auto& [where, text] : english) {
        const auto now = back.find(where);
        EXPECT_TRUE(now != back.end() && now->second == text)
            << "was \"" << text.toStdString() << "\", now \""
            << (now == back.end() ? std::string("(gone)") : now->second.toStdString()) << "\"";
    }

    choose("de");
    EXPECT_EQ(FirstMenu(w), QStringLiteral("&Datei"));
    EXPECT_EQ(command->Action()->text(), QStringLiteral("Sprache... (de German)"));
    // The scan ended while the window was English, so its status line has to be composed again in
    // the new language.
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Scan abgeschlossen in")))
        << w.StatusText().toStdString();
    EXPECT_EQ(w.TargetList().itemText(w.TargetList().count() - 1), QStringLiteral("<CSV-Datei>"));
    // Qt's own buttons speak it too.
    QMessageBox box(QMessageBox::Question, {}, {}, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    // Read while the window is still open: the choice must be saved when made, not at close.
    std::ifstream ini(f.ConfigPath());
    const std::string stored((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(stored.find("language=de"), std::string::npos) << stored;
    f.Close();
    // The language belongs to the whole process, so later tests would otherwise start in German.
    SwitchInterfaceLanguage("en", program);
}

// A catalogue that names the GB command but not the TB one gives the TB
// command the GB wording; "Colors..." is the translation of "Colors" with
// the dots.
TEST(Language, CommandCaptionsFollowTheirRules) {
    WindowFixture f;
    const std::string program = f.dir.File("prog/plenova");
    const std::string locale = f.dir.File("prog/locale");
    ASSERT_TRUE(WriteCatalogue(
        locale, "yy", {{"Display GB values", "Werte in GB anzeigen"}, {"Colors", "Farben"}},
        f.dir.File("yy.po")));
    // The first pass opens the window with the catalogue in force, the second opens it in English
    // and then switches; both must end with the same captions.
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "switched while open" : "opened in it");
        if (!live) SwitchInterfaceLanguage("yy", program);
        TfrmPlenovaMain& w = f.Open();
        if (live) TLanguageCommand(w, program).Choose("yy");
        EXPECT_EQ(w.Action("actDisplayTB")->text(), QStringLiteral("Werte in TB anzeigen"));
        EXPECT_EQ(w.Action("actColors")->text(), QStringLiteral("Farben..."));
        f.Close();
        // Without the return to English, the second pass would open already translated and its
        // switch would prove nothing.
        SwitchInterfaceLanguage("en", program);
    }
}

// The list: English first, built in; then each catalogue by its name, or
// its code alone; the current one selected.
TEST(Language, TheDialogListsEnglishAndEveryCatalogue) {
    TfrmSelectLanguage dialog(nullptr);
    // Only codes are passed in, so no catalogue is needed; English is not among them, yet the list
    // must offer it.
    dialog.SetupLanguages("xx", {"xx", "de", "pt_BR"});
    auto& list = *dialog.findChild<QComboBox*>(QStringLiteral("cbLanguage"));
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.itemText(i);
    // The catalogues come in the order of their shown texts, not in the order given: "(xx)" leads
    // because a parenthesis sorts before letters.
    EXPECT_EQ(items, (QStringList{QStringLiteral("English (en)"), QStringLiteral("(xx)"),
                                  QStringLiteral("Brazilian Portuguese (pt_BR)"),
                                  QStringLiteral("German (de)")}));
    EXPECT_EQ(dialog.SelectedLanguageCode(), "xx");
    // Row 3 is German although "de" was given second, so the code has to come from the row, not
    // from the position in the input.
    list.setCurrentIndex(3);
    EXPECT_EQ(dialog.SelectedLanguageCode(), "de");
}

}  // namespace
}  // namespace plenova
