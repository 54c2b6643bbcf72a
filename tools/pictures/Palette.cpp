// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/pictures/Palette.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// Reduces the colours of a set of images to a fixed-size table by median cut, then maps pixels to
// their nearest entries. medianCut counts the colours of all frames, splits them into boxes and
// turns each box into its average, behind the caller's fixed colours. indexOf searches the
// finished table and remembers each answer, and indices applies it to a rectangle of an image.
// Because of that memory, the table and reservedIndex must not change once lookups have begun.
struct Weighted {
    QRgb colour;
    std::int64_t count;
};

int channel(QRgb colour, int which) {
    return which == 0 ? qRed(colour) : which == 1 ? qGreen(colour) : qBlue(colour);
}

// A group of colours that will share one table entry. medianCut keeps each box non-empty, which
// average needs for its division.
struct Box {
    std::vector<Weighted> colours;

    // The channel with the widest spread and that spread.
    std::pair<int, int> widest() const {
        int best = 0;
        // Starting below zero lets a box with a single colour, whose spread is 0, still report a
        // channel. On equal spreads the earlier channel wins: red, then green, then blue.
        int bestRange = -1;
        for (int which = 0; which < 3; ++which) {
            int low = 255;
            int high = 0;
            for (const Weighted& entry : colours) {
                low = std::min(low, channel(entry.colour, which));
                high = std::max(high, channel(entry.colour, which));
            }
            if (high - low > bestRange) {
                bestRange = high - low;
                best = which;
            }
        }
        return {best, bestRange};
    }

    QRgb average() const {
        std::int64_t red = 0, green = 0, blue = 0, total = 0;
        for (const Weighted& entry : colours) {
            red += qRed(entry.colour) * entry.count;
            green += qGreen(entry.colour) * entry.count;
            blue += qBlue(entry.colour) * entry.count;
            total += entry.count;
        }
        // Adding half the total rounds to the nearest value: three pixels of 10 and one of 20 give
        // (50 + 2) / 4 = 13.
        return qRgb(static_cast<int>((red + total / 2) / total),
                    static_cast<int>((green + total / 2) / total),
                    static_cast<int>((blue + total / 2) / total));
    }
};

int distance(QRgb a, QRgb b) {
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    // A squared distance weighted by channel, green most. It is at most 9 * 255 * 255 = 585225, so
    // an int holds it, and comparing needs no square root.
    return 2 * red * red + 4 * green * green + 3 * blue * blue;
}
} // namespace

Palette Palette::medianCut(const std::vector<QImage>& frames, const std::vector<QRgb>& fixed,
                           int colourCount) {
    // The map keeps the colours sorted, so the same images lead to the same table.
    std::map<QRgb, std::int64_t> histogram;
    for (const QImage& frame : frames) {
        const QImage opaque = frame.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < opaque.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
            for (int x = 0; x < opaque.width(); ++x)
                ++histogram[row[x] | 0xff000000u];
        }
    }
    // Fixed colours have entries of their own, so their pixels must not pull the averages or use
    // up boxes. The alpha bits are set to match the histogram's keys.
    for (QRgb colour : fixed)
        histogram.erase(colour | 0xff000000u);

    std::vector<Box> boxes(1);
    for (const auto& [colour, count] : histogram)
        boxes.front().colours.push_back({colour, count});
    // Fewer colours must be fixed than colourCount, as this subtraction is unsigned.
    const size_t wanted = static_cast<size_t>(colourCount) - fixed.size();
    if (boxes.front().colours.empty())
        boxes.clear();
    while (!boxes.empty() && boxes.size() < wanted) {
        // Split the box whose colours spread the most, weighted by how many pixels it covers,
        // so large smooth areas get fine steps and rare edge colours share entries.
        size_t chosen = boxes.size();
        double bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2)
                continue;
            std::int64_t pixels = 0;
            for (const Weighted& entry : boxes[i].colours)
                pixels += entry.count;
            // The square root tempers the pixel count: a spread of 9 over 10000 pixels scores 10 *
            // 100 = 1000 and beats a spread of 99 over 64 pixels with 100 * 8 = 800.
            const double score = static_cast<double>(boxes[i].widest().second + 1) *
                                 static_cast<double>(pixels > 0 ? std::sqrt(static_cast<double>(pixels)) : 0);
            if (score > bestScore) {
                bestScore = score;
                chosen = i;
            }
        }
        // No box has two colours left, so each remaining colour already has an entry to itself.
        if (chosen == boxes.size())
            break;
        Box& box = boxes[chosen];
        const int which = box.widest().first;
        std::stable_sort(box.colours.begin(), box.colours.end(),
                         [which](const Weighted& a, const Weighted& b) {
                             return channel(a.colour, which) < channel(b.colour, which);
                         });
        std::int64_t total = 0;
        for (const Weighted& entry : box.colours)
            total += entry.count;
        std::int64_t running = 0;
        size_t split = 1;
        // Cuts where the running count reaches half the pixels. Stopping before the last colour
        // leaves at least one for the upper box: counts of 1, 1 and 6 never reach half in time and
        // split after the second.
        for (size_t i = 0; i + 1 < box.colours.size(); ++i) {
            running += box.colours[i].count;
            split = i + 1;
            if (running * 2 >= total)
                break;
        }
        Box upper;
        upper.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(split), box.colours.end());
        box.colours.resize(split);
        // This comes last because push_back may move the boxes and leave the reference box
        // dangling.
        boxes.push_back(std::move(upper));
    }

    Palette palette;
    // Fixed colours go first, so callers can rely on their indices: the first is 0, the second 1.
    for (QRgb colour : fixed)
        palette.colours_.push_back(colour | 0xff000000u);
    for (const Box& box : boxes)
        palette.colours_.push_back(box.average());
    // Pictures with few colours leave the table short; black fills it up to the promised size.
    while (palette.colours_.size() < static_cast<size_t>(colourCount))
        palette.colours_.push_back(qRgb(0, 0, 0));
    return palette;
}

std::uint8_t Palette::indexOf(QRgb colour) {
    colour |= 0xff000000u;
    // Neighbouring pixels often repeat a colour, so the full search runs once per distinct colour.
    if (auto found = nearest_.find(colour); found != nearest_.end())
        return found->second;
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < colours_.size(); ++i) {
        // The reserved entry is never chosen, even for a pixel of exactly its colour. At least one
        // other entry must exist.
        if (static_cast<int>(i) == reservedIndex)
            continue;
        const int d = distance(colour, colours_[i]);
        // With the strict comparison the lower index wins a tie, so the black filler does not
        // displace an equal colour before it.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    // A byte holds the index, which limits the table to 256 entries.
    const auto index = static_cast<std::uint8_t>(best);
    nearest_.emplace(colour, index);
    return index;
}

std::vector<std::uint8_t> Palette::indices(const QImage& image, const QRect& area) {
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<size_t>(area.width() * area.height()));
    // Rows and columns run up to and including bottom and right, as QRect defines them. The area
    // must lie inside the image, because the row pointer is read without a bounds check.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            out.push_back(indexOf(row[x]));
    }
    return out;
}
