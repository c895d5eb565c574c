/*
 * Writes a folder tree or file list as separated text, one row per file or folder.
 * ExportResultFile picks the nodes and the starting points, and WriteParts calls back for each
 * part with a writer, on which Begin must put the title line before any row. Subtree walks the
 * nodes, RecordRow decides whether a node gets a row, and WriteRow appends the fields to the
 * writer's buffer. One exporter serves all parts, so its row count, path buffer and filter
 * contexts carry over from part to part. The filter test and the disk capacity lookup can also be
 * called on their own.
 */
#include "resultfile/csv_export.h"

#include <sys/statvfs.h>

#include <QLocale>
#include <charconv>
#include <cmath>
#include <span>

#include "engine/file_name_encoding.h"
#include "engine/local_time.h"
#include "engine/marked_text.h"
#include "engine/result_file_format.h"
#include "filter/filter_match.h"
#include "resultfile/export_file_name.h"
#include "resultfile/result_writer.h"
#include "views/selection.h"
#include "views/sort_option.h"

namespace plenova {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Utf8(const QString& text) {
    return text.toStdString();
}

// Takes the first character of a date or time pattern that is no letter, digit, space or
// apostrophe: "dd.MM.yyyy" gives "." and "h:mm AP" gives ":". A pattern without one gives the
// fallback.
QString FirstSeparator(const QString& format, const QString& fallback) {
    for (const QChar c : format)
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'') return QString(c);
    return fallback;
}

// Writes the rows of one export into one file after another.
class TCsvExporter {
  public:
    // The context, nodes and sources are kept as references and must outlive the exporter.
    TCsvExporter(const TExportContext& context, const TNodeTree& nodes,
                 const std::vector<TViewSource>& sources, bool byAllocated)
        : FContext(context),
          FSettings(context.settings),
          FNodes(nodes),
          FSources(sources),
          FByAllocated(byAllocated),
          FDateSeparator(Utf8(context.dateSeparator)),
          FTimeSeparator(Utf8(context.timeSeparator)) {
        // One match context per source, because the path separator can differ between stores.
        // PassesFilters indexes this list by source number, and without filters it stays empty and
        // is not read.
        if (context.filters) {
            FMatch.resize(sources.size());
            for (size_t i = 0; i < sources.size(); ++i)
                FMatch[i].separator = sources[i].Store->FPathSeparator;
        }
    }

    // Sets the writer and separator that the row methods use, so it has to run before them for
    // each part. FRows is left alone: the row limit counts over all parts together.
    void Begin(TResultWriter& writer, char separator) {
        FWriter = &writer;
        FSeparator = separator;
        std::string& out = writer.Buffer();
        out.append(kByteOrderMark);
        const char* fixed[] = {TrNoop("File Name"), TrNoop("Size"),       TrNoop("Allocated"),
                               TrNoop("Modified"),  TrNoop("Attributes"), TrNoop("Files"),
                               TrNoop("Folders")};
        for (size_t i = 0; i < std::size(fixed); ++i) {
            if (i > 0) out.push_back(separator);
            out.append(Utf8(FContext.Tr(fixed[i])));
        }
        // These titles are written as they stand, while the fixed ones above go through Tr. The
        // groups come in the order in which WriteRow adds their fields, so a column added here
        // needs its field at the same place there.
        auto titles = [&](bool on, std::initializer_list<const char*> names) {
            if (!on) return;
            for (const char* name : names) {
                out.push_back(separator);
                out.append(name);
            }
        };
        titles(FSettings.exportmftrecno, {"MFTRECNO", "MFTPARENTRECNO"});
        titles(FSettings.exportalldates, {"LASTACCESSDATE", "CREATEDDATE"});
        titles(FSettings.exportallsizes, {"FOLDERSIZE", "FOLDERALLOCATED"});
        titles(FSettings.exportsplitfilename, {"ROOT", "FOLDERNAME", "FILENAME", "FILEEXT"});
        titles(FSettings.exportpercentofparent, {"PERCENTOFPARENT"});
        titles(FSettings.exportdrivecapacity,
               {"DRIVECAPACITY", "FREESPACE", "USEDSPACE", "RESERVEDSPACE"});
        titles(bool(FContext.sizeBefore), {"Before Size", "Change", "Change %", "State"});
        out.append(kLineEnd);
    }

    // A limit of zero or less means no limit. Only rows really written count, not records that a
    // filter or setting left out.
    bool LimitReached() const {
        return FSettings.exportlimit > 0 && FRows >= FSettings.exportlimit;
    }

    // The node's row and, for a folder, its subtree; withSiblings continues
    // with the node's following siblings.
    void Subtree(TNodeId start, bool withSiblings) {
        // A run of siblings, the index of the next one to visit, and their depth below the start.
        // An explicit stack keeps deep folder trees off the call stack.
        struct Frame {
            std::span<const TNodeId> nodes;
            size_t next;
            int32_t depth;
        };
        const TNodeId single[] = {start};
        std::span<const TNodeId> first(single);
        // Row is the node's index among its parent's children, so the run begins at the node
        // itself and leaves out earlier siblings.
        if (withSiblings) {
            const TViewNode& n = FNodes.Node(start);
            first = FNodes.Children(n.Parent).subspan(n.Row);
        }
        std::vector<Frame> stack{{first, 0, 0}};
        while (!stack.empty() && !LimitReached()) {
            Frame& frame = stack.back();
            if (frame.next >= frame.nodes.size()) {
                stack.pop_back();
                continue;
            }
            const TNodeId id = frame.nodes[frame.next++];
            // Copied before the push_back below, which may move the stack's storage and leave the
            // frame reference dangling.
            const int32_t depth = frame.depth;
            // The result of the filters is not looked at here: a folder that gets no row is still
            // entered, so matching files below it are found.
            RecordRow(id);
            const TViewNode& n = FNodes.Node(id);
            // With a maximum depth of 1 the start (depth 0) and its children (depth 1) are
            // visited, but not its grandchildren. Zero or less means any depth.
            const bool deeper =
                FSettings.exportmaxdepth <= 0 || depth + 1 <= FSettings.exportmaxdepth;
            // Groups are not entered because RecordRow has already written their files. Whether a
            // folder is expanded plays no part.
            if (n.Record->IsFolder() && !n.IsGroup() && n.ChildCount > 0 && deeper)
                stack.push_back({FNodes.Children(id), 0, depth + 1});
        }
    }

    // One row, or the rows of a group's files.
    void RecordRow(TNodeId id) {
        // Tested here as well as in Subtree, since the loop over a group's files can reach the
        // limit midway.
        if (LimitReached()) return;
        const TViewNode& n = FNodes.Node(id);
        if (n.IsGroup()) {
            for (TNodeId child : FNodes.Children(id))
                RecordRow(child);
            return;
        }
        const TMFT_RECORD& r = *n.Record;
        if (FContext.filters && !PassesFilters(r, n.Source)) return;
        if (r.IsFolder() ? !FSettings.exportfolders : !FSettings.exportfiles) return;
        ++FRows;
        WriteRow(n);
        FWriter->FlushIfFull();
    }

  private:
    bool PassesFilters(const TMFT_RECORD& r, uint16_t source) {
        return PassesExportFilters(*FContext.filters, r, FMatch[source]);
    }

    // Builds the path in FPath first; SplitName later reads it from there, suffix included, so the
    // order matters. Fields must follow the order of the titles in Begin.
    void WriteRow(const TViewNode& n) {
        const TMFT_RECORD& r = *n.Record;
        const TNTFS_FILES& store = *FSources[n.Source].Store;
        const char16_t sep = store.FPathSeparator;
        store.GetRecordPath(&r, FPath, false, false);
        // Folders end with the separator; a file without a dot in its name
        // ends with a dot.
        char16_t suffix = 0;
        if (r.IsFolder()) {
            // A path that already ends with the separator, such as the root "/", does not get a
            // second one.
            if (FPath.empty() || FPath.back() != sep) suffix = sep;
        } else if (r.Name().find(u'.') == std::u16string_view::npos) {
            suffix = u'.';
        }
        if (suffix) FPath.push_back(suffix);

        std::string& out = FWriter->Buffer();
        Quoted(out, FPath);
        Field(out, r.SubFoldersTotSize);
        out.push_back(FSeparator);
        // A record with DoNotCountFlag is marked by an extra 0 before the number: 4096 becomes
        // 04096.
        if (r.DoNotCountFlag) out.push_back('0');
        Number(out, r.SubFoldersTotSizeAlloc);
        out.push_back(FSeparator);
        Date(out, r.ModifiedDate);
        Field(out, r.DOSAttrib);
        Field(out, static_cast<int64_t>(r.SubFoldersNumFiles()));
        Field(out, static_cast<int64_t>(r.SubFoldersNumDirs()));
        if (FSettings.exportmftrecno) {
            Field(out, r.RecNo);
            // A record without a parent gets 0 as its parent number.
            Field(out, r.ParentMFTRec ? r.ParentMFTRec->RecNo : 0);
        }
        if (FSettings.exportalldates) {
            out.push_back(FSeparator);
            Date(out, r.LastAccessDate);
            out.push_back(FSeparator);
            Date(out, r.CreatedDate);
        }
        if (FSettings.exportallsizes) {
            Field(out, r.ThisFolderTotSize());
            Field(out, r.ThisFolderTotSizeAlloc());
        }
        // When a dot was added above, the extension is not split off: "README" gives the FILENAME
        // "README." and an empty FILEEXT.
        if (FSettings.exportsplitfilename) SplitName(out, sep, suffix == 0 && !r.IsFolder());
        if (FSettings.exportpercentofparent) {
            out.push_back(FSeparator);
            Percent(out, PercentOfParent(n));
        }
        if (FSettings.exportdrivecapacity && !r.ParentMFTRec) {
            // A capacity function in the context takes the place of SourceCapacity. Used space is
            // capped so that the unsigned subtraction cannot wrap: of 100 in total with 30 free
            // and 5 reserved, 65 are used, and if free and reserved exceed the total, 0.
            const TDiskSizeInfo info = FContext.capacity ? FContext.capacity(FSources[n.Source])
                                                         : SourceCapacity(FSources[n.Source]);
            Field(out, info.totalspace);
            Field(out, info.freespace);
            // As df counts: neither free to the user nor reserved.
            Field(out,
                  info.totalspace - std::min(info.freespace + info.reservedspace, info.totalspace));
            Field(out, info.reservedspace);
        }
        if (FContext.sizeBefore) ChangeFields(out, r);
        out.append(kLineEnd);
    }

    // What the comparison says of the record: before, the signed change,
    // the change in percent of before (empty without one), the state.
    void ChangeFields(std::string& out, const TMFT_RECORD& r) {
        // A null pointer means the record was not there before. Its size field then stays empty,
        // the change is the whole present size and the state is "new".
        const uint64_t* before = FContext.sizeBefore(r);
        const uint64_t now = r.SubFoldersTotSize;
        out.push_back(FSeparator);
        if (before) Number(out, *before);
        out.push_back(FSeparator);
        // Both sizes are made signed before subtracting, so that going from 150 to 100 gives -50
        // and not a huge unsigned number.
        const int64_t change =
            static_cast<int64_t>(now) - static_cast<int64_t>(before ? *before : 0);
        Number(out, change);
        out.push_back(FSeparator);
        // Also left empty for a size of 0 before, which would be a division by zero. From 100 to
        // 150 is 50 percent.
        if (before && *before > 0) Percent(out, 100.0 * double(change) / double(*before));
        out.push_back(FSeparator);
        out.append(!before ? "new" : change > 0 ? "grown" : change < 0 ? "shrunk" : "unchanged");
    }

    // A quoted text: a double quote inside is written doubled, line breaks
    // stay inside the quotes.
    void Quoted(std::string& out, std::u16string_view text) {
        // FBytes is scratch space reused by each call, which saves an allocation per field.
        FBytes.clear();
        AppendUtf16AsBytes(text, FBytes);
        AppendQuoted(out, FBytes);
    }

    template <class T>
    void Number(std::string& out, T value) {
        // The longest 64-bit value takes 20 characters, sign included. to_chars ignores the
        // locale, so no grouping marks get into the number.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    }
    template <class T>
    void Field(std::string& out, T value) {
        out.push_back(FSeparator);
        Number(out, value);
    }

    void Two(std::string& out, int value) {
        out.push_back(static_cast<char>('0' + value / 10 % 10));
        out.push_back(static_cast<char>('0' + value % 10));
    }

    // The order is year, month, day whatever the locale; only the separators come from the
    // context. With "/" and ":" a date reads 2024/03/05 07:08:09. A time that has no local
    // equivalent is written as 1899/12/30 00:00:00.
    void Date(std::string& out, TDateTime utc) {
        const auto local = UtcToLocalTime(utc);
        const TCivilDateTime c =
            local ? DecodeDateTime(*local) : TCivilDateTime{1899, 12, 30, 0, 0, 0, 0};
        // Two writes exactly two digits, so the year must stay within four: 2024 is written as 20
        // and 24.
        const int year = std::clamp(c.year, 0, 9999);
        Two(out, year / 100);
        Two(out, year % 100);
        out.append(FDateSeparator);
        Two(out, c.month);
        out.append(FDateSeparator);
        Two(out, c.day);
        out.push_back(' ');
        Two(out, c.hour);
        out.append(FTimeSeparator);
        Two(out, c.minute);
        out.append(FTimeSeparator);
        Two(out, c.second);
    }

    // The decimal sign is a point in every locale, and the number of decimals is held between 0
    // and 4.
    void Percent(std::string& out, double value) {
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                          std::clamp(FContext.TreeDecimals, 0, 4));
        out.append(digits, result.ptr);
    }

    // A record of 25 in a parent of 200 gives 12.5. A record without a parent counts as 100, and a
    // parent of size 0 gives 0 instead of a division by zero. Records with DoNotCountFlag are
    // measured by their own size, not by the subtree totals.
    double PercentOfParent(const TViewNode& n) const {
        const TMFT_RECORD& r = *n.Record;
        const TMFT_RECORD* parent = n.Record->ParentMFTRec;  // rows are never group nodes
        if (!parent) return 100.0;
        const uint64_t amount =
            r.DoNotCountFlag ? (FByAllocated ? r.AllocSize : r.FileSize)
                             : (FByAllocated ? r.SubFoldersTotSizeAlloc : r.SubFoldersTotSize);
        const uint64_t whole =
            FByAllocated ? parent->SubFoldersTotSizeAlloc : parent->SubFoldersTotSize;
        return whole == 0 ? 0.0 : static_cast<double>(amount) / static_cast<double>(whole) * 100.0;
    }

    // ROOT, FOLDERNAME, FILENAME and FILEEXT of the path just built.
    void SplitName(std::string& out, char16_t sep, bool withExtension) {
        const std::u16string_view full(FPath);
        std::u16string_view root, rest;
        // A drive path: "C:\Data\a.txt" gives "C:", "Data", "a" and "txt". The separator after the
        // colon goes into neither root nor folder.
        if (full.size() >= 2 && full[1] == u':') {
            root = full.substr(0, 2);
            rest = full.size() > 3 ? full.substr(3) : std::u16string_view();
        } else if (sep == u'/' && !full.empty() && full[0] == u'/') {
            root = full.substr(0, 1);
            rest = full.substr(1);
        } else {
            // The search starts at index 2 to pass over the two leading separators of a network
            // path: "\\srv\share\a.txt" has the root "\\srv\" and the folder "share".
            const size_t cut = full.size() > 2 ? full.find(sep, 2) : std::u16string_view::npos;
            if (cut == std::u16string_view::npos) {
                rest = full;
            } else {
                root = full.substr(0, cut + 1);
                rest = full.substr(cut + 1);
            }
        }
        // A folder's path ends with the separator, so its whole remainder becomes FOLDERNAME and
        // FILENAME stays empty: "/home/x/" gives "/" and "home/x".
        const size_t last = rest.rfind(sep);
        std::u16string_view folder =
            last == std::u16string_view::npos ? std::u16string_view() : rest.substr(0, last);
        std::u16string_view file = last == std::u16string_view::npos ? rest : rest.substr(last + 1);
        std::u16string_view ext;
        if (withExtension) {
            // The last dot counts: "a.tar.gz" splits into "a.tar" and "gz".
            const size_t dot = file.rfind(u'.');
            if (dot != std::u16string_view::npos) {
                ext = file.substr(dot + 1);
                file = file.substr(0, dot);
            }
        }
        for (std::u16string_view part : {root, folder, file, ext}) {
            out.push_back(FSeparator);
            Quoted(out, part);
        }
    }

    const TExportContext& FContext;
    const TExportSettings& FSettings;
    const TNodeTree& FNodes;
    const std::vector<TViewSource>& FSources;
    bool FByAllocated;
    std::string FDateSeparator, FTimeSeparator;
    std::vector<TMatchContext> FMatch;
    TResultWriter* FWriter = nullptr;
    char FSeparator = ',';
    int64_t FRows = 0;
    std::u16string FPath;
    std::string FBytes;
};

}  // namespace

// An empty include list lets every record through; a record that matches both lists is refused.
// The context must belong to the record's source, since it carries that store's separator.
bool PassesExportFilters(const TExportFilters& f, const TMFT_RECORD& r, TMatchContext& context) {
    if (f.include.empty() && f.exclude.empty()) return true;
    if (!f.include.empty() &&
        !MatchRecord(r, f.include, f.fullpath, TSizeTerms::Evaluated, context))
        return false;
    return f.exclude.empty() ||
           !MatchRecord(r, f.exclude, f.fullpath, TSizeTerms::Evaluated, context);
}

void LocaleDateSeparators(const QLocale& locale, QString& date, QString& time) {
    date = FirstSeparator(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    time = FirstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

// An option that TreeSortOfOption does not know sorts by folder, ascending. The sort also matters
// to the percentages, so it has to be set before ExportResultFile reads the sort column.
void SortTreeForExport(TFolderTree& tree, int sortby) {
    const auto [column, descending] =
        TreeSortOfOption(sortby).value_or(std::pair{kTreeFolder, false});
    tree.SetSort(column, descending);
}

TDiskSizeInfo SourceCapacity(const TViewSource& source) {
    const TNTFS_FILES& store = *source.Store;
    // A scan read from a file says nothing of the disk this file lies on.
    if (store.WasCSVFile || store.WasNcduFile) return store.CSVDinfo;
    TDiskSizeInfo info;
    info.itempath = store.FSource;
    // Only an absolute path can be asked about. Otherwise, or when statvfs fails, the result
    // carries the path but hastotalandfreespace is not set here.
    struct statvfs fs {};
    if (!store.FSource.empty() && store.FSource.front() == u'/' &&
        ::statvfs(Utf16ToBytes(store.FSource).c_str(), &fs) == 0) {
        // Block counts are in units of f_frsize. With 1000 blocks, 300 free and 250 of them open
        // to ordinary users, 250 are free, 50 reserved and 700 used.
        info.totalspace = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
        info.freespace = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        info.reservedspace = static_cast<uint64_t>(fs.f_bfree - fs.f_bavail) * fs.f_frsize;
        info.usedspace = static_cast<uint64_t>(fs.f_blocks - fs.f_bfree) * fs.f_frsize;
        info.hastotalandfreespace = true;
    }
    return info;
}

std::vector<std::u16string> ExportResultFile(const std::u16string& fileName, TExportView view,
                                             const TFolderTree& tree, const TFileList& files,
                                             const TExportContext& context) {
    const bool fromTree = view == TExportView::Tree;
    // Subtree sees only nodes that exist, so folders not built yet would be missing from the file
    // without notice.
    if (fromTree) RequireBuiltWhole(tree);
    const TNodeTree& nodes = fromTree ? tree.Nodes() : files.Nodes();
    const std::vector<TViewSource>& sources = fromTree ? tree.Sources() : files.Sources();
    const char separator = ResultFileSeparator(fileName);
    // The tree's sort column decides whether percentages use allocated or plain sizes, even when
    // the file list is exported.
    TCsvExporter exporter(context, nodes, sources, tree.SortColumn() == kTreeAllocated);

    // An empty selection leaves the list empty too, so the whole view is then exported.
    const auto items = context.selectedOnly ? CollectSelection(nodes, sources, {.SkipNested = true})
                                            : std::vector<TSelectionItem>{};
    // One part per source of the tree; a selection or the file list is one.
    const bool bySource = fromTree && items.empty();
    const std::span<const TNodeId> tops =
        bySource ? tree.TopLevelNodes() : std::span<const TNodeId>();
    auto rows = [&](size_t part) {
        if (bySource) return exporter.Subtree(tops[part], false);
        if (items.empty()) {
            // ChildAt needs a first child. Starting there with siblings covers every top-level
            // node; an empty view leaves just the title line.
            if (nodes.Node(kRootNode).ChildCount > 0)
                exporter.Subtree(nodes.ChildAt(kRootNode, 0), true);
            return;
        }
        // Each selected folder starts again at depth 0, so the maximum depth counts from the item
        // and not from the top of the tree.
        for (const TSelectionItem& item : items) {
            if (item.Node == kNoNode) continue;
            if (nodes.Node(item.Node).Record->IsFolder())
                exporter.Subtree(item.Node, false);
            else
                exporter.RecordRow(item.Node);
        }
    };
    return WriteParts(fileName, bySource ? tops.size() : 1,
                      [&](TResultWriter& writer, size_t part) {
                          exporter.Begin(writer, separator);
                          rows(part);
                      });
}

}  // namespace plenova
