/*
 * Checks filters first on single records, then as include and exclude texts over a whole store.
 * The single-record tests go through Matches, which parses the text and hands the groups to
 * MatchRecord with the store's separator. FilterResults sets the Filtered marks of the records
 * instead, and CalculateDirSizes then sums the files left unmarked. The wildcard, position and
 * regular expression helpers are also called directly.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "engine/date_time.h"
#include "engine/store_builder.h"
#include "filter/filter_match.h"
#include "filter/filter_parse.h"
#include "filter/filter_results.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

// fullpath is taken by value because ParseFilter may switch it on, as it does for a term with a
// separator inside; MatchRecord has to see the switched value, not the one the caller passed.
bool Matches(const TNTFS_FILES& store, const TMFT_RECORD* rec, std::u16string_view text,
             bool fullpath = false, TSizeTerms sizes = TSizeTerms::Evaluated) {
    TFilters_AND filters;
    ParseFilter(text, filters, fullpath);
    TMatchContext context;
    context.separator = store.FPathSeparator;
    return MatchRecord(*rec, filters, fullpath, sizes, context);
}

struct Tree {
    StoreBuilder b{u"C:"};
    PMFT_RECORD root = b.Folder(nullptr, u"C:");
    PMFT_RECORD mydocs = b.Folder(root, u"MyDocs");
    PMFT_RECORD cafe = b.File(mydocs, u"Café Menu.txt", 2'000'000, 2'002'944);
    PMFT_RECORD readme = b.File(root, u"README", 10, 4096);
    PMFT_RECORD readmeTxt = b.File(mydocs, u"readme.txt", 10, 4096);
    PMFT_RECORD upper = b.File(root, u"a.TXT", 5, 4096);
    Tree() { b.store->FPathSeparator = u'\\'; }
};

TEST(FilterMatch, NamesAndPathsFoldCaseAndAccents) {
    Tree t;
    const TNTFS_FILES& s = *t.b.store;
    struct Case {
        const TMFT_RECORD* rec;
        std::u16string filter;
        bool fullpath;
        bool expected;
    };
    // Spaces separate groups that must all match, and "|" separates alternatives within one:
    // "*.txt|*.doc >1M" takes cafe (2,000,000 bytes against 1,048,576) and refuses readmeTxt with
    // its 10 bytes, though both end in .txt. The term "*." takes names without a dot.
    const Case cases[] = {
        {t.cafe, u"CAFE", false, true},
        {t.cafe, u"café menu", false, true},  // two groups, both in the name
        {t.cafe, u"café soup", false, false},
        {t.cafe, u"\"cafe menu\"", false, true},
        {t.cafe, u"mydocs\\CAFÉ*", false, true},  // "\" switches to the path
        {t.cafe, u"docs", true, true},            // a folder on the way has it
        {t.readme, u"docs", true, false},
        {t.readme, u"*.", false, true},
        {t.readmeTxt, u"*.", false, false},
        {t.upper, u"*.txt", true, true},
        {t.upper, u"*.txt", false, true},
        {t.readmeTxt, u"read?e.*", false, true},
        {t.readmeTxt, u"!readme", false, false},
        {t.cafe, u"*.txt|*.doc >1M", false, true},
        {t.readmeTxt, u"*.txt|*.doc >1M", false, false},
        {t.mydocs, u"=folders", false, true},
        {t.cafe, u"=folders", false, false},
        {t.cafe, u"=files", false, true},
        {t.cafe, u"=dups", false, false},
        {t.cafe, u"/café\\s+MENU/", false, true},
        {t.cafe, u"/^c:\\\\mydocs\\\\/", true, true},
    };
    // By reference, since the case number in the message is the distance of c from the start of
    // the array.
    for (const auto& c : cases) {
        EXPECT_EQ(Matches(s, c.rec, c.filter, c.fullpath), c.expected) << "case " << (&c - cases);
    }
}

TEST(FilterMatch, ComparisonsDatesAndLengths) {
    Tree t;
    const TNTFS_FILES& s = *t.b.store;
    const std::time_t now = std::time(nullptr);
    // One record is dated now and one ten days back, so both TODAY-1 and TODAY-7 fall between
    // them.
    t.cafe->ModifiedDate = UnixTimeToDateTime(now);
    t.readme->ModifiedDate = UnixTimeToDateTime(now - 10 * 86400);
    EXPECT_TRUE(Matches(s, t.cafe, u">TODAY-1"));
    EXPECT_FALSE(Matches(s, t.readme, u">TODAY-1"));
    EXPECT_TRUE(Matches(s, t.readme, u"<TODAY-7"));
    EXPECT_TRUE(Matches(s, t.cafe, u">1M"));
    // Exactly the allocated size of cafe, so ">=" holds where ">" would not.
    EXPECT_TRUE(Matches(s, t.cafe, u"a>=2002944"));
    EXPECT_FALSE(Matches(s, t.readme, u">1M"));
    // A size term that is not evaluated counts as met, so 10 bytes pass >1M. With FilesOnly a
    // folder fails the term, even >=0, which no size could miss.
    EXPECT_TRUE(Matches(s, t.readme, u">1M", false, TSizeTerms::NotEvaluated));
    EXPECT_FALSE(Matches(s, t.mydocs, u">=0", false, TSizeTerms::FilesOnly));
    EXPECT_TRUE(Matches(s, t.readme, u"namelen=6"));
    EXPECT_TRUE(Matches(s, t.readme, u"pathlen=9"));  // C:\README
    EXPECT_TRUE(Matches(s, t.mydocs, u"pathlen=9"));  // C:\MyDocs\ without its "\"
    TDUPFILES group{1, {t.readme, t.readmeTxt}};
    t.readme->DupFiles = &group;
    EXPECT_TRUE(Matches(s, t.readme, u"=dups"));
    EXPECT_TRUE(Matches(s, t.readme, u"dupcount=1"));
    // group is destroyed before t, so the pointer is taken back while both still exist.
    t.readme->DupFiles = nullptr;
}

TEST(FilterMatch, LinuxSeparators) {
    StoreBuilder b(u"/");
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD home = b.Folder(root, u"home");
    PMFT_RECORD ann = b.Folder(home, u"ann");
    PMFT_RECORD report = b.File(ann, u"report.txt", 1);
    const TNTFS_FILES& s = *b.store;
    EXPECT_TRUE(Matches(s, report, u"home/ann"));   // "/" inside a term: a path term
    EXPECT_TRUE(Matches(s, report, u"home\\ann"));  // "\" matches "/" too
    EXPECT_TRUE(Matches(s, report, u"ann/*.txt"));
    EXPECT_FALSE(Matches(s, report, u"bob/*.txt"));
    EXPECT_TRUE(Matches(s, ann, u"home/ann/"));              // folders end with the separator
    EXPECT_TRUE(Matches(s, report, u"/^/home/ann/", true));  // a leading "/" starts an expression
    EXPECT_FALSE(Matches(s, report, u"/^/home/ann/"));       // which names no path by itself
}

TEST(FilterMatch, WildcardsAndFoldedPos) {
    EXPECT_TRUE(MatchWildcard(u"*", u"anything"));
    EXPECT_TRUE(MatchWildcard(u"a*b*c", u"AxxBxxC"));
    EXPECT_FALSE(MatchWildcard(u"a*b*c", u"AxxBxx"));
    // The star has to run past the first .txt for the pattern to end together with the text. A
    // star may also match nothing, as in a**, while each ? takes exactly one character.
    EXPECT_TRUE(MatchWildcard(u"*.txt", u"x.txt.txt"));
    EXPECT_TRUE(MatchWildcard(u"??", u"ab"));
    EXPECT_FALSE(MatchWildcard(u"??", u"abc"));
    EXPECT_TRUE(MatchWildcard(u"a**", u"a"));
    // Positions count from 1: L, e and the space come before the C at 4. The result 0 means not
    // found, and also answers an empty pattern and one longer than the text.
    EXPECT_EQ(FoldedPos(u"cafe", u"Le CAFÉ"), 4u);
    EXPECT_EQ(FoldedPos(u"long pattern", u"short"), 0u);
    EXPECT_EQ(FoldedPos(u"", u"x"), 0u);
}

// Forty a's can be divided among the nested repeats in 2^39 ways, and the "!" makes each of them
// fail at the end.
TEST(FilterMatch, CatastrophicBacktrackingIsBounded) {
    TFilters_AND filters;
    bool fullpath = false;
    ParseFilter(u"/(a+)+$/", filters, fullpath);
    ASSERT_TRUE(filters[0][0].regex.has_value());
    // Exponential without a limit; the limit makes it a prompt "no match".
    EXPECT_FALSE(filters[0][0].regex->Search(std::u16string(40, u'a') + u"!"));
    EXPECT_TRUE(filters[0][0].regex->Search(u"aaa"));
    // Names that are not valid UTF-16 are searched safely.
    EXPECT_FALSE(filters[0][0].regex->Search(u"\xDC80\xD800"));
}

// Include, exclude and the ancestor rule over a whole store.
struct Music {
    // The files hold 5,000,000, 100, 10 and 3 bytes, so the root total tells which of them were
    // counted.
    StoreBuilder b{u"/"};
    PMFT_RECORD root = b.Folder(nullptr, u"/");
    PMFT_RECORD music = b.Folder(root, u"music");
    PMFT_RECORD song = b.File(music, u"song.mp3", 5'000'000);
    PMFT_RECORD cover = b.File(music, u"cover.jpg", 100);
    PMFT_RECORD temp = b.Folder(root, u"Temp");
    PMFT_RECORD tempFile = b.File(temp, u"x.mp3", 10);
    PMFT_RECORD docs = b.Folder(root, u"docs");
    PMFT_RECORD note = b.File(docs, u"note.txt", 3);
};

// A call with a filter text works out the marks anew: note is filtered by the first call and clear
// after the second. A folder is kept while something below it is kept, which is why music and root
// survive "*.mp3" without matching it.
TEST(FilterResults, IncludeKeepsAncestorsExcludeRemoves) {
    Music m;
    TNTFS_FILES& s = *m.b.store;
    FilterResults(s, u"*.mp3", u"", false, false, false);
    EXPECT_FALSE(m.song->Filtered);
    EXPECT_FALSE(m.music->Filtered);
    EXPECT_FALSE(m.root->Filtered);
    EXPECT_TRUE(m.cover->Filtered);
    EXPECT_TRUE(m.docs->Filtered);
    EXPECT_TRUE(m.note->Filtered);
    EXPECT_FALSE(m.tempFile->Filtered);

    // Name mode: Temp itself is excluded, but x.mp3 inside stays and keeps it.
    FilterResults(s, u"", u"temp", false, false, false);
    EXPECT_FALSE(m.tempFile->Filtered);
    EXPECT_FALSE(m.temp->Filtered);
    EXPECT_FALSE(m.note->Filtered);
    FilterResults(s, u"", u"note", false, false, false);
    EXPECT_TRUE(m.note->Filtered);
    EXPECT_FALSE(m.docs->Filtered);  // not excluded itself, even though now empty

    FilterResults(s, u"*.mp3", u"temp", false, true, false);  // path mode: all under Temp go
    // x.mp3 passes the include text, but being excluded outweighs that.
    EXPECT_TRUE(m.tempFile->Filtered);
    EXPECT_FALSE(m.song->Filtered);

    // Exclude size terms judge files; folders are never excluded by size.
    FilterResults(s, u"", u">1M", false, false, false);
    EXPECT_TRUE(m.song->Filtered);
    EXPECT_FALSE(m.music->Filtered);  // cover.jpg keeps it
    EXPECT_FALSE(m.cover->Filtered);

    s.CalculateDirSizes(true, false, true, false, false);
    // cover.jpg, x.mp3 and note.txt: 100 + 10 + 3; the filtered song is left out.
    EXPECT_EQ(m.root->SubFoldersTotSize, 113u);

    // Blank texts without force change nothing; with force they clear every mark.
    FilterResults(s, u" ", u"", false, false, false);
    EXPECT_TRUE(m.song->Filtered);
    FilterResults(s, u"", u"", true, false, false);
    for (const TMFT_RECORD* r : s.FFileList)
        EXPECT_FALSE(r->Filtered);
    s.CalculateDirSizes(true, false, true, false, false);
    // The 113 from before plus the 5,000,000 of the song, which counts again without its mark.
    EXPECT_EQ(m.root->SubFoldersTotSize, 5'000'113u);
}

}  // namespace
}  // namespace plenova
