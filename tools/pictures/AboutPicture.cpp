// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/pictures/Animation.h"
#include "tools/pictures/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Paints the shouting, waving face of the About box frame by frame and hands the result to the GIF
// encoder. A fixed table pairs each pose with the rectangle and delay of its frame. Every pose is
// painted as a complete picture on white, back to front, by helpers that place their parts
// relative to the head's centre or the wrist. The encoder then takes from each picture only the
// rectangle listed for it, so a change to a pose, a shape or a position has to be checked against
// the rectangles in the table.
constexpr int kWidth = 100;
constexpr int kHeight = 90;

// One moment of the shout: the head bobs, the mouth opens and shuts, the hand waves from
// the wrist (degrees, clockwise).
struct Pose {
    // Pixels taken off the head's y, so 2 puts its centre at 55 instead of 57. Face, mouth and
    // helmet move together; the arm and hand stay put.
    double headRise = 0;
    double mouthWidth = 0;  // half width
    double mouthHeight = 0; // half height
    double handTilt = 0;
};

// The frames of the box, each the rectangle it repaints. Later frames only touch what moves:
// the mouth opening widest in frame 10, the hand waving in frame 11. Nothing is drawn in the
// first column or right of x = 94, so the partial frames never leave stale pixels behind.
struct Step {
    PartialFrame frame;
    Pose pose;
};

// A rectangle must cover whatever differs from the frame before, old outline included. In frame 10
// the mouth is centred at (53, 70.5) with half sizes 12 and 12.5; with half the pen it spans about
// x 40.2 to 65.8 and y 57.2 to 83.8, inside the rectangle's 40 to 79 and 32 to 84. The tilt
// therefore repeats frame 9's -12, as the hand is not fully covered there. The last pose equals
// the first, so the loop closes without a jump.
const Step kSteps[] = {
    {{{0, 0, 100, 90}, 0}, {0, 9.0, 8.0, -6}},      {{{1, 0, 99, 84}, 0}, {0, 9.5, 9.5, -14}},
    {{{1, 0, 99, 90}, 0}, {1, 10.0, 10.5, -22}},    {{{1, 0, 99, 90}, 0}, {2, 10.5, 11.0, -14}},
    {{{1, 0, 99, 90}, 0}, {0, 10.0, 10.0, -4}},     {{{1, 1, 99, 82}, 0}, {0, 9.5, 9.0, 0}},
    {{{1, 0, 99, 90}, 0}, {1, 10.0, 10.5, -8}},     {{{1, 0, 99, 90}, 0}, {2, 10.5, 11.0, -18}},
    {{{1, 0, 99, 90}, 0}, {1, 10.0, 10.5, -24}},    {{{1, 0, 99, 90}, 50}, {0, 9.5, 9.5, -12}},
    {{{40, 32, 39, 52}, 10}, {0, 12.0, 12.5, -12}}, {{{56, 2, 42, 53}, 50}, {0, 12.0, 12.5, 0}},
    {{{1, 0, 94, 90}, 50}, {0, 9.0, 8.0, -6}},
};

const QColor kOutline(0x5a, 0x34, 0x08);
const QColor kSkinLight(0xff, 0xf0, 0x80);
const QColor kSkin(0xff, 0xd0, 0x2a);
const QColor kSkinShade(0xe0, 0x92, 0x10);
const QColor kHelmetLight(0xb0, 0x74, 0x3c);
const QColor kHelmet(0x8a, 0x55, 0x24);
const QColor kHelmetDark(0x56, 0x32, 0x12);
const QColor kHornLight(0xff, 0xf8, 0xe6);
const QColor kHorn(0xe6, 0xd6, 0xb0);
const QColor kSleeve(0x2f, 0x7d, 0x3a);
const QColor kSleeveDark(0x1c, 0x52, 0x24);

QPen outlinePen(double width = 1.4) {
    return QPen(kOutline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void paintHorn(QPainter& painter, QPointF base, double side) {
    // side: -1 for the left horn, 1 for the right one; the horn curls outwards and up.
    QPainterPath horn;
    // Multiplying every x offset by side mirrors the whole outline, so both horns share one set of
    // numbers.
    horn.moveTo(base + QPointF(side * -2, 6));
    horn.cubicTo(base + QPointF(side * 14, 2), base + QPointF(side * 16, -16), base + QPointF(side * 9, -30));
    horn.cubicTo(base + QPointF(side * 8, -16), base + QPointF(side * 2, -8), base + QPointF(side * -6, -4));
    horn.closeSubpath();
    QLinearGradient shade(base + QPointF(side * -4, 0), base + QPointF(side * 14, -10));
    shade.setColorAt(0, kHornLight);
    shade.setColorAt(1, kHorn);
    painter.setPen(outlinePen());
    painter.setBrush(shade);
    painter.drawPath(horn);
    // Rings on the horn.
    painter.setPen(QPen(QColor(0xb8, 0xa0, 0x78), 1.1, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(base + QPointF(side * 5, 0), base + QPointF(side * 10, -5));
    painter.drawLine(base + QPointF(side * 8, -9), base + QPointF(side * 12.5, -12));
}

// The hand turns about the wrist; the hand stays within x = 94 at every tilt from -24 to 0.
const QPointF kWrist(85.5, 57);

void paintArm(QPainter& painter) {
    QPainterPath sleeve;
    // The sleeve ends at y = 91, below the 90 rows of the picture, so the outline of its closing
    // edge falls outside and the arm seems to continue. Its top edge at y = 57 is hidden later by
    // the cuff.
    sleeve.moveTo(76, 91);
    sleeve.cubicTo(76, 78, 78, 66, 79, 57);
    sleeve.lineTo(92, 57);
    sleeve.cubicTo(92.5, 68, 93, 80, 93.5, 91);
    sleeve.closeSubpath();
    QLinearGradient shade(76, 0, 93, 0);
    shade.setColorAt(0, kSleeve.lighter(125));
    shade.setColorAt(1, kSleeveDark);
    painter.setPen(outlinePen());
    painter.setBrush(shade);
    painter.drawPath(sleeve);
}

// The open hand, fingers up, turned about the wrist; the cuff drawn after it hides the turn.
void paintHand(QPainter& painter, double tilt) {
    painter.save();
    painter.translate(kWrist);
    // From here on the wrist is the origin and up is negative y. At tilt 0 the palm's right edge
    // lies at 85.5 + 7.5 = 93, or 93.6 with half the pen; a few degrees clockwise would carry the
    // fingertips past x = 94.
    painter.rotate(tilt);
    painter.setPen(outlinePen(1.2));
    QRadialGradient skin(QPointF(-3, -16), 14);
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(1, kSkin);
    painter.setBrush(skin);
    const double fingerX[] = {-5.4, -1.8, 1.8, 5.4};
    const double fingerTop[] = {-25, -28, -27.5, -24};
    // Fingers come before the palm, which starts at y = -16 and hides their lower ends: the
    // shortest overlap is the second finger's, from -28 to -14.
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(fingerX[i] - 2, fingerTop[i], 4, 14), 2, 2);
    QPainterPath thumb;
    thumb.moveTo(-5, -8);
    thumb.cubicTo(-10, -10, -13, -15, -12, -18);
    thumb.cubicTo(-11, -20, -8, -19, -6, -15);
    // The path is left open: its fill closes by itself, but no outline is stroked along the gap,
    // which the palm then covers.
    painter.drawPath(thumb);
    painter.drawRoundedRect(QRectF(-7.5, -16, 15, 16), 5, 5);
    painter.restore();

    painter.setPen(outlinePen());
    painter.setBrush(kSleeveDark);
    painter.drawRoundedRect(QRectF(kWrist.x() - 8, kWrist.y() - 4, 16, 7), 2.5, 2.5);
}

void paintFace(QPainter& painter, QPointF centre) {
    const double radius = 28;
    QRadialGradient skin(centre, radius, centre + QPointF(-8, -6));
    skin.setColorAt(0, kSkinLight);
    skin.setColorAt(0.55, kSkin);
    skin.setColorAt(1, kSkinShade);
    painter.setPen(outlinePen(1.6));
    painter.setBrush(skin);
    painter.drawEllipse(centre, radius, radius);

    // Cheeks flushed with the shout.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x80, 0x40, 90));
    painter.drawEllipse(centre + QPointF(-16, 10), 5, 3.5);

    // Eyes wide open, looking towards the waving hand.
    const QPointF eyes[] = {centre + QPointF(-5, -3), centre + QPointF(13, -4)};
    for (const QPointF& eye : eyes) {
        painter.setPen(outlinePen(1.2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye, 4.5, 5.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x14, 0x08));
        painter.drawEllipse(eye + QPointF(1.4, 0.5), 2.2, 2.6);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye + QPointF(2.1, -0.5), 0.7, 0.7);
    }
    // Lids drawn down towards the nose: shouting, not surprised.
    painter.setPen(QPen(kOutline, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(eyes[0] + QPointF(-5, -4.5), eyes[0] + QPointF(4.5, -2.5));
    painter.drawLine(eyes[1] + QPointF(-4.5, -2.5), eyes[1] + QPointF(5, -4.5));

    // Nose.
    painter.setPen(outlinePen(1.1));
    painter.setBrush(kSkinShade);
    painter.drawEllipse(centre + QPointF(5, 4), 3.2, 2.6);
}

void paintMouth(QPainter& painter, QPointF centre, double halfWidth, double halfHeight) {
    QPainterPath mouth;
    mouth.addEllipse(centre, halfWidth, halfHeight);
    painter.setPen(outlinePen(1.6));
    painter.setBrush(QColor(0x6a, 0x10, 0x12));
    painter.drawPath(mouth);
    painter.save();
    // Tongue and teeth are plain shapes larger than the space they fill, and the clip trims them
    // to the mouth. With a half height of 12.5 the tongue is centred 11.9 below the middle, so its
    // lower part is cut away.
    painter.setClipPath(mouth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf2, 0x6a, 0x7a));
    painter.drawEllipse(centre + QPointF(1, halfHeight * 0.95), halfWidth * 0.75, halfHeight * 0.55);
    painter.setBrush(Qt::white);
    painter.drawRect(
        QRectF(centre.x() - halfWidth, centre.y() - halfHeight, 2 * halfWidth, halfHeight * 0.35));
    painter.restore();
    // Teeth and tongue have painted over the inner half of the outline, so it is stroked again,
    // after the restore, because the clip would cut off its outer half.
    painter.setPen(outlinePen(1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);
}

void paintHelmet(QPainter& painter, QPointF centre) {
    paintHorn(painter, centre + QPointF(-26, -13), -1);
    paintHorn(painter, centre + QPointF(26, -13), 1);

    QPainterPath dome;
    dome.moveTo(centre + QPointF(-29.5, -10));
    dome.cubicTo(centre + QPointF(-30, -30), centre + QPointF(-14, -37), centre + QPointF(0, -37));
    dome.cubicTo(centre + QPointF(14, -37), centre + QPointF(30, -30), centre + QPointF(29.5, -10));
    dome.closeSubpath();
    QRadialGradient shade(centre + QPointF(-8, -30), 34);
    shade.setColorAt(0, kHelmetLight);
    shade.setColorAt(0.6, kHelmet);
    shade.setColorAt(1, kHelmetDark);
    painter.setPen(outlinePen());
    painter.setBrush(shade);
    painter.drawPath(dome);
    // A shine on the dome.
    painter.setPen(QPen(QColor(0xe0, 0xb0, 0x80, 170), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one runs
    // from 100 to 155 degrees, on the upper left.
    painter.drawArc(QRectF(centre.x() - 22, centre.y() - 33, 24, 24), 100 * 16, 55 * 16);

    // The rim band with its rivets, and the nose guard.
    QPainterPath band;
    band.moveTo(centre + QPointF(-31, -9));
    band.quadTo(centre + QPointF(0, -16), centre + QPointF(31, -9));
    band.lineTo(centre + QPointF(30.5, -15.5));
    band.quadTo(centre + QPointF(0, -22), centre + QPointF(-30.5, -15.5));
    band.closeSubpath();
    painter.setPen(outlinePen());
    painter.setBrush(kHelmetDark);
    painter.drawPath(band);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0xc8, 0x90));
    // The parabola keeps the rivets near the middle of the curved band. At x = 0 the band runs
    // from -18.75 to -12.5 and the rivet sits at -15.7; at x = 24 the term is 3.2 * 0.36, which
    // gives about -13.65. A new band curve needs new numbers here.
    for (double x = -24; x <= 24; x += 8)
        painter.drawEllipse(centre + QPointF(x, -12.5 - 3.2 * (1 - (x * x) / 900)), 1.3, 1.3);
    painter.setPen(outlinePen(1.1));
    painter.setBrush(kHelmetDark);
    painter.drawRoundedRect(QRectF(centre.x() + 3, centre.y() - 12, 4.5, 14), 2, 2);
}

QImage paintScene(const Pose& pose) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF head(42, 57 - pose.headRise);
    // The order is the depth: the helmet covers the top of the face, and the hand, painted last,
    // passes in front of the right horn.
    paintFace(painter, head);
    paintMouth(painter, head + QPointF(11, 13.5), pose.mouthWidth, pose.mouthHeight);
    paintHelmet(painter, head);
    paintArm(painter);
    paintHand(painter, pose.handTilt);
    return image;
}
} // namespace

std::vector<QImage> aboutBoxFrames() {
    std::vector<QImage> images;
    for (const Step& step : kSteps)
        images.push_back(paintScene(step.pose));
    return images;
}

QByteArray aboutBoxPicture() {
    std::vector<PartialFrame> layout;
    // Rectangles and pictures are both taken from kSteps in the same order, so entry i of one
    // belongs to entry i of the other.
    for (const Step& step : kSteps)
        layout.push_back(step.frame);
    return encodePartialFrames(aboutBoxFrames(), layout);
}
