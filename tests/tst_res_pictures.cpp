// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PictureDecoding.h"
#include "tools/pictures/Pictures.h"

#include <QColor>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <unordered_set>

namespace {
constexpr int kCellSize = 100;
constexpr qsizetype kMaxPictureBytes = 100 * 1024;
constexpr int kShortestShownDelayMs = 50;

enum class Side { Yellow, Red };

QByteArray committedFile(const QString& path) {
    QFile file(QStringLiteral(TARVELON_SOURCE_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isYellowish(QRgb colour) {
    return qRed(colour) > 200 && qGreen(colour) > 150 && qBlue(colour) < 120;
}
bool isReddish(QRgb colour) {
    return qRed(colour) > 150 && qGreen(colour) < 90 && qBlue(colour) < 90;
}

int countPixels(const QImage& image, bool (*test)(QRgb)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// How the committed pictures are held to the generator. Qt's raster engine picks its blending
// code by CPU, so one drawing comes out a level or so of a channel apart from one machine to
// another at antialiased edges and in translucent layers; and the colour table is a median cut
// over every frame's colours, so that noise moves the whole table and, through it, many pixels
// by a few levels more. So the pixels are not compared with the file the generator writes here
// but with what it draws here: every pixel a committed picture shows must be the nearest of its
// colours (by the generator's own measure) to some colour within kDrawingNoise levels of each
// channel of the pixel as drawn. Any machine's file passes that, whatever its table; a stale or
// hand-edited file does not: a colour changed by more than the noise, a shape moved or resized
// by a fifth of a pixel, one pixel set to a colour the drawing does not give. The frames'
// number, delays and disposal are compared exactly.
constexpr int kDrawingNoise = 3;

// The generator's measure of how far apart two colours are (tools/pictures/Palette.cpp).
int colourDistance(QRgb a, QRgb b) {
    const int red = qRed(a) - qRed(b);
    const int green = qGreen(a) - qGreen(b);
    const int blue = qBlue(a) - qBlue(b);
    return 2 * red * red + 4 * green * green + 3 * blue * blue;
}

bool isNearest(QRgb drawn, QRgb shown, const std::vector<QRgb>& table) {
    const int distance = colourDistance(drawn, shown);
    return std::all_of(table.begin(), table.end(),
                       [&](QRgb entry) { return distance <= colourDistance(drawn, entry); });
}

// Whether some colour within kDrawingNoise of drawn in each channel has shown as its nearest.
bool explainedByNoise(QRgb drawn, QRgb shown, const std::vector<QRgb>& table) {
    if (isNearest(drawn, shown, table))
        return true;
    for (int red = -kDrawingNoise; red <= kDrawingNoise; ++red)
        for (int green = -kDrawingNoise; green <= kDrawingNoise; ++green)
            for (int blue = -kDrawingNoise; blue <= kDrawingNoise; ++blue) {
                const QRgb near =
                    qRgb(std::clamp(qRed(drawn) + red, 0, 255), std::clamp(qGreen(drawn) + green, 0, 255),
                         std::clamp(qBlue(drawn) + blue, 0, 255));
                if (isNearest(near, shown, table))
                    return true;
            }
    return false;
}

// The drawing as a viewer of the file sees it: each frame's rectangle shows that frame as drawn,
// the rest what the frames before left there (every frame is left in place).
std::vector<QImage> drawnAsShown(const std::vector<QImage>& drawn, const QByteArray& bytes) {
    GifPicture picture;
    picture.load(bytes);
    std::vector<QImage> shown;
    QImage screen = drawn.front().convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < picture.frameCount() && size_t(k) < drawn.size(); ++k) {
        const GifRect area = picture.frame(k).visible;
        const QImage frame = drawn[size_t(k)].convertToFormat(QImage::Format_RGB32);
        for (int y = area.top; y < area.bottom(); ++y)
            for (int x = area.left; x < area.right(); ++x)
                screen.setPixel(x, y, frame.pixel(x, y));
        shown.push_back(screen);
    }
    return shown;
}

// The colours a picture shows: its table's entries less those no frame uses, such as the one
// that stands at the transparent index.
std::vector<QRgb> shownColours(const DecodedPicture& picture) {
    std::vector<QRgb> colours;
    for (const QImage& frame : picture.frames)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                colours.push_back(frame.pixel(x, y) | 0xff000000u);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

double differingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return static_cast<double>(differing) / (a.width() * a.height());
}
} // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void committedPictureMatchesTheGenerator_data();
    void committedPictureMatchesTheGenerator();
    void partialFramesLeaveNothingStale_data();
    void partialFramesLeaveNothingStale();
    void cellPictureIsASmallAnimationThatFitsACell_data();
    void cellPictureIsASmallAnimationThatFitsACell();
    void winningPictureStandsOutFromThePiece_data();
    void winningPictureStandsOutFromThePiece();
};

void PicturesTest::committedPictureMatchesTheGenerator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("generated");
    QTest::addColumn<std::vector<QImage>>("drawn");
    for (const GeneratedPicture& picture : generatedPictures())
        QTest::addRow("%s", qPrintable(picture.path)) << picture.path << picture.make() << picture.draw();
}

void PicturesTest::committedPictureMatchesTheGenerator() {
    // Guards against pictures that drift from their generator: edited by hand, or the drawing
    // changed without running make_pictures. Compared as kDrawingNoise above says, since the
    // drawing differs a little from one CPU to another.
    QFETCH(QString, path);
    QFETCH(QByteArray, generated);
    QFETCH(std::vector<QImage>, drawn);
    const QByteArray committed = committedFile(path);
    QVERIFY2(!committed.isEmpty(), qPrintable(path + QStringLiteral(" is missing")));
    const QString stale =
        path + QStringLiteral(" is not what the generator draws: %1; run make_pictures on the project root");

    GifPicture kept;
    kept.load(committed);
    GifPicture made;
    made.load(generated);
    QCOMPARE(committed.left(6), generated.left(6));
    QCOMPARE(kept.width(), made.width());
    QCOMPARE(kept.height(), made.height());
    QCOMPARE(kept.loopCount(), made.loopCount());
    QCOMPARE(kept.frameCount(), made.frameCount());
    for (int k = 0; k < kept.frameCount(); ++k) {
        const GifFrameInfo keptFrame = kept.frame(k);
        const GifFrameInfo madeFrame = made.frame(k);
        QVERIFY2(keptFrame.delayCentiseconds == madeFrame.delayCentiseconds &&
                     keptFrame.disposal == madeFrame.disposal && keptFrame.interlaced == madeFrame.interlaced,
                 qPrintable(stale.arg(QStringLiteral("frame %1's delay, disposal or interlacing").arg(k))));
    }

    // The generator's own picture must pass too, or the measure is not the generator's.
    for (const QByteArray& bytes : {generated, committed}) {
        const DecodedPicture picture = decodePicture(bytes);
        QCOMPARE(picture.frames.size(), drawn.size());
        const std::vector<QRgb> table = shownColours(picture);
        const std::vector<QImage> expectedFrames = drawnAsShown(drawn, bytes);
        std::unordered_set<quint64> explained; // pairs of drawn and shown colours found good

        for (size_t k = 0; k < drawn.size(); ++k) {
            const QImage& frame = picture.frames[k];
            QCOMPARE(frame.size(), drawn[k].size());
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb shown = frame.pixel(x, y) | 0xff000000u;
                    const QRgb expected = expectedFrames[k].pixel(x, y) | 0xff000000u;
                    const quint64 pair = quint64(expected) << 32 | shown;
                    if (explained.insert(pair).second && !explainedByNoise(expected, shown, table))
                        QFAIL(qPrintable(stale.arg(QStringLiteral("frame %1 shows %2 at (%3, %4), drawn %5")
                                                       .arg(k)
                                                       .arg(QColor(shown).name(), QString::number(x),
                                                            QString::number(y), QColor(expected).name()))));
                }
        }
    }
}

void PicturesTest::partialFramesLeaveNothingStale_data() {
    committedPictureMatchesTheGenerator_data();
}

void PicturesTest::partialFramesLeaveNothingStale() {
    // A frame repaints only its rectangle; whatever the drawing changes outside it would stay as
    // the frames before left it, as a pixel of the hand did beside the About box's waving frame.
    QFETCH(QString, path);
    QFETCH(QByteArray, generated);
    QFETCH(std::vector<QImage>, drawn);
    const std::vector<QImage> shown = drawnAsShown(drawn, generated);
    QCOMPARE(shown.size(), drawn.size());
    for (size_t k = 0; k < drawn.size(); ++k) {
        const QImage frame = drawn[k].convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb want = frame.pixel(x, y);
                const QRgb got = shown[k].pixel(x, y);
                const int apart =
                    std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                              std::abs(qBlue(want) - qBlue(got))});
                if (apart > kDrawingNoise)
                    QFAIL(qPrintable(QStringLiteral("%1: frame %2 leaves (%3, %4) as %5, drawn %6")
                                         .arg(path)
                                         .arg(k)
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(got).name(), QColor(want).name())));
            }
    }
}

void PicturesTest::cellPictureIsASmallAnimationThatFitsACell_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Side>("side");
    QTest::addRow("yellow piece") << "res/003.gif" << Side::Yellow;
    QTest::addRow("red piece") << "res/032.gif" << Side::Red;
    QTest::addRow("yellow winning") << "res/076.gif" << Side::Yellow;
    QTest::addRow("red winning") << "res/034.gif" << Side::Red;
}

void PicturesTest::cellPictureIsASmallAnimationThatFitsACell() {
    // Guards against a cell picture that does not fit its cell, stands still, shows the wrong
    // side's colour (files swapped) or is too large to read at every move.
    QFETCH(QString, path);
    QFETCH(Side, side);
    const QByteArray bytes = committedFile(path);
    QVERIFY(bytes.size() < kMaxPictureBytes);
    const DecodedPicture picture = decodePicture(bytes);
    QCOMPARE(picture.signature, QByteArray("GIF89a"));
    QCOMPARE(picture.screen, QSize(kCellSize, kCellSize));
    QVERIFY(picture.frames.size() >= 2);
    for (size_t k = 0; k < picture.frames.size(); ++k) {
        QCOMPARE(picture.frames[k].size(), QSize(kCellSize, kCellSize));
        QVERIFY(picture.delaysMs[k] >= kShortestShownDelayMs);
    }
    bool moves = false;
    for (size_t k = 1; k < picture.frames.size(); ++k)
        moves = moves || picture.frames[k] != picture.frames[0];
    QVERIFY(moves);

    const QImage& first = picture.frames.front();
    const int yellow = countPixels(first, &isYellowish);
    const int red = countPixels(first, &isReddish);
    // A winning token sits in a golden ring on a setting of a warm colour, so only a clear
    // majority of the side's own colour is asked of it.
    if (side == Side::Yellow)
        QVERIFY2(yellow > 2 * red && yellow > 1500,
                 qPrintable(QStringLiteral("%1 / %2").arg(yellow).arg(red)));
    else
        QVERIFY2(red > yellow && red > 1500, qPrintable(QStringLiteral("%1 / %2").arg(red).arg(yellow)));
    // The corners are the white of the cell panel, so the board reads as one surface.
    QCOMPARE(QColor(first.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(first.pixel(kCellSize - 1, 0)), QColor(Qt::white));
}

void PicturesTest::winningPictureStandsOutFromThePiece_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("winning");
    QTest::addRow("yellow") << "res/003.gif"
                            << "res/076.gif";
    QTest::addRow("red") << "res/032.gif"
                         << "res/034.gif";
}

void PicturesTest::winningPictureStandsOutFromThePiece() {
    // Guards against a winning line that looks like three ordinary pieces.
    QFETCH(QString, piece);
    QFETCH(QString, winning);
    const DecodedPicture plain = decodePicture(committedFile(piece));
    const DecodedPicture won = decodePicture(committedFile(winning));
    QVERIFY(!plain.frames.empty() && !won.frames.empty());
    QVERIFY(differingShare(plain.frames.front(), won.frames.front()) > 0.4);
}

QTEST_MAIN(PicturesTest)
#include "tst_res_pictures.moc"
