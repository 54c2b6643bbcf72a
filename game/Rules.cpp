// SPDX-License-Identifier: GPL-3.0-or-later
#include "Rules.h"

#include <algorithm>

namespace {
// A line counts cells from 1 and the array from 0, so {3, 5, 7} reads elements 2, 4 and 6.
bool holdsLine(const CellStates& cells, const Line& line, std::int32_t side) {
    return std::all_of(line.begin(), line.end(), [&](int cell) { return cells[cell - 1] == side; });
}
} // namespace

Outcome outcomeOf(const CellStates& cells) {
    for (std::int32_t side : {cell::kYellow, cell::kRed})
        for (const Line& line : kLines)
            if (holdsLine(cells, line, side))
                return {Outcome::Kind::Win, side, line};
    // Reached only without a winner, so a last piece that completes a line is a win, not a draw.
    const bool anyEmpty = std::find(cells.begin(), cells.end(), cell::kEmpty) != cells.end();
    return {anyEmpty ? Outcome::Kind::None : Outcome::Kind::Draw, cell::kEmpty, {}};
}
