#include "views/tile_hint.h"

#include "engine/file_attributes.h"
#include "engine/file_name_encoding.h"
#include "platform/link_target.h"
#include "views/record_notes.h"
#include "views/view_source.h"

namespace plenova {

QString TileHint(const TFolderTree& tree, TNodeId id, const TSizeFormat& format) {
    const TMFT_RECORD& r = tree.Record(id);
    const std::u16string path = tree.FullPath(id);
    QString allocated = FormatSize(DisplayedAllocated(r), format);
    if (r.DoNotCountFlag) allocated = u'(' + allocated + u')';
    QString hint = ToQString(path) + u'\n' + format.Tr("Size") + QStringLiteral(": ") +
                   FormatSize(DisplayedSize(r), format) + u'\n' + format.Tr("Allocated") +
                   QStringLiteral(": ") + allocated;
    if (const QString sparse = SparseFileText(r, format); !sparse.isEmpty()) hint += u'\n' + sparse;
    if (!(r.DOSAttrib & kAttrSymlink) || !HasLocalPaths(tree.StoreOf(id))) return hint;
    if (const auto link = ReadLinkTarget(Utf16ToBytes(path))) {
        hint += u'\n' + format.Tr("Link to") + QStringLiteral(": ") +
                ToQString(BytesToUtf16(link->target));
        if (link->broken) hint += QStringLiteral(" (") + format.Tr("broken link") + u')';
    }
    return hint;
}

}  // namespace plenova
