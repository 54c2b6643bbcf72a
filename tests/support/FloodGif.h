// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// A picture whose first frame is picture's, followed by count empty frames (0 × 0, no colour
// table, code size 2, no data): 12 bytes each, the fewest a frame can take.
inline QByteArray frameFlood(const QByteArray& picture, int count) {
    static const char emptyFrame[] = {0x2c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00};
    QByteArray flood = picture.left(picture.size() - 1); // without the trailer
    flood.reserve(flood.size() + qsizetype(count) * qsizetype(sizeof emptyFrame) + 1);
    for (int n = 0; n < count; ++n)
        flood.append(emptyFrame, sizeof emptyFrame);
    flood.append(char(0x3b));
    return flood;
}
