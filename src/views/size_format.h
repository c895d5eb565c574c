// How sizes, counts, percentages, dates and attributes read in every view:
// one display unit and one number of decimals for all sizes.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/date_time.h"

namespace plenova {

enum class TSizeUnit { Dynamic, Bytes, KB, MB, GB, TB };

struct TSizeFormat {
    TSizeUnit unit = TSizeUnit::Dynamic;
    int TreeDecimals = 1;  // 0-4: decimals of scaled sizes and percentages
    QLocale locale = QLocale::system();
    // Looks up a user-visible word ("KB", "Bytes", "n/a") in the translation
    // catalogue; identity until catalogues are loaded.
    std::function<QString(const QString&)> translate = [](const QString& text) { return text; };

    // A marked English text of the program, translated.
    QString Tr(const char* english) const { return translate(QString::fromUtf8(english)); }
};

// A record's UTF-16 text as a display string.
inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The stored number of decimals, or 1 when it lies outside 0-4.
int ClampTreeDecimals(int stored);

// "1.5 GB", "1,023 Bytes", "0", or a plain grouped integer in the Bytes unit.
QString FormatSize(uint64_t bytes, const TSizeFormat& format);

// "12.5 %": fixed point, no thousands separators, a blank before "%".
QString PercentText(double percent, const TSizeFormat& format);
// A change: "+1.2 MB", "-300 KB", "0 Bytes"; "+12.5 %", "-3.0 %".
QString SignedSizeText(int64_t bytes, const TSizeFormat& format);
QString SignedPercentText(double percent, const TSizeFormat& format);
// "(45.2%)": the header form.
QString HeaderPercentText(double percent, const TSizeFormat& format);
// part ÷ whole × 100, 0 when the whole is 0.
double Percentage(double part, double whole);

// An integer with the locale's thousands separator.
QString CountText(double count, const QLocale& locale);

// A stored (UTC) date as local time, or 0 when it cannot be converted.
TDateTime UtcToLocalDateTime(TDateTime utc);
// The locale's short date and its time with seconds; empty for day 0.
QString DateText(TDateTime utc, const QLocale& locale);

// "Selected Files: n  Total Size: s  Allocated: a", words translated.
QString SelectedFilesText(int64_t files, uint64_t size, uint64_t allocated,
                          const TSizeFormat& format);

// The allocated cell: FormatSize of bytes, in parentheses for a record the
// store does not count.
QString AllocatedText(uint64_t bytes, bool notCounted, const TSizeFormat& format);

// One letter per set attribute bit: R 0x1, H 0x2, S 0x4, A 0x20, D 0x40, C 0x800.
QString AttributeLetters(uint32_t attributes);

}  // namespace plenova
