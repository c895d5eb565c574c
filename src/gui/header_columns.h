// A list's column widths, positions and visibility as the settings keep
// them: by the list's own column numbers, while its model lists the columns
// in their design positions. A width of -1 (never saved) is the design
// width, scaled to the screen; a visibility of -1 is the design's (the
// columns in hiddenByDefault hidden, the others shown).
#pragma once

#include <QHeaderView>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/window_state.h"
#include "gui/result_list_view.h"

namespace plenova {

template <size_t N, class ModelColumnOf>
void ApplyHeaderColumns(QHeaderView* header, const std::array<TColumnState, N>& columns,
                        const int (&designWidths)[N], ModelColumnOf modelColumnOf,
                        std::initializer_list<int> hiddenByDefault = {}) {
    std::vector<std::pair<int, int>> order;  // (position, model column)
    for (size_t i = 0; i < N; ++i) {
        const TColumnState& c = columns[i];
        const int section = modelColumnOf(static_cast<int>(i));
        header->resizeSection(section,
                              c.width > 0 ? c.width : ScaledPixels(header, designWidths[i]));
        const bool hidden = c.visible >= 0
                                ? c.visible == 0
                                : std::find(hiddenByDefault.begin(), hiddenByDefault.end(),
                                            static_cast<int>(i)) != hiddenByDefault.end();
        // The first column (the names) always shows.
        header->setSectionHidden(section, hidden && section != 0);
        order.push_back({c.position >= 0 && c.position < int(N) ? c.position : section, section});
    }
    std::stable_sort(order.begin(), order.end());
    for (size_t position = 0; position < N; ++position)
        header->moveSection(header->visualIndex(order[position].second), int(position));
}

template <size_t N, class ModelColumnOf>
void ReadHeaderColumns(const QHeaderView* header, std::array<TColumnState, N>& columns,
                       ModelColumnOf modelColumnOf) {
    for (size_t i = 0; i < N; ++i) {
        const int section = modelColumnOf(static_cast<int>(i));
        const bool hidden = header->isSectionHidden(section);
        // A hidden section reports no width: the last shown one is kept.
        columns[i] = {hidden ? columns[i].width : header->sectionSize(section),
                      header->visualIndex(section), hidden ? 0 : 1};
    }
}

}  // namespace plenova
