/*
 * Writes the file-type rows as comma-separated text through a buffered writer. Titles go first,
 * then missing descriptions are fetched in one batch, then each row is appended to the shared
 * buffer, and the commit comes last.
 */
#include "resultfile/file_type_export.h"

#include <charconv>

#include "engine/file_name_encoding.h"
#include "engine/marked_text.h"
#include "engine/result_file_format.h"
#include "resultfile/result_writer.h"

namespace plenova {

namespace {

void Quoted(std::string& out, const QString& text) {
    AppendQuoted(out, text.toStdString());
}

template <class T>
void Number(std::string& out, T value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

void ExportFileTypes(const std::u16string& fileName, const TFileTypeView& view,
                     TFileAssociationDetails& fass,
                     const std::function<QString(const QString&)>& translate) {
    const std::string path = Utf16ToBytes(fileName);
    CreateParentFolders(path);
    TResultWriter writer(path);
    std::string& out = writer.Buffer();
    // The UTF-8 byte order mark, which must be the first bytes of the file.
    out.append("\xEF\xBB\xBF");
    // The order here must match the order in which the row loop appends its fields.
    const char* titles[] = {TrNoop("Extension"), TrNoop("File Type"), TrNoop("Percent"),
                            TrNoop("Size"),      TrNoop("Allocated"), TrNoop("Files")};
    for (size_t i = 0; i < std::size(titles); ++i) {
        if (i > 0) out.push_back(',');
        out.append(translate(QString::fromUtf8(titles[i])).toStdString());
    }
    out.append("\r\n");

    // A changed count means that at least one extension was new, so the lookup runs once for all
    // of them or not at all. It has to come before the row loop, which reads the descriptions.
    const qsizetype known = fass.Extensions().size();
    for (const TFileTypeRow& row : view.Rows())
        if (TFileAssociationDetails::Eligible(row.Extension)) fass.AddExtension(row.Extension);
    if (fass.Extensions().size() != known) fass.GetFileIconsAndDescriptions();

    // The single percent column follows the sort: shares of allocated space when sorted by it,
    // otherwise shares of size.
    const bool byAllocated = view.SortColumn() == kTypeAllocated;
    const QString noExtension = translate(QString::fromUtf8(TrNoop("(No Extension)")));
    for (const TFileTypeRow& row : view.Rows()) {
        Quoted(out, row.Extension.left(30));
        out.push_back(',');
        Quoted(out, row.Extension.isEmpty() ? noExtension : fass.Description(row.Extension));
        out.push_back(',');
        char digits[64];
        const double percent = byAllocated ? row.PercentOfAllocated : row.PercentOfSize;
        // to_chars ignores the locale, so 12.5 is written as "12.500" and a decimal comma cannot
        // split the field.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, percent,
                                         std::chars_format::fixed, 3)
                               .ptr);
        out.push_back(',');
        Number(out, row.Size);
        out.push_back(',');
        Number(out, row.Allocated);
        out.push_back(',');
        Number(out, row.Files);
        out.append("\r\n");
        writer.FlushIfFull();
    }
    writer.Commit();
}

}  // namespace plenova
