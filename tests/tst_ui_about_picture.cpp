// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GifBlocks.h"
#include "support/PictureDecoding.h"

#include <QFile>
#include <QTest>

namespace {
// Checks the animated GIF built into the program at two levels. The bytes come from the Qt
// resource and go through readGifBlocks, whose result is compared with the expected screen, loop
// and frame table, and through decodePicture, whose images are judged by colour and by change
// between frames. Each test reads the resource anew, so the tests share no state and can run in
// any order.
QByteArray builtInPicture() {
    QFile resource(QStringLiteral(":/about.gif"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

// No pixel counts as both colours: yellow needs red above 200, brown needs it below 190.
bool isYellowish(QRgb colour) {
    return qRed(colour) > 200 && qGreen(colour) > 150 && qBlue(colour) < 120;
}
// For example, (150, 100, 50) passes: 100 is below 150 * 0.8 = 120, 50 is below 100, and red leads
// blue by 100. A grey such as (100, 100, 100) fails at the green test.
bool isBrownish(QRgb colour) {
    return qRed(colour) > 70 && qRed(colour) < 190 && qGreen(colour) < qRed(colour) * 0.8 &&
           qBlue(colour) < qGreen(colour) && qRed(colour) - qBlue(colour) > 40;
}
} // namespace

class AboutPictureTest : public QObject {
    Q_OBJECT
private slots:
    void pictureHasTheBoxLayout();
    // Qt Test pairs this with frameMatchesTheTable by the _data suffix, so both names must change
    // together.
    void frameMatchesTheTable_data();
    void frameMatchesTheTable();
    void pictureDecodesToThirteenFramesOfItsSubject();
};

void AboutPictureTest::pictureHasTheBoxLayout() {
    // Guards against a picture built into the program with the wrong screen, table or loop.
    const GifBlocks gif = readGifBlocks(builtInPicture());
    QVERIFY(gif.complete);
    QCOMPARE(gif.signature, QByteArray("GIF89a"));
    QCOMPARE(gif.width, 100);
    QCOMPARE(gif.height, 90);
    QCOMPARE(gif.globalTableSize, 256);
    QCOMPARE(gif.backgroundIndex, 0);
    // Zero means loop forever; an empty optional would not compare equal to it.
    QCOMPARE(gif.netscapeLoopCount, std::optional<int>(0));
    QCOMPARE(gif.frames.size(), size_t(13));
}

void AboutPictureTest::frameMatchesTheTable_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("delay");
    const QRect whole(1, 0, 99, 90);
    QTest::addRow("0") << 0 << QRect(0, 0, 100, 90) << 0;
    QTest::addRow("1") << 1 << QRect(1, 0, 99, 84) << 0;
    QTest::addRow("2") << 2 << whole << 0;
    QTest::addRow("3") << 3 << whole << 0;
    QTest::addRow("4") << 4 << whole << 0;
    QTest::addRow("5") << 5 << QRect(1, 1, 99, 82) << 0;
    QTest::addRow("6") << 6 << whole << 0;
    QTest::addRow("7") << 7 << whole << 0;
    QTest::addRow("8") << 8 << whole << 0;
    // The delays are in hundredths of a second: 50 + 10 + 50 + 50 from here on make 1.6 seconds a
    // round.
    QTest::addRow("9") << 9 << whole << 50;
    QTest::addRow("10: the mouth") << 10 << QRect(40, 32, 39, 52) << 10;
    QTest::addRow("11: the hand") << 11 << QRect(56, 2, 42, 53) << 50;
    QTest::addRow("12") << 12 << QRect(1, 0, 94, 90) << 50;
}

void AboutPictureTest::frameMatchesTheTable() {
    // Guards against a frame with another place, size, delay or treatment than the box's table.
    QFETCH(int, frame);
    QFETCH(QRect, area);
    QFETCH(int, delay);
    const GifBlocks gif = readGifBlocks(builtInPicture());
    // A failed check returns from the test, so the indexing below stays in range.
    QVERIFY(static_cast<size_t>(frame) < gif.frames.size());
    const GifBlocks::Frame& blocks = gif.frames[static_cast<size_t>(frame)];
    QCOMPARE(QRect(blocks.left, blocks.top, blocks.width, blocks.height), area);
    QCOMPARE(blocks.delayCentiseconds, delay);
    // Disposal 1 leaves a frame in place, so the smaller mouth and hand frames are drawn over what
    // came before.
    QCOMPARE(blocks.disposal, 1);
    QVERIFY(!blocks.transparent);
    QVERIFY(!blocks.interlaced);
    QVERIFY(!blocks.localTable);
}

void AboutPictureTest::pictureDecodesToThirteenFramesOfItsSubject() {
    // Guards against a picture that a reader cannot show, or that shows no yellow face in a
    // brown helmet, or stands still.
    const DecodedPicture picture = decodePicture(builtInPicture());
    QCOMPARE(picture.screen, QSize(100, 90));
    // Must come before front() and the fixed indexes 9 to 11, which need these frames to exist.
    QCOMPARE(picture.frames.size(), size_t(13));
    int yellow = 0, brown = 0;
    const QImage& first = picture.frames.front();
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            yellow += isYellowish(first.pixel(x, y)) ? 1 : 0;
            brown += isBrownish(first.pixel(x, y)) ? 1 : 0;
        }
    QVERIFY2(yellow > 1000, qPrintable(QString::number(yellow)));
    QVERIFY2(brown > 500, qPrintable(QString::number(brown)));
    // The mouth opens widest in frame 10 and the hand waves in frame 11.
    QVERIFY(picture.frames[10] != picture.frames[9]);
    QVERIFY(picture.frames[11] != picture.frames[10]);
}

QTEST_MAIN(AboutPictureTest)
#include "tst_ui_about_picture.moc"
