// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icons from code and writes them beside the program's sources:
//   tarvelon-<size>.png  a glossy round yellow button with a white power symbol, 32-bit with
//                        alpha: the main window's icon in 16, 24, 32, 48, 72 and 128 pixels, and
//                        for the desktop's icon theme also 64 and 256;
//   tarvelon.svg         the same button as a scalable picture, for the icon theme;
//   tarvelon.ico         the application icon: the same button, one 32 × 32 image in 16 colours.
// Usage: tarvelon_icons OUTPUT_FOLDER   (the repository keeps its output in app/icons)
//        tarvelon_icons --check FOLDER  tells which files in FOLDER are not what it draws (within
//                                       the drawing's noise from one CPU to another, see
//                                       kDrawingNoise)
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace {
constexpr std::array<int, 8> kPngIconSizes = {16, 24, 32, 48, 64, 72, 128, 256};
// The scalable picture's own coordinates: its pixels at 100 %.
constexpr int kScalableIconSize = 256;
constexpr int kApplicationIconSize = 32;
const QString kScalableIconName = QStringLiteral("tarvelon.svg");
const QString kApplicationIconName = QStringLiteral("tarvelon.ico");

// The button's shapes and colours, in fractions of the icon's size: one description for the
// pixel sizes and the scalable picture, so that they cannot drift apart.
struct ColourStop {
    qreal position;
    QColor colour;
};

// The body: warm yellow, lit from the upper left, with a darker rim.
constexpr qreal kFaceInset = 0.04;
constexpr qreal kFaceSize = 0.92;
constexpr QPointF kLightOffset(-0.14, -0.16);
constexpr qreal kLightRadius = 0.62;
const std::array<ColourStop, 3> kBodyStops = {{
    {0.0, QColor(255, 240, 120)},
    {0.55, QColor(250, 204, 20)},
    {1.0, QColor(196, 128, 0)},
}};
const QColor kRimColour(150, 92, 0);
qreal rimWidth(qreal size) {
    return std::max(1.0, size / 32.0);
}

// The gloss: a soft white highlight over the upper half.
constexpr QRectF kGloss(0.17, 0.08, 0.66, 0.42);
constexpr int kGlossTopAlpha = 200;

// The power symbol: a ring open at the top and a bar through the gap.
constexpr qreal kSymbolDrop = 0.03;
constexpr qreal kRingRadius = 0.24;
constexpr int kRingStartDegrees = 120; // counter-clockwise from three o'clock, as Qt counts
constexpr int kRingSpanDegrees = 300;
constexpr qreal kBarTop = 1.35; // in ring radii above the ring's centre
constexpr qreal kBarBottom = 0.25;
qreal symbolWidth(qreal size) {
    return std::max(1.5, size * 0.095);
}

QRectF faceRect(qreal s) {
    return QRectF(s * kFaceInset, s * kFaceInset, s * kFaceSize, s * kFaceSize);
}
QPointF symbolCentre(qreal s) {
    return faceRect(s).center() + QPointF(0, s * kSymbolDrop);
}
QRectF scaled(const QRectF& rect, qreal s) {
    return QRectF(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s);
}

QImage drawButton(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF face = faceRect(s);

    QRadialGradient body(face.center() + kLightOffset * s, s * kLightRadius);
    for (const ColourStop& stop : kBodyStops)
        body.setColorAt(stop.position, stop.colour);
    painter.setPen(QPen(kRimColour, rimWidth(s)));
    painter.setBrush(body);
    painter.drawEllipse(face);

    const QRectF glossRect = scaled(kGloss, s);
    QLinearGradient gloss(glossRect.topLeft(), glossRect.bottomLeft());
    gloss.setColorAt(0.0, QColor(255, 255, 255, kGlossTopAlpha));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawEllipse(glossRect);

    QPen symbol(Qt::white, symbolWidth(s), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(symbol);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = symbolCentre(s);
    const qreal radius = s * kRingRadius;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(ring, kRingStartDegrees * 16, kRingSpanDegrees * 16);
    painter.drawLine(QPointF(centre.x(), centre.y() - radius * kBarTop),
                     QPointF(centre.x(), centre.y() - radius * kBarBottom));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString number(qreal value) {
    return QString::number(value, 'g', 6);
}

// The same button as SVG 1.1, drawn at kScalableIconSize: SVG's y axis points down, so the ring's
// angles, counted counter-clockwise with y up as Qt does, give points above the centre for
// sin > 0, and the ring runs the short way round the bottom, counter-clockwise on the screen.
QByteArray scalableButton() {
    const qreal s = kScalableIconSize;
    const QRectF face = faceRect(s);
    const QPointF light = face.center() + kLightOffset * s;
    const QRectF glossRect = scaled(kGloss, s);
    const QPointF centre = symbolCentre(s);
    const qreal radius = s * kRingRadius;
    const auto ringPoint = [&](int degrees) {
        const qreal angle = degrees * std::numbers::pi / 180.0;
        return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
    };
    const QPointF ringStart = ringPoint(kRingStartDegrees);
    const QPointF ringEnd = ringPoint(kRingStartDegrees + kRingSpanDegrees);
    const int largeArc = kRingSpanDegrees > 180 ? 1 : 0;

    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
        << "<!-- Drawn by tools/icons: the same button as the pixel sizes beside it. -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << number(s) << "\" height=\""
        << number(s) << "\" viewBox=\"0 0 " << number(s) << ' ' << number(s) << "\">\n"
        << "  <defs>\n"
        << "    <radialGradient id=\"body\" gradientUnits=\"userSpaceOnUse\" cx=\"" << number(light.x())
        << "\" cy=\"" << number(light.y()) << "\" r=\"" << number(s * kLightRadius) << "\">\n";
    for (const ColourStop& stop : kBodyStops)
        out << "      <stop offset=\"" << number(stop.position) << "\" stop-color=\"" << stop.colour.name()
            << "\"/>\n";
    out << "    </radialGradient>\n"
        << "    <linearGradient id=\"gloss\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\""
        << number(glossRect.top()) << "\" x2=\"0\" y2=\"" << number(glossRect.bottom()) << "\">\n"
        << "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"" << number(kGlossTopAlpha / 255.0)
        << "\"/>\n"
        << "      <stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>\n"
        << "    </linearGradient>\n"
        << "  </defs>\n"
        << "  <ellipse cx=\"" << number(face.center().x()) << "\" cy=\"" << number(face.center().y())
        << "\" rx=\"" << number(face.width() / 2) << "\" ry=\"" << number(face.height() / 2)
        << "\" fill=\"url(#body)\" stroke=\"" << kRimColour.name() << "\" stroke-width=\""
        << number(rimWidth(s)) << "\"/>\n"
        << "  <ellipse cx=\"" << number(glossRect.center().x()) << "\" cy=\""
        << number(glossRect.center().y()) << "\" rx=\"" << number(glossRect.width() / 2) << "\" ry=\""
        << number(glossRect.height() / 2) << "\" fill=\"url(#gloss)\"/>\n"
        << "  <g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"" << number(symbolWidth(s))
        << "\" stroke-linecap=\"round\">\n"
        << "    <path d=\"M " << number(ringStart.x()) << ' ' << number(ringStart.y()) << " A "
        << number(radius) << ' ' << number(radius) << " 0 " << largeArc << " 0 " << number(ringEnd.x()) << ' '
        << number(ringEnd.y()) << "\"/>\n"
        << "    <path d=\"M " << number(centre.x()) << ' ' << number(centre.y() - radius * kBarTop) << " V "
        << number(centre.y() - radius * kBarBottom) << "\"/>\n"
        << "  </g>\n"
        << "</svg>\n";
    out.flush();
    return svg.toUtf8();
}

// The 16 colours every display of the classic kind has.
constexpr std::array<QRgb, 16> kClassicPalette = {
    0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
    0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff,
};

int nearestClassicColour(QRgb colour) {
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < static_cast<int>(kClassicPalette.size()); ++i) {
        const QRgb candidate = kClassicPalette[static_cast<size_t>(i)];
        const int dr = qRed(colour) - qRed(candidate);
        const int dg = qGreen(colour) - qGreen(candidate);
        const int db = qBlue(colour) - qBlue(candidate);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// What the 16-colour icon keeps of a pixel: transparent, or the index of its nearest colour.
constexpr int kMasked = -1;
int sixteenColourPixel(QRgb colour) {
    return qAlpha(colour) < 128 ? kMasked : nearestClassicColour(colour);
}

// An icon file with one image of 4 bits per pixel: a colour bitmap and a transparency mask,
// both stored bottom row first, each row padded to 4 bytes.
constexpr int kIconPixelsOffset = 6 + 16 + 40 + 16 * 4; // after the directory, header and palette
int colourRowBytes(int size) {
    return ((size * 4 + 31) / 32) * 4;
}
int maskRowBytes(int size) {
    return ((size + 31) / 32) * 4;
}

QByteArray sixteenColourIcon(const QImage& picture) {
    const int size = picture.width();
    const int colourRowBytes = ::colourRowBytes(size);
    const int maskRowBytes = ::maskRowBytes(size);
    QByteArray colours(colourRowBytes * size, '\0');
    QByteArray mask(maskRowBytes * size, '\0');
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;
        for (int x = 0; x < size; ++x) {
            const int index = sixteenColourPixel(picture.pixel(x, y));
            if (index == kMasked) {
                mask[row * maskRowBytes + x / 8] =
                    static_cast<char>(mask[row * maskRowBytes + x / 8] | (0x80 >> (x % 8)));
                continue;
            }
            char& byte = colours[row * colourRowBytes + x / 2];
            byte = static_cast<char>(byte | (x % 2 == 0 ? index << 4 : index));
        }
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 bitmapBytes = 40 + 16 * 4 + static_cast<quint32>(colours.size() + mask.size());
    // Icon directory: reserved, type 1 (icon), one image.
    out << quint16(0) << quint16(1) << quint16(1);
    // Directory entry: width, height, colours, reserved, planes, bits, size, offset.
    out << quint8(size) << quint8(size) << quint8(16) << quint8(0) << quint16(1) << quint16(4) << bitmapBytes
        << quint32(6 + 16);
    // Bitmap header; the height counts the colour bitmap and the mask.
    out << quint32(40) << qint32(size) << qint32(size * 2) << quint16(1) << quint16(4) << quint32(0)
        << quint32(colours.size() + mask.size()) << qint32(0) << qint32(0) << quint32(16) << quint32(0);
    for (QRgb colour : kClassicPalette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(colours.constData(), static_cast<int>(colours.size()));
    out.writeRawData(mask.constData(), static_cast<int>(mask.size()));
    return file;
}

bool writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(contents) == contents.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The icons as drawn now, by file name, for writing or comparing.
struct DrawnIcons {
    std::vector<std::pair<QString, QImage>> pictures;
    std::vector<std::pair<QString, QByteArray>> files;
};

DrawnIcons drawIcons() {
    DrawnIcons icons;
    for (int size : kPngIconSizes)
        icons.pictures.emplace_back(QStringLiteral("tarvelon-%1.png").arg(size), drawButton(size));
    icons.files.emplace_back(kScalableIconName, scalableButton());
    icons.files.emplace_back(kApplicationIconName, sixteenColourIcon(drawButton(kApplicationIconSize)));
    return icons;
}

// How the committed icons are held to the generator. Qt's raster engine picks its blending code
// by CPU, so one drawing comes out a level or so of a channel apart from one machine to another
// at antialiased edges and in translucent layers (the committed 128-pixel icon and the one drawn
// on an AMD EPYC differ by one level of green in seven rim pixels). So a PNG passes when every
// pixel is within kDrawingNoise levels of each channel of the drawing here, compared
// premultiplied: unpremultiplied, a faint edge pixel turns one level into dozens. The 16-colour
// icon passes when every pixel is what its reduction gives for some drawing within that noise.
// A stale or hand-edited icon does not pass: a colour changed by more than the noise, a shape
// moved or resized by a fraction of a pixel, one pixel set to what the drawing does not give.
// The scalable picture is text written from the same numbers, the same on every machine, and
// is compared byte for byte.
constexpr int kDrawingNoise = 3;

bool withinNoise(const QImage& kept, const QImage& drawn) {
    if (kept.size() != drawn.size())
        return false;
    const QImage a = kept.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > kDrawingNoise ||
                std::abs(qGreen(p) - qGreen(q)) > kDrawingNoise ||
                std::abs(qBlue(p) - qBlue(q)) > kDrawingNoise ||
                std::abs(qAlpha(p) - qAlpha(q)) > kDrawingNoise)
                return false;
        }
    return true;
}

// Whether a drawing within kDrawingNoise of each premultiplied channel of drawn gives kept.
bool explainedByNoise(QRgb drawn, int kept) {
    const QRgb premultiplied = qPremultiply(drawn);
    const auto near = [](int value, int offset, int limit) { return std::clamp(value + offset, 0, limit); };
    for (int da = -kDrawingNoise; da <= kDrawingNoise; ++da) {
        const int alpha = near(qAlpha(premultiplied), da, 255);
        for (int dr = -kDrawingNoise; dr <= kDrawingNoise; ++dr)
            for (int dg = -kDrawingNoise; dg <= kDrawingNoise; ++dg)
                for (int db = -kDrawingNoise; db <= kDrawingNoise; ++db) {
                    const QRgb variant =
                        qRgba(near(qRed(premultiplied), dr, alpha), near(qGreen(premultiplied), dg, alpha),
                              near(qBlue(premultiplied), db, alpha), alpha);
                    if (sixteenColourPixel(qUnpremultiply(variant)) == kept)
                        return true;
                }
    }
    return false;
}

// The pixels of a file that sixteenColourIcon wrote for a picture of this size, row by row, as
// sixteenColourPixel gives them; empty when the file is not of that layout.
std::vector<int> sixteenColourPixels(const QByteArray& file, const QByteArray& layout, int size) {
    if (file.size() != layout.size() || file.left(kIconPixelsOffset) != layout.left(kIconPixelsOffset))
        return {};
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(file[at]); };
    const qsizetype maskOffset = kIconPixelsOffset + qsizetype(colourRowBytes(size)) * size;
    std::vector<int> pixels;
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;
        for (int x = 0; x < size; ++x) {
            const bool masked = byte(maskOffset + row * maskRowBytes(size) + x / 8) & (0x80 >> (x % 8));
            const int colours = byte(kIconPixelsOffset + row * colourRowBytes(size) + x / 2);
            pixels.push_back(masked ? kMasked : x % 2 == 0 ? colours >> 4 : colours & 0x0f);
        }
    }
    return pixels;
}

bool iconWithinNoise(const QByteArray& kept, const QByteArray& drawnFile, const QImage& drawn) {
    const std::vector<int> keptPixels = sixteenColourPixels(kept, drawnFile, drawn.width());
    if (keptPixels.empty())
        return false;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int pixel = keptPixels[static_cast<size_t>(y * drawn.width() + x)];
            if (pixel != sixteenColourPixel(drawn.pixel(x, y)) && !explainedByNoise(drawn.pixel(x, y), pixel))
                return false;
        }
    return true;
}

int checkIcons(const QDir& folder, QTextStream& errors) {
    int stale = 0;
    const DrawnIcons icons = drawIcons();
    const auto report = [&](const QString& name) {
        errors << folder.filePath(name) << " is not what the icon generator draws\n";
        ++stale;
    };
    for (const auto& [name, picture] : icons.pictures) {
        const QImage kept(folder.filePath(name));
        if (kept.isNull() || !withinNoise(kept, picture))
            report(name);
    }
    if (readFile(folder.filePath(kScalableIconName)) != scalableButton())
        report(kScalableIconName);
    const QImage application = drawButton(kApplicationIconSize);
    if (!iconWithinNoise(readFile(folder.filePath(kApplicationIconName)), sixteenColourIcon(application),
                         application))
        report(kApplicationIconName);
    return stale == 0 ? 0 : 1;
}

int writeIcons(const QDir& folder, QTextStream& errors) {
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        errors << "Cannot create " << folder.path() << "\n";
        return 1;
    }
    const DrawnIcons icons = drawIcons();
    for (const auto& [name, picture] : icons.pictures) {
        if (!picture.save(folder.filePath(name), "PNG")) {
            errors << "Cannot write " << folder.filePath(name) << "\n";
            return 1;
        }
    }
    for (const auto& [name, contents] : icons.files) {
        if (!writeFile(folder.filePath(name), contents)) {
            errors << "Cannot write " << folder.filePath(name) << "\n";
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QTextStream errors(stderr);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--check"))
        return checkIcons(QDir(arguments[2]), errors);
    if (arguments.size() != 2) {
        errors << "Usage: tarvelon_icons OUTPUT_FOLDER | --check FOLDER\n";
        return 2;
    }
    return writeIcons(QDir(arguments[1]), errors);
}
