// Draws the program's icons from code and writes them beside the program's sources:
//   tarvelon-<size>.png  the main window's icon, a glossy round yellow button with a white power
//                        symbol, in 16, 24, 32, 48, 72 and 128 pixels, 32-bit with alpha;
//   tarvelon.ico         the application icon: the same button, one 32 × 32 image in 16 colours.
// Usage: tarvelon_icons OUTPUT_FOLDER   (the repository keeps its output in app/icons)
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

namespace {
constexpr std::array<int, 6> kWindowIconSizes = {16, 24, 32, 48, 72, 128};
constexpr int kApplicationIconSize = 32;

QImage drawButton(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF face(s * 0.04, s * 0.04, s * 0.92, s * 0.92);

    // The body: warm yellow, lit from the upper left, with a darker rim.
    QRadialGradient body(face.center() - QPointF(s * 0.14, s * 0.16), s * 0.62);
    body.setColorAt(0.0, QColor(255, 240, 120));
    body.setColorAt(0.55, QColor(250, 204, 20));
    body.setColorAt(1.0, QColor(196, 128, 0));
    painter.setPen(QPen(QColor(150, 92, 0), std::max(1.0, s / 32.0)));
    painter.setBrush(body);
    painter.drawEllipse(face);

    // The gloss: a soft white highlight over the upper half.
    const QRectF glossRect(s * 0.17, s * 0.08, s * 0.66, s * 0.42);
    QLinearGradient gloss(glossRect.topLeft(), glossRect.bottomLeft());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 200));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gloss);
    painter.drawEllipse(glossRect);

    // The power symbol: a ring open at the top and a bar through the gap.
    const qreal stroke = std::max(1.5, s * 0.095);
    QPen symbol(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(symbol);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = face.center() + QPointF(0, s * 0.03);
    const qreal radius = s * 0.24;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.drawArc(ring, 120 * 16, 300 * 16);
    painter.drawLine(QPointF(centre.x(), centre.y() - radius * 1.35),
                     QPointF(centre.x(), centre.y() - radius * 0.25));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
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
} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QTextStream errors(stderr);
    if (argc != 2) {
        errors << "Usage: tarvelon_icons OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        errors << "Cannot create " << folder.path() << "\n";
        return 1;
    }
    for (int size : kWindowIconSizes) {
        const QString path = folder.filePath(QStringLiteral("tarvelon-%1.png").arg(size));
        if (!drawButton(size).save(path, "PNG")) {
            errors << "Cannot write " << path << "\n";
            return 1;
        }
    }
    const QString icoPath = folder.filePath(QStringLiteral("tarvelon.ico"));
    if (!writeFile(icoPath, sixteenColourIcon(drawButton(kApplicationIconSize)))) {
        errors << "Cannot write " << icoPath << "\n";
        return 1;
    }
    return 0;
}
