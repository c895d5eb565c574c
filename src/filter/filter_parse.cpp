/*
 * Turns filter text into the groups and terms the matcher runs. ParseFilter closes up blanks
 * around bars, splits the text at blanks into groups and each group at bars into terms, then
 * offers a term to ParseComparison and, if that declines, to CompleteTerm, which classifies and
 * folds it. One fullpath flag is passed along and is switched on but never off. The local day and
 * time offset that date terms rely on also come from here.
 */
#include "filter/filter_parse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <ctime>

#include "engine/date_time.h"
#include "engine/name_fold.h"

namespace plenova {

namespace {

// Offset of local time from UTC, taken once at program start.
const double gLocalOffsetDays = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}();

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - 32 : c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Upper(text[i]) != Upper(prefix[i])) return false;
    return true;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A decimal number, the whole text, its decimal separator the locale's or
// ".". The conversion itself is locale-free: a window runs in the user's
// locale, where strtod would stop at the "." (">1,5G" read as 1 GiB).
std::optional<double> ReadNumber(std::u16string_view s) {
    const char16_t separator = static_cast<char16_t>(std::localeconv()->decimal_point[0]);
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    const size_t digitsStart = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    size_t digits = i - digitsStart;
    if (i < s.size() && (s[i] == separator || s[i] == u'.')) {
        ++i;
        const size_t fraction = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        digits += i - fraction;
    }
    // The whole text is checked here because from_chars would accept a number with other text
    // after it; 2024-01-01 is refused and left for the date reading. A lone sign or point has no
    // digits and fails too.
    if (digits == 0 || i != s.size()) return std::nullopt;
    // from_chars takes neither a leading plus nor a decimal comma, so the plus is dropped and the
    // locale's separator becomes a point.
    std::string ascii;
    for (char16_t c : s)
        if (c != u'+') ascii.push_back(c == separator ? '.' : static_cast<char>(c));
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) return HUGE_VAL;
    return error == std::errc() ? std::optional<double>(value) : std::nullopt;
}

// Leading integer of s ("" or anything else reads as 0).
int32_t ReadDays(std::u16string_view s) {
    int64_t value = 0;
    // Stopping at a million lets in at most seven digits, so the result stays within 9,999,999 and
    // fits in 32 bits.
    for (size_t i = 0; i < s.size() && IsDigit(s[i]) && value < 1'000'000; ++i)
        value = value * 10 + (s[i] - u'0');
    return static_cast<int32_t>(value);
}

// yyyy?mm?dd at the start of s: its day number, or 0 when it is no valid date.
int32_t ReadDate(std::u16string_view s) {
    if (s.size() < 10) return 0;
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (!IsDigit(s[i])) return -1;
            value = value * 10 + (s[i] - u'0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // A non-digit makes number() give -1, which fails these ranges. The separators may be any
    // non-digit. The month must be checked before it indexes kDays.
    if (year < 1 || month < 1 || month > 12 || day < 1 || IsDigit(s[4]) || IsDigit(s[7])) return 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return 0;
    return static_cast<int32_t>(EncodeDateTime({year, month, day, 0, 0, 0, 0}));
}

// A term that names a path: one with "\", or with "/" anywhere but at the
// start. A regular expression (a term starting with "/") names no path: its
// backslashes are escapes and its slashes delimit it.
bool NamesAPath(std::u16string_view term) {
    if (!term.empty() && term.front() == u'/') return false;
    return term.find_first_of(u"\\/") != std::u16string_view::npos;
}

void CompleteTerm(std::u16string term, TFilterItem& item, bool& fullpath) {
    item.wildcards = term.find_first_of(u"*?") != std::u16string::npos;
    item.backslash = NamesAPath(term);
    if (item.backslash) fullpath = true;
    // A pattern has to match the full path from its start, so Data\*.txt becomes *Data\*.txt and
    // can match at any depth.
    if (item.wildcards && fullpath && term.front() != u'*') term.insert(term.begin(), u'*');
    // Terms such as *.txt and *.tar.gz are plain suffixes, which the path evaluator compares
    // without a wildcard match; *.t?t is not, having a wildcard after the dot.
    item.fileextension = term.size() > 2 && term.compare(0, 2, u"*.") == 0 &&
                         term.find_first_of(u"*?", 2) == std::u16string::npos;
    item.FilterNoExtension = term == u"*.";
    if (term.front() == u'/') {
        std::u16string_view expression(term);
        expression.remove_prefix(1);
        // The closing slash is optional, and quotes inside the slashes come off: /"^a b"/ gives ^a
        // b, the quotes having kept the blank from splitting the term.
        if (!expression.empty() && expression.back() == u'/') expression.remove_suffix(1);
        if (expression.size() >= 2 && expression.front() == u'"' && expression.back() == u'"')
            expression = expression.substr(1, expression.size() - 2);
        // If the expression does not compile, regex stays empty and the matcher goes on to its
        // other tests.
        item.regex = TFilterRegex::Compile(expression);
    }
    // Without a dot the pattern is left open at the end: Data\te?p becomes *Data\te?p*, which also
    // matches a folder's path with its closing separator and what lies below.
    if (!item.fileextension && item.wildcards && fullpath && term.back() != u'*' &&
        term.find(u'.') == std::u16string::npos && !item.regex)
        term.push_back(u'*');
    // Folding comes after the compile, since a change of letter case would confuse escapes such as
    // \D and \d.
    FoldText(term);
    item.filtertext = std::move(term);
    item.filtertextlength = static_cast<int32_t>(item.filtertext.size());
}

}  // namespace

double LocalTimeOffsetDays() {
    return gLocalOffsetDays;
}

// Reads the clock at each call, unlike the stored offset, so TODAY stands for the day on which the
// filter is parsed.
int32_t LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int32_t>(
        EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0, 0}));
}

std::u16string NormaliseSeparators(std::u16string_view text) {
    // Three replace-all passes, each one left to right over the result of the
    // one before, as a user expects from "replace all".
    std::u16string current(text);
    // A blank left beside a bar would later split the group. Together the passes close up two
    // blanks on each side: "a  |  b" becomes "a | b", then "a| b", then "a|b".
    for (std::u16string_view from : {u" | ", u" |", u"| "}) {
        std::u16string next;
        next.reserve(current.size());
        for (size_t i = 0; i < current.size();) {
            if (std::u16string_view(current).substr(i, from.size()) == from) {
                next.push_back(u'|');
                i += from.size();
            } else {
                next.push_back(current[i++]);
            }
        }
        current = std::move(next);
    }
    return current;
}

// A quote toggles the state wherever it stands, so nothing is found after an unclosed one.
std::optional<size_t> FindOutsideQuotes(char16_t c, std::u16string_view text) {
    bool inside = false;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'"')
            inside = !inside;
        else if (text[i] == c && !inside)
            return i;
    }
    return std::nullopt;
}

void ClearFilters(TFilters_AND& filters) {
    filters.clear();
}

// The item gets its operator only once a value has been read, so a refused term leaves sizeop at
// none and can still serve as text: apple loses its a as a prefix, shows no operator and is
// refused.
bool ParseComparison(std::u16string_view term, TFilterItem& item) {
    item.sizeoptype = kCompareNone;
    item.sizeop = kOpNone;
    item.sizebytes = 0;
    item.sodate = 0;
    std::u16string_view s = term;
    int32_t type = kCompareSize;
    if (StartsWithIgnoringCase(s, u"DUPCOUNT")) {
        type = kCompareDupCount;
        s.remove_prefix(8);
    } else if (StartsWithIgnoringCase(s, u"DUPSIZE")) {
        type = kCompareDupSize;
        s.remove_prefix(7);
    } else if (StartsWithIgnoringCase(s, u"NAMELEN")) {
        type = kCompareNameLength;
        s.remove_prefix(7);
    } else if (StartsWithIgnoringCase(s, u"PATHLEN")) {
        type = kComparePathLength;
        s.remove_prefix(7);
    } else if (!s.empty() && Upper(s.front()) == u'A') {
        type = kCompareAllocated;
        s.remove_prefix(1);
    } else if (!s.empty() && Upper(s.front()) == u'S') {
        s.remove_prefix(1);
    }

    int32_t op = kOpNone;
    static constexpr std::pair<std::u16string_view, int32_t> kOperators[] = {
        {u"=", kOpEqual},
        {u">=", kOpGreaterEqual},
        {u"<=", kOpLessEqual},
        {u">", kOpGreater},
        {u"<", kOpLess}};
    // The two-character operators come before > and <; otherwise >=5 would be read as > with =5
    // left over.
    for (const auto& [text, code] : kOperators) {
        if (s.substr(0, text.size()) == text) {
            op = code;
            s.remove_prefix(text.size());
            break;
        }
    }
    // These only set a flag. Reading goes on, finds neither number nor date and returns false, so
    // the term still passes through CompleteTerm.
    if (op == kOpEqual) {
        if (EqualsIgnoringCase(s, u"folder") || EqualsIgnoringCase(s, u"folders"))
            item.foldersonly = true;
        if (EqualsIgnoringCase(s, u"file") || EqualsIgnoringCase(s, u"files"))
            item.filesonly = true;
        if (EqualsIgnoringCase(s, u"dup") || EqualsIgnoringCase(s, u"dups")) item.dupsonly = true;
    }
    if (op == kOpNone) return false;

    // A second view is cut down here, as the date reading below needs the text whole. 10MB loses
    // its B, then its M, and gives 10 * 1048576 = 10485760.
    std::u16string_view number = s;
    if (!number.empty() && Upper(number.back()) == u'B') number.remove_suffix(1);
    double multiplier = 1;
    if (!number.empty()) {
        switch (Upper(number.back())) {
            case u'K':
                multiplier = 1024.0;
                break;
            case u'M':
                multiplier = 1048576.0;
                break;
            case u'G':
                multiplier = 1073741824.0;
                break;
            case u'T':
                multiplier = 1099511627776.0;
                break;
            default:
                break;
        }
        if (multiplier != 1) number.remove_suffix(1);
    }
    if (const auto value = ReadNumber(number); value && *value >= 0) {
        item.sizeop = op;
        item.sizeoptype = type;
        // A size beyond every 64-bit value is held at the largest one.
        const double bytes = std::nearbyint(*value * multiplier);
        // Held as a double the constant is 2^64, so no value too large for 64 bits reaches the
        // cast, where it would be undefined.
        item.sizebytes =
            bytes >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(bytes);
        return true;
    }

    int32_t base = 0;
    if (StartsWithIgnoringCase(s, u"TODAY")) {
        base = LocalToday();
        s.remove_prefix(5);
    } else {
        base = ReadDate(s);
        s.remove_prefix(std::min<size_t>(10, s.size()));
    }
    if (base <= 0) return false;
    // With 2024-03-01-7 the date is 1 March and the rest is -7, which gives 23 February.
    if (!s.empty() && s.front() == u'-') base -= ReadDays(s.substr(1));
    if (!s.empty() && s.front() == u'+') base += ReadDays(s.substr(1));
    item.sizeop = op;
    item.sizeoptype = kCompareDate;
    item.sodate = base;
    return true;
}

void ParseFilter(std::u16string_view input, TFilters_AND& filters, bool& fullpath) {
    // The views below point into this string, so it must outlive the loop.
    const std::u16string text = NormaliseSeparators(input);
    ClearFilters(filters);
    std::u16string_view rest = text;
    while (!rest.empty()) {
        const auto blank = FindOutsideQuotes(u' ', rest);
        std::u16string_view group = TrimBlanks(blank ? rest.substr(0, *blank) : rest);
        rest = blank ? rest.substr(*blank + 1) : std::u16string_view();
        // As a wildcard pattern *.* would demand a dot; taken as * it also matches names without
        // one.
        if (group == u"*.*") group = u"*";
        if (group.empty()) continue;
        TFilters_OR& terms = filters.emplace_back();

        while (!group.empty()) {
            while (!group.empty() && group.front() == u' ')
                group.remove_prefix(1);
            const auto bar = FindOutsideQuotes(u'|', group);
            std::u16string term(bar ? group.substr(0, *bar) : group);
            group = bar ? group.substr(*bar + 1) : std::u16string_view();

            bool literal = false;
            // A quoted term skips negation and comparison, so ">5" is looked for as text.
            // Wildcards in it still work, as CompleteTerm sees them.
            if (!term.empty() && term.front() == u'"') {
                term.erase(0, 1);
                if (!term.empty() && term.back() == u'"') term.pop_back();
                literal = true;
            }
            if (term.empty()) continue;
            TFilterItem& item = terms.emplace_back();
            if (!literal) {
                if (term.front() == u'!') {
                    item.NOTFlag = true;
                    term.erase(0, 1);
                    if (!term.empty() && term.front() == u'"') {
                        term.erase(0, 1);
                        if (!term.empty() && term.back() == u'"') term.pop_back();
                    }
                }
                if (ParseComparison(term, item)) continue;
            }
            if (term.empty()) {
                terms.pop_back();  // "!" alone selects nothing to negate
                continue;
            }
            CompleteTerm(std::move(term), item, fullpath);
        }
        // A group left without terms would match no record, and the whole filter would then fail
        // for each one.
        if (terms.empty()) filters.pop_back();
    }
}

bool FoldersOnlyFilterActive(std::u16string_view text, bool matchEntirePath) {
    TFilters_AND filters;
    bool fullpath = matchEntirePath;
    ParseFilter(text, filters, fullpath);
    // One such term anywhere is enough, even as an alternative: =folders|a counts.
    for (const TFilters_OR& group : filters)
        for (const TFilterItem& item : group)
            if (item.foldersonly && !item.NOTFlag) return true;
    return false;
}

}  // namespace plenova
