#include "resultfile/ncdu_export.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/file_attributes.h"
#include "engine/file_name_encoding.h"
#include "engine/ncdu_format.h"
#include "engine/owner_ids.h"
#include "filter/filter_match.h"
#include "resultfile/export_file_name.h"
#include "resultfile/result_writer.h"

namespace plenova {

namespace {

void AppendNumber(std::string& out, int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendUnsigned(std::string& out, uint64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Which records of one store are names of one file, and what to tell other
// tools of them: the walk's and the import's own inode record, else (MFT
// stores and result files) the record number further names share with the
// first.
class TLinkTable {
  public:
    explicit TLinkTable(const TNTFS_FILES& store) : FStore(store) {
        for (const PMFT_RECORD rec : store.FFileList)
            if (rec && rec->DoNotCountFlag && !rec->IsFolder() &&
                !store.FLinkedFiles.contains(rec->RecNo))
                FSharedNumbers.emplace(rec->RecNo, 0);
        if (FSharedNumbers.empty()) return;
        for (const PMFT_RECORD rec : store.FFileList)
            if (rec && !rec->IsFolder())
                if (auto it = FSharedNumbers.find(rec->RecNo); it != FSharedNumbers.end())
                    ++it->second;
    }

    std::optional<TLinkedFile> Find(const TMFT_RECORD& rec) const {
        if (rec.IsFolder()) return std::nullopt;
        if (auto it = FStore.FLinkedFiles.find(rec.RecNo); it != FStore.FLinkedFiles.end())
            return it->second;
        if (auto it = FSharedNumbers.find(rec.RecNo); it != FSharedNumbers.end())
            return TLinkedFile{0, rec.RecNo, it->second};
        return std::nullopt;
    }

  private:
    const TNTFS_FILES& FStore;
    std::unordered_map<uint64_t, uint32_t> FSharedNumbers;  // number -> names
};

class TNcduWriter {
  public:
    TNcduWriter(const TExportContext& context, const TNodeTree& nodes,
                const std::vector<TViewSource>& sources)
        : FContext(context), FNodes(nodes), FSources(sources) {
        if (context.filters) {
            FMatch.resize(sources.size());
            for (size_t i = 0; i < sources.size(); ++i)
                FMatch[i].separator = sources[i].Store->FPathSeparator;
        }
    }

    void WriteSource(TResultWriter& writer, TNodeId top, const TNcduExportHeader& header);

  private:
    struct TFrame {
        TNodeId folder;
        std::span<const TNodeId> children;
        size_t next;
        int32_t depth;
        bool opened;  // its array is written (and must be closed)
    };

    bool Passes(const TMFT_RECORD& r, uint16_t source);
    void OpenPending();
    void Info(const TViewNode& n, bool root);
    void Item(TNodeId id);
    void Visit(TNodeId id, int32_t depth);

    const TExportContext& FContext;
    const TNodeTree& FNodes;
    const std::vector<TViewSource>& FSources;
    std::vector<TMatchContext> FMatch;
    TResultWriter* FWriter = nullptr;
    std::unique_ptr<TLinkTable> FLinks;
    uint64_t FRootDevice = 0;
    std::vector<TFrame> FStack;
    std::string FBytes;
    std::u16string FPath;
};

bool TNcduWriter::Passes(const TMFT_RECORD& r, uint16_t source) {
    return !FContext.filters || PassesExportFilters(*FContext.filters, r, FMatch[source]);
}

// The info object of one item: only what it has (the format's defaults are
// 0 and false).
void TNcduWriter::Info(const TViewNode& n, bool root) {
    const TMFT_RECORD& r = *n.Record;
    const TNTFS_FILES& store = *FSources[n.Source].Store;
    std::string& out = FWriter->Buffer();
    FBytes.clear();
    if (root) {
        // The root is named with its path ("/srv", "C:", "C:/Users/ann" for
        // a folder shown as a source of its own): the readers join the names
        // below it with "/", so a drive root keeps no separator of its own.
        store.GetRecordPath(&r, FPath, false, false);
        for (char16_t& c : FPath)
            if (c == u'\\') c = u'/';
        while (FPath.size() > 1 && FPath.back() == u'/')
            FPath.pop_back();
        AppendUtf16AsBytes(FPath, FBytes);
    } else {
        AppendUtf16AsBytes(r.Name(), FBytes);
    }
    out.append("{\"name\":");
    AppendJsonString(out, FBytes);
    const std::optional<TLinkedFile> link = FLinks->Find(r);
    if (!r.IsFolder()) {
        if (r.FileSize) {
            out.append(",\"asize\":");
            AppendUnsigned(out, r.FileSize);
        }
        if (r.AllocSize) {
            out.append(",\"dsize\":");
            AppendUnsigned(out, r.AllocSize);
        }
    }
    if (root && FRootDevice) {
        out.append(",\"dev\":");
        AppendUnsigned(out, FRootDevice);
    }
    // The readers take only times from 1970 on (NTFS's zero date is 1601).
    if (const double unix = DateTimeToUnixTime(r.ModifiedDate); r.ModifiedDate != 0 && unix >= 0) {
        out.append(",\"mtime\":");
        AppendNumber(out, static_cast<int64_t>(std::floor(unix)));
    }
    if (link) {
        if (link->device != FRootDevice) {
            out.append(",\"dev\":");
            AppendUnsigned(out, link->device);
        }
        out.append(",\"ino\":");
        AppendUnsigned(out, link->inode);
        out.append(",\"hlnkc\":true");
        if (link->links > 1) {
            out.append(",\"nlink\":");
            AppendUnsigned(out, link->links);
        }
    }
    if (r.IsFolder() && (r.FileFlags & kFileFlagUnreadable)) out.append(",\"read_error\":true");
    // A comparison with an earlier scan, in keys of ours that ncdu passes over.
    if (FContext.sizeBefore) {
        const uint64_t* before = FContext.sizeBefore(r);
        if (before) {
            out.append(",\"plenova_before_size\":");
            AppendUnsigned(out, *before);
        }
        const uint64_t now = r.SubFoldersTotSize;
        out.append(",\"plenova_state\":");
        out.append(!before         ? "\"new\""
                   : now > *before ? "\"grown\""
                   : now < *before ? "\"shrunk\""
                                   : "\"unchanged\"");
    }
    if (!r.IsFolder() && ((r.DOSAttrib & kAttrSymlink) || (r.FileFlags & kFileFlagNotRegular)))
        out.append(",\"notreg\":true");
    if (r.Mode != 0) {
        out.append(",\"mode\":");
        AppendUnsigned(out, r.Mode);
    } else if (!r.IsFolder() && (r.DOSAttrib & kAttrSymlink)) {
        // The one mode bit known for sure: a symbolic link stays one when read back.
        out.append(",\"mode\":41471");
    }
    if (const std::optional<uint32_t> uid = OwnerIdAt(r.OwnerIndex)) {
        out.append(",\"uid\":");
        AppendUnsigned(out, *uid);
    }
    if (const std::optional<uint32_t> gid = OwnerIdAt(r.GroupIndex)) {
        out.append(",\"gid\":");
        AppendUnsigned(out, *gid);
    }
    out.push_back('}');
}

// Folders written only because something below them is: opened now, top
// down, when the first such item comes.
void TNcduWriter::OpenPending() {
    size_t first = FStack.size();
    while (first > 0 && !FStack[first - 1].opened)
        --first;
    for (size_t i = first; i < FStack.size(); ++i) {
        FWriter->Buffer().append(",\n[");
        Info(FNodes.Node(FStack[i].folder), false);
        FStack[i].opened = true;
    }
}

void TNcduWriter::Item(TNodeId id) {
    const TViewNode& n = FNodes.Node(id);
    if (n.IsGroup()) {
        for (TNodeId child : FNodes.Children(id))
            Item(child);
        return;
    }
    const TMFT_RECORD& r = *n.Record;
    if (r.IsFolder()) {
        Visit(id, FStack.back().depth + 1);
        return;
    }
    if (!FContext.settings.exportfiles || !Passes(r, n.Source)) return;
    OpenPending();
    FWriter->Buffer().append(",\n");
    Info(n, false);
    FWriter->FlushIfFull();
}

// A folder below the top: written at once when it passes the filters, else
// only once something inside it is.
void TNcduWriter::Visit(TNodeId id, int32_t depth) {
    const TViewNode& n = FNodes.Node(id);
    const bool passes = Passes(*n.Record, n.Source);
    const int32_t maxDepth = FContext.settings.exportmaxdepth;
    const bool enter = n.ChildCount > 0 && (maxDepth <= 0 || depth + 1 <= maxDepth);
    if (passes) {
        OpenPending();
        FWriter->Buffer().append(",\n[");
        Info(n, false);
        if (!enter) FWriter->Buffer().push_back(']');
    }
    if (enter) FStack.push_back({id, FNodes.Children(id), 0, depth, passes});
}

void TNcduWriter::WriteSource(TResultWriter& writer, TNodeId top, const TNcduExportHeader& header) {
    FWriter = &writer;
    const TViewNode& root = FNodes.Node(top);
    FLinks = std::make_unique<TLinkTable>(*FSources[root.Source].Store);
    // Any linked file's device names the root's: a walk stays on one.
    const auto& links = FSources[root.Source].Store->FLinkedFiles;
    FRootDevice = links.empty() ? 0 : links.begin()->second.device;
    std::string& out = writer.Buffer();
    out.append("[");
    AppendNumber(out, kNcduMajorVersion);
    out.push_back(',');
    AppendNumber(out, kNcduMinorVersion);
    out.append(",{\"progname\":\"plenova\",\"progver\":");
    AppendJsonString(out, header.progver);
    out.append(",\"timestamp\":");
    AppendNumber(out, header.timestamp);
    out.append("},\n[");
    Info(root, true);
    // Any depth limit keeps the top's own items.
    FStack.push_back({top, FNodes.Children(top), 0, 0, true});
    while (!FStack.empty()) {
        TFrame& frame = FStack.back();
        if (frame.next == frame.children.size()) {
            if (frame.opened) out.push_back(']');
            FStack.pop_back();
            continue;
        }
        Item(frame.children[frame.next++]);
    }
    out.append("]\n");
}

}  // namespace

bool IsNcduExportName(std::u16string_view fileName) {
    constexpr std::u16string_view suffix = u".json";
    if (fileName.size() < suffix.size()) return false;
    std::u16string_view tail = fileName.substr(fileName.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char16_t c = tail[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                if (c < 0x20) {
                    out.append("\\u00");
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

std::vector<std::u16string> ExportNcduJson(const std::u16string& fileName, const TFolderTree& tree,
                                           const TExportContext& context,
                                           const TNcduExportHeader& header) {
    RequireBuiltWhole(tree);
    TNcduWriter exporter(context, tree.Nodes(), tree.Sources());
    const auto tops = tree.TopLevelNodes();
    // Several sources into one stream follow one another, each a document.
    return WriteParts(fileName, tops.size(), [&](TResultWriter& writer, size_t part) {
        exporter.WriteSource(writer, tops[part], header);
    });
}

}  // namespace plenova
