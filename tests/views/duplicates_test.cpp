#include "views/duplicates.h"

#include <gtest/gtest.h>

#include "engine/name_sort.h"
#include "engine/store_builder.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

TEST(Duplicates, NameNormalisation) {
    struct Case {
        std::u16string name, key;
    };
    const Case cases[] = {
        {u"report (2).doc", u"report.doc"},
        {u"Report - Copy.doc", u"report.doc"},
        {u"report.doc", u"report.doc"},
        {u"photo (0).jpg", u"photo (0).jpg"},
        {u"(1)", u"(1)"},
        {u"a (x).txt", u"a (x).txt"},
        {u"noext (3)", u"noext"},
        {u"Café (12).TXT", u"cafe.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDuplicateName(c.name), c.key)
            << std::string(c.name.begin(), c.name.end());
}

struct Copies {
    TNTFS_FILES_ARRAY stores;
    PMFT_RECORD a1, a2, a3, empty1, empty2, other, f1, f2;
    Copies() {
        StoreBuilder one(u"/one"), two(u"/two");
        PMFT_RECORD r1 = one.Folder(nullptr, u"/one");
        PMFT_RECORD x = one.Folder(r1, u"x");
        PMFT_RECORD y = one.Folder(r1, u"y");
        a1 = one.File(x, u"a.txt", 10, 4096);
        a2 = one.File(y, u"a (2).txt", 10, 4096);
        empty1 = one.File(x, u"zero", 0, 0);
        empty2 = one.File(y, u"zero", 0, 0);
        f1 = one.Folder(x, u"pics");
        one.File(f1, u"p.jpg", 50, 4096);
        f2 = one.Folder(y, u"pics");
        one.File(f2, u"q.jpg", 50, 4096);
        PMFT_RECORD r2 = two.Folder(nullptr, u"/two");
        a3 = two.File(r2, u"A.TXT", 10, 4096);
        other = two.File(r2, u"a.txt.bak", 10, 4096);
        int32_t index = 1;
        for (auto* b : {&one, &two}) {
            b->store->CalculateDirSizes(true, false, true, false, false);
            SetNameSortIndex(b->store->MFTRoot, index);
            stores.push_back(std::move(b->store));
        }
    }
};

TEST(Duplicates, GroupsAcrossStores) {
    Copies c;
    LocateDuplicates(c.stores, kDupNameSize);
    ASSERT_NE(c.a1->DupFiles, nullptr);
    EXPECT_EQ(c.a1->DupFiles, c.a2->DupFiles);
    EXPECT_EQ(c.a1->DupFiles, c.a3->DupFiles);
    EXPECT_EQ(c.a1->DupFiles->dupcount, 2);  // three copies
    EXPECT_EQ(c.other->DupFiles, nullptr);
    EXPECT_EQ(c.empty1->DupFiles, nullptr);  // empty files never group
    ASSERT_NE(c.f1->DupFiles, nullptr);      // folders with the same name, size and contents
    EXPECT_EQ(c.f1->DupFiles, c.f2->DupFiles);
    EXPECT_EQ(c.stores.front()->DuplicatesLocatedMethod, kDupNameSize);
}

TEST(Duplicates, DatesMatterOnlyWithTheSecondMethod) {
    Copies c;
    c.a1->ModifiedDate = 45000.0;
    c.a2->ModifiedDate = 45000.0 + 1.0 / 86400;  // one second later
    c.a3->ModifiedDate = 45000.0;
    LocateDuplicates(c.stores, kDupNameSizeDate);
    // In duplicate order a2 (later) comes first, then a1 and a3, which match.
    EXPECT_EQ(c.a2->DupFiles, nullptr);
    ASSERT_NE(c.a1->DupFiles, nullptr);
    EXPECT_EQ(c.a1->DupFiles->dupcount, 1);
    LocateDuplicates(c.stores, kDupNameSize);  // another method rebuilds
    ASSERT_NE(c.a2->DupFiles, nullptr);
    EXPECT_EQ(c.a2->DupFiles->dupcount, 2);
    LocateDuplicates(c.stores, kDupNone);  // nothing is rebuilt, groups stay
    EXPECT_NE(c.a2->DupFiles, nullptr);
}

// The pass has a cancel flag of its own: a cancelled scan leaves its stores'
// flags set, and the groups must still be found; a pass cut short records no
// method, so the next load builds the groups again.
TEST(Duplicates, OwnCancelFlag) {
    Copies c;
    for (auto& store : c.stores)
        store->CancelProcess();  // as a cancelled scan leaves them
    LocateDuplicates(c.stores, kDupNameSize);
    ASSERT_NE(c.a1->DupFiles, nullptr);
    EXPECT_EQ(c.a1->DupFiles->dupcount, 2);

    const std::atomic<bool> cancel{true};
    LocateDuplicates(c.stores, kDupNameSizeDate, {}, &cancel);
    EXPECT_EQ(c.stores.front()->DuplicatesLocatedMethod, kDupNone);
    LocateDuplicates(c.stores, kDupNameSize);  // rebuilt, not skipped
    EXPECT_EQ(c.stores.front()->DuplicatesLocatedMethod, kDupNameSize);
    ASSERT_NE(c.a1->DupFiles, nullptr);
    EXPECT_EQ(c.a1->DupFiles->dupcount, 2);
}

}  // namespace
}  // namespace plenova
