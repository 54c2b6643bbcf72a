// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's icons from code and writes them beside the program's sources:
//   tarvelon-<size>.png  a glossy round yellow button with a white power symbol, 32-bit with
//                        alpha: the main window's icon in 16, 24, 32, 48, 72 and 128 pixels, and
//                        for the desktop's icon theme also 64 and 256;
//   tarvelon.svg         the same button as a scalable picture, for the icon theme;
//   tarvelon.ico         the application icon: the same button, one 32 × 32 image in 16 colours.
// Usage: tarvelon_icons OUTPUT_FOLDER   (the repository keeps its output in app/icons)
//        tarvelon_icons --check FOLDER  tells which files in FOLDER differ from what it draws
//                                       (pixels for the PNG files, bytes for the others)
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {
constexpr std::array<int, 8> kPngIconSizes = {16, 24, 32, 48, 64, 72, 128, 256};
// The scalable picture's own coordinates: its pixels at 100 %.
constexpr int kScalableIconSize = 256;
constexpr int kApplicationIconSize = 32;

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

// An icon file with one image of 4 bits per pixel: a colour bitmap and a transparency mask,
// both stored bottom row first, each row padded to 4 bytes.
QByteArray sixteenColourIcon(const QImage& picture) {
    const int size = picture.width();
    const int colourRowBytes = ((size * 4 + 31) / 32) * 4;
    const int maskRowBytes = ((size + 31) / 32) * 4;
    QByteArray colours(colourRowBytes * size, '\0');
    QByteArray mask(maskRowBytes * size, '\0');
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) < 128) {
                mask[row * maskRowBytes + x / 8] =
                    static_cast<char>(mask[row * maskRowBytes + x / 8] | (0x80 >> (x % 8)));
                continue;
            }
            const int index = nearestClassicColour(pixel);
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
    icons.files.emplace_back(QStringLiteral("tarvelon.svg"), scalableButton());
    icons.files.emplace_back(QStringLiteral("tarvelon.ico"),
                             sixteenColourIcon(drawButton(kApplicationIconSize)));
    return icons;
}

// The PNG files are compared by their pixels: another zlib may pack the same picture otherwise.
int checkIcons(const QDir& folder, QTextStream& errors) {
    int stale = 0;
    const DrawnIcons icons = drawIcons();
    for (const auto& [name, picture] : icons.pictures) {
        const QImage kept(folder.filePath(name));
        if (kept.isNull() || kept.convertToFormat(QImage::Format_ARGB32) != picture) {
            errors << folder.filePath(name) << " is not what the icon generator draws\n";
            ++stale;
        }
    }
    for (const auto& [name, contents] : icons.files) {
        if (readFile(folder.filePath(name)) != contents) {
            errors << folder.filePath(name) << " is not what the icon generator draws\n";
            ++stale;
        }
    }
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
