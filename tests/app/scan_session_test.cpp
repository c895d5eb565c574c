// A scan's filters as a session applies them: the walk leaves out what the
// exclude filter matches as it goes (such names are never recorded), the
// include filter marks what it hides, and the totals count what is kept.
#include "app/scan_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/scan_target.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

bool Recorded(const TNTFS_FILES& store, std::u16string_view name) {
    for (const TMFT_RECORD* r : store.FFileList)
        if (r && !r->Deleted && r->Name() == name) return true;
    return false;
}

TEST(ScanSession, TheFiltersOfAScan) {
    testing::TempFolder dir;
    std::filesystem::create_directories(dir.path / "sub");
    testing::WriteBytes(dir.File("keep.txt"), std::string(1000, 'k'));
    testing::WriteBytes(dir.File("big.bin"), std::string(100000, 'b'));
    testing::WriteBytes(dir.File("sub/other.txt"), std::string(10, 'o'));
    testing::WriteBytes(dir.File("sub/skip.log"), std::string(5, 's'));
    std::string reason;
    const auto target = ResolveScanTarget(dir.path.string(), false, reason);
    ASSERT_TRUE(target) << reason;
    struct Case {
        std::u16string include, exclude;
        int32_t files;
        const char16_t* neverRecorded;
    };
    const Case cases[] = {
        {u"", u"", 4, nullptr},
        {u"", u"*.log", 3, u"skip.log"},
        {u"", u">64K", 3, u"big.bin"},
        {u"*.txt", u"", 2, nullptr},
        {u"*.txt", u"other*", 1, u"other.txt"},
    };
    for (const Case& c : cases) {
        TScanOptions options;
        options.FilterInclude = c.include;
        options.FilterExclude = c.exclude;
        options.MatchEntirePath = false;
        TScanSession session;
        session.Start({*target}, options);
        session.Wait();
        ASSERT_TRUE(session.Failures().empty());
        const TNTFS_FILES& store = *session.Stores().front();
        const std::string what = std::string(c.include.begin(), c.include.end()) + " / " +
                                 std::string(c.exclude.begin(), c.exclude.end());
        EXPECT_EQ(store.MFTRoot->SubFoldersNumFiles(), c.files) << what;
        if (c.neverRecorded) {
            EXPECT_FALSE(Recorded(store, c.neverRecorded)) << what;
        }
    }
}

}  // namespace
}  // namespace plenova
