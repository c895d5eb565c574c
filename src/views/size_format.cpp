/*
 * Turns byte counts, percentages, counts, stored dates and attribute bits into display text.
 * FormatSize chooses the unit, and the signed, allocated and selected-files texts are built on it,
 * while the percentage texts share one fixed-point helper. Nothing is kept between calls: unit,
 * decimals, locale and translation arrive with the arguments.
 */
#include "views/size_format.h"
#include "engine/marked_text.h"

#include <QDateTime>
#include <cmath>

namespace plenova {

namespace {

constexpr uint64_t kKB = 1024;
constexpr uint64_t kMB = kKB << 10;
constexpr uint64_t kGB = kMB << 10;
constexpr uint64_t kTB = kGB << 10;

QString Scaled(uint64_t bytes, uint64_t unitBytes, const char* unit, const TSizeFormat& format) {
    const double value = static_cast<double>(bytes) / static_cast<double>(unitBytes);
    return format.locale.toString(value, 'f', format.TreeDecimals) + u' ' + format.Tr(unit);
}

QString FixedPoint(double value, const TSizeFormat& format) {
    QLocale plain = format.locale;
    // Grouping is switched off on a copy of the locale, so the caller's format stays as it was and
    // 1234.5 reads without a thousands separator.
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', ClampTreeDecimals(format.TreeDecimals));
}

}  // namespace

int ClampTreeDecimals(int stored) {
    return stored < 0 || stored > 4 ? 1 : stored;
}

// The tests run from the largest unit down, so Dynamic takes the first unit the amount reaches:
// 1536 fails TB, GB and MB and gives "1.5 KB" at one decimal, while 1023 falls through to the
// grouped number. A fixed unit matches its own test whatever the amount, so 0 in MB is "0.0 MB";
// the bare "0" is left to Dynamic and Bytes.
QString FormatSize(uint64_t bytes, const TSizeFormat& format) {
    const bool dynamic = format.unit == TSizeUnit::Dynamic;
    if ((dynamic && bytes >= kTB) || format.unit == TSizeUnit::TB)
        return Scaled(bytes, kTB, TrNoop("TB"), format);
    if ((dynamic && bytes >= kGB) || format.unit == TSizeUnit::GB)
        return Scaled(bytes, kGB, TrNoop("GB"), format);
    if ((dynamic && bytes >= kMB) || format.unit == TSizeUnit::MB)
        return Scaled(bytes, kMB, TrNoop("MB"), format);
    if ((dynamic && bytes >= kKB) || format.unit == TSizeUnit::KB)
        return Scaled(bytes, kKB, TrNoop("KB"), format);
    if (bytes == 0) return QStringLiteral("0");
    QLocale grouped = format.locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString number = grouped.toString(static_cast<qulonglong>(bytes));
    return dynamic ? number + u' ' + format.Tr("Bytes") : number;
}

QString PercentText(double percent, const TSizeFormat& format) {
    return FixedPoint(percent, format) + QStringLiteral(" %");
}

QString SignedSizeText(int64_t bytes, const TSizeFormat& format) {
    // Subtracting in unsigned arithmetic also works for the lowest int64_t, whose magnitude of
    // 2^63 would overflow if it were negated as a signed value.
    const uint64_t magnitude =
        bytes < 0 ? uint64_t(0) - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    const QString size = FormatSize(magnitude, format);
    return bytes > 0 ? u'+' + size : bytes < 0 ? u'-' + size : size;
}

QString SignedPercentText(double percent, const TSizeFormat& format) {
    // The texts are compared, not the numbers, so the limit follows the decimals shown: 0.04 gives
    // "0.0 %" at one decimal and keeps no sign, but "+0.04 %" at two.
    const QString text = PercentText(std::fabs(percent), format);
    // A change too small to show keeps no sign.
    if (text == PercentText(0, format)) return text;
    return (percent > 0 ? u'+' : u'-') + text;
}

QString HeaderPercentText(double percent, const TSizeFormat& format) {
    return u'(' + FixedPoint(percent, format) + QStringLiteral("%)");
}

double Percentage(double part, double whole) {
    return whole == 0 ? 0 : part / whole * 100.0;
}

QString CountText(double count, const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(count, 'f', 0);
}

TDateTime UtcToLocalDateTime(TDateTime utc) {
    // Day 0 stands for no date, so a value with only a time part gives 0 as well.
    if (std::trunc(utc) == 0) return 0;
    const double seconds = DateTimeToUnixTime(utc);
    // Rounding keeps a value that lies just below a whole millisecond from losing it.
    const QDateTime moment =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)), Qt::UTC);
    if (!moment.isValid()) return 0;
    // Qt applies the offset in force at that moment, so summer and winter dates can shift by
    // different amounts.
    const QDateTime local = moment.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid()) return 0;
    return EncodeDateTime(
        {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
}

QString DateText(TDateTime utc, const QLocale& locale) {
    const TDateTime local = UtcToLocalDateTime(utc);
    // A missing date and a failed conversion both arrive as 0, so one test covers both.
    if (std::trunc(local) == 0) return {};
    const TCivilDateTime c = DecodeDateTime(local);
    // The long time format without its zone name: hours, minutes, seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" is the zone; "h:mm:ss AP t" becomes "h:mm:ss AP" once the blank left
    // behind is trimmed.
    timeFormat.remove(u't');
    timeFormat = timeFormat.trimmed();
    return locale.toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat) + u' ' +
           locale.toString(QTime(c.hour, c.minute, c.second), timeFormat);
}

QString AttributeLetters(uint32_t attributes) {
    // The order of this table is the order of the letters: 0x21 gives "RA". Bits not listed add
    // nothing.
    static constexpr std::pair<uint32_t, char16_t> kLetters[] = {
        {0x1, u'R'}, {0x2, u'H'}, {0x4, u'S'}, {0x20, u'A'}, {0x40, u'D'}, {0x800, u'C'}};
    QString letters;
    for (const auto& [bit, letter] : kLetters)
        if (attributes & bit) letters += QChar(letter);
    return letters;
}

QString SelectedFilesText(int64_t files, uint64_t size, uint64_t allocated,
                          const TSizeFormat& format) {
    // One arg call with all the values fills the places in a single pass, so a "%1" inside a
    // translated word is not replaced in turn.
    return QStringLiteral("%1: %2  %3: %4  %5: %6")
        .arg(format.Tr("Selected Files"), CountText(static_cast<double>(files), format.locale),
             format.Tr("Total Size"), FormatSize(size, format), format.Tr("Allocated"),
             FormatSize(allocated, format));
}

QString AllocatedText(uint64_t bytes, bool notCounted, const TSizeFormat& format) {
    const QString text = FormatSize(bytes, format);
    return notCounted ? QStringLiteral("(") + text + QStringLiteral(")") : text;
}

}  // namespace plenova
