#include "views/file_type_view.h"

#include <algorithm>

#include "engine/name_fold.h"

namespace plenova {

namespace {

template <class T>
int Three(T x, T y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

void TFileTypeView::Load(const TExtensionSummary& summary, TFileAssociationDetails& fass) {
    FRows.clear();
    FRows.reserve(summary.ExtSizes.size());
    for (const TExtensionTotal& t : summary.ExtSizes)
        FRows.push_back({ToQString(t.extension), QString(), t.Size, t.Allocated, t.Files,
                         static_cast<float>(t.PercentOfSize),
                         static_cast<float>(t.PercentOfAllocated)});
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
    if (column < 0 || column >= kTypeColumnCount || column == kTypeSwatch) return false;
    if (column == FSortColumn)
        SetSort(FSortColumn, !FSortDescending, fass);
    else
        SetSort(static_cast<TFileTypeColumn>(column),
                !(column == kTypeDescription || column == kTypeExtension), fass);
    return true;
}

void TFileTypeView::Sort(TFileAssociationDetails& fass) {
    if (FSortColumn == kTypeDescription) {
        // Every description must exist before the rows can be compared by it.
        const qsizetype known = fass.Extensions().size();
        for (const TFileTypeRow& row : FRows)
            if (TFileAssociationDetails::Eligible(row.Extension)) fass.AddExtension(row.Extension);
        if (fass.Extensions().size() != known) fass.GetFileIconsAndDescriptions();
        for (TFileTypeRow& row : FRows)
            row.Description = fass.Description(row.Extension);
    }
    auto compare = [this](const TFileTypeRow& a, const TFileTypeRow& b) {
        switch (FSortColumn) {
            case kTypeDescription: {
                const std::u16string da = a.Description.toStdU16String();
                const std::u16string db = b.Description.toStdU16String();
                return CompareNames(da.c_str(), db.c_str());
            }
            case kTypeSize:
                return Three(a.Size, b.Size);
            case kTypeFiles:
                return Three(a.Files, b.Files);
            case kTypePercent:
            case kTypeAllocated:
                return Three(a.Allocated, b.Allocated);
            case kTypeExtension:
                return a.Extension.compare(b.Extension);  // ordinal; keys are unique
            default:
                return 0;
        }
    };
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
            if (row.Extension.isEmpty()) return format.translate(QStringLiteral("(No Extension)"));
            return fass.Description(row.Extension);
        case kTypeSize:
            return FormatSize(row.Size, format);
        case kTypeFiles:
            return CountText(row.Files, format.locale);
        case kTypePercent:
            return PercentText(PercentValue(row), format);
        case kTypeExtension:
            return row.Extension;
        case kTypeAllocated:
            return FormatSize(row.Allocated, format);
        default:
            return {};
    }
}

}  // namespace plenova
