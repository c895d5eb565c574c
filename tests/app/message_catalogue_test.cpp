// Message catalogues as msgfmt writes them, and files that only pretend to
// be one: every damaged, truncated or non-UTF-8 catalogue is refused with
// its reason (the interface then stays in English), never read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "app/language.h"
#include "app/message_catalogue.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The translation of the empty msgid, where a catalogue states its character set; cases that mean
// to fail on their texts carry it so that the charset check is not what stops them.
const char* kHeader = "Content-Type: text/plain; charset=UTF-8\n";

// A catalogue of the pairs in order (the header first when given), little
// or big endian.
std::string MakeCatalogue(const std::vector<std::pair<std::string, std::string>>& pairs,
                          bool bigEndian = false) {
    std::string out;
    // Shifts instead of copying memory, so the result does not depend on the machine's own byte
    // order: 28 becomes 1c 00 00 00, or 00 00 00 1c when big endian.
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
    };
    const uint32_t n = static_cast<uint32_t>(pairs.size());
    // The tables follow the seven header words (28 bytes), 8 bytes per entry. With two pairs the
    // originals start at 28, the translations at 44 and the texts at 60.
    const uint32_t originals = 28, translations = originals + 8 * n;
    uint32_t next = translations + 8 * n;
    std::string strings;
    std::vector<std::pair<uint32_t, uint32_t>> o, t;
    for (const auto& [english, translated] : pairs) {
        // The offset is taken before the text is appended, and the length leaves out the closing
        // NUL. For "" and "Scan" this gives (0, 60) and (4, 61).
        o.emplace_back(static_cast<uint32_t>(english.size()), next + strings.size());
        strings += english + '\0';
    }
    // A second pass, so that all originals lie before the translations; the same index in both
    // tables joins a pair.
    for (const auto& [english, translated] : pairs) {
        t.emplace_back(static_cast<uint32_t>(translated.size()), next + strings.size());
        strings += translated + '\0';
    }
    put(0x950412de);
    put(0);
    put(n);
    put(originals);
    put(translations);
    // Size and offset of the hash table, which the format lets a writer leave out.
    put(0);
    put(0);
    for (auto [length, offset] : o)
        put(length), put(offset);
    for (auto [length, offset] : t)
        put(length), put(offset);
    return out + strings;
}

TEST(MessageCatalogue, ReadsWhatMsgfmtWrites) {
    TempFolder dir;
    WriteBytes(dir.File("de.po"),
               "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
               "msgid \"&File\"\nmsgstr \"&Datei\"\n\n"
               "msgid \"Size\"\nmsgstr \"Größe\"\n\n"
               "msgid \"Not yet\"\nmsgstr \"\"\n\n"
               "msgid \"%1 file\"\nmsgid_plural \"%1 files\"\nmsgstr[0] \"%1 Datei\"\n"
               "msgstr[1] \"%1 Dateien\"\n");
    // The quotes keep a temporary path with spaces in one piece for the shell.
    const std::string command = "msgfmt -o '" + dir.File("de.mo") + "' '" + dir.File("de.po") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "msgfmt (gettext) is needed";
    std::string failure;
    const auto catalogue = TMessageCatalogue::Load(dir.File("de.mo"), failure);
    ASSERT_TRUE(catalogue) << failure;
    ASSERT_NE(catalogue->Find("&File"), nullptr);
    EXPECT_EQ(*catalogue->Find("&File"), "&Datei");
    EXPECT_EQ(*catalogue->Find("Size"), "Größe");
    EXPECT_EQ(catalogue->Find("Not yet"), nullptr);  // untranslated: English
    // A plural entry holds its forms in one text separated by NULs; the singular alone must find
    // it, and only the first form may come back.
    EXPECT_EQ(*catalogue->Find("%1 file"), "%1 Datei");
    EXPECT_EQ(catalogue->Find("Scan"), nullptr);
}

TEST(MessageCatalogue, DamagedCataloguesAreRefused) {
    // The undamaged bytes must parse in both byte orders first, otherwise the refusals below would
    // prove nothing about the damage.
    const std::string good = MakeCatalogue({{"", kHeader}, {"Scan", "Durchsuchen"}});
    std::string failure;
    ASSERT_TRUE(TMessageCatalogue::Parse(good, failure)) << failure;
    ASSERT_TRUE(TMessageCatalogue::Parse(
        MakeCatalogue({{"", kHeader}, {"Scan", "Durchsuchen"}}, true), failure))
        << failure;

    std::string wrongMagic = good;
    wrongMagic[0] = 'x';
    std::string hugeCount = good;
    // A count of 0xffffffff: in 32 bits, 8 times it plus 28 wraps round to 20, which would seem to
    // lie inside the file.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = '\xff';
    std::string farOffset = good;  // the second original's offset
    // Entry 1 starts at 28 + 8 and its offset 4 bytes later, at 40. The offset 61 becomes 65535,
    // in a file of 119 bytes.
    farOffset[28 + 12] = farOffset[28 + 13] = '\xff';
    std::string revision = good;
    // Byte 6 lies in the upper half of the little-endian revision word, the major number, so this
    // is major revision 2.
    revision[6] = 2;
    // The cut at 40 falls between the length and offset of the second original. Among the texts,
    // ed a0 80 would be U+D800, c0 af is "/" spelt in two bytes, and c3 lacks its second byte. "e"
    // stands in a literal of its own because \xdf would take it as another hex digit.
    const struct {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "too short"},
        {"cut inside the tables", good.substr(0, 40), "beyond the end"},
        {"cut inside the texts", good.substr(0, good.size() - 5), "beyond the end"},
        {"magic", wrongMagic, "not a message catalogue"},
        {"count", hugeCount, "beyond the end"},
        {"offset", farOffset, "beyond the end"},
        {"revision", revision, "unknown revision"},
        {"no charset", MakeCatalogue({{"", "Language: de\n"}, {"Scan", "Durchsuchen"}}),
         "UTF-8 character set"},
        {"latin-1",
         MakeCatalogue({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"},
                        {"Size",
                         "Gr\xf6\xdf"
                         "e"}}),
         "not UTF-8"},
        {"invalid UTF-8", MakeCatalogue({{"", kHeader}, {"Size", "Gr\xc3"}}), "not UTF-8"},
        {"surrogate", MakeCatalogue({{"", kHeader}, {"Size", "\xed\xa0\x80"}}), "not UTF-8"},
        {"overlong", MakeCatalogue({{"", kHeader}, {"Size", "\xc0\xaf"}}), "not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that the reason of the case before cannot satisfy this one.
        failure.clear();
        EXPECT_FALSE(TMessageCatalogue::Parse(c.bytes, failure));
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
}

TEST(Language, CodesAndTheDefaultTheEnvironmentAsksFor) {
    for (const char* code : {"de", "pt_BR", "zh_CHS", "en"})
        EXPECT_TRUE(IsLanguageCode(code));
    // A code names a folder below "locale", so separators and dots must not get through.
    for (const char* code : {"", "_de", "de_", "de_AT_x", "de-DE", "../de", "de/x", "d e"})
        EXPECT_FALSE(IsLanguageCode(code)) << code;

    const std::vector<std::string> available = {"de", "fr_BE", "pt", "pt_BR"};
    // The first variable that is set decides: LC_MESSAGES=es_ES gives "en", as there is no Spanish
    // catalogue, and does not fall through to the German LANG. A language without its exact region
    // takes a sibling, fr_FR the fr_BE catalogue.
    const struct {
        std::vector<std::pair<const char*, const char*>> environment;
        const char* code;
    } cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "fr_FR.UTF-8"}}, "fr_BE"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt"},  // the two-letter catalogue first
        {{{"LANGUAGE", "de:fr"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
        {{{"LC_ALL", "fr_FR"}, {"LANG", "de_DE.UTF-8"}}, "fr_BE"},
        {{{"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE.UTF-8"}}, "en"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{}, "en"},
    };
    for (const auto& c : cases) {
        // Stands in for getenv, null for an unset name, so the machine's own settings cannot
        // change the outcome.
        const auto env = [&](const char* name) -> const char* {
            for (const auto& [key, value] : c.environment)
                if (std::string(key) == name) return value;
            return nullptr;
        };
        EXPECT_EQ(DefaultLanguageCode(available, env), c.code);
    }

    TempFolder dir;
    // "bad code" has a catalogue but no valid name, "empty" a valid name but no catalogue; both
    // must be missing from the list. The content "x" is no catalogue either, yet "de" and "xx" are
    // listed: listing does not parse.
    for (const char* code : {"de", "xx", "bad code", "empty"}) {
        std::filesystem::create_directories(dir.path / "locale" / code / "LC_MESSAGES");
        if (std::string(code) != "empty") WriteBytes(CataloguePath(dir.File("locale"), code), "x");
    }
    // No program file exists at this path; the folder part alone leads to "locale" beside it.
    EXPECT_EQ(LocaleFolder(dir.File("plenova")), dir.File("locale"));
    EXPECT_EQ(LocaleFolder("plenova"), "");  // never the current folder's
    EXPECT_EQ(CatalogueCodes(dir.File("locale")), (std::vector<std::string>{"de", "xx"}));
}

}  // namespace
}  // namespace plenova
