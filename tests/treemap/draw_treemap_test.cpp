#include "treemap/draw_treemap.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <cmath>

#include "treemap/treemap_layout.h"

#include <gtest/gtest.h>

#include "engine/name_sort.h"
#include "engine/store_builder.h"
#include "resultfile/result_fixture.h"
#include "views/extension_summary.h"
#include "views/hls_colour.h"
#include "views/node_lookup.h"

namespace plenova {
namespace {

using testing::StoreBuilder;

uint32_t Pixel(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 3 * x;
    return MakeColour(p[0], p[1], p[2]);
}

// /m: big.iso (6000), docs/ with four .txt files (a group), empty/ (0 bytes)
struct Scene {
    TNTFS_FILES_ARRAY stores;
    TFolderTree tree;
    TTreemapColours colours;
    TShading shading;
    TTreemapOptions options;

    explicit Scene(std::initializer_list<const char16_t*> roots = {u"/m"}) {
        for (const char16_t* name : roots) {
            StoreBuilder b(name);
            PMFT_RECORD root = b.Folder(nullptr, name);
            b.File(root, u"big.iso", 6000, 8192);
            PMFT_RECORD docs = b.Folder(root, u"docs");
            for (const char16_t* n : {u"a.txt", u"b.txt", u"c.txt", u"d.txt"})
                b.File(docs, n, 1000, 4096);
            b.File(b.Folder(root, u"empty"), u"zero", 0, 0);
            stores.push_back(std::move(b.store));
        }
        int32_t index = 1;
        for (auto& s : stores) {
            s->CalculateDirSizes(true, false, true, false, false);
            SetNameSortIndex(s->MFTRoot, index);
        }
        tree.LoadTree(stores);
        colours.SetTop12(BuildExtensionSummary(stores).ExtSizesTop12);
        options.Width = 400;
        options.Height = 300;
        options.Format.locale = QLocale::c();
    }
    TTreemapResult Draw() { return DrawTreemap(TreemapInputOf(tree), colours, shading, options); }
    TNodeId Node(std::u16string_view path) { return FindNodeByPath(tree, path); }
    // The tile of what the node shows in a drawing, or null.
    const TTileRect* Tile(const TTreemapResult& r, TNodeId node) const {
        const TTileIndex tile = r.Tiles.Find(tree.ItemOf(node));
        return tile == kNoTile ? nullptr : &r.Tiles[tile].Rect;
    }
};

TEST(DrawTreemap, TilesBorderBackgroundAndCaption) {
    Scene s;
    s.options.OnScreen = true;
    const TTreemapResult r = s.Draw();
    ASSERT_TRUE(r.Drawn);
    EXPECT_EQ(r.Image.format(), QImage::Format_RGB888);
    EXPECT_EQ(r.Caption, QStringLiteral("[/m]"));
    EXPECT_EQ(Pixel(r.Image, 0, 0), 0u);  // the screen border is black
    EXPECT_EQ(Pixel(r.Image, 3, 150), 0u);
    const TNodeId root = s.tree.TopLevelNodes()[0];
    ASSERT_NE(s.Tile(r, root), nullptr);
    const TTileRect& t = *s.Tile(r, root);
    EXPECT_EQ(t.x, 4);
    EXPECT_EQ(t.width, 392);
    // Every drawn node's tile lies inside the drawing; the empty folder has none.
    const TNodeId big = s.Node(u"/m/big.iso");
    ASSERT_NE(s.Tile(r, big), nullptr);
    const TTileRect& b = *s.Tile(r, big);
    EXPECT_GE(b.x, 4);
    EXPECT_LE(b.x + b.width, 396.01f);
    EXPECT_EQ(s.Tile(r, s.Node(u"/m/empty")), nullptr);
    // Each tile lists its children inside it, and the tiles of the tree's
    // sources come first.
    ASSERT_EQ(r.Tiles.Tops().size(), 1u);
    for (TTileIndex i = 0; i < r.Tiles.Size(); ++i)
        for (const TTile& child : r.Tiles.Children(i)) {
            EXPECT_EQ(child.Parent, i);
            EXPECT_GE(child.Rect.x, r.Tiles[i].Rect.x);
            EXPECT_LE(child.Rect.x + child.Rect.width,
                      r.Tiles[i].Rect.x + r.Tiles[i].Rect.width + 0.01f);
        }
    // big.iso is the largest extension: colour 0, shaded.
    const int cx = static_cast<int>(b.x + b.width / 2), cy = static_cast<int>(b.y + b.height / 2);
    EXPECT_NE(Pixel(r.Image, cx, cy), 0u);
    EXPECT_EQ(s.tree.SortColumn(), kTreeAllocated);

    // A file image has no border. Sorted by name, the tree keeps its order
    // and the drawing lays the children out in its own: the same tiles and
    // pixels as when the tree is sorted largest first.
    s.options.OnScreen = false;
    const TTreemapResult bySize = s.Draw();
    s.tree.SetSort(kTreeFolder, false);
    const TTreemapResult byName = s.Draw();
    EXPECT_EQ(s.Tile(byName, root)->x, 0);
    EXPECT_EQ(s.tree.SortColumn(), kTreeFolder);
    EXPECT_FALSE(s.tree.SortDescending());
    EXPECT_NE(Pixel(byName.Image, 0, 0), 0u);
    EXPECT_EQ(byName.Image, bySize.Image);
    // Equal files are laid out in the order the tree gives them sorted by
    // allocation: the same tiles as a layout in that order.
    s.tree.SetSort(kTreeAllocated, true);
    const TNodeId group = s.tree.Nodes().Node(s.Node(u"/m/docs/a.txt")).Parent;
    const auto files = s.tree.Children(group);
    const std::vector<TNodeId> order(files.begin(), files.end());
    std::vector<uint64_t> amounts;
    for (const TNodeId f : order)
        amounts.push_back(s.tree.Record(f).SubFoldersTotSizeAlloc);
    const TTileRect& g = *s.Tile(byName, group);
    const float x1 = std::nearbyint(g.x), x2 = std::nearbyint(g.x + g.width);
    const float y1 = std::nearbyint(g.y), y2 = std::nearbyint(g.y + g.height);
    std::vector<TTileRect> expected(order.size());
    LayoutChildren(expected, amounts, {x1, y1, x2 - x1, y2 - y1});
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_NE(s.Tile(byName, order[i]), nullptr) << i;
        EXPECT_EQ(s.Tile(byName, order[i])->x, expected[i].x) << i;
        EXPECT_EQ(s.Tile(byName, order[i])->y, expected[i].y) << i;
    }
    // The same tiles, each listed among its siblings in the tree's order.
    ASSERT_EQ(byName.Tiles.Size(), bySize.Tiles.Size());
    for (TTileIndex i = 0; i < bySize.Tiles.Size(); ++i) {
        const TTile& tile = bySize.Tiles[i];
        const TTileIndex same = byName.Tiles.Find(tile.Item());
        ASSERT_NE(same, kNoTile) << i;
        EXPECT_EQ(byName.Tiles[same].Rect.x, tile.Rect.x) << i;
        EXPECT_EQ(byName.Tiles[same].Rect.y, tile.Rect.y) << i;
        EXPECT_EQ(byName.Tiles[same].Rect.width, tile.Rect.width) << i;
    }
    const TTile& rootTile = byName.Tiles[byName.Tiles.Tops()[0]];
    std::vector<std::u16string_view> listed;
    for (const TTile& child : byName.Tiles.Children(byName.Tiles.Tops()[0]))
        listed.push_back(child.Group ? u"(group)" : child.Record->Name());
    EXPECT_EQ(listed, (std::vector<std::u16string_view>{u"big.iso", u"docs"}))
        << "by name, as the tree lists them (the layout puts docs first)";
    EXPECT_EQ(rootTile.ChildCount, 2u);
}

// The drawing reads the records, never the tree's nodes; its tiles are the
// tree's rows all the same: each tile's item is a row of the tree below its
// parent tile's row, "Files in" groups included, and siblings are listed in
// the tree's order for every sort. The picture itself does not depend on
// that order, and a lazily loaded tree is left as unbuilt as it was.
TEST(DrawTreemap, TilesAreTheTreesRowsInItsOrder) {
    StoreBuilder b(u"/t");
    PMFT_RECORD root = b.Folder(nullptr, u"/t");
    for (int i = 0; i < 6; ++i) {
        PMFT_RECORD folder = b.Folder(root, u"d" + std::u16string(1, char16_t(u'a' + i)));
        // Folders of 1..6 files, some equal in size, dates out of name order.
        for (int k = 0; k <= i; ++k) {
            const std::u16string name = u"f" + std::u16string(1, char16_t(u'0' + k)) + u".bin";
            PMFT_RECORD file =
                b.File(folder, name, 4096 * (1 + (k * 7 + i) % 3), 4096 * (1 + (k * 7 + i) % 3));
            file->ModifiedDate = 45000 + (k * 5 + i * 3) % 11;
        }
        if (i % 2 == 0)
            b.File(b.Folder(folder, u"inner"), u"x.dat", 8192 * (i + 1), 8192 * (i + 1));
    }
    b.File(root, u"loose.iso", 50000, 53248);
    TNTFS_FILES_ARRAY stores;
    stores.push_back(std::move(b.store));
    stores[0]->CalculateDirSizes(true, false, true, false, false);
    int32_t index = 1;
    SetNameSortIndex(stores[0]->MFTRoot, index);
    TTreeLoadOptions lazy;
    lazy.Lazy = true;
    TFolderTree tree;
    tree.LoadTree(stores, lazy);
    TTreemapColours colours;
    colours.SetTop12(BuildExtensionSummary(stores).ExtSizesTop12);
    TTreemapOptions options;
    options.Width = 800;
    options.Height = 600;
    options.Format.locale = QLocale::c();
    const QImage first = DrawTreemap(TreemapInputOf(tree), colours, TShading(), options).Image;
    EXPECT_FALSE(tree.FullyBuilt());

    const struct {
        TTreeColumn column;
        bool descending;
    } sorts[] = {{kTreeAllocated, true}, {kTreeFolder, false}, {kTreeFolder, true},
                 {kTreeModified, true},  {kTreeFiles, false},  {kTreeSize, false}};
    for (const auto& sort : sorts) {
        SCOPED_TRACE(::testing::Message() << sort.column << (sort.descending ? " desc" : " asc"));
        tree.SetSort(sort.column, sort.descending);
        const TTreemapResult r = DrawTreemap(TreemapInputOf(tree), colours, TShading(), options);
        EXPECT_EQ(r.Image, first);
        size_t groups = 0;
        for (TTileIndex i = 0; i < r.Tiles.Size(); ++i) {
            const TTile& tile = r.Tiles[i];
            const TNodeId node = FindNodeOfItem(tree, tile.Item());
            ASSERT_NE(node, kNoNode) << i;
            EXPECT_EQ(r.Tiles.Find(tile.Item()), i);
            groups += tile.Group;
            if (tile.Parent == kNoTile) continue;
            EXPECT_EQ(tree.Nodes().Node(node).Parent,
                      FindNodeOfItem(tree, r.Tiles[tile.Parent].Item()));
            const TTile& parent = r.Tiles[tile.Parent];
            if (i > parent.FirstChild) {
                const TNodeId before = FindNodeOfItem(tree, r.Tiles[i - 1].Item());
                EXPECT_LT(tree.RowOf(before), tree.RowOf(node)) << "listed in the tree's order";
            }
        }
        EXPECT_EQ(groups, 3u);  // the folders of four files or more
    }
}

TEST(DrawTreemap, NamesOnlyWhereTheyFit) {
    Scene s;
    s.options.ShowNames = false;
    const QImage plain = s.Draw().Image;
    s.options.ShowNames = true;
    const QImage named = s.Draw().Image;
    EXPECT_NE(plain, named);
    // A 1 × 1 image: one pixel of treemap and no text.
    s.options.Width = s.options.Height = 1;
    const TTreemapResult tiny = s.Draw();
    ASSERT_TRUE(tiny.Drawn);
    EXPECT_EQ(tiny.Image.size(), QSize(1, 1));
    // Nothing to colour by: nothing drawn.
    s.colours.SetTop12({});
    EXPECT_FALSE(s.Draw().Drawn);
}

// A folder's label strip holds the label font's full height, whatever its
// size: the tiles below start under the descenders.
TEST(DrawTreemap, LabelStripsHoldTheWholeFont) {
    for (const int pixels : {0, 14, 24}) {
        Scene s;
        s.options.LabelFontPixels = pixels;
        const TTreemapResult r = s.Draw();
        ASSERT_TRUE(r.Drawn);
        QFont font(QGuiApplication::font().family());
        font.setPixelSize(pixels > 0 ? pixels : static_cast<int>(0.8 * 12));
        const TTileRect& root = *s.Tile(r, s.tree.TopLevelNodes()[0]);
        const TTileRect& big = *s.Tile(r, s.Node(u"/m/big.iso"));
        EXPECT_GE(big.y - root.y, QFontMetrics(font).height()) << pixels;
    }
}

TEST(DrawTreemap, SourcesSideBySideWithFreeSpace) {
    Scene s({u"/one", u"/two"});
    s.options.ShowFreeSpace = true;
    s.options.Capacity = [&](const TViewSource& source) {
        TDiskSizeInfo info;
        info.totalspace = source.Root->SubFoldersTotSize;  // the first drive is full
        info.freespace = source.Store == s.stores[0].get() ? 0 : info.totalspace;
        info.hastotalandfreespace = true;
        return info;
    };
    const TTreemapResult r = s.Draw();
    ASSERT_EQ(r.FreeSpaceRect.size(), 2u);
    // Sources are drawn in store order, whatever the tree's order.
    const TTileRect& first = r.Tiles[r.Tiles.Find({s.stores[0]->MFTRoot, false})].Rect;
    const TTileRect& second = r.Tiles[r.Tiles.Find({s.stores[1]->MFTRoot, false})].Rect;
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(r.FreeSpaceRect[0].x1, first.x + first.width + 1);
    EXPECT_EQ(r.FreeSpaceRect[0].x2, r.FreeSpaceRect[0].x1);  // zero width
    EXPECT_EQ(second.x, r.FreeSpaceRect[0].x2 + 1);           // one pixel to the right
    EXPECT_EQ(second.width, 0);                               // the second drive: all free
    EXPECT_EQ(r.Caption, QStringLiteral("[/one] [/two]"));

    // Unknown capacity: no free space for that source.
    s.options.Capacity = [](const TViewSource&) { return TDiskSizeInfo{}; };
    EXPECT_TRUE(s.Draw().FreeSpaceRect.empty());
}

TEST(DrawTreemap, GrayAndZoom) {
    Scene s;
    s.options.Gray = true;
    const TTreemapResult gray = s.Draw();
    for (int y = 0; y < gray.Image.height(); y += 7)
        for (int x = 0; x < gray.Image.width(); x += 7) {
            const uint32_t c = Pixel(gray.Image, x, y);
            if ((c & 0xFF) == 0xDD) continue;  // label text
            EXPECT_EQ(RedOf(c), GreenOf(c));
            EXPECT_EQ(GreenOf(c), BlueOf(c));
        }
    s.options.Gray = false;
    const TNodeId docs = s.Node(u"/m/docs");
    const TNodeId group = s.tree.Nodes().Children(docs)[0];
    ASSERT_TRUE(s.tree.Nodes().Node(group).IsGroup());
    s.options.Zoom = s.tree.ItemOf(group);
    const TTreemapResult zoomed = s.Draw();
    EXPECT_EQ(zoomed.Caption, QStringLiteral("[4 Files in /m/docs]"));
    ASSERT_EQ(zoomed.Tiles.Tops().size(), 1u);
    EXPECT_EQ(s.Tile(zoomed, group)->width, 400);
    EXPECT_EQ(zoomed.Tiles.Children(zoomed.Tiles.Tops()[0]).size(), 4u);
    s.options.Zoom = s.tree.ItemOf(docs);
    EXPECT_EQ(s.Draw().Caption, QStringLiteral("[/m/docs]"));
}

TEST(TreemapImage, PngNamedWrittenAndDecodedBack) {
    Scene s;
    testing::TempFolder dir;
    const TDateTime start = EncodeDateTime({2024, 5, 6, 7, 8, 9, 0});
    const std::u16string written =
        SaveTreemapImage(BytesToUtf16(dir.File("maps/map_%d_%t")), start, TreemapInputOf(s.tree),
                         s.colours, s.shading, s.options);
    EXPECT_EQ(written, BytesToUtf16(dir.File("maps/map_20240506_070809.png")));
    EXPECT_EQ(SaveTreemapImage(BytesToUtf16(dir.File("keep.PNG")), start, TreemapInputOf(s.tree),
                               s.colours, s.shading, s.options),
              BytesToUtf16(dir.File("keep.PNG")));
    EXPECT_EQ(SaveTreemapImage(BytesToUtf16(dir.File("photo.jpg")), start, TreemapInputOf(s.tree),
                               s.colours, s.shading, s.options),
              BytesToUtf16(dir.File("photo.png")));

    const std::string bytes = testing::ReadBytes(Utf16ToBytes(written));
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8);  // bit depth
    EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 2);  // colour type: RGB, no alpha
    const QImage decoded(QString::fromStdString(Utf16ToBytes(written)));
    s.options.OnScreen = false;
    TShading full = s.shading;
    full.FastDraw = false;
    const QImage drawn = DrawTreemap(TreemapInputOf(s.tree), s.colours, full, s.options).Image;
    ASSERT_EQ(decoded.size(), drawn.size());
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB888), drawn);
}

}  // namespace
}  // namespace plenova
