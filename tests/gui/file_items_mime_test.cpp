// The clipboard data of copied items: each path once, in the order given,
// whatever the selection repeats.
#include "gui/file_items_mime.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>

namespace plenova {
namespace {

TEST(FileItemsMime, EachPathOnceInItsOrder) {
    struct Case {
        std::vector<std::string> paths;
        const char* uriList;
    };
    const Case cases[] = {
        {{"/a", "/b", "/c"}, "file:///a\r\nfile:///b\r\nfile:///c\r\n"},
        {{"/b", "/a", "/b", "/a", "/c"}, "file:///b\r\nfile:///a\r\nfile:///c\r\n"},
        {{"/x\xFF", "/x\xFF"}, "file:///x%FF\r\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> mime(FileItemsMimeData(c.paths, false));
        ASSERT_TRUE(mime);
        EXPECT_EQ(mime->data(QStringLiteral("text/uri-list")).toStdString(), c.uriList)
            << c.paths.size();
    }
    EXPECT_EQ(FileItemsMimeData({}, false), nullptr);
}

}  // namespace
}  // namespace plenova
