// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

// The game's pictures, drawn from code. Every call gives the same bytes.

QByteArray yellowPiecePicture();   // res/003.gif
QByteArray redPiecePicture();      // res/032.gif
QByteArray yellowWinningPicture(); // res/076.gif
QByteArray redWinningPicture();    // res/034.gif

// The About box picture: a yellow face in a brown horned helmet shouting and waving, 100 × 90,
// 13 frames in the layout of the box.
QByteArray aboutBoxPicture();
std::vector<QImage> aboutBoxFrames();

struct GeneratedPicture {
    QString path; // relative to the project's root
    QByteArray (*make)();
    // The frames as drawn, before they are reduced to the file's colour table: each the whole
    // picture as a viewer should see it at that frame. make() encodes these.
    std::vector<QImage> (*draw)();
};

// Every picture the generator writes, in the order it writes them.
const std::vector<GeneratedPicture>& generatedPictures();
