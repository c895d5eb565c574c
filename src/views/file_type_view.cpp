/*
 * Turns an extension summary into table rows, sorts them and renders their cells. Load fills
 * FExtensionRows, which keeps the summary's order; ShowRows derives FRows from it, as a copy or
 * summed per category, and Sort reorders only FRows. Type names and categories come from the
 * association details passed into the calls, and are resolved in bulk only when grouping or
 * sorting needs them. CellText asks for no resolving and shows what is known so far.
 */
#include "views/file_type_view.h"

#include <algorithm>

#include "engine/name_fold.h"

namespace plenova {

namespace {

template <class T>
int Three(T x, T y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Every row's type name and category, looked up together (a few hundred
// types), before rows are compared or summed by them.
void ResolveTypes(std::vector<TFileTypeRow>& rows, TFileAssociationDetails& fass) {
    QStringList extensions;
    for (const TFileTypeRow& row : rows)
        extensions.append(row.Extension);
    fass.Resolve(extensions);
    for (TFileTypeRow& row : rows) {
        row.Description = fass.Description(row.Extension);
        row.Category = fass.Category(row.Extension);
    }
}

}  // namespace

// The category name goes in untranslated, unlike in CellText, so the key does not depend on the
// display language.
QString RowKey(const TFileTypeRow& row) {
    return row.IsCategory ? QStringLiteral("#") + CategoryName(row.Category) : row.Extension;
}

// Grouping and sort order survive a reload, since only the rows are replaced.
void TFileTypeView::Load(const TExtensionSummary& summary, TFileAssociationDetails& fass) {
    FExtensionRows.clear();
    FExtensionRows.reserve(summary.ExtSizes.size());
    for (const TExtensionTotal& t : summary.ExtSizes)
        FExtensionRows.push_back({ToQString(t.extension), QString(), t.Size, t.Allocated, t.Files,
                                  static_cast<float>(t.PercentOfSize),
                                  static_cast<float>(t.PercentOfAllocated)});
    ShowRows(fass);
}

void TFileTypeView::SetGroupByCategory(bool grouped, TFileAssociationDetails& fass) {
    FGrouped = grouped;
    ShowRows(fass);
}

void TFileTypeView::ShowRows(TFileAssociationDetails& fass) {
    if (!FGrouped) {
        // A copy, so that sorting the shown rows leaves the summary's order intact for the next
        // regrouping.
        FRows = FExtensionRows;
        Sort(fass);
        return;
    }
    ResolveTypes(FExtensionRows, fass);
    // One slot per category, indexed by the enum's value, so kFileCategoryCount must exceed every
    // category a row can carry.
    std::vector<TFileTypeRow> byCategory(kFileCategoryCount);
    for (const TFileTypeRow& row : FExtensionRows) {
        TFileTypeRow& sum = byCategory[static_cast<size_t>(row.Category)];
        // Marks the slot as used. Categories that no extension falls into stay unmarked and are
        // left out below.
        sum.IsCategory = true;
        sum.Category = row.Category;
        sum.Size += row.Size;
        sum.Allocated += row.Allocated;
        sum.Files += row.Files;
        sum.PercentOfSize += row.PercentOfSize;
        sum.PercentOfAllocated += row.PercentOfAllocated;
        // Files without an extension count in the sums but add no member.
        if (!row.Extension.isEmpty()) sum.Members.append(row.Extension);
    }
    FRows.clear();
    for (TFileTypeRow& sum : byCategory)
        if (sum.IsCategory) FRows.push_back(std::move(sum));
    Sort(fass);
}

void TFileTypeView::SetSortByOption(int sortbyfiletypes, TFileAssociationDetails& fass) {
    if (sortbyfiletypes == 1)
        SetSort(kTypeSize, true, fass);
    else if (sortbyfiletypes == 2)
        SetSort(kTypeAllocated, true, fass);
    else
        SetSort(kTypeExtension, false, fass);
}

void TFileTypeView::SetSort(TFileTypeColumn column, bool descending,
                            TFileAssociationDetails& fass) {
    FSortColumn = column;
    FSortDescending = descending;
    Sort(fass);
}

bool TFileTypeView::HeaderClick(int column, TFileAssociationDetails& fass) {
    // Tested before the cast to TFileTypeColumn, so only sortable columns reach SetSort.
    if (column < 0 || column >= kTypeColumnCount || column == kTypeSwatch) return false;
    // A click on the column already sorted flips its direction. A new column starts ascending for
    // text and descending for amounts, which puts the largest first.
    if (column == FSortColumn)
        SetSort(FSortColumn, !FSortDescending, fass);
    else
        SetSort(
            static_cast<TFileTypeColumn>(column),
            !(column == kTypeDescription || column == kTypeExtension || column == kTypeCategory),
            fass);
    return true;
}

void TFileTypeView::Sort(TFileAssociationDetails& fass) {
    if (!FGrouped && (FSortColumn == kTypeDescription || FSortColumn == kTypeCategory))
        ResolveTypes(FRows, fass);
    auto compare = [this](const TFileTypeRow& a, const TFileTypeRow& b) {
        switch (FSortColumn) {
            case kTypeDescription: {
                // Testing a alone is enough: FRows holds either category rows or extension rows,
                // never a mix.
                if (a.IsCategory) return Three(a.Category, b.Category);
                const std::u16string da = a.Description.toStdU16String();
                const std::u16string db = b.Description.toStdU16String();
                return CompareNames(da.c_str(), db.c_str());
            }
            case kTypeSize:
                return Three(a.Size, b.Size);
            case kTypeFiles:
                return Three(a.Files, b.Files);
            // Sorted by allocated bytes because PercentValue shows the share of allocation unless
            // the sort is by size.
            case kTypePercent:
            case kTypeAllocated:
                return Three(a.Allocated, b.Allocated);
            case kTypeExtension:
                return RowKey(a).compare(RowKey(b));  // ordinal; keys are unique
            case kTypeCategory:
                return Three(a.Category, b.Category);
            default:
                return 0;
        }
    };
    // Descending swaps the arguments rather than reversing the sorted list, so equal rows keep
    // their previous order in both directions. If A and B both hold 5 files and A stands first, A
    // stays first either way.
    const bool descending = FSortDescending;
    std::stable_sort(FRows.begin(), FRows.end(), [&](const TFileTypeRow& a, const TFileTypeRow& b) {
        return descending ? compare(b, a) < 0 : compare(a, b) < 0;
    });
}

double TFileTypeView::PercentValue(const TFileTypeRow& row) const {
    return FSortColumn == kTypeSize ? row.PercentOfSize : row.PercentOfAllocated;
}

QString TFileTypeView::CellText(const TFileTypeRow& row, TFileTypeColumn column,
                                const TSizeFormat& format,
                                const TFileAssociationDetails& fass) const {
    switch (column) {
        case kTypeDescription:
            if (row.IsCategory) return format.translate(CategoryName(row.Category));
            if (row.Extension.isEmpty()) return format.Tr("(No Extension)");
            // Read from fass rather than from row.Description, which stays empty until grouping or
            // sorting has resolved the row.
            return fass.Description(row.Extension);
        case kTypeCategory:
            if (row.IsCategory) return format.translate(CategoryName(row.Category));
            // Names without a type the database could know are "Other" at once.
            if (!TFileAssociationDetails::Eligible(row.Extension) || fass.Resolved(row.Extension))
                return format.translate(CategoryName(fass.Category(row.Extension)));
            return {};
        case kTypeSize:
            return FormatSize(row.Size, format);
        case kTypeFiles:
            return CountText(row.Files, format.locale);
        case kTypePercent:
            return PercentText(PercentValue(row), format);
        case kTypeExtension:
            return row.IsCategory ? row.Members.join(u' ') : row.Extension;
        case kTypeAllocated:
            return FormatSize(row.Allocated, format);
        default:
            return {};
    }
}

}  // namespace plenova
