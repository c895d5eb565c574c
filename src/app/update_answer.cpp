/*
 * Builds the address of the update request and turns the reply's text into an offer or nothing.
 * The body is split into key and value lines first, without judging the values; OfferedUpdate then
 * checks the version and the address. The functions share no state and report bad input by an
 * empty result rather than by throwing.
 */
#include "app/update_answer.h"

#include <cmath>
#include <vector>

namespace plenova {

namespace {

// The parts of a dotted version, or nullopt.
std::optional<std::vector<uint64_t>> VersionParts(std::string_view text) {
    std::vector<uint64_t> parts;
    uint64_t value = 0;
    size_t digits = 0;
    // Runs one step past the text, so that its end closes the last part as a dot would.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            // An empty part spoils the whole version: "", "1." and "1..2" all end here.
            if (digits == 0) return std::nullopt;
            parts.push_back(value);
            value = 0;
            digits = 0;
            continue;
        }
        // Nine digits a part at most, leading zeros counted, so value stays below 1000000000 and
        // cannot overflow.
        if (text[i] < '0' || text[i] > '9' || ++digits > 9) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    return parts;
}

// Folds the case of text alone; prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
    const auto left = VersionParts(a), right = VersionParts(b);
    if (!left || !right) return std::nullopt;
    for (size_t i = 0; i < std::max(left->size(), right->size()); ++i) {
        const uint64_t x = i < left->size() ? (*left)[i] : 0;
        const uint64_t y = i < right->size() ? (*right)[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
    return false;
}

std::string UpdateRequestAddress(std::string_view base, std::string_view version, bool newInstall) {
    if (!IsWebAddress(base)) return {};
    std::string address(base);
    // back() needs a non-empty string, which the address check above ensures.
    if (address.back() != '/') address.push_back('/');
    address += "files/plenovaversion.php?ver=";
    address += version;
    if (newInstall) address += "&newinstall=1";
    return address;
}

TUpdateAnswer ParseUpdateAnswer(std::string_view body) {
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    TUpdateAnswer answer;
    while (!body.empty()) {
        const size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Splits at the first "=" only, so a query such as "?a=b" inside the value stays whole.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "VERSION") answer.version = value;
        if (key == "INFOURL") answer.infoUrl = value;
    }
    return answer;
}

std::optional<TUpdateOffer> OfferedUpdate(const TUpdateAnswer& answer, std::string_view own) {
    // An answer without a VERSION line has an empty version, which does not parse and so offers
    // nothing.
    const auto order = CompareVersions(answer.version, own);
    if (!order || *order <= 0 || !IsWebAddress(answer.infoUrl)) return std::nullopt;
    return TUpdateOffer{answer.version, answer.infoUrl};
}

// Drops the time of day: 45000.75 gives 45000.
int64_t DayNumber(double localDateTime) {
    return static_cast<int64_t>(std::floor(localDateTime));
}

}  // namespace plenova
