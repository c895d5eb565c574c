// A regular-expression filter term: Perl-compatible, case-insensitive, on
// UTF-16 names, compiled once. Matching is bounded so that no expression can
// stall a scan or the interface: a search that hits a limit is no match.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace plenova {

class TFilterRegex {
  public:
    // nullopt when the expression does not compile.
    static std::optional<TFilterRegex> Compile(std::u16string_view expression);

    // True when the expression occurs in the text.
    bool Search(std::u16string_view text) const;
    // Start and length of the first occurrence, nullopt when there is none.
    std::optional<std::pair<size_t, size_t>> Find(std::u16string_view text) const;

    // Limits of one search (backtracking steps and nesting depth).
    static constexpr uint32_t kMatchLimit = 1'000'000;
    static constexpr uint32_t kDepthLimit = 10'000;

  private:
    struct TCode;
    explicit TFilterRegex(std::shared_ptr<const TCode> code) : FCode(std::move(code)) {}
    std::shared_ptr<const TCode> FCode;  // shared by copies of a parsed filter
};

}  // namespace plenova
