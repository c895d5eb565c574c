// The CSV/TSV export of the folder tree or the file list: the exchange
// format that the import reads back as a scan source.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "engine/disk_size_info.h"
#include "filter/filter_match.h"
#include "filter/filter_types.h"
#include "views/file_list.h"
#include "views/folder_tree.h"

namespace plenova {

struct TExportSettings {
    bool exportfiles = true;
    bool exportfolders = true;
    bool exportmftrecno = false;
    bool exportalldates = false;
    bool exportallsizes = false;
    bool exportsplitfilename = false;
    bool exportpercentofparent = false;
    bool exportdrivecapacity = true;
    int32_t exportmaxdepth = 0;  // 0 = every level
    int64_t exportlimit = 0;     // rows over all files of one export; 0 = no limit
};

// The command line's filters: a row is written only for a record that
// matches include (when given) and not exclude (when given).
struct TExportFilters {
    TFilters_AND include;
    TFilters_AND exclude;
    bool fullpath = false;
};

// Whether the filters let a record's row be written.
bool PassesExportFilters(const TExportFilters& filters, const TMFT_RECORD& r,
                         TMatchContext& context);

struct TExportContext {
    TExportSettings settings;
    // "Selected only": a selection in the view limits the rows to its items;
    // unticked, the whole view is written whatever is selected.
    bool selectedOnly = true;
    const TExportFilters* filters = nullptr;  // interactive exports: none
    int TreeDecimals = 1;
    // The locale's separators inside dates and times ("/" and ":" in C).
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    std::function<QString(const QString&)> translate = [](const QString& text) { return text; };
    QString Tr(const char* english) const { return translate(QString::fromUtf8(english)); }
    // A comparison with an earlier scan: a record's size then, null for a
    // record it did not have. Set, CSV rows get "Before Size", "Change",
    // "Change %" and "State" (new, grown, shrunk, unchanged), ncdu JSON
    // entries "plenova_before_size" and "plenova_state".
    std::function<const uint64_t*(const TMFT_RECORD&)> sizeBefore;
    // Capacity of a source, written on its root row; default SourceCapacity.
    std::function<TDiskSizeInfo(const TViewSource&)> capacity;
};

// The date and time separators of a locale's short formats.
void LocaleDateSeparators(const QLocale& locale, QString& date, QString& time);

// What a source's root row says of its capacity: a result file's stored
// capacity, the file system of a Linux path (statvfs), else nothing known.
TDiskSizeInfo SourceCapacity(const TViewSource& source);

enum class TExportView { Tree, FileList };

// The folder tree's order before a command-line export: 1 "Size", 2
// "Allocated", 3 "Modified" (all descending), anything else "Folder"
// ascending.
void SortTreeForExport(TFolderTree& tree, int sortby);

// Writes the export to fileName (and, for a tree without selection and
// several sources, to fileName_1 ... for the further ones). Rows follow the
// view's current order; a selection in the view limits them to its items.
// Returns the files written; throws std::system_error when a file cannot be
// created or written (the file under that name is then left as it was).
std::vector<std::u16string> ExportResultFile(const std::u16string& fileName, TExportView view,
                                             const TFolderTree& tree, const TFileList& files,
                                             const TExportContext& context);

}  // namespace plenova
