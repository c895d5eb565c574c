#include "treemap/treemap_layout.h"

#include <algorithm>
#include <cmath>

namespace plenova {

namespace {

constexpr double kTiny = 0.00001;
constexpr float kMinRemainder = 0.25f;

// The ratio of one item of a strip (length L along the strip, thickness T).
// Infinite ratios count as 0; an undefined one (NaN) is reported as NaN and
// leaves the worst unchanged.
double ItemRatio(bool column, double L, double T) {
    double ratio;
    if (column)
        ratio = T > L && L > kTiny ? T / L : (T > kTiny ? L / T : 0.0);
    else
        ratio = L > T && T > kTiny ? L / T : (L > kTiny ? T / L : 0.0);
    return std::isinf(ratio) ? 0.0 : ratio;
}

class TStripLayout {
  public:
    TStripLayout(std::span<TTileRect> rects, std::span<const uint64_t> amounts)
        : FRects(rects), FAmounts(amounts) {
        FDescending = std::is_sorted(amounts.begin(), amounts.end(), std::greater<>());
    }

    void Run(TLayoutRect rect, int level, size_t start) {
        // Each pass lays out one strip; the rest continues on the remainder.
        while (start < FAmounts.size()) {
            if (start > kMaxStripStart) level = kMaxLayoutLevel;
            if (level >= kMaxLayoutLevel) {
                for (size_t i = start; i < FAmounts.size(); ++i)
                    FRects[i] = TTileRect{};
                return;
            }
            double total = 0;
            for (size_t i = start; i < FAmounts.size(); ++i)
                total += static_cast<double>(FAmounts[i]);
            const bool column = rect.width >= rect.height;
            const size_t end = StripEnd(rect, column, total, start);
            double rowAmount = 0;
            for (size_t i = start; i < end; ++i)
                rowAmount += static_cast<double>(FAmounts[i]);
            const float thickness = Place(rect, column, total, rowAmount, start, end);
            const float used = std::max(thickness, kMinRemainder);
            if (column) {
                rect.x += used;
                rect.width -= used;
            } else {
                rect.y += used;
                rect.height -= used;
            }
            if ((column ? rect.width : rect.height) <= kMinRemainder) {
                for (size_t i = end; i < FAmounts.size(); ++i)
                    FRects[i] = {rect.x, rect.y, rect.width, rect.height};
                return;
            }
            start = end;
            ++level;
        }
    }

  private:
    // One past the last child of the strip that starts at start.
    size_t StripEnd(const TLayoutRect& rect, bool column, double total, size_t start) const {
        const double across = column ? rect.width : rect.height;  // thickness grows across
        const double along = column ? rect.height : rect.width;   // lengths run along
        double rowAmount = 0;
        double previousWorst = 0;
        for (size_t k = start; k < FAmounts.size(); ++k) {
            rowAmount += static_cast<double>(FAmounts[k]);
            const double T = rowAmount / total * across;
            const double worst = Worst(column, T, along, rowAmount, start, k);
            if (k > start && worst > previousWorst) return k;
            previousWorst = worst;
        }
        return FAmounts.size();
    }

    double LengthOf(size_t j, double along, double rowAmount) const {
        return static_cast<double>(FAmounts[j]) * along / rowAmount;
    }

    // The largest ratio among items start..k (at least 1). Ratios grow
    // towards both ends of the amounts, so with amounts in descending order
    // only the longest item and the shortest one above the tiny limit can be
    // the worst; otherwise every item is looked at.
    double Worst(bool column, double T, double along, double rowAmount, size_t start,
                 size_t k) const {
        double worst = 1;
        auto consider = [&](size_t j) {
            const double ratio = ItemRatio(column, LengthOf(j, along, rowAmount), T);
            if (!std::isnan(ratio)) worst = std::max(worst, ratio);
        };
        if (!FDescending) {
            for (size_t j = start; j <= k; ++j)
                consider(j);
            return worst;
        }
        consider(start);
        // The last item whose length is above the tiny limit.
        size_t lo = start, hi = k + 1;
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (LengthOf(mid, along, rowAmount) > kTiny)
                lo = mid;
            else
                hi = mid;
        }
        consider(lo);
        if (lo < k) consider(k);
        return worst;
    }

    // Sets the strip's tiles; returns its thickness.
    float Place(const TLayoutRect& rect, bool column, double total, double rowAmount, size_t start,
                size_t end) {
        const double across = column ? rect.width : rect.height;
        const double along = column ? rect.height : rect.width;
        float thickness = static_cast<float>(rowAmount / total * across);
        if (!column && total == 0) thickness = 0;
        if (std::isnan(thickness)) thickness = 0;
        const double perUnit = rowAmount == 0 ? 0.0 : along / rowAmount;
        double position = column ? rect.y : rect.x;
        for (size_t i = start; i < end; ++i) {
            const auto length = static_cast<float>(static_cast<double>(FAmounts[i]) * perUnit);
            const auto at = static_cast<float>(position);
            if (column)
                FRects[i] = {rect.x, at, thickness, length};
            else
                FRects[i] = {at, rect.y, length, thickness};
            position += length;
        }
        return thickness;
    }

    std::span<TTileRect> FRects;
    std::span<const uint64_t> FAmounts;
    bool FDescending = true;
};

}  // namespace

void LayoutChildren(std::span<TTileRect> rects, std::span<const uint64_t> amounts, TLayoutRect rect,
                    int level, size_t start) {
    if (start >= amounts.size()) return;
    TStripLayout(rects, amounts).Run(rect, level, start);
}

}  // namespace plenova
