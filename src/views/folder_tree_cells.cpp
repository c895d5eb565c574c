// What the folder tree's cells show.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/marked_text.h"
#include "views/folder_tree.h"
#include "views/hls_colour.h"
#include "views/posix_details.h"

namespace plenova {

namespace {

constexpr std::array<uint32_t, 6> kDepthPalette = {0xFFD4CD, 0xFFC9BB, 0xFFBEA9,
                                                   0xFFB497, 0xFFAA85, 0xFFA073};
// Comes off the red and green bytes and leaves blue at FF. The smallest bytes it meets are green
// A0 and red 73, so none borrows from its neighbour: 0xFFA073 becomes 0xFF7043. A new palette
// entry needs at least 30 hex in both bytes.
constexpr uint32_t kBarShade = 0x3030;
constexpr uint32_t kFrameLight = 0xE0E0E0;
constexpr uint32_t kFrameDark = 0x404040;
// At most seven twelfths of the cell go to the indent, so deep rows keep room for a bar.
constexpr int kMaxIndentSteps = 7;

}  // namespace

// Depths beyond the palette start it again: depth 6 has the colour of depth 0. In the dark theme
// depth 0 goes from 0xFFA49D to grey 171, whose luminance 161 is scaled to 112, which gives grey
// 119.
uint32_t PercentBarColour(int depth, bool darkTheme) {
    const uint32_t light =
        kDepthPalette[static_cast<size_t>(depth) % kDepthPalette.size()] - kBarShade;
    return darkTheme ? ScaleLuminance(GreyOf(light), 0.7) : light;
}

// The closing bracket is part of the key, so "/mnt" does not pick the entry of "/mnt/data". The
// comparison is case-sensitive and the first matching entry wins.
QString RootDisplayName(const QString& path, const QStringList& drives) {
    QString key;
    if (path.size() == 3 && path[1] == u':' && path[2] == u'\\')
        key = QStringLiteral("[") + path.left(2) + QStringLiteral("]");
    else
        key = QStringLiteral("[") + path + QStringLiteral("]");
    for (const QString& entry : drives)
        if (entry.startsWith(key)) return entry;
    return path;
}

double TFolderTree::PercentOfParent(TNodeId id) const {
    const TViewNode& n = FNodes.Node(id);
    const TMFT_RECORD& r = *n.Record;
    // Tested before the source root, so a deleted record gives 0 wherever it stands.
    if (r.Deleted) return 0;
    if (IsSourceRoot(id)) return 100;
    const TMFT_RECORD* parent = FNodes.ParentRecordOf(id);
    if (!parent) return 0;
    // The node's own parent tells whether it sits in a group; source roots have returned by now,
    // so that parent is a real row. A file of 30 in a folder with 120 in own files and 600 in
    // total gets 25 in the group, not 5.
    const bool inGroup = FNodes.Node(n.Parent).IsGroup();
    if (FSortColumn == kTreeSize)
        return Percentage(
            static_cast<double>(r.SubFoldersTotSize),
            static_cast<double>(inGroup ? parent->ThisFolderTotSize() : parent->SubFoldersTotSize));
    return Percentage(static_cast<double>(r.SubFoldersTotSizeAlloc),
                      static_cast<double>(inGroup ? parent->ThisFolderTotSizeAlloc()
                                                  : parent->SubFoldersTotSizeAlloc));
}

TPercentBar TFolderTree::PercentBar(TNodeId id, int cellWidth, int cellHeight,
                                    bool darkTheme) const {
    const TViewNode& n = FNodes.Node(id);
    TPercentBar bar;
    // The step is a whole number of pixels: a cell 100 wide has steps of 8. A group counts as one
    // level deeper than its Depth, so at Depth 2 it is indented by 24.
    bar.Indent = (cellWidth / 12) * std::min(n.Depth + (n.IsGroup() ? 1 : 0), kMaxIndentSteps);
    // The share is taken of what the indent leaves, so 100 percent ends at the cell's right edge.
    // With 76 pixels left, 50 percent is 38.
    bar.Width =
        static_cast<int>(std::trunc(PercentOfParent(id) / 100.0 * (cellWidth - bar.Indent)));
    bar.Height = cellHeight - 1;
    bar.Colour = PercentBarColour(n.Depth, darkTheme);
    bar.FrameColour = darkTheme ? kFrameDark : kFrameLight;
    return bar;
}

QString TFolderTree::ChangeText(const TTreeItem& item, TTreeColumn column,
                                const TSizeFormat& format) const {
    if (!FComparison || item.Record->Deleted) return {};
    // Empty for a row the earlier scan did not have. That leaves the size column blank and makes
    // the percent column say "new", as there is nothing to divide by.
    const std::optional<uint64_t> then = FComparison->SizeThen(item);
    // What did not change stays blank: the changes stand out.
    if (column != kTreeBefore && FComparison->StateOf(item) == TChangeState::Unchanged) return {};
    // The default branch is the percent column; CellText passes only the three change columns.
    switch (column) {
        case kTreeBefore:
            return then ? FormatSize(*then, format) : QString();
        case kTreeChange:
            return SignedSizeText(FComparison->Change(item), format);
        default:
            if (!then) return format.Tr("new");
            if (const auto percent = FComparison->ChangePercent(item))
                return SignedPercentText(*percent, format);
            return {};
    }
}

QString TFolderTree::RowNote(TNodeId id, const TSizeFormat& format) const {
    const TViewNode& n = FNodes.Node(id);
    return n.IsGroup() ? QString() : RecordNote(StoreOf(id), *n.Record, format);
}

QString TFolderTree::CellText(TNodeId id, TTreeColumn column, const TSizeFormat& format,
                              const QStringList& drives) const {
    const TViewNode& n = FNodes.Node(id);
    const TMFT_RECORD& r = *n.Record;
    const bool folder = r.IsFolder();
    // What a folder not read whole holds is a lower bound; the counts of a
    // folder not read at all are unknown.
    const bool incomplete = folder && !n.IsGroup() && (r.FileFlags & kFileFlagIncomplete);
    // Needs both flags: a folder that was read but has an unread one below is incomplete only, and
    // its counts are shown as lower bounds.
    const bool unread = incomplete && (r.FileFlags & kFileFlagUnreadable);
    const auto bound = [&](QString text) {
        return n.IsGroup() ? text : BoundedText(r, std::move(text));
    };
    // The question mark replaces the number and takes no ">" prefix. Only counts go through here;
    // the size cells of an unread folder still show their bound.
    const auto count = [&](double value) {
        return unread ? QStringLiteral("?") : bound(CountText(value, format.locale));
    };
    switch (column) {
        case kTreeFolder:
            // Comes before the plain name because a root shows its whole path, or the drive list's
            // entry for it.
            if (IsSourceRoot(id)) return RootDisplayName(ToQString(FullPath(id)), drives);
            if (n.IsGroup()) {
                // Counts the folder's own files, not those of folders below, and picks the
                // singular or plural text: "[1 File in ...]".
                const int64_t files = r.ThisFolderNumFiles();
                return QStringLiteral("[%1 %2 %3]")
                    .arg(CountText(files, format.locale),
                         format.Tr(files == 1 ? TrNoop("File in") : TrNoop("Files in")),
                         ToQString(FullPath(id)));
            }
            return ToQString(r.Name());
        case kTreePercent:
            return PercentText(PercentOfParent(id), format);
        case kTreeSize:
            return bound(FormatSize(DisplayedSize(r), format));
        case kTreeFiles:
            return folder ? count(r.SubFoldersNumFiles()) : QString();
        case kTreeModified:
            // The date comes from the node, not from its record.
            return DateText(n.Date, format.locale);
        case kTreeAttributes:
            // Source roots have no attribute letters, though their permissions, owner and group
            // are shown below.
            return n.IsGroup() || IsSourceRoot(id) ? QString() : AttributeLetters(r.DOSAttrib);
        case kTreePermissions:
            return n.IsGroup() ? QString() : PermissionsText(r.Mode);
        case kTreeOwner:
            return n.IsGroup() ? QString() : OwnerText(StoreOf(id), r);
        case kTreeGroup:
            return n.IsGroup() ? QString() : GroupText(StoreOf(id), r);
        case kTreeFolders:
            return folder ? count(r.SubFoldersNumDirs()) : QString();
        case kTreeItems:
            // One operand is made a double first, so the sum is not formed in the counts' own
            // integer type.
            return folder ? count(double(r.SubFoldersNumFiles()) + r.SubFoldersNumDirs())
                          : QString();
        case kTreeAllocated:
            // The bound is added last, so the ">" stands outside the parentheses of a record that
            // is not counted.
            return bound(AllocatedText(DisplayedAllocated(r), r.DoNotCountFlag, format));
        case kTreeBefore:
        case kTreeChange:
        case kTreeChangePercent:
            return ChangeText(ItemOf(id), column, format);
        default:
            return {};
    }
}

}  // namespace plenova
