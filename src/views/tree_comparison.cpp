/*
 * Keeps each record's earlier sizes in an array indexed by SortNameIndex. SetBefore fills it, and
 * StateOf, Change and ChangePercent read it through SizeThen, so they agree on which rows are new.
 */
#include "views/tree_comparison.h"

namespace plenova {

void TTreeComparison::SetBefore(const TMFT_RECORD& now, uint64_t size, uint64_t ownFiles) {
    // Numbers start at 1; a record without one cannot be kept.
    if (now.SortNameIndex <= 0) return;
    const auto at = static_cast<size_t>(now.SortNameIndex);
    if (at >= FThen.size()) FThen.resize(at + 1);
    // kNone marks a slot never set, including those a resize adds, so a real size of that value is
    // stored one lower.
    FThen[at] = {size == kNone ? kNone - 1 : size, ownFiles};
}

std::optional<uint64_t> TTreeComparison::SizeThen(const TTreeItem& item) const {
    if (item.Empty() || item.Record->SortNameIndex <= 0) return std::nullopt;
    const auto at = static_cast<size_t>(item.Record->SortNameIndex);
    if (at >= FThen.size() || FThen[at].size == kNone) return std::nullopt;
    return item.Group ? FThen[at].ownFiles : FThen[at].size;
}

TChangeState TTreeComparison::StateOf(const TTreeItem& item) const {
    const std::optional<uint64_t> then = SizeThen(item);
    if (!then) return TChangeState::New;
    const uint64_t now = RowSize(item);
    if (now > *then) return TChangeState::Grown;
    if (now < *then) return TChangeState::Shrunk;
    return TChangeState::Unchanged;
}

// The item must not be empty, since its record is read at once. Both sizes are made signed before
// subtracting: 150 now against 200 then gives -50, which ChangePercent turns into -25.
int64_t TTreeComparison::Change(const TTreeItem& item) const {
    const uint64_t now = RowSize(item);
    return static_cast<int64_t>(now) - static_cast<int64_t>(SizeThen(item).value_or(0));
}

std::optional<double> TTreeComparison::ChangePercent(const TTreeItem& item) const {
    const std::optional<uint64_t> then = SizeThen(item);
    if (!then || *then == 0) return std::nullopt;
    return static_cast<double>(Change(item)) * 100.0 / static_cast<double>(*then);
}

}  // namespace plenova
