// SPDX-License-Identifier: GPL-3.0-or-later
// The codec through its own face: GifPicture, parseGif and the LZW decoder; the toolkit's
// TGIFImage and its messages are tested in tst_toolkit_gif_image.cpp.
#include "GifCompose.h"
#include "GifError.h"
#include "GifLzw.h"
#include "GifPicture.h"
#include "GifReader.h"
#include "support/GifFixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstring>

using namespace gif_fixtures;

Q_DECLARE_METATYPE(GifErrorKind)
Q_DECLARE_METATYPE(GifRect)
Q_DECLARE_METATYPE(LzwStatus)

namespace {
const std::vector<std::uint8_t> kOneFramePixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};

GifPicture loaded(const QByteArray& bytes) {
    GifPicture picture;
    picture.load(bytes);
    return picture;
}

// Image data of codes for a minimum code size of 8, as written by hand, each as wide as a decoder
// reads it: 9 bits after a clear code (256), one more each time the table reaches 1 << width.
// Full sub-blocks, the rest and the terminator.
QByteArray subBlocksOfCodes(const std::vector<std::uint32_t>& codes) {
    QByteArray packed;
    std::uint64_t bits = 0;
    int count = 0;
    int width = 9;
    std::uint32_t nextFree = 257;
    for (const std::uint32_t code : codes) {
        bits |= std::uint64_t(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            packed.append(char(bits & 0xff));
        if (code == 256) {
            width = 9;
            nextFree = 257;
        } else if (nextFree < 4096 && ++nextFree == 1u << width && width < 12) {
            ++width;
        }
    }
    packed.append(char(bits));
    QByteArray blocks;
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks += char(block.size()) + block;
    }
    return blocks + char(0);
}

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}
} // namespace

class GifReaderTest : public QObject {
    Q_OBJECT
private slots:
    void errors_data();
    void errors();
    void versionLettersInAnyCase_data();
    void versionLettersInAnyCase();
    void frameDelayIsClamped_data();
    void frameDelayIsClamped();
    void largestOfSeveralGraphicControlsCounts();
    void commentsPlainTextAndLoopsAreNoFrames();
    void zeroBytesGiveAnEmptyPicture();
    void interlacedRowsComeInPlace_data();
    void interlacedRowsComeInPlace();
    void localTableOverridesGlobal();
    void backgroundColourNeedsIndexInsideGlobalTable_data();
    void backgroundColourNeedsIndexInsideGlobalTable();
    void damagedDataTakesIndexZero_data();
    void damagedDataTakesIndexZero();
    void frameOutsideTheScreenIsClipped();
    void largeImageWithTableResetsMatchesQt();
    void imageDataRunsToItsTerminatorOrTheCut_data();
    void imageDataRunsToItsTerminatorOrTheCut();
    void onlyFirstFrameIsDecodedAtLoad();
    void lzwCarriesStringsAcrossRuns_data();
    void lzwCarriesStringsAcrossRuns();
    void lzwCodesJustBeforeTheCodesWiden_data();
    void lzwCodesJustBeforeTheCodesWiden();
    void lzwStopsAtDamageAmidLongData_data();
    void lzwStopsAtDamageAmidLongData();
    void areaOfAFrameIsItsPartOfTheWhole_data();
    void areaOfAFrameIsItsPartOfTheWhole();
    void cutFrameKeepsNothingOfTheFrameBefore_data();
    void cutFrameKeepsNothingOfTheFrameBefore();
    void framesBeyondTheBudgetAreDrawnStraight_data();
    void framesBeyondTheBudgetAreDrawnStraight();
    void stillIsDrawnStraightOnce_data();
    void stillIsDrawnStraightOnce();
};

void GifReaderTest::errors_data() {
    // Each of the reader's errors with a trigger: its kind, the byte it names and its words.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<GifErrorKind>("kind");
    QTest::addColumn<int>("offendingByte");
    QTest::addColumn<QString>("message");
    const QString unknownVersion = QStringLiteral("Unknown GIF version");
    const GifErrorKind version = GifErrorKind::UnknownVersion;
    const GifErrorKind extension = GifErrorKind::UnrecognizedExtension;
    const GifErrorKind stray = GifErrorKind::StrayByte;
    QTest::addRow("not a GIF") << QByteArray("Hello, world! This is no picture.") << version << 0
                               << unknownVersion;
    QTest::addRow("version 88a") << QByteArray("GIF88a").append(oneFrameGif().mid(6)) << version << 0
                                 << unknownVersion;
    QTest::addRow("signature JIF") << QByteArray("JIF89a").append(oneFrameGif().mid(6)) << version << 0
                                   << unknownVersion;
    // 0x18 is '8' but for the letters' case bit: the digits are compared exactly.
    QByteArray controlForDigit = QByteArray("GIF89a").append(oneFrameGif().mid(6));
    controlForDigit[3] = '\x18';
    QTest::addRow("version \\x189a") << controlForDigit << version << 0 << unknownVersion;
    QTest::addRow("only the signature") << QByteArray("GIF") << version << 0 << unknownVersion;
    QTest::addRow("extension 2a") << withBlocksBeforeFrame(bytesOf({0x21, 0x2a, 0x01, 0x00, 0x00}))
                                  << extension << 0x2a << QStringLiteral("Unrecognized extension block: 2a");
    QTest::addRow("extension 00") << withBlocksBeforeFrame(bytesOf({0x21, 0x00, 0x00})) << extension << 0x00
                                  << QStringLiteral("Unrecognized extension block: 00");
    QTest::addRow("extension f8") << withBlocksBeforeFrame(bytesOf({0x21, 0xf8})) << extension << 0xf8
                                  << QStringLiteral("Unrecognized extension block: f8");
    QTest::addRow("stray zero before a frame")
        << withBlocksBeforeFrame(bytesOf({0x00})) << stray << 0x00 << QStringLiteral("Stream read error");
    QByteArray strayAfterFrame = oneFrameGif();
    strayAfterFrame.insert(strayAfterFrame.size() - 1, 'x');
    QTest::addRow("stray byte before the trailer")
        << strayAfterFrame << stray << int('x') << QStringLiteral("Stream read error");
}

void GifReaderTest::errors() {
    QFETCH(QByteArray, bytes);
    QFETCH(GifErrorKind, kind);
    QFETCH(int, offendingByte);
    QFETCH(QString, message);
    GifPicture picture = loaded(oneFrameGif());
    try {
        picture.load(bytes);
        QFAIL("no error");
    } catch (const GifError& error) {
        QCOMPARE(error.kind(), kind);
        QCOMPARE(int(error.offendingByte()), offendingByte);
        QCOMPARE(gifErrorMessage(error), message);
    }
    QVERIFY(picture.isEmpty());
}

void GifReaderTest::versionLettersInAnyCase_data() {
    QTest::addColumn<QByteArray>("signature");
    for (const char* signature : {"GIF89a", "GIF87a", "gif89a", "GiF87A", "gIf89A"})
        QTest::addRow("%s", signature) << QByteArray(signature);
}

void GifReaderTest::versionLettersInAnyCase() {
    // A reader that compares the letters exactly refuses pictures other programs accept.
    QFETCH(QByteArray, signature);
    const GifPicture image = loaded(QByteArray(signature).append(oneFrameGif().mid(6)));
    QCOMPARE(image.frameCount(), 1);
    QCOMPARE(image.width(), 4);
    QCOMPARE(image.height(), 3);
}

void GifReaderTest::frameDelayIsClamped_data() {
    QTest::addColumn<int>("centiseconds");
    QTest::addColumn<int>("milliseconds");
    QTest::addRow("0") << 0 << 50;
    QTest::addRow("1") << 1 << 50;
    QTest::addRow("5") << 5 << 50;
    QTest::addRow("6") << 6 << 60;
    QTest::addRow("100") << 100 << 1000;
    QTest::addRow("1000") << 1000 << 10000;
    QTest::addRow("1001") << 1001 << 10000;
    QTest::addRow("65535") << 65535 << 10000;
}

void GifReaderTest::frameDelayIsClamped() {
    QFETCH(int, centiseconds);
    QFETCH(int, milliseconds);
    const GifPicture image = loaded(writeGif(pictureOf(1, 1, {solidFrame(0, 0, 1, 1, 0, centiseconds)})));
    QCOMPARE(image.frame(0).delayCentiseconds, centiseconds);
    QCOMPARE(image.frameDelay(0), milliseconds);
}

void GifReaderTest::largestOfSeveralGraphicControlsCounts() {
    // Guards against taking the first or the last delay where several controls precede a frame.
    // The frame's own control (written by the writer) says 10 hundredths; two more come first.
    const QByteArray controls = bytesOf({0x21, 0xf9, 0x04, 0x00, 0x2c, 0x01, 0x00, 0x00,   // 300
                                         0x21, 0xf9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00}); // 5
    GifWriterPicture picture =
        pictureOf(4, 3, {solidFrame(0, 0, 4, 3, 1, 10, 2, 3), solidFrame(0, 0, 4, 3, 2, 7)});
    QByteArray bytes = writeGif(picture);
    bytes.insert(25, controls);
    const GifPicture image = loaded(bytes);
    QCOMPARE(image.frameCount(), 2);
    QCOMPARE(image.frame(0).delayCentiseconds, 300);
    QCOMPARE(image.frameDelay(0), 3000);
    // Disposal and transparency are the nearest control's.
    QCOMPARE(image.frame(0).disposal, 2);
    QCOMPARE(image.frame(0).transparentIndex, 3);
    // The controls do not carry over to the next frame.
    QCOMPARE(image.frame(1).delayCentiseconds, 7);
    QCOMPARE(image.frame(1).transparentIndex, -1);
}

void GifReaderTest::commentsPlainTextAndLoopsAreNoFrames() {
    // Comments, plain text and application blocks must be skipped whole, and a loop count read.
    QByteArray blocks = bytesOf({0x21, 0xfe, 0x05}).append("hello").append('\0');
    blocks += bytesOf({0x21, 0x01, 0x0c, 0, 0, 0, 0, 4, 0, 3, 0, 1, 1, 1, 0, 0x02}).append("hi").append('\0');
    blocks +=
        bytesOf({0x21, 0xff, 0x0b}).append("NETSCAPE2.0").append(bytesOf({0x03, 0x01, 0x01, 0x00, 0x00}));
    blocks += bytesOf({0x21, 0xff, 0x0b}).append("XMP DataXMP").append(bytesOf({0x02, 'a', 'b', 0x00}));
    const GifPicture image = loaded(withBlocksBeforeFrame(blocks));
    QCOMPARE(image.frameCount(), 1);
    QCOMPARE(image.framePixels(0), kOneFramePixels);
    QCOMPARE(image.loopCount(), std::optional<int>(1));
}

void GifReaderTest::zeroBytesGiveAnEmptyPicture() {
    GifPicture picture = loaded(oneFrameGif());
    picture.load(QByteArray());
    QVERIFY(picture.isEmpty());
    QCOMPARE(picture.frameCount(), 0);
}

void GifReaderTest::interlacedRowsComeInPlace_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("screenHeight");
    for (int height : {1, 2, 3, 5, 8, 9, 13, 17})
        QTest::addRow("%d rows", height) << height << height;
    QTest::addRow("13 rows, 6 on screen") << 13 << 6;
}

void GifReaderTest::interlacedRowsComeInPlace() {
    // Interlaced rows arrive in four passes; each must land on its own row, also when the frame
    // is cut by the bottom of the screen.
    QFETCH(int, height);
    QFETCH(int, screenHeight);
    const int width = 3;
    std::vector<std::uint8_t> pixels;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint8_t((row * 7 + x) % 16));
    GifWriterFrame frame = frameOf(0, 0, width, height, pixels);
    frame.interlaced = true;
    std::vector<QRgb> colours(16, kBlack);
    const GifPicture image = loaded(writeGif(pictureOf(width, screenHeight, {frame}, colours)));
    QVERIFY(image.frame(0).interlaced);
    pixels.resize(std::size_t(width) * std::size_t(std::min(height, screenHeight)));
    QCOMPARE(image.framePixels(0), pixels);
}

void GifReaderTest::localTableOverridesGlobal() {
    GifWriterFrame second = solidFrame(0, 0, 4, 3, 1);
    second.localColours = {kBlack, kWhite};
    const GifPicture image = loaded(writeGif(pictureOf(4, 3, {solidFrame(0, 0, 4, 3, 1), second})));
    QCOMPARE(image.framePixels(1), std::vector<std::uint8_t>(12, 1));
    // Index 1 is green in the global table and white in the second frame's own.
    GifComposer composer;
    const GifRect screen{0, 0, 4, 3};
    const auto allOf = [](const GifCanvas& canvas, QRgb colour) {
        return std::all_of(canvas.pixels.begin(), canvas.pixels.end(),
                           [&](QRgb pixel) { return pixel == colour; });
    };
    QVERIFY(allOf(composer.compose(image, 0, screen, kGrey), kGreen));
    QVERIFY(allOf(composer.compose(image, 1, screen, kGrey), kWhite));
}

void GifReaderTest::backgroundColourNeedsIndexInsideGlobalTable_data() {
    QTest::addColumn<bool>("globalTable");
    QTest::addColumn<int>("backgroundIndex");
    QTest::addColumn<bool>("hasBackground");
    QTest::addRow("index 2 of 4") << true << 2 << true;
    QTest::addRow("index 4 of 4") << true << 4 << false;
    QTest::addRow("no global table") << false << 0 << false;
}

void GifReaderTest::backgroundColourNeedsIndexInsideGlobalTable() {
    QFETCH(bool, globalTable);
    QFETCH(int, backgroundIndex);
    QFETCH(bool, hasBackground);
    GifWriterFrame frame = solidFrame(0, 0, 1, 1, 0);
    if (!globalTable)
        frame.localColours = fourColours();
    GifWriterPicture picture = pictureOf(1, 1, {frame}, globalTable ? fourColours() : std::vector<QRgb>{});
    picture.backgroundIndex = backgroundIndex;
    const GifPicture image = loaded(writeGif(picture));
    QCOMPARE(image.backgroundColour().has_value(), hasBackground);
    if (hasBackground)
        QCOMPARE(*image.backgroundColour(), kBlue);
}

void GifReaderTest::damagedDataTakesIndexZero_data() {
    // Image data that cannot be decoded is no error; what is missing takes index 0.
    QTest::addColumn<QByteArray>("imageData"); // code size and sub-blocks
    QTest::addColumn<std::vector<std::uint8_t>>("pixels");
    // Codes of 3 bits, lowest first: clear (4), 1, then 7, which is not yet in the table.
    QTest::addRow("code beyond the table")
        << bytesOf({0x02, 0x02, 0xcc, 0x01, 0x00}) << std::vector<std::uint8_t>{1, 0, 0, 0};
    // Clear, then 5 (the end code): nothing decoded at all.
    QTest::addRow("end code at once")
        << bytesOf({0x02, 0x01, 0x2c, 0x00}) << std::vector<std::uint8_t>{0, 0, 0, 0};
    // Clear, 1, then the sub-blocks stop inside the next code.
    QTest::addRow("cut inside a code")
        << bytesOf({0x02, 0x01, 0x4c, 0x00}) << std::vector<std::uint8_t>{1, 0, 0, 0};
    // Clear, then 6: a table code as the first code after a clear.
    QTest::addRow("table code after clear")
        << bytesOf({0x02, 0x01, 0x34, 0x00}) << std::vector<std::uint8_t>{0, 0, 0, 0};
    QTest::addRow("code size 0") << bytesOf({0x00, 0x01, 0xff, 0x00})
                                 << std::vector<std::uint8_t>{0, 0, 0, 0};
    QTest::addRow("code size 12") << bytesOf({0x0c, 0x01, 0xff, 0x00})
                                  << std::vector<std::uint8_t>{0, 0, 0, 0};
}

void GifReaderTest::damagedDataTakesIndexZero() {
    QFETCH(QByteArray, imageData);
    QFETCH(std::vector<std::uint8_t>, pixels);
    // A 4 × 1 picture whose image data is replaced by the row's bytes.
    QByteArray bytes = writeGif(pictureOf(4, 1, {solidFrame(0, 0, 4, 1, 2)}));
    QCOMPARE(quint8(bytes[33]), quint8(0x2c));
    bytes = bytes.left(43) + imageData + QByteArray(1, 0x3b);
    const GifPicture image = loaded(bytes);
    QCOMPARE(image.frameCount(), 1);
    QCOMPARE(image.framePixels(0), pixels);
}

void GifReaderTest::frameOutsideTheScreenIsClipped() {
    // Only what lies on the logical screen is kept, with the right rows and columns.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.push_back(std::uint8_t(i));
    std::vector<QRgb> colours(16, kBlack);
    const GifPicture image = loaded(
        writeGif(pictureOf(5, 4, {frameOf(3, 1, 4, 4, pixels), frameOf(9, 9, 4, 4, pixels)}, colours)));
    QCOMPARE(image.frame(0).bounds, (GifRect{3, 1, 4, 4}));
    QCOMPARE(image.frame(0).visible, (GifRect{3, 1, 2, 3}));
    QCOMPARE(image.framePixels(0), (std::vector<std::uint8_t>{0, 1, 4, 5, 8, 9}));
    QVERIFY(image.frame(1).visible.isEmpty());
    QVERIFY(image.framePixels(1).empty());
}

void GifReaderTest::largeImageWithTableResetsMatchesQt() {
    // A picture big and noisy enough to fill the string table several times must decode the
    // same as Qt's own reader decodes it.
    const int width = 301;
    const int height = 203;
    std::vector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(i, 255 - i, (i * 37) & 0xff));
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    QRandomGenerator random(42);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i % 3 == 0 ? random.bounded(256) : (i / 7) % 256);
    const QByteArray bytes =
        writeGif(pictureOf(width, height, {frameOf(0, 0, width, height, pixels)}, colours));
    const GifPicture image = loaded(bytes);
    QCOMPARE(image.framePixels(0), pixels);

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    const QImage theirs = reader.read();
    if (theirs.isNull())
        QSKIP("Qt's GIF plugin is not installed");
    for (int y = 0; y < height; y += 17)
        for (int x = 0; x < width; ++x)
            QCOMPARE(theirs.pixel(x, y) | 0xff000000, colours[pixels[std::size_t(y) * width + x]]);
}

void GifReaderTest::imageDataRunsToItsTerminatorOrTheCut_data() {
    // The block walk takes full sub-blocks eight at a time: a cut anywhere in or after such a run
    // must still end the data at the cut, and whole data at its terminator.
    QTest::addColumn<int>("cut"); // bytes of image data left, -1 for the whole file
    QTest::addRow("whole") << -1;
    for (const int cut : {1, 255, 256, 257, 8 * 256 - 1, 8 * 256, 8 * 256 + 1, 9 * 256 + 100, 16 * 256 + 3})
        QTest::addRow("cut after %d bytes", cut) << cut;
}

void GifReaderTest::imageDataRunsToItsTerminatorOrTheCut() {
    QFETCH(int, cut);
    std::vector<std::uint8_t> pixels(200 * 200);
    QRandomGenerator noise(3);
    for (std::uint8_t& pixel : pixels)
        pixel = std::uint8_t(noise.bounded(4));
    const QByteArray bytes = writeGif(pictureOf(200, 200, {frameOf(0, 0, 200, 200, pixels)}));
    const auto span = [](const QByteArray& data) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                             std::size_t(data.size()));
    };
    const GifFile whole = parseGif(span(bytes));
    QCOMPARE(whole.frames.size(), std::size_t(1));
    const std::size_t offset = whole.frames[0].imageDataOffset;
    // Up to and with the terminator; only the trailer follows.
    QCOMPARE(offset + whole.frames[0].imageDataSize, std::size_t(bytes.size()) - 1);
    QVERIFY(whole.frames[0].imageDataSize > 17 * 256);
    if (cut < 0)
        return;
    const GifFile cutShort = parseGif(span(bytes.left(qsizetype(offset) + cut)));
    QCOMPARE(cutShort.frames.size(), std::size_t(1));
    QCOMPARE(cutShort.frames[0].imageDataSize, std::uint32_t(cut));
}

void GifReaderTest::onlyFirstFrameIsDecodedAtLoad() {
    // A load decodes the first frame alone; every other frame is decoded when first asked for,
    // and once.
    const GifPicture image = loaded(animationGif(8, 8, 3, 5));
    QCOMPARE(image.framesDecoded(), std::uint64_t(1));
    QCOMPARE(image.framePixels(0), std::vector<std::uint8_t>(64, 0));
    QCOMPARE(image.framesDecoded(), std::uint64_t(1));
    QCOMPARE(image.framePixels(2), std::vector<std::uint8_t>(64, 2));
    QCOMPARE(image.framePixels(2), std::vector<std::uint8_t>(64, 2));
    QCOMPARE(image.framesDecoded(), std::uint64_t(2));
}

void GifReaderTest::lzwCarriesStringsAcrossRuns_data() {
    QTest::addColumn<std::vector<std::uint8_t>>("pixels");
    QTest::addColumn<int>("codeSize");
    QTest::addColumn<int>("step");
    // One colour makes strings up to thousands of bytes long; noise makes a full table and
    // clear codes; the steps cut strings at every offset within and across 8-byte chunks.
    const std::vector<std::uint8_t> run(5000, 3);
    std::vector<std::uint8_t> mixed;
    QRandomGenerator noise(7);
    for (int i = 0; i < 30000; ++i)
        mixed.push_back(i % 3000 < 1500 ? std::uint8_t(noise.bounded(256)) : std::uint8_t(i / 3000));
    for (const int step : {1, 7, 9, 64, 4095})
        QTest::addRow("run, %d at a time", step) << run << 2 << step;
    for (const int step : {1, 13, 1000})
        QTest::addRow("noise and runs, %d at a time", step) << mixed << 8 << step;
    // One colour until the table is full: the 12-bit codes' blocks write strings of up to
    // 4,085 bytes, as much past the wanted pixels as any block can.
    const std::vector<std::uint8_t> longest(4085 * 4086 / 2 + 5000, 1);
    for (const int step : {4091, 65536})
        QTest::addRow("the longest strings, %d at a time", step) << longest << 2 << step;
    // Noise in all the colours of each code size, with runs between, fills and clears the table
    // at every width up to 12; runs of a few pixels end the blocks at every point of a width.
    for (int codeSize = 2; codeSize <= 11; ++codeSize) {
        QRandomGenerator colours{quint32(codeSize)};
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 40000; ++i)
            pixels.push_back(i % 4000 < 3000 ? std::uint8_t(colours.bounded(1 << codeSize))
                                             : std::uint8_t(i / 4000 % (1 << codeSize)));
        for (const int step : {7, 40000})
            QTest::addRow("code size %d, %d at a time", codeSize, step) << pixels << codeSize << step;
    }
}

void GifReaderTest::lzwCarriesStringsAcrossRuns() {
    // Strings run past the wanted pixels, up to the room given for them, and are carried into the
    // next run: none may be lost, and nothing is written at or beyond the capacity.
    QFETCH(std::vector<std::uint8_t>, pixels);
    QFETCH(int, codeSize);
    QFETCH(int, step);
    const QByteArray blocks = encodeLzwSubBlocks(pixels, codeSize);
    LzwDecoder decoder(
        {reinterpret_cast<const std::uint8_t*>(blocks.constData()), std::size_t(blocks.size())}, codeSize);
    const std::size_t capacity = std::size_t(step) + LzwDecoder::kSlack;
    // Bytes past the capacity, as many as a block of the longest strings could write.
    constexpr std::uint8_t kGuard = 0xa5; // no colour of the rows
    const std::vector<std::uint8_t> guard(8 * gif_format::kMaxCodes, kGuard);
    std::vector<std::uint8_t> buffer(capacity + guard.size(), kGuard);
    std::vector<std::uint8_t> out;
    std::size_t have = 0;
    LzwResult result;
    do {
        result = decoder.decode(buffer.data(), have, std::size_t(step), capacity);
        QVERIFY(std::equal(guard.begin(), guard.end(), buffer.begin() + std::ptrdiff_t(capacity)));
        const std::size_t taken = std::min(result.written, std::size_t(step));
        out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(taken));
        std::memmove(buffer.data(), buffer.data() + taken, result.written - taken);
        have = result.written - taken;
    } while (result.status == LzwStatus::Ok);
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(have));
    QCOMPARE(result.status, LzwStatus::Finished);
    QCOMPARE(out, pixels);
}

void GifReaderTest::lzwCodesJustBeforeTheCodesWiden_data() {
    // A clear, then single colours until the table is a few entries short of 512, where the 9-bit
    // codes widen, then a code of each kind that ends or restarts the decoding, or the entry being
    // added, then more colours, so that the codes left before the widening are read as such, not
    // as the data's last few codes: in the last block of the width (249), or after it, where the
    // codes go one by one (253, 254).
    QTest::addColumn<std::vector<std::uint32_t>>("codes");
    QTest::addColumn<std::vector<std::uint8_t>>("pixels");
    QTest::addColumn<LzwStatus>("status");
    for (const int colours : {249, 253, 254}) {
        std::vector<std::uint32_t> codes{256};
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < colours; ++i) {
            codes.push_back(std::uint32_t(i % 200));
            pixels.push_back(std::uint8_t(i % 200));
        }
        const std::uint32_t nextFree = 257 + std::uint32_t(colours);
        std::vector<std::uint32_t> after;
        std::vector<std::uint8_t> afterPixels;
        for (std::uint32_t colour = 0; colour < 20; ++colour) {
            after.push_back(colour + 7);
            afterPixels.push_back(std::uint8_t(colour + 7));
        }
        const auto with = [&](std::initializer_list<std::uint32_t> between, bool end) {
            std::vector<std::uint32_t> all = codes;
            all.insert(all.end(), between);
            all.insert(all.end(), after.begin(), after.end());
            if (end)
                all.push_back(257);
            return all;
        };
        if (nextFree < 511) // no 9-bit code lies past the last entry
            QTest::addRow("%d colours, a code past the last entry", colours)
                << with({511}, true) << pixels << LzwStatus::Damaged;
        QTest::addRow("%d colours, the end code", colours)
            << with({257}, false) << pixels << LzwStatus::Finished;
        std::vector<std::uint8_t> restarted = pixels;
        restarted.insert(restarted.end(), afterPixels.begin(), afterPixels.end());
        QTest::addRow("%d colours, a clear code", colours)
            << with({256}, true) << restarted << LzwStatus::Finished;
        std::vector<std::uint8_t> twice = pixels;
        twice.insert(twice.end(), 2, pixels.back());
        twice.insert(twice.end(), afterPixels.begin(), afterPixels.end());
        QTest::addRow("%d colours, the entry being added", colours)
            << with({nextFree}, true) << twice << LzwStatus::Finished;
    }
}

void GifReaderTest::lzwCodesJustBeforeTheCodesWiden() {
    QFETCH(std::vector<std::uint32_t>, codes);
    QFETCH(std::vector<std::uint8_t>, pixels);
    QFETCH(LzwStatus, status);
    const QByteArray blocks = subBlocksOfCodes(codes);
    LzwDecoder decoder(bytesOf(blocks), 8);
    std::vector<std::uint8_t> buffer(1000 + LzwDecoder::kSlack);
    const LzwResult result = decoder.decode(buffer.data(), 0, 1000, buffer.size());
    QCOMPARE(result.status, status);
    QCOMPARE(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + std::ptrdiff_t(result.written)),
             pixels);
}

void GifReaderTest::lzwStopsAtDamageAmidLongData_data() {
    // 9-bit codes: a clear, forty colours (each adds an entry), then a code past the last entry
    // added, then more colours. Decoding stops at the bad code, well inside the data, also where
    // that entry held a string before a clear code or in an earlier frame's table.
    QTest::addColumn<std::vector<std::uint32_t>>("codes");
    QTest::addColumn<std::size_t>("written");
    QTest::addColumn<bool>("afterAFullTable");
    std::vector<std::uint32_t> forty{256};
    for (std::uint32_t colour = 0; colour < 40; ++colour)
        forty.push_back(colour);
    const std::vector<std::uint32_t> more(40, 5);
    const auto joined = [](std::vector<std::uint32_t> codes, std::initializer_list<std::uint32_t> between,
                           const std::vector<std::uint32_t>& after) {
        codes.insert(codes.end(), between);
        codes.insert(codes.end(), after.begin(), after.end());
        return codes;
    };
    const std::vector<std::uint32_t> pastTheLast = joined(forty, {257 + 40 + 1}, more);
    QTest::addRow("a code past the last entry") << pastTheLast << std::size_t(40) << false;
    QTest::addRow("the same after another frame's full table") << pastTheLast << std::size_t(40) << true;
    QTest::addRow("an entry added before a clear code")
        << joined(forty, {256, 1, 2, 290}, more) << std::size_t(42) << false;
}

void GifReaderTest::lzwStopsAtDamageAmidLongData() {
    QFETCH(std::vector<std::uint32_t>, codes);
    QFETCH(std::size_t, written);
    QFETCH(bool, afterAFullTable);
    if (afterAFullTable) {
        // The decoders of one thread share their table: this one leaves it full of strings.
        std::vector<std::uint8_t> noise;
        QRandomGenerator colours{1};
        for (int i = 0; i < 20000; ++i)
            noise.push_back(std::uint8_t(colours.bounded(256)));
        const QByteArray blocks = encodeLzwSubBlocks(noise, 8);
        LzwDecoder earlier(bytesOf(blocks), 8);
        std::vector<std::uint8_t> buffer(noise.size() + LzwDecoder::kSlack);
        QCOMPARE(earlier.decode(buffer.data(), 0, noise.size(), buffer.size()).status, LzwStatus::Ok);
    }
    const QByteArray blocks = subBlocksOfCodes(codes);
    LzwDecoder decoder(bytesOf(blocks), 8);
    std::vector<std::uint8_t> buffer(200 + LzwDecoder::kSlack);
    const LzwResult result = decoder.decode(buffer.data(), 0, 200, buffer.size());
    QCOMPARE(result.status, LzwStatus::Damaged);
    QCOMPARE(result.written, written);
    QCOMPARE(buffer[0], std::uint8_t(0));
    QCOMPARE(buffer[39], std::uint8_t(39));
}

void GifReaderTest::areaOfAFrameIsItsPartOfTheWhole_data() {
    // Rows outside the area are passed without being written, code by code; strings cross from
    // passed rows into kept ones and back, the table fills and is cleared, and the data may stop
    // anywhere. Whatever the area, its pixels are those of the whole frame.
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<int>("codeSize");
    QTest::addColumn<int>("cut");   // bytes cut off the image data; -1: a damaged code instead
    QTest::addColumn<int>("width"); // wide: most of a row can lie right of the area
    for (const int width : {173, 1400})
        for (const bool interlaced : {false, true})
            for (const int codeSize : {2, 8})
                for (const int cut : {0, 37, 400, -1})
                    QTest::addRow("%d wide, %s, code size %d, %s", width,
                                  interlaced ? "interlaced" : "in order", codeSize,
                                  cut > 0    ? qPrintable(QStringLiteral("%1 bytes cut").arg(cut))
                                  : cut == 0 ? "whole"
                                             : "damaged")
                        << interlaced << codeSize << cut << width;
}

void GifReaderTest::areaOfAFrameIsItsPartOfTheWhole() {
    QFETCH(bool, interlaced);
    QFETCH(int, codeSize);
    QFETCH(int, cut);
    QFETCH(int, width);
    QRandomGenerator random(std::uint32_t(codeSize * 10 + (interlaced ? 1 : 0) + cut * 100 + width));
    const int height = 211;
    // Runs of random lengths, long ones among them, so that strings grow to hundreds of pixels.
    std::vector<std::uint8_t> pixels;
    const int colours = 1 << codeSize;
    while (pixels.size() < std::size_t(width * height)) {
        const int run = random.bounded(8) == 0 ? random.bounded(1, 2000) : random.bounded(1, 6);
        pixels.insert(pixels.end(), std::size_t(run), std::uint8_t(random.bounded(std::min(colours, 4))));
    }
    pixels.resize(std::size_t(width * height));
    GifWriterFrame frame = frameOf(3, 2, width, height, pixels);
    frame.interlaced = interlaced;
    QByteArray gif =
        writeGif(pictureOf(width + 7, 215, {frame}, std::vector<QRgb>(std::size_t(colours), kBlack)));
    const GifFile file =
        parseGif({reinterpret_cast<const std::uint8_t*>(gif.constData()), std::size_t(gif.size())});
    GifFrameInfo info = file.frame(0);
    auto* data = reinterpret_cast<std::uint8_t*>(gif.data());
    if (cut > 0) {
        info.imageDataSize -= std::size_t(cut);
    } else if (cut < 0) {
        // A code far past the table, some way into the data.
        data[info.imageDataOffset + 300] = 0xff;
        data[info.imageDataOffset + 301] = 0xff;
    }
    const std::span<const std::uint8_t> bytes(data, std::size_t(gif.size()));
    const GifRect whole = info.visible;
    const std::vector<std::uint8_t> all = decodeFramePixels(bytes, info, whole);
    for (int n = 0; n < 40; ++n) {
        const int left = random.bounded(whole.right());
        const int top = random.bounded(whole.bottom());
        const GifRect area{left, top, 1 + random.bounded(n % 3 == 0 ? 100 : whole.right() - left),
                           1 + random.bounded(n % 2 == 0 ? 4 : whole.bottom() - top)};
        const GifRect kept = whole.intersected(area);
        std::vector<std::uint8_t> expected;
        for (int y = kept.top; y < kept.bottom(); ++y)
            for (int x = kept.left; x < kept.right(); ++x)
                expected.push_back(all[std::size_t((y - whole.top) * whole.width + (x - whole.left))]);
        const std::vector<std::uint8_t> part = decodeFramePixels(bytes, info, area);
        QVERIFY2(part == expected, qPrintable(QStringLiteral("area %1, %2, %3 × %4")
                                                  .arg(area.left)
                                                  .arg(area.top)
                                                  .arg(area.width)
                                                  .arg(area.height)));
    }
}

void GifReaderTest::cutFrameKeepsNothingOfTheFrameBefore_data() {
    // Frames are decoded through rows that the next frame reuses without clearing them: what a
    // cut-short frame lacks must still be index 0, never what the frame before left there.
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("screenWidth");
    QTest::addRow("small, in order") << false << 60 << 60;
    QTest::addRow("interlaced") << true << 60 << 60;
    QTest::addRow("clipped") << false << 60 << 40;
    QTest::addRow("clipped, interlaced") << true << 60 << 40;
    QTest::addRow("clipped to a narrow part of wide rows") << false << 1400 << 40;
}

void GifReaderTest::cutFrameKeepsNothingOfTheFrameBefore() {
    QFETCH(bool, interlaced);
    QFETCH(int, width);
    QFETCH(int, screenWidth);
    const int height = 50;
    const auto decoded = [&](std::uint8_t index, std::size_t cut) {
        GifWriterFrame frame = solidFrame(0, 0, width, height, index);
        frame.interlaced = interlaced;
        const QByteArray gif = writeGif(pictureOf(screenWidth, height, {frame}));
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(gif.constData()),
                                                  std::size_t(gif.size()));
        GifFrameInfo info = parseGif(bytes).frame(0);
        info.imageDataSize -= std::min(info.imageDataSize, cut);
        return decodeFramePixels(bytes, info, info.visible);
    };
    const std::vector<std::uint8_t> before = decoded(3, 0);
    QCOMPARE(before, std::vector<std::uint8_t>(std::size_t(screenWidth * height), 3));
    const std::vector<std::uint8_t> cut = decoded(1, 6);
    QCOMPARE(cut.size(), before.size());
    QCOMPARE(cut.front(), std::uint8_t(1));
    QCOMPARE(cut.back(), std::uint8_t(0));
    for (const std::uint8_t pixel : cut)
        QVERIFY2(pixel < 2, qPrintable(QStringLiteral("index %1").arg(pixel)));
}

void GifReaderTest::framesBeyondTheBudgetAreDrawnStraight_data() {
    // A picture whose frames do not all fit its budget keeps none but the first, decoded at
    // load: the others go from their data straight into the canvas, through a cursor over their
    // rows. What it draws must be what a picture that keeps every frame draws.
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<GifRect>("bounds"); // of the second frame
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<int>("cut"); // bytes cut off the file's end, inside the second frame's data
    QTest::addColumn<GifRect>("area");
    const GifRect screen{0, 0, 60, 50};
    QTest::addRow("in order") << 60 << screen << false << -1 << 0 << screen;
    QTest::addRow("interlaced") << 60 << screen << true << -1 << 0 << screen;
    QTest::addRow("past the screen's edges") << 60 << GifRect{30, 20, 60, 50} << false << -1 << 0 << screen;
    QTest::addRow("interlaced, past the edges") << 60 << GifRect{30, 20, 60, 50} << true << -1 << 0 << screen;
    QTest::addRow("interlaced, cut short") << 60 << screen << true << -1 << 60 << screen;
    QTest::addRow("in order, cut short") << 60 << screen << false << -1 << 60 << screen;
    QTest::addRow("transparent index 0, cut short")
        << 60 << GifRect{5, 5, 40, 40} << false << 0 << 40 << screen;
    QTest::addRow("transparent, interlaced") << 60 << GifRect{5, 5, 40, 40} << true << 2 << 0 << screen;
    QTest::addRow("a part of the screen") << 60 << screen << false << -1 << 0 << GifRect{10, 10, 20, 15};
    QTest::addRow("interlaced, a part") << 60 << screen << true << -1 << 0 << GifRect{10, 13, 20, 15};
    QTest::addRow("a narrow part of wide rows")
        << 1400 << GifRect{0, 0, 1400, 50} << false << -1 << 0 << GifRect{700, 3, 20, 40};
    QTest::addRow("a narrow part of wide rows, interlaced, cut short")
        << 1400 << GifRect{0, 0, 1400, 50} << true << -1 << 200 << GifRect{700, 3, 20, 40};
}

namespace {
// A frame at bounds whose indices below colours change from pixel to pixel and row to row, so
// that a row or pass drawn in the wrong place shows.
GifWriterFrame patternedFrame(const GifRect& bounds, int colours, bool interlaced, int transparent) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < bounds.height; ++y)
        for (int x = 0; x < bounds.width; ++x)
            pixels.push_back(std::uint8_t((x / 3 + y * 5 + x * y) % colours));
    GifWriterFrame frame = frameOf(bounds.left, bounds.top, bounds.width, bounds.height, pixels);
    frame.interlaced = interlaced;
    frame.transparentIndex = transparent;
    return frame;
}
} // namespace

void GifReaderTest::framesBeyondTheBudgetAreDrawnStraight() {
    QFETCH(int, screenWidth);
    QFETCH(GifRect, bounds);
    QFETCH(bool, interlaced);
    QFETCH(int, transparent);
    QFETCH(int, cut);
    QFETCH(GifRect, area);
    const int screenHeight = 50;
    const GifWriterFrame second = patternedFrame(bounds, 4, interlaced, transparent);
    QByteArray gif = writeGif(
        pictureOf(screenWidth, screenHeight, {solidFrame(0, 0, screenWidth, screenHeight, 1), second}));
    gif.chop(1 + cut); // the trailer, then the data's end

    GifPicture kept;
    kept.load(gif);
    GifPicture straight;
    straight.setDecodedBudget(1);
    straight.load(gif);
    QVERIFY(kept.keepsDrawnFrames());
    QVERIFY(!straight.keepsDrawnFrames());
    GifComposer keptComposer;
    GifComposer straightComposer;
    for (int index = 0; index < 2; ++index) {
        const GifCanvas& expected = keptComposer.compose(kept, index, area, kWhite);
        const GifCanvas& drawn = straightComposer.compose(straight, index, area, kWhite);
        QCOMPARE(drawn.area, expected.area);
        QVERIFY2(drawn.pixels == expected.pixels, qPrintable(QStringLiteral("frame %1").arg(index)));
    }
    // Only the first frame, decoded at load, is kept; the other costs no memory of its own.
    QVERIFY(!straight.isFrameDecoded(1));
    QCOMPARE(straight.decodedBytes(), std::size_t(screenWidth * screenHeight));
    QCOMPARE(straight.framesDecoded(), std::uint64_t(2));
}

void GifReaderTest::stillIsDrawnStraightOnce_data() {
    // A picture of one frame decodes nothing at load: its first composition draws the frame
    // from its data straight into the canvas, and only a second one (a new size, another
    // composer) decodes and keeps it; unless its pixels are decoded in place (whole rows in
    // order, over 4 KB), which costs no copy: it is then kept at once. Either way it must draw
    // what the kept pixels draw. Sixteen colours, so that rows of 16 pixels and more go sixteen
    // at a time.
    QTest::addColumn<GifRect>("bounds");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<int>("transparent");
    QTest::addColumn<int>("cut"); // bytes cut off the file's end, inside the frame's data
    QTest::addColumn<GifRect>("area");
    QTest::addColumn<bool>("straight");
    const GifRect screen{0, 0, 60, 100};
    QTest::addRow("in order") << GifRect{0, 0, 60, 50} << false << -1 << 0 << screen << true;
    QTest::addRow("interlaced, cut short") << screen << true << -1 << 90 << screen << true;
    QTest::addRow("interlaced, past the screen's edges")
        << GifRect{23, 70, 60, 50} << true << -1 << 0 << screen << true;
    QTest::addRow("transparent, cut short") << GifRect{5, 5, 40, 40} << false << 3 << 40 << screen << true;
    QTest::addRow("interlaced, a part") << screen << true << -1 << 0 << GifRect{10, 13, 37, 15} << true;
    QTest::addRow("in order, decoded in place") << screen << false << -1 << 0 << screen << false;
}

void GifReaderTest::stillIsDrawnStraightOnce() {
    QFETCH(GifRect, bounds);
    QFETCH(bool, interlaced);
    QFETCH(int, transparent);
    QFETCH(int, cut);
    QFETCH(GifRect, area);
    QFETCH(bool, straight);
    std::vector<QRgb> colours;
    for (int n = 0; n < 16; ++n)
        colours.push_back(qRgb(n * 16, 255 - n * 9, n * 5 + 3));
    const GifWriterFrame frame = patternedFrame(bounds, 16, interlaced, transparent);
    QByteArray gif = writeGif(pictureOf(60, 100, {frame}, colours));
    gif.chop(1 + cut); // the trailer, then the data's end

    GifPicture kept;
    kept.load(gif);
    kept.framePixels(0);
    GifComposer keptComposer;
    const GifCanvas& expected = keptComposer.compose(kept, 0, area, kWhite);
    GifPicture still;
    still.load(gif);
    QCOMPARE(still.framesDecoded(), std::uint64_t(0));
    GifComposer first;
    QVERIFY(first.compose(still, 0, area, kWhite).pixels == expected.pixels);
    QCOMPARE(still.isFrameDecoded(0), !straight);
    QCOMPARE(still.decodedBytes(), straight ? std::size_t(0) : still.framePixelArea(0).area());
    GifComposer second;
    QVERIFY(second.compose(still, 0, area, kWhite).pixels == expected.pixels);
    QVERIFY(still.isFrameDecoded(0));
    GifComposer third;
    QVERIFY(third.compose(still, 0, area, kWhite).pixels == expected.pixels);
    QCOMPARE(still.framesDecoded(), std::uint64_t(straight ? 2 : 1));
}

QTEST_MAIN(GifReaderTest)
#include "tst_gif_reader.moc"
