/*
 * Builds the hint line by line: path, size and allocation first, then lines for a sparse file, a
 * comparison and a link target where they apply. The overload for a tree node looks up the node's
 * source and item and hands them on with the tree's comparison.
 */
#include "views/tile_hint.h"

#include "engine/file_attributes.h"
#include "engine/file_name_encoding.h"
#include "platform/link_target.h"
#include "views/record_notes.h"
#include "views/view_source.h"

namespace plenova {

QString TileHint(const std::vector<TViewSource>& sources, uint16_t source, const TTreeItem& item,
                 const TSizeFormat& format, const TTreeComparison* comparison) {
    TMFT_RECORD group{};
    TFolderPart part;
    // A group's amounts come from a record made here, while its path is still taken from the
    // folder's own record.
    if (item.Group) MakeGroupRecord(*item.Record, group, part);
    const TMFT_RECORD& r = item.Group ? group : *item.Record;
    const std::u16string path = SourcePath(sources, source, item.Record);
    QString allocated = FormatSize(DisplayedAllocated(r), format);
    if (r.DoNotCountFlag) allocated = u'(' + allocated + u')';
    QString hint = ToQString(path) + u'\n' + format.Tr("Size") + QStringLiteral(": ") +
                   FormatSize(DisplayedSize(r), format) + u'\n' + format.Tr("Allocated") +
                   QStringLiteral(": ") + allocated;
    if (const QString sparse = SparseFileText(r, format); !sparse.isEmpty()) hint += u'\n' + sparse;
    if (comparison) {
        QString change = format.Tr("new");
        if (comparison->SizeThen(item)) {
            change = SignedSizeText(comparison->Change(item), format);
            // A row that was empty before has a change but no percentage, so growth from 0 to 5120
            // bytes reads "+5.0 KB" alone at one decimal.
            if (const auto percent = comparison->ChangePercent(item))
                change += QStringLiteral(" (") + SignedPercentText(*percent, format) + u')';
        }
        hint += u'\n' + format.Tr("Change") + QStringLiteral(": ") + change;
    }
    // The link is read from this machine's disk, so a store whose paths are not local stops here;
    // its path could name an unrelated file.
    if (!(r.DOSAttrib & kAttrSymlink) || !HasLocalPaths(*sources[source].Store)) return hint;
    if (const auto link = ReadLinkTarget(Utf16ToBytes(path))) {
        hint += u'\n' + format.Tr("Link to") + QStringLiteral(": ") +
                ToQString(BytesToUtf16(link->target));
        if (link->broken) hint += QStringLiteral(" (") + format.Tr("broken link") + u')';
    }
    return hint;
}

QString TileHint(const TFolderTree& tree, TNodeId id, const TSizeFormat& format) {
    return TileHint(tree.Sources(), tree.Nodes().Node(id).Source, tree.ItemOf(id), format,
                    tree.Comparison());
}

}  // namespace plenova
