/*
 * Checks how files are grouped by the end of their names and totalled per group. The first test
 * hands names straight to ExtensionKey. The others build stores in memory, run CalculateDirSizes
 * on them and read the groups from BuildExtensionSummary, which puts the largest size first.
 */
#include "views/extension_summary.h"

#include <gtest/gtest.h>

#include "engine/store_builder.h"
#include "filter/filter_parse.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

TEST(ExtensionSummary, Keys) {
    EXPECT_EQ(ExtensionKey(u"Photo.JPG"), u".jpg");
    EXPECT_EQ(ExtensionKey(u"archive.tar.gz"), u".gz");
    EXPECT_EQ(ExtensionKey(u"README"), u"");
    EXPECT_EQ(ExtensionKey(u"x.abcdefghijklmn"), u".abcdefghijklmn");  // 15 units with the dot
    EXPECT_EQ(ExtensionKey(u"x.abcdefghijklmno"), u"");                // 16: too long
    // Version numbers after the type are passed over; numbers alone stay.
    const struct {
        const char16_t* name;
        const char16_t* key;
    } versioned[] = {
        {u"libc.so.6", u".so"}, {u"libstdc++.so.6.0.30", u".so"}, {u"ls.1.gz", u".gz"},
        {u"bash.1", u".1"},     {u"python3.11", u".11"},          {u"report.2023.pdf", u".pdf"},
        {u"a..6", u".6"},       {u".bashrc", u".bashrc"},         {u"libQt6Core.so.6.4.2", u".so"},
        {u"1.2.3", u".3"},
    };
    // Numbers are dropped from the end until a type shows: libstdc++.so.6.0.30 loses .30, .0 and
    // .6 and gives .so. Behind python3.11 there is no type to reach, so its last number stays the
    // key.
    for (const auto& c : versioned)
        EXPECT_EQ(ExtensionKey(c.name), c.key);
}

TEST(ExtensionSummary, TotalsTopTwelveAndPercentages) {
    StoreBuilder b(u"/data");
    PMFT_RECORD root = b.Folder(nullptr, u"/data");
    PMFT_RECORD sub = b.Folder(root, u"sub");
    b.File(root, u"a.TXT", 100, 4096);
    b.File(sub, u"b.txt", 300, 4096);
    PMFT_RECORD link = b.File(sub, u"c.txt", 300, 4096);
    // A hard link still counts as a file and adds its size, so .txt has 100 + 300 + 300 = 700
    // bytes in 3 files but only two allocations of 4096.
    link->DoNotCountFlag = true;
    b.File(root, u"movie.mkv", 1000, 4096);
    b.File(root, u"README", 50, 4096);
    PMFT_RECORD hidden = b.File(root, u"x.bin", 9999, 4096);
    // A filtered file gets no group and is left out of the percentage base too, which is 1000 +
    // 700 + 50 = 1750 bytes.
    hidden->Filtered = true;
    b.store->CalculateDirSizes(true, false, true, false, false);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));

    const TExtensionSummary s = BuildExtensionSummary(stores);
    ASSERT_EQ(s.ExtSizes.size(), 3u);
    EXPECT_EQ(s.ExtSizes[0].extension, u".mkv");
    EXPECT_EQ(s.ExtSizes[1].extension, u".txt");
    EXPECT_EQ(s.ExtSizes[1].Size, 700u);
    EXPECT_EQ(s.ExtSizes[1].Allocated, 8192u);  // the hard link allocates nothing
    EXPECT_EQ(s.ExtSizes[1].Files, 3);
    EXPECT_EQ(s.ExtSizes[2].extension, u"");
    EXPECT_DOUBLE_EQ(s.ExtSizes[0].PercentOfSize, 1000.0 / 1750.0 * 100.0);
    ASSERT_EQ(s.ExtSizesTop12.size(), 12u);
    EXPECT_EQ(s.ExtSizesTop12[0], u".mkv");
    // Three keys take slots 0 to 2; from here on "*" pads the list, which has twelve entries
    // however few keys there are.
    EXPECT_EQ(s.ExtSizesTop12[3], u"*");

    // A headless export counts only what its filters let through.
    TFilters_AND include;
    bool fullpath = false;
    ParseFilter(u"*.txt", include, fullpath);
    const TExtensionSummary only = BuildExtensionSummary(stores, include);
    ASSERT_EQ(only.ExtSizes.size(), 1u);
    EXPECT_EQ(only.ExtSizes[0].Files, 3);
}

TEST(ExtensionSummary, EmptyStoresAndTheKeyLimit) {
    StoreBuilder b(u"/many");
    PMFT_RECORD root = b.Folder(nullptr, u"/many");
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    const TExtensionSummary none = BuildExtensionSummary(stores);
    EXPECT_TRUE(none.ExtSizes.empty());
    EXPECT_EQ(none.ExtSizesTop12, std::vector<std::u16string>(12, u"*"));

    // Ten thousand distinct keys, then an unseen one counts under the empty key.
    StoreBuilder many(u"/many");
    // The files below go into the second builder's store, so their parent has to be a folder of
    // that store, not the earlier root.
    root = many.Folder(nullptr, u"/many");
    for (int i = 0; i < 10000; ++i) {
        const std::string ext = std::to_string(i);
        many.File(root, u"f." + std::u16string(ext.begin(), ext.end()), 1, 0);
    }
    // By now the 10,000 keys .0 to .9999 are taken, so .new goes to the empty key, entry 10,001.
    // The .1 of the next file is already known and grows from 1 to 2 bytes.
    many.File(root, u"late.new", 7, 0);
    many.File(root, u"seen.1", 1, 0);
    stores[0] = std::move(many.store);
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    const TExtensionSummary s = BuildExtensionSummary(stores);
    ASSERT_EQ(s.ExtSizes.size(), 10001u);
    EXPECT_EQ(s.ExtSizes[0].extension, u"");  // 7 bytes: the largest
    EXPECT_EQ(s.ExtSizes[0].Files, 1);
    EXPECT_EQ(s.ExtSizes[1].Size, 2u);  // ".1" met again
}

}  // namespace
}  // namespace plenova
