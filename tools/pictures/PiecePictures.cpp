// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/pictures/Animation.h"
#include "tools/pictures/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {
// Paints the animated game pieces, plain and winning, in yellow and red, and lists every generated
// picture with its path. Each animation is a function of a phase that runs from 0 towards 1 over
// one cycle: a helper calls the painter at evenly spaced phases, and the encoder joins the images
// into a GIF. Whatever moves is periodic in the phase, so the last frame leads back into the
// first; new motion has to keep to that or the loop will jump. The two colours share all the
// drawing code and differ only in the shades passed in.
constexpr int kCellSize = 100;
constexpr int kFrameCount = 12;
// Delays are in hundredths of a second: 12 frames of 10 make a cycle of 1.2 seconds, and 12 of 8
// one of 0.96.
constexpr int kPieceDelay = 10;  // a calm shimmer
constexpr int kWinningDelay = 8; // a livelier one for the winning line
constexpr double kTau = 2 * std::numbers::pi;

struct Shades {
    QColor light;
    QColor body;
    QColor rim;
    QColor outline;
};

const Shades kYellow{QColor(0xff, 0xf8, 0xb0), QColor(0xff, 0xd2, 0x1f), QColor(0xe8, 0x9a, 0x00),
                     QColor(0x9c, 0x62, 0x00)};
const Shades kRed{QColor(0xff, 0xa8, 0x98), QColor(0xe6, 0x32, 0x2a), QColor(0xa8, 0x12, 0x18),
                  QColor(0x5e, 0x08, 0x0c)};

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// A four-pointed sparkle with thin concave arms.
QPainterPath sparkle(QPointF centre, double size) {
    QPainterPath path;
    // The control points lie close to the centre and pull the sides inwards. For size 10 the
    // middle of a side is at (3.4, -3.4), where a straight side would pass through (5, -5).
    const double waist = size * 0.18;
    path.moveTo(centre + QPointF(0, -size));
    path.quadTo(centre + QPointF(waist, -waist), centre + QPointF(size, 0));
    path.quadTo(centre + QPointF(waist, waist), centre + QPointF(0, size));
    path.quadTo(centre + QPointF(-waist, waist), centre + QPointF(-size, 0));
    path.quadTo(centre + QPointF(-waist, -waist), centre + QPointF(0, -size));
    return path;
}

QPainterPath fivePointStar(QPointF centre, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up because y grows downwards; even ones
        // lie on the outer radius, odd ones on the inner.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

void paintGlint(QPainter& painter, QPointF centre, double size) {
    QRadialGradient glow(centre, size * 1.4);
    glow.setColorAt(0, QColor(255, 255, 255, 200));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(centre, size * 1.4, size * 1.4);
    painter.setBrush(Qt::white);
    painter.drawPath(sparkle(centre, size));
}

// A glossy round token: a bevelled rim, an embossed groove, a highlight that breathes and a
// glint running round the groove once per cycle.
void paintToken(QPainter& painter, const Shades& shades, QPointF centre, double radius, double phase) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(shades.outline);
    painter.drawEllipse(centre, radius, radius);

    // The focal point up and to the left puts the light there. The body is 2 pixels smaller than
    // the disc beneath, which stays visible as the outline.
    QRadialGradient body(centre, radius * 1.05, centre + QPointF(-radius * 0.35, -radius * 0.4));
    body.setColorAt(0, shades.light);
    body.setColorAt(0.5, shades.body);
    body.setColorAt(1, shades.rim);
    painter.setBrush(body);
    painter.drawEllipse(centre, radius - 2, radius - 2);

    const double groove = radius * 0.7;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(shades.light, 170), 1.6));
    // The light ring, shifted down and right, goes first; the darker one then covers most of it
    // and leaves a bright edge that makes the groove look cut in.
    painter.drawEllipse(centre + QPointF(0.8, 0.8), groove, groove);
    painter.setPen(QPen(withAlpha(shades.rim, 200), 1.6));
    painter.drawEllipse(centre, groove, groove);

    // 1 at phase 0 and 0 at phase 0.5, so the highlight's alpha swings between 240 and 170 and the
    // glint's size between 7 and 5.
    const double breath = 0.5 + 0.5 * std::cos(kTau * phase);
    painter.save();
    painter.translate(centre + QPointF(-radius * 0.36, -radius * 0.44));
    painter.rotate(-35);
    const QRectF shine(-radius * 0.3, -radius * 0.16, radius * 0.6, radius * 0.32);
    QRadialGradient highlight(QPointF(0, 0), radius * 0.3);
    highlight.setColorAt(0, QColor(255, 255, 255, static_cast<int>(170 + 70 * breath)));
    highlight.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(highlight);
    painter.drawEllipse(shine);
    painter.restore();

    // Phase 0 puts the glint at the upper left, near the highlight at its brightest; from there it
    // runs clockwise, reaching the upper right at phase 0.25.
    const double angle = kTau * phase - std::numbers::pi * 0.75;
    const QPointF glintAt = centre + QPointF(std::cos(angle) * groove, std::sin(angle) * groove);
    paintGlint(painter, glintAt, 5 + 2 * breath);
}

void paintShadow(QPainter& painter, QPointF centre, double halfWidth) {
    QRadialGradient shadow(QPointF(0, 0), 1);
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.save();
    painter.translate(centre);
    // Scaling a unit circle flattens the gradient along with the shape. A half width of 34 gives a
    // half height of about 6.1.
    painter.scale(halfWidth, halfWidth * 0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(QPointF(0, 0), 1, 1);
    painter.restore();
}

QImage blankCell() {
    QImage image(kCellSize, kCellSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it must be filled before painting. White also
    // matches the board's panels.
    image.fill(Qt::white);
    return image;
}

QImage paintPiece(const Shades& shades, double phase) {
    QImage image = blankCell();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow goes first: it spans about y 84 to 96, and the token, whose bottom is at 85,
    // covers its upper edge.
    paintShadow(painter, QPointF(51, 90), 34);
    paintToken(painter, shades, QPointF(50, 47), 38, phase);
    return image;
}

// The winner's token inside a turning golden ring on a warm glow, a star on the token and
// sparkles that light up one corner after another.
QImage paintWinningPiece(const Shades& shades, const QColor& glow, const QColor& setting, double phase) {
    QImage image = blankCell();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(50, 50);

    QRadialGradient halo(centre, 50);
    // Inside 0.55 of the radius the first stop's colour holds, and beyond the last stop the glow
    // stays fully transparent, so it ends at the cell's sides and leaves the corners white.
    halo.setColorAt(0.55, withAlpha(glow, 150));
    halo.setColorAt(1, withAlpha(glow, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawRect(0, 0, kCellSize, kCellSize);

    const double ringRadius = 39;
    // The negative angle turns the ring clockwise, 30 degrees a frame. The stops repeat after half
    // a turn and the first equals the last, so there is no seam.
    QConicalGradient gold(centre, -360 * phase);
    const QColor goldLight(0xff, 0xf4, 0xb8);
    const QColor goldMid(0xf5, 0xc2, 0x18);
    const QColor goldDeep(0xb8, 0x7a, 0x00);
    gold.setColorAt(0, goldLight);
    gold.setColorAt(0.125, goldMid);
    gold.setColorAt(0.25, goldDeep);
    gold.setColorAt(0.375, goldMid);
    gold.setColorAt(0.5, goldLight);
    gold.setColorAt(0.625, goldMid);
    gold.setColorAt(0.75, goldDeep);
    gold.setColorAt(0.875, goldMid);
    gold.setColorAt(1, goldLight);
    painter.setBrush(Qt::NoBrush);
    // Both strokes follow the same circle: the dark one, 9 wide, shows 1.25 pixels on each side of
    // the 6.5 of gold.
    painter.setPen(QPen(QColor(0x80, 0x52, 0x00), 9));
    painter.drawEllipse(centre, ringRadius, ringRadius);
    painter.setPen(QPen(QBrush(gold), 6.5));
    painter.drawEllipse(centre, ringRadius, ringRadius);

    // The token sits in a setting of its own colour, so it stands apart from the gold.
    painter.setPen(Qt::NoPen);
    painter.setBrush(setting);
    // Radius 35.5 covers the ring's inner dark edge, and the token of radius 31 leaves 4.5 pixels
    // of the setting visible.
    painter.drawEllipse(centre, 35.5, 35.5);
    paintToken(painter, shades, centre, 31, phase);

    const double beat = 0.5 + 0.5 * std::sin(kTau * phase);
    const double starSize = 13 + 3 * beat;
    painter.setPen(QPen(shades.outline, 1.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawPath(fivePointStar(centre + QPointF(0, 1), starSize, starSize * 0.45));

    const QPointF corners[] = {{11, 11}, {89, 11}, {89, 89}, {11, 89}};
    for (int i = 0; i < 4; ++i) {
        // Each corner trails the one before by a quarter cycle, clockwise from the top left, and
        // is dark for half of it. Dividing by 4.0 matters: an integer division would give 0 for
        // all four and light them together.
        const double light = std::sin(kTau * (phase - i / 4.0));
        if (light <= 0)
            continue;
        // At full light the size is 9, which keeps a sparkle centred 11 pixels from the edge
        // inside the cell.
        const double size = 3 + 6 * light;
        painter.setPen(QPen(goldDeep, 1));
        painter.setBrush(goldMid);
        painter.drawPath(sparkle(corners[i], size));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(sparkle(corners[i], size * 0.45));
    }
    return image;
}

template <class Paint> std::vector<QImage> frames(Paint paint) {
    std::vector<QImage> result;
    // Phases run from 0 to 11/12. Phase 1 would look like phase 0 and hold that picture for two
    // frames. The cast keeps the division from rounding down to 0.
    for (int k = 0; k < kFrameCount; ++k)
        result.push_back(paint(static_cast<double>(k) / kFrameCount));
    return result;
}

std::vector<QImage> yellowPieceFrames() {
    return frames([](double phase) { return paintPiece(kYellow, phase); });
}
std::vector<QImage> redPieceFrames() {
    return frames([](double phase) { return paintPiece(kRed, phase); });
}
std::vector<QImage> yellowWinningFrames() {
    return frames([](double phase) {
        return paintWinningPiece(kYellow, QColor(0xff, 0x96, 0x30), QColor(0xc8, 0x4a, 0x10), phase);
    });
}
std::vector<QImage> redWinningFrames() {
    return frames([](double phase) {
        return paintWinningPiece(kRed, QColor(0xff, 0xb0, 0x90), QColor(0xff, 0xec, 0xb0), phase);
    });
}
} // namespace

QByteArray yellowPiecePicture() {
    return encodeAnimation(yellowPieceFrames(), kPieceDelay);
}

QByteArray redPiecePicture() {
    return encodeAnimation(redPieceFrames(), kPieceDelay);
}

QByteArray yellowWinningPicture() {
    return encodeAnimation(yellowWinningFrames(), kWinningDelay);
}

QByteArray redWinningPicture() {
    return encodeAnimation(redWinningFrames(), kWinningDelay);
}

const std::vector<GeneratedPicture>& generatedPictures() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The piece paths must match those the main form loads. Each make function paints
    // its frames anew, and nothing is shared between entries.
    static const std::vector<GeneratedPicture> pictures = {
        {QStringLiteral("res/003.gif"), &yellowPiecePicture, &yellowPieceFrames},
        {QStringLiteral("res/032.gif"), &redPiecePicture, &redPieceFrames},
        {QStringLiteral("res/076.gif"), &yellowWinningPicture, &yellowWinningFrames},
        {QStringLiteral("res/034.gif"), &redWinningPicture, &redWinningFrames},
        {QStringLiteral("ui/about.gif"), &aboutBoxPicture, &aboutBoxFrames},
    };
    return pictures;
}
