// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"
#include "fuzz/HostileGifs.h"
#include "support/FloodGif.h"
#include "support/GameFixture.h"
#include "support/GifFixtures.h"
#include "support/ResidentMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

using namespace hostile_gifs;

namespace {
constexpr int kHuge = 65535;
constexpr int kPatternWidth = 128;
constexpr int kPatternRows = 100;

// The colour index at (x, y) of the huge picture's top left corner; the rest is index 2.
int patternIndex(int x, int y) {
    return x < kPatternWidth && y < kPatternRows ? (x / 7 + y / 5) % 4 : 2;
}

// 65535 × 65535 screen and one frame over all of it: a pattern in the top left corner, and
// 4 × 10^9 pixels of one colour in the longest LZW strings, about 3 MB of file.
QByteArray hugePicture() {
    LzwCodes codes(2);
    for (int y = 0; y < kPatternRows; ++y) {
        for (int x = 0; x < kPatternWidth; ++x)
            codes.literal(patternIndex(x, y));
        codes.run(2, kHuge - kPatternWidth);
    }
    codes.run(2, std::uint64_t(kHuge - kPatternRows) * kHuge);
    codes.end();
    return craftGif(kHuge, kHuge, {{0, 0, kHuge, kHuge, 2, codes.subBlocks()}}, gif_fixtures::fourColours());
}

// An animation of 100 × 100 frames of noise, as many as fit in size bytes: every frame's data is
// needed, so nothing of the file can be dropped.
QByteArray noiseAnimation(qint64 size) {
    std::vector<std::uint8_t> noise(100 * 100);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t((i * 2654435761u >> 13) % 256);
    std::vector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(i, 255 - i, (i * 7) & 0xff));
    const GifWriterFrame frame = gif_fixtures::frameOf(0, 0, 100, 100, noise);
    const QByteArray one = writeGif(gif_fixtures::pictureOf(100, 100, {frame}, colours));
    const QByteArray two = writeGif(gif_fixtures::pictureOf(100, 100, {frame, frame}, colours));
    // The second frame's blocks are what two has more than one, just before the trailer.
    const qsizetype block = two.size() - one.size();
    const QByteArray frameBlocks = two.mid(two.size() - 1 - block, block);
    QByteArray animation = one.left(one.size() - 1);
    while (animation.size() + block + 1 <= size)
        animation += frameBlocks;
    animation += char(0x3b);
    return animation;
}

// The number of empty frames after the small first one that make a file of about size bytes.
int floodFrames(qint64 size) {
    return int((size - 100) / 12);
}
} // namespace

class GifHostileMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void hugePictureInCellsCostsOnlyTheVisiblePart();
    void nineCellsOfOnePicture_data();
    void nineCellsOfOnePicture();
};

void GifHostileMemoryTest::hugePictureInCellsCostsOnlyTheVisiblePart() {
    // Composing or decoding a 65535 × 65535 picture whole takes gigabytes; a cell decodes and
    // composes only what its panel shows, and shows the picture's top left as placed and clipped.
    const QByteArray picture = hugePicture();
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), picture);
    game.writePicture(QStringLiteral("032"), picture);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    QCoreApplication::processEvents();

    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    GameFixture::play({5, 4});
    const QImage five = Form1->cellPanel(5)->grab().toImage();
    const QImage four = Form1->cellPanel(4)->grab().toImage();
    const qint64 elapsed = timer.elapsed();
    const qint64 growth = residentBytes() - before;
    qInfo("huge picture: %lld bytes of file; two loads and paints in %lld ms; resident memory %+.1f MB",
          static_cast<long long>(picture.size()), static_cast<long long>(elapsed),
          double(growth) / (1 << 20));

    QVERIFY(dialogs.shown.empty());
    QCOMPARE(Form1->cellView(5)->size(), QSize(kHuge, kHuge));
    QCOMPARE(Form1->cellView(5)->pictureOrigin(), QPoint(0, 0));
    QCOMPARE(Form1->cellView(4)->geometry(), QRect(-8, 0, kHuge, kHuge));
    const std::vector<QRgb> colours = gif_fixtures::fourColours();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            QCOMPARE(five.pixel(x, y), colours[std::size_t(patternIndex(x, y))]);
            // Cell 4's view lies 8 pixels left of its panel.
            QCOMPARE(four.pixel(x, y), colours[std::size_t(patternIndex(x + 8, y))]);
        }
    QVERIFY(Form1->cellView(5)->Image().Picture().decodedBytes() <= 100 * 100);
    QVERIFY2(growth < 32 * 1024 * 1024, "a huge picture must cost a few megabytes at most");
}

void GifHostileMemoryTest::nineCellsOfOnePicture_data() {
    // Nine cells showing one picture hold its bytes and its frame list once; the frame list of the
    // most frames a file can have costs about twice the file.
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<double>("limitPerFileByte"); // resident growth for all nine cells
    const QByteArray small =
        writeGif(gif_fixtures::pictureOf(4, 3, {gif_fixtures::solidFrame(0, 0, 4, 3, 1)}));
    QTest::addRow("largest allowed animation of noise frames") << noiseAnimation(kMaxPictureFileBytes) << 1.5;
    QTest::addRow("largest allowed frame flood")
        << frameFlood(small, floodFrames(kMaxPictureFileBytes)) << 3.5;
    QTest::addRow("2 million empty frames") << frameFlood(small, 2000000) << 3.5;
}

void GifHostileMemoryTest::nineCellsOfOnePicture() {
    QFETCH(QByteArray, picture);
    QFETCH(double, limitPerFileByte);
    QVERIFY(picture.size() <= kMaxPictureFileBytes);
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), picture);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    for (int cell = 1; cell <= kCellCount; ++cell) {
        Form1->cellView(cell)->Image().LoadFromFile(QStringLiteral("res/003.gif"));
        Form1->cellPanel(cell)->grab();
    }
    const qint64 elapsed = timer.elapsed();
    const qint64 growth = residentBytes() - before;
    const GifPicture& first = Form1->cellView(1)->Image().Picture();
    qInfo("nine cells of one %.1f MB picture of %d frames: resident memory %+.1f MB (%.2f times the file), "
          "nine loads in %lld ms",
          inMegabytes(picture.size()), first.frameCount(), inMegabytes(growth),
          double(growth) / double(picture.size()), static_cast<long long>(elapsed));
    QVERIFY(dialogs.shown.empty());
    QVERIFY2(double(growth) < limitPerFileByte * double(picture.size()),
             "nine cells must hold one picture once, its frame list a small multiple of the file");
}

QTEST_MAIN(GifHostileMemoryTest)
#include "tst_gif_hostile_memory.moc"
