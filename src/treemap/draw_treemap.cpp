#include "treemap/draw_treemap.h"

#include <unistd.h>
#include <QBuffer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "resultfile/export_file_name.h"
#include "resultfile/result_writer.h"
#include "treemap/treemap_labels.h"
#include "treemap/treemap_layout.h"
#include "views/hls_colour.h"

namespace plenova {

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kScreenBorder = 4;
constexpr size_t kProgressRecords = 1'000'000;
constexpr uint32_t kFrameDark = 0x303030;
constexpr uint32_t kFrameLight = 0x404040;
// The frame of a folder that holds a folder not read: what it shows is not
// all it holds.
constexpr uint32_t kFrameUnread = 0xE04020;

// Whether the folder holds a folder whose entries the scan does not have.
bool HoldsUnread(const TMFT_RECORD& folder) {
    if (!(folder.FileFlags & kFileFlagIncomplete)) return false;
    for (const TMFT_RECORD* child : folder.Children())
        if (child->FileFlags & kFileFlagUnreadable) return true;
    return false;
}

QColor ToQColor(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int MulDiv(int a, int b, int c) {
    return static_cast<int>(std::lround(double(a) * b / c));
}

double Ms(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class TTreemapPainter {
  public:
    TTreemapPainter(const TTreemapInput& input, TTreemapColours& colours, const TShading& shading,
                    const TTreemapOptions& options, TTreemapResult& result)
        : FInput(input),
          FColours(colours),
          FShading(shading),
          FOptions(options),
          FResult(result),
          FImage(result.Image) {
        FTreeOrder = input.SortDescending &&
                     (input.SortColumn == kTreePercent || input.SortColumn == kTreeSize ||
                      input.SortColumn == kTreeAllocated);
        FLayoutColumn = FTreeOrder ? input.SortColumn : kTreeAllocated;
        FTextHeight = MulDiv(12, options.Dpi, 96);
        FTextMinWidth = MulDiv(80, options.Dpi, 96);
    }

    void Begin(QPainter& painter) {
        FPainter = &painter;
        QFont font(FOptions.FontFamily.isEmpty() ? QGuiApplication::font().family()
                                                 : FOptions.FontFamily);
        const int labelHeight = FOptions.LabelFontPixels > 0 ? FOptions.LabelFontPixels
                                                             : static_cast<int>(0.8 * FTextHeight);
        font.setPixelSize(std::max(labelHeight, 1));
        painter.setFont(font);
        painter.setPen(ToQColor(0xDDDDDD));
        painter.setRenderHint(QPainter::Antialiasing, false);
        FLabels.emplace(painter);
        // A folder's label strip holds the font's full height: descenders
        // and underscores are not cut off by the tiles below it.
        FTextHeight = std::max(FTextHeight, QFontMetrics(font).height() + 1);
    }

    // The item (a source's root or the zoomed item) as a tile of its own,
    // and, depth first, everything below it within x1..x2, y1..y2.
    void DrawTop(const TTreeItem& item, uint16_t source, float x1, float x2, float y1, float y2,
                 bool progress);

    void DrawFreeSpace(const TFreeSpaceRect& r, const QString& label) {
        TCushionSurface surface;
        for (int i = 0; i < 2; ++i) {
            AddRidge(surface, true, r.x1, r.x2, kCushionHeight * kCushionScale);
            AddRidge(surface, false, r.y1, r.y2, kCushionHeight * kCushionScale);
        }
        Shade(r.x1, r.x2, r.y1, r.y2, surface,
              ScaleLuminance(FColours.tm_pallete[kOtherColour], 2.0));
        const float width = r.x2 - r.x1;
        if (FOptions.ShowNames && r.y2 - r.y1 > FTextHeight && width >= FTextMinWidth) {
            const int left = static_cast<int>(std::trunc(r.x1));
            const int top = static_cast<int>(std::trunc(r.y1));
            TimeLabels([&] {
                FLabels->FittedLabel(
                    QRect(QPoint(left + 4, top),
                          QPoint(left + static_cast<int>(width) - 2 - 1, top + FTextHeight - 1)),
                    label);
            });
        }
    }

  private:
    struct TFrame {
        TTreeItem item;
        uint16_t source;
        TTileIndex tile;  // kNoTile when no tiles are kept
        float x1, x2, y1, y2;
        float H;
        TCushionSurface surface;
        bool top;
    };
    // A child row with an amount, as the tree would list it.
    struct TCollected {
        TTreeItem item;
        uint64_t amount;    // the area's measure
        uint64_t key;       // the layout column's value
        uint32_t position;  // the order the tree makes its rows in
        int32_t nameIndex;
        uint8_t kind;  // 0 folder, 1 file, 2 "Files in" group
    };

    uint64_t Amount(const TTreeItem& item) const {
        return FOptions.ShowAllocated ? RowAllocated(item) : RowSize(item);
    }

    void Shade(float x1, float x2, float y1, float y2, const TCushionSurface& s, uint32_t colour) {
        Timed(FResult.Timings.ShadingMs,
              [&] { RenderCushion(FImage, x1, x2, y1, y2, s, colour, FShading); });
    }

    template <class F>
    void TimeLabels(F draw) {
        Timed(FResult.Timings.LabelsMs, draw);
    }

    // Runs work, adding its time to total when timings are asked for.
    template <class F>
    void Timed(double& total, F work) {
        if (!FOptions.MeasureTimings) {
            work();
            return;
        }
        const auto start = TClock::now();
        work();
        total += Ms(TClock::now() - start);
    }

    uint32_t CollectChildren(const TTreeItem& item);
    void Collect(const TTreeItem& child, uint32_t position, uint8_t kind);
    void Folder(const TFrame& f, const TCushionSurface& surface, std::vector<TFrame>& stack);
    void AddTiles(const TFrame& f);
    void Leaf(const TFrame& f, const TCushionSurface& surface);
    uint32_t ChangeColourOf(const TTreeItem& item) const;
    QString HeaderText(const TTreeItem& item, uint16_t source) const;
    void Frame(float x, float y, float width, float height, bool unread);
    void CountSkipped(const TTreeItem& item);
    TTreeRow RowOf(const TCollected& c) const;

    const TTreemapInput& FInput;
    TTreemapColours& FColours;
    const TShading& FShading;
    const TTreemapOptions& FOptions;
    TTreemapResult& FResult;
    QImage& FImage;
    QPainter* FPainter = nullptr;
    std::optional<TTreemapLabels> FLabels;
    int FTextHeight = 12, FTextMinWidth = 80;
    bool FTreeOrder = true;  // the layout's order is the tree's
    TTreeColumn FLayoutColumn = kTreeAllocated;
    // The folder being laid out: its children with an amount, their
    // amounts and rectangles in layout order, and those drawn.
    std::vector<TCollected> FCollected;
    std::vector<const TMFT_RECORD*> FFiles;  // a folder's files, while it is collected
    std::vector<uint64_t> FAmounts;
    std::vector<TTileRect> FRects;
    struct TDrawn {
        size_t collected;
        float x1, x2, y1, y2;
        TTileIndex tile;
    };
    std::vector<TDrawn> FDrawn;
    std::vector<size_t> FTreeOrdered;
    std::vector<TTile> FBlock;
    // The progress variant: records passed over in tiles below one pixel.
    bool FProgress = false;
    double FCounter = 1, FRecords = 1;
    int FShownPercent = 0;
};

void TTreemapPainter::DrawTop(const TTreeItem& item, uint16_t source, float x1, float x2, float y1,
                              float y2, bool progress) {
    TTile top;
    top.Rect = {x1, y1, x2 - x1, y2 - y1};
    top.Record = item.Record;
    top.Group = item.Group;
    top.Source = source;
    const TTileIndex tile = FOptions.KeepTiles ? FResult.Tiles.AddTop(top) : kNoTile;
    FProgress = progress && FOptions.OnProgress;
    FCounter = 1;
    FShownPercent = 0;
    FRecords = std::max<double>(
        1.0, double(FInput.Sources.empty() ? 1 : FInput.Sources[0].Store->FFileList.size()));
    std::vector<TFrame> stack{
        {item, source, tile, x1, x2, y1, y2, kCushionHeight, TCushionSurface{}, true}};
    while (!stack.empty()) {
        const TFrame f = stack.back();
        stack.pop_back();
        if (f.x2 - f.x1 < 1 || f.y2 - f.y1 < 1) {
            CountSkipped(f.item);
            continue;
        }
        TCushionSurface surface = f.surface;  // each tile shapes its own copy
        if (!f.top) {
            if (std::trunc(f.x2 - f.x1) != 0) AddRidge(surface, true, f.x1, f.x2, f.H);
            if (std::trunc(f.y2 - f.y1) != 0) AddRidge(surface, false, f.y1, f.y2, f.H);
        }
        if (CollectChildren(f.item) > 0)
            Folder(f, surface, stack);
        else
            Leaf(f, surface);
    }
}

void TTreemapPainter::CountSkipped(const TTreeItem& item) {
    if (!FProgress || item.Group) return;
    const TMFT_RECORD& r = *item.Record;
    FCounter += double(r.SubFoldersNumFiles()) + double(r.SubFoldersNumDirs()) + 1;
    const int percent = static_cast<int>(FCounter * 100 / FRecords);
    if (std::abs(percent - FShownPercent) > 19) {
        FShownPercent = percent;
        FOptions.OnProgress(percent);
    }
}

void TTreemapPainter::Collect(const TTreeItem& child, uint32_t position, uint8_t kind) {
    const TMFT_RECORD& r = *child.Record;
    const bool counted = FOptions.ShowAllocated ? RowAllocated(child) != 0 && !r.DoNotCountFlag
                                                : RowSize(child) != 0;
    if (!counted) return;
    FCollected.push_back({child, Amount(child),
                          FLayoutColumn == kTreeSize ? RowSize(child) : RowAllocated(child),
                          position, r.SortNameIndex, kind});
}

// The rows the tree shows below the item, those with an amount collected
// largest first: descending by the layout column as the tree would sort
// them. Ties go by name, descending; siblings of one kind (folders, files)
// were numbered in name order, so their name indices decide without
// comparing the names themselves. Returns how many rows the tree shows
// there (a folder with none is drawn as a leaf).
uint32_t TTreemapPainter::CollectChildren(const TTreeItem& item) {
    FCollected.clear();
    FFiles.clear();
    const TMFT_RECORD& folder = *item.Record;
    const auto children = folder.Children();
    constexpr size_t kAhead = 16;  // records are scattered: ask for them early
    for (size_t i = 0; i < std::min(kAhead, children.size()); ++i)
        __builtin_prefetch(children[i]);
    // One pass over the records: the tree makes the folders' rows first,
    // then the group's or the files'.
    uint32_t rows = 0;
    const bool grouped = !item.Group && FInput.Grouping.Groups(folder);
    for (size_t i = 0; i < children.size(); ++i) {
        if (i + kAhead < children.size()) __builtin_prefetch(children[i + kAhead]);
        const TMFT_RECORD* c = children[i];
        if (!IsShownRecord(c)) continue;
        if (!c->IsFolder()) {
            if (!grouped) FFiles.push_back(c);
        } else if (!item.Group) {
            Collect({c, false}, rows++, 0);
        }
    }
    // A folder with enough files shows them as one group, even when the
    // filter left none of them.
    if (grouped) Collect({&folder, true}, rows++, 2);
    for (const TMFT_RECORD* file : FFiles)
        Collect({file, false}, rows++, 1);
    auto before = [this](const TCollected& a, const TCollected& b) {
        if (a.key != b.key) return a.key > b.key;
        if (a.kind == b.kind && a.kind != 2 && a.nameIndex != b.nameIndex)
            return a.nameIndex > b.nameIndex;
        const int order = CompareTreeRows(RowOf(a), RowOf(b), FLayoutColumn);
        return order != 0 ? order > 0 : a.position > b.position;
    };
    if (!std::is_sorted(FCollected.begin(), FCollected.end(), before))
        std::sort(FCollected.begin(), FCollected.end(), before);
    FAmounts.clear();
    for (const TCollected& c : FCollected)
        FAmounts.push_back(c.amount);
    return rows;
}

// The row for comparing: its date only where the tree sorts by date (a
// group's is its newest file's).
TTreeRow TTreemapPainter::RowOf(const TCollected& c) const {
    TTreeRow row{c.item, 0};
    if (FInput.SortColumn != kTreeModified || FTreeOrder) return row;
    if (!c.item.Group) {
        row.Date = c.item.Record->ModifiedDate;
        return row;
    }
    for (const TMFT_RECORD* file : c.item.Record->Children())
        if (IsShownRecord(file) && !file->IsFolder())
            row.Date = std::max(row.Date, file->ModifiedDate);
    return row;
}

void TTreemapPainter::Folder(const TFrame& f, const TCushionSurface& surface,
                             std::vector<TFrame>& stack) {
    float x = f.x1, y = f.y1, width = f.x2 - f.x1, height = f.y2 - f.y1;
    if (FOptions.ShowNames && !f.item.Group && height > FTextHeight && width >= FTextMinWidth) {
        const int left = static_cast<int>(std::trunc(x)), top = static_cast<int>(std::trunc(y));
        const QRect label(QPoint(left + 4, top),
                          QPoint(static_cast<int>(std::trunc(x + width - 2)) - 1,
                                 static_cast<int>(std::trunc(y + FTextHeight)) - 1));
        const QString text = HeaderText(f.item, f.source);
        TimeLabels([&] {
            FLabels->FittedLabel(label, text);
            Frame(x, y, width, height, HoldsUnread(*f.item.Record));
        });
        x += 2;
        y += FTextHeight + 1;
        width -= 4;
        height -= FTextHeight + 2;
    }
    if (FCollected.empty()) return;
    FRects.assign(FCollected.size(), TTileRect{});
    Timed(FResult.Timings.LayoutMs, [&] {
        LayoutChildren(FRects, FAmounts, {x, y, width, height});
    });
    // The children drawn (a tile below one pixel is passed over at once).
    FDrawn.clear();
    for (size_t i = FCollected.size(); i-- > 0;) {
        const TTileRect& t = FRects[i];
        const float x1 = std::nearbyint(t.x), x2 = std::nearbyint(t.x + t.width);
        const float y1 = std::nearbyint(t.y), y2 = std::nearbyint(t.y + t.height);
        if (x2 - x1 < 1 || y2 - y1 < 1)
            CountSkipped(FCollected[i].item);
        else
            FDrawn.push_back({i, x1, x2, y1, y2, kNoTile});
    }
    std::reverse(FDrawn.begin(), FDrawn.end());
    if (FOptions.KeepTiles) AddTiles(f);
    // Pushed in reverse so that the children are drawn in order; a folder's
    // part (its child list) is asked for while the ones before it are drawn.
    for (auto d = FDrawn.rbegin(); d != FDrawn.rend(); ++d) {
        const TTreeItem& child = FCollected[d->collected].item;
        if (child.Record->Folder) __builtin_prefetch(child.Record->Folder);
        stack.push_back({child, f.source, d->tile, d->x1, d->x2, d->y1, d->y2, f.H * kCushionScale,
                         surface, false});
    }
}

// The drawn children's tiles, listed in the tree's order (the layout's,
// unless the tree is sorted by something else than size).
void TTreemapPainter::AddTiles(const TFrame& f) {
    FTreeOrdered.resize(FDrawn.size());
    for (size_t k = 0; k < FDrawn.size(); ++k)
        FTreeOrdered[k] = k;
    if (!FTreeOrder) {
        std::sort(FTreeOrdered.begin(), FTreeOrdered.end(), [this](size_t a, size_t b) {
            const TCollected& ca = FCollected[FDrawn[a].collected];
            const TCollected& cb = FCollected[FDrawn[b].collected];
            return TreeRowBefore(RowOf(ca), ca.position, RowOf(cb), cb.position, FInput.SortColumn,
                                 FInput.SortDescending);
        });
    }
    const uint16_t source = f.source;
    FBlock.clear();
    for (const size_t k : FTreeOrdered) {
        const TCollected& c = FCollected[FDrawn[k].collected];
        TTile tile;
        tile.Rect = FRects[FDrawn[k].collected];
        tile.Record = c.item.Record;
        tile.Group = c.item.Group;
        tile.Source = source;
        FBlock.push_back(tile);
    }
    const TTileIndex first = FResult.Tiles.AddChildren(f.tile, FBlock);
    for (size_t slot = 0; slot < FTreeOrdered.size(); ++slot)
        FDrawn[FTreeOrdered[slot]].tile = first + static_cast<TTileIndex>(slot);
}

void TTreemapPainter::Leaf(const TFrame& f, const TCushionSurface& surface) {
    const TMFT_RECORD& r = *f.item.Record;
    Shade(f.x1, f.x2, f.y1, f.y2, surface,
          FOptions.ChangeColours && !FOptions.Gray ? ChangeColourOf(f.item)
                                                   : FColours.GetExtensionColor(r.Name()));
    if (!FOptions.ShowNames || f.y2 - f.y1 <= FTextHeight || f.x2 - f.x1 <= FTextMinWidth) return;
    // A group without files shows its folder's own sizes, as its row does.
    const uint64_t size = r.IsFolder() && !f.item.Group
                              ? Amount(f.item)
                              : (FOptions.ShowAllocated ? r.AllocSize : r.FileSize);
    const QString text =
        ToQString(r.Name()) + QStringLiteral(" (") + FormatSize(size, FOptions.Format) + u')';
    const QRect rect(
        QPoint(static_cast<int>(std::trunc(f.x1)) + 4, static_cast<int>(std::trunc(f.y1))),
        QPoint(static_cast<int>(std::trunc(f.x2 - 2)) - 1, static_cast<int>(std::trunc(f.y2)) - 1));
    TimeLabels([&] { FLabels->WrappedLabel(rect, text); });
}

uint32_t TTreemapPainter::ChangeColourOf(const TTreeItem& item) const {
    const TTreeComparison& comparison = *FOptions.ChangeColours;
    const std::optional<uint64_t> then = comparison.SizeThen(item);
    const double share = then && *then > 0 ? double(comparison.Change(item)) / double(*then) : 1.0;
    switch (comparison.StateOf(item)) {
        case TChangeState::New:
            return ChangeColour(TTileChange::New, 1);
        case TChangeState::Grown:
            return ChangeColour(TTileChange::Grown, share);
        case TChangeState::Shrunk:
            return ChangeColour(TTileChange::Shrunk, share);
        case TChangeState::Unchanged:
            break;
    }
    return ChangeColour(TTileChange::Unchanged, 0);
}

QString TTreemapPainter::HeaderText(const TTreeItem& item, uint16_t source) const {
    const TMFT_RECORD& r = *item.Record;
    const TViewSource& from = FInput.Sources[source];
    const char16_t separator = from.Store->FPathSeparator;
    QString name = ToQString(r.Name());
    if (!name.endsWith(QChar(separator))) name += QChar(separator);
    if (&r == from.Root) {
        const QString path = ToQString(from.Store->GetRecordPath(&r));
        const QString shown = RootDisplayName(path, FOptions.Drives);
        if (shown != path) name = shown;
    }
    // The size stays one piece when the middle of the text gives way.
    QString size = FormatSize(Amount(item), FOptions.Format);
    if (r.FileFlags & kFileFlagIncomplete) size.prepend(u'>');  // a lower bound
    size.replace(u' ', u'*');
    return name + QStringLiteral(" (") + size + u')';
}

void TTreemapPainter::Frame(float x, float y, float width, float height, bool unread) {
    const int left = static_cast<int>(std::trunc(x)), top = static_cast<int>(std::trunc(y));
    const int right = static_cast<int>(std::trunc(x + width)),
              bottom = static_cast<int>(std::trunc(y + height));
    // Each segment stops one pixel short of its end point, as pen moves do.
    // Written straight into the image: the paint engine would hand long
    // lines to worker threads and wait for them.
    const int w = FImage.width(), h = FImage.height();
    auto plot = [&](int px, int py, uint32_t colour) {
        if (px < 0 || py < 0 || px >= w || py >= h) return;
        uchar* p = FImage.scanLine(py) + 3 * px;
        p[0] = uchar(colour & 0xFF);
        p[1] = uchar((colour >> 8) & 0xFF);
        p[2] = uchar((colour >> 16) & 0xFF);
    };
    const uint32_t dark = unread ? kFrameUnread : kFrameDark;
    const uint32_t light = unread ? kFrameUnread : kFrameLight;
    for (int py = top; py < bottom; ++py)
        plot(left, py, dark);
    for (int px = left; px < right; ++px)
        plot(px, bottom, dark);
    for (int py = bottom; py > top; --py)
        plot(right, py, light);
    for (int px = right; px > left; --px)
        plot(px, top, light);
}

// Black, and the background colour inside the border, written row by row
// (cheaper than two fills of the whole image).
void FillBackground(QImage& image, int border, uint32_t colour) {
    const int width = image.width(), height = image.height();
    const uchar rgb[3] = {uchar(colour & 0xFF), uchar((colour >> 8) & 0xFF),
                          uchar((colour >> 16) & 0xFF)};
    std::vector<uchar> inside(static_cast<size_t>(width) * 3, 0);
    for (int x = border; x < width - border; ++x)
        std::memcpy(&inside[static_cast<size_t>(x) * 3], rgb, 3);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        if (y < border || y >= height - border)
            std::memset(line, 0, static_cast<size_t>(width) * 3);
        else
            std::memcpy(line, inside.data(), inside.size());
    }
}

// The rectangle the drawing fills, inside its frame.
struct TArea {
    float left, right, top, bottom;
};

// The caption of a zoomed drawing: the zoom item's path, or for a group
// "[n Files in path]".
QString ZoomCaption(const TTreemapInput& input, const TTreeItem& zoom, uint16_t source,
                    const TSizeFormat& format) {
    const QString path = ToQString(SourcePath(input.Sources, source, zoom.Record));
    if (!zoom.Group) return u'[' + path + u']';
    const int64_t files = zoom.Record->ThisFolderNumFiles();
    return QStringLiteral("[%1 %2 %3]")
        .arg(CountText(files, format.locale),
             format.Tr(files == 1 ? TrNoop("File in") : TrNoop("Files in")), path);
}

// The sources side by side, each as wide as its share of all (with its free
// space beside it when that is shown and known), and the caption naming them.
void DrawSources(TTreemapPainter& painter, const TTreemapInput& input,
                 const TTreemapOptions& options, const TArea& area, TTreemapResult& result) {
    const auto& sources = input.Sources;
    std::vector<TDiskSizeInfo> capacity(sources.size());
    double sizeTotal = 0, allocatedTotal = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (options.ShowFreeSpace && options.Capacity) capacity[i] = options.Capacity(sources[i]);
        if (options.ShowFreeSpace && capacity[i].hastotalandfreespace) {
            sizeTotal += double(capacity[i].totalspace);
            allocatedTotal += double(capacity[i].totalspace);
        } else {
            sizeTotal += double(sources[i].Root->SubFoldersTotSize);
            allocatedTotal += double(sources[i].Root->SubFoldersTotSizeAlloc);
        }
    }
    const double total = options.ShowAllocated ? allocatedTotal : sizeTotal;
    const double W = area.right - area.left;
    float x = area.left;
    for (size_t i = 0; i < sources.size(); ++i) {
        const TViewSource& s = sources[i];
        result.Caption +=
            QStringLiteral("[") + ToQString(s.Store->GetRecordPath(s.Root)) + QStringLiteral("] ");
        const bool free = options.ShowFreeSpace && capacity[i].hastotalandfreespace;
        double value = double(options.ShowAllocated ? s.Root->SubFoldersTotSizeAlloc
                                                    : s.Root->SubFoldersTotSize);
        if (free)
            value = double(capacity[i].totalspace -
                           std::min(capacity[i].freespace, capacity[i].totalspace));
        const float sourceRight = total == 0 ? x : x + float(std::trunc(W * value / total));
        const float x1 = x;
        x = sourceRight + 1;
        if (free) {
            TFreeSpaceRect r;
            r.x1 = sourceRight + 1;
            const double freeWidth =
                total == 0 ? 0 : std::trunc(W * double(capacity[i].freespace) / total);
            r.x2 = std::min(float(r.x1 + freeWidth), float(options.Width - 1));
            r.y1 = area.top;
            r.y2 = area.bottom;
            const QString label =
                options.Format.Tr("Space Free:") + u' ' + u'[' + ToQString(s.Store->FSource) +
                QStringLiteral("] ") +
                FormatSize(capacity[i].freespace, options.Format).replace(u' ', u'*');
            painter.DrawFreeSpace(r, label);
            result.FreeSpaceRect.push_back(r);
            x = r.x2 + 1;
        }
        // A root the filter hides has its place but no tile.
        if (!IsShownRecord(s.Root)) continue;
        painter.DrawTop({s.Root, false}, static_cast<uint16_t>(i), x1, sourceRight, area.top,
                        area.bottom, s.Store->FFileList.size() > kProgressRecords);
    }
    result.Caption = result.Caption.trimmed();
}

}  // namespace

TTreemapResult DrawTreemap(const TTreemapInput& input, const TTreemapColours& palette,
                           const TShading& baseShading, const TTreemapOptions& options) {
    const auto started = TClock::now();
    TTreemapResult result;
    if (input.Sources.empty() || palette.Top12().size() != 12 || options.Width <= 0 ||
        options.Height <= 0)
        return result;
    // Gray mode changes the palette and the light for this drawing only.
    TTreemapColours colours = palette;
    TShading shading = options.Gray ? TShading::Gray(baseShading) : baseShading;
    if (!options.OnScreen) shading.FastDraw = false;
    if (options.Gray) {
        colours.tm_pallete.fill(kGrayTileColour);
        colours.ResetCache();
    }

    if (options.Reuse && options.Reuse->size() == QSize(options.Width, options.Height) &&
        options.Reuse->format() == QImage::Format_RGB888)
        result.Image = std::move(*options.Reuse);
    else
        result.Image = QImage(options.Width, options.Height, QImage::Format_RGB888);
    if (result.Image.isNull()) return result;  // too large for the memory there is
    const int border = options.OnScreen ? kScreenBorder : 0;
    FillBackground(result.Image, border, ScaleLuminance(colours.tm_pallete[kOtherColour], 0.8));

    if (options.ReuseTiles) result.Tiles = std::move(*options.ReuseTiles);
    result.Tiles.Clear();
    // At most a tile a record, and a tile a pixel (each is one at least):
    // the set never moves while it grows.
    size_t records = 1;
    for (const TViewSource& source : input.Sources)
        records += source.Store->FFileList.size();
    if (options.KeepTiles)
        result.Tiles.Reserve(std::min(records, size_t(options.Width) * size_t(options.Height) + 1));
    TTreemapPainter painter(input, colours, shading, options, result);
    {
        QPainter qp(&result.Image);
        painter.Begin(qp);
        const TArea area{float(border), float(options.Width - border), float(border),
                         float(options.Height - border)};
        if (!options.Zoom.Empty()) {
            const uint16_t source = SourceOfRecord(input.Sources, options.Zoom.Record);
            result.Caption = ZoomCaption(input, options.Zoom, source, options.Format);
            painter.DrawTop(options.Zoom, source, area.left, area.right, area.top, area.bottom,
                            false);
        } else {
            DrawSources(painter, input, options, area, result);
        }
    }
    if (options.KeepTiles) result.Tiles.BuildIndex();
    result.Drawn = true;
    result.Timings.TotalMs = Ms(TClock::now() - started);
    return result;
}

QByteArray EncodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Low deflate effort: the image is mostly smooth gradients, and a higher
    // level costs several times the time for a few percent of size.
    writer.setQuality(80);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error("PNG encoding failed: " + writer.errorString().toStdString());
    return bytes;
}

std::u16string PngFileName(std::u16string name) {
    if (IsStreamName(Utf16ToBytes(name))) return name;
    const size_t slash = name.find_last_of(u'/');
    const size_t dot = name.rfind(u'.');
    const bool hasExtension =
        dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
    std::u16string extension = hasExtension ? name.substr(dot) : std::u16string();
    for (auto& c : extension)
        if (c >= u'A' && c <= u'Z') c += 32;
    if (extension != u".png") name = (hasExtension ? name.substr(0, dot) : name) + u".png";
    return name;
}

void WriteTreemapImage(const std::u16string& fileName, const TTreemapInput& input,
                       const TTreemapColours& colours, TShading shading, TTreemapOptions options) {
    if (options.Width < 1 || options.Height < 1)
        throw std::invalid_argument("the image needs a width and a height of at least 1 pixel");
    // An image beyond the machine's memory is refused before it is asked
    // for: where the system promises any allocation, filling it would end
    // the program instead.
    const auto notEnoughMemory = [&] {
        return std::runtime_error("not enough memory for an image of " +
                                  std::to_string(options.Width) + " x " +
                                  std::to_string(options.Height) + " pixels");
    };
    const double bytes = double(options.Width) * double(options.Height) * 3;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0 && bytes > double(pages) * double(pageSize))
        throw notEnoughMemory();
    options.OnScreen = false;
    options.KeepTiles = false;  // an image written needs no tiles
    shading.FastDraw = false;
    const TTreemapResult result = DrawTreemap(input, colours, shading, options);
    if (result.Image.isNull()) throw notEnoughMemory();
    if (!result.Drawn) throw std::runtime_error("nothing to draw");
    const QByteArray png = EncodePng(result.Image);
    const std::string path = Utf16ToBytes(fileName);
    CreateParentFolders(path);
    TResultWriter writer(path);
    writer.Write(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    writer.Commit();
}

std::u16string SaveTreemapImage(const std::u16string& fileName, TDateTime localStart,
                                const TTreemapInput& input, const TTreemapColours& colours,
                                TShading shading, TTreemapOptions options) {
    const std::u16string name = PngFileName(ExpandFileNameTemplate(fileName, localStart));
    WriteTreemapImage(name, input, colours, std::move(shading), std::move(options));
    return name;
}

}  // namespace plenova
