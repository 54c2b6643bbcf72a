// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The rules of three in a row over the nine cell states, without any window.
// Cells are numbered 1 to 9 row by row from the top left.

// What a cell holds, as its view's Tag stores it.
namespace cell {
inline constexpr std::int32_t kEmpty = 0;
inline constexpr std::int32_t kYellow = 1;
inline constexpr std::int32_t kRed = 2;
} // namespace cell

inline constexpr int kCellCount = 9;

// Cell states in cell order: element 0 is cell 1.
using CellStates = std::array<std::int32_t, kCellCount>;

using Line = std::array<int, 3>;

// The eight lines in the order they are tested, each with its cells in the order the winning
// pictures replace them.
inline constexpr std::array<Line, 8> kLines = {{
    {1, 2, 3}, // top row
    {4, 5, 6}, // middle row
    {7, 8, 9}, // bottom row
    {1, 4, 7}, // left column
    {2, 5, 8}, // middle column
    {3, 6, 9}, // right column
    {1, 5, 9}, // diagonal from the top left
    {3, 5, 7}, // diagonal from the top right
}};

struct Outcome {
    enum class Kind { None, Win, Draw };
    Kind kind = Kind::None;
    std::int32_t side = cell::kEmpty; // the winner, for a win
    Line line{};                      // the winning line, for a win

    bool operator==(const Outcome&) const = default;
};

// Yellow's eight line tests, then red's eight; the first match is the result. Without one, a
// board with no empty cell is a draw and any other board has no outcome yet.
Outcome outcomeOf(const CellStates& cells);

// The piece the side to move places: yellow for yellow, red otherwise.
constexpr std::int32_t pieceOf(std::int32_t sideToMove) {
    return sideToMove == cell::kYellow ? cell::kYellow : cell::kRed;
}

// The side to move after a piece was placed.
constexpr std::int32_t sideAfter(std::int32_t piece) {
    return piece == cell::kYellow ? cell::kRed : cell::kYellow;
}
