// The update check's plain parts: the address asked, the answer read, the
// versions compared. The answer comes from a server: it is read strictly
// (exact keys, a dotted version, a web address) and never trusted beyond.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenova {

// Dotted numbers part by part ("0.10.0" > "0.9.2", "1.2" == "1.2.0"); a
// string that is not one (digits separated by single dots) compares as
// nothing: nullopt.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// An http:// or https:// address (the scheme in any case) with something
// after it.
bool IsWebAddress(std::string_view address);

// base (an http(s) address) + "files/plenovaversion.php?ver=" + version,
// with one "/" at the join and "&newinstall=1" for an installation that
// never checked; empty when base is no web address.
std::string UpdateRequestAddress(std::string_view base, std::string_view version, bool newInstall);

struct TUpdateAnswer {
    std::string version;  // VERSION's last value
    std::string infoUrl;  // INFOURL's last value
};

// Lines split at LF, a CR before it and a byte-order mark at the start
// dropped; the key is what stands before the first "=", compared exactly.
TUpdateAnswer ParseUpdateAnswer(std::string_view body);

// The version offered: newer than own and with a web address to learn more.
struct TUpdateOffer {
    std::string version;
    std::string infoUrl;
};
std::optional<TUpdateOffer> OfferedUpdate(const TUpdateAnswer& answer, std::string_view own);

// The day number (days since 1899-12-30) of a local date.
int64_t DayNumber(double localDateTime);

}  // namespace plenova
