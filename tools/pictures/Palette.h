// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A colour table for a whole animation and the mapping of its frames onto it.
class Palette {
public:
    // Median cut over the colours of all frames, after the fixed colours, which keep their
    // indices (white first, so a white cell stays pure white). Fills up to colourCount entries.
    static Palette medianCut(const std::vector<QImage>& frames, const std::vector<QRgb>& fixed,
                             int colourCount);

    const std::vector<QRgb>& colours() const { return colours_; }

    // The nearest colour of the table, by a weighted distance that favours green as the eye does.
    std::uint8_t indexOf(QRgb colour);

    // The indices of a rectangle of an image, row by row.
    std::vector<std::uint8_t> indices(const QImage& image, const QRect& area);

    // Never chosen for a colour: the transparent index of partial frames lies here.
    int reservedIndex = -1;

private:
    std::vector<QRgb> colours_;
    std::unordered_map<QRgb, std::uint8_t> nearest_;
};
