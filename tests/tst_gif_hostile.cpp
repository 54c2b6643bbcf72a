#include "fuzz/HostileGifs.h"
#include "support/GameFixture.h"
#include "support/GifFixtures.h"

#include <QImage>

using namespace gif_fixtures;
using namespace hostile_gifs;

namespace {
constexpr std::int32_t _ = kEmpty;
constexpr std::int32_t Yl = kYellow;
constexpr std::int32_t Rd = ::kRed;

// Stands for the composition's window colour in expected pictures.
constexpr QRgb kWindowMark = 0xff123456;

// A picture row by row: R, G, B, K for the four fixture colours, W for the window colour.
QImage expectedPicture(const QStringList& rows) {
    QImage image(int(rows.value(0).size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QChar letter = rows[y][x];
            image.setPixel(x, y,
                           letter == 'R'   ? gif_fixtures::kRed
                           : letter == 'G' ? kGreen
                           : letter == 'B' ? kBlue
                           : letter == 'K' ? kBlack
                                           : kWindowMark);
        }
    return image;
}

// A 4 × 1 picture (four fixture colours) whose frame has this code size and image data.
QByteArray rowWithData(int codeSize, const QByteArray& subBlocks) {
    return craftGif(4, 1, {{0, 0, 4, 1, codeSize, subBlocks}}, fourColours());
}

// 256 distinct colours, and pixels that never repeat a pair, so that every code is a literal.
std::vector<QRgb> distinctColours() {
    std::vector<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(qRgb(i, 255 - i, (i * 7) & 0xff));
    return colours;
}
std::uint8_t literalPixel(int i) {
    return std::uint8_t((i * 7 + i / 256) % 256);
}

// 64 × 80 pixels as literal codes of 8 bits and up, with no clear code when the table fills
// after 3838 of them.
QByteArray fullTableWithoutClear() {
    LzwCodes codes(8);
    for (int i = 0; i < 64 * 80; ++i)
        codes.literal(literalPixel(i));
    codes.end();
    return craftGif(64, 80, {{0, 0, 64, 80, 8, codes.subBlocks()}}, distinctColours());
}
QImage fullTablePicture() {
    const std::vector<QRgb> colours = distinctColours();
    QImage image(64, 80, QImage::Format_RGB32);
    for (int i = 0; i < 64 * 80; ++i)
        image.setPixel(i % 64, i / 64, colours[literalPixel(i)]);
    return image;
}

// A 4 × 3 picture of mixed pixels, as in the reader tests; cut at every byte below.
QByteArray smallGif() {
    return writeGif(
        gif_fixtures::pictureOf(4, 3, {frameOf(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2})}));
}
QImage smallPicture() {
    return expectedPicture({"RGBK", "KBGR", "GGBB"});
}

// What a cell's panel shows in its top left.
QImage shownInCell(int cell, QSize size) {
    const QImage shown = Form1->cellPanel(cell)->grab().toImage();
    return shown.convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(0, 0), size));
}

// The expected picture with the mark replaced by the window colour.
QImage resolved(QImage expected, int cell) {
    const QRgb window = Form1->cellView(cell)->palette().color(QPalette::Base).rgb();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) == kWindowMark)
                expected.setPixel(x, y, window);
    return expected;
}

// Whether shown is expected up to some pixel and index 0 (red) from there on, row by row.
bool isCutShort(const QImage& shown, const QImage& expected) {
    bool cut = false;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            if (!cut && shown.pixel(x, y) != expected.pixel(x, y))
                cut = true;
            if (cut && shown.pixel(x, y) != gif_fixtures::kRed)
                return false;
        }
    return true;
}

enum class Place { File, Directory };

// After the move at cell 5, the game goes on as the flow says: after a failed load yellow is
// still to move and may play the same cell; then red plays cell 6.
void goesOn(GameFixture& game, bool failed) {
    if (failed) {
        if (QFileInfo(QDir(game.folder()).filePath(QStringLiteral("res/003.gif"))).isDir())
            QVERIFY(QDir(game.folder()).rmdir(QStringLiteral("res/003.gif")));
        game.writePicture(QStringLiteral("003"), smallGif());
        GameFixture::click(5);
        QCOMPARE(shownInCell(5, QSize(4, 3)), smallPicture());
    }
    QCOMPARE(GameFixture::board()[4], Yl);
    GameFixture::click(6);
    QCOMPARE(GameFixture::board()[5], Rd);
    QCOMPARE(shownInCell(6, QSize(4, 3)), smallPicture());
}
} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(GifRect)

class GifHostileTest : public QObject {
    Q_OBJECT
private slots:
    void badPictureFiles_data();
    void badPictureFiles();
    void truncatedAtEveryByte_data();
    void truncatedAtEveryByte();
    void fileRewrittenBetweenLoads();
    void thousandsOfDisposalThreeFramesStepWithoutComposingAfresh();
    void decodeAreaKeepsExactlyItsPart_data();
    void decodeAreaKeepsExactlyItsPart();
    void keptFramesStayWithinTheBudget();
    void composerReachesAnyLaterFrameWithTheFreshPixels();
};

void GifHostileTest::badPictureFiles_data() {
    // Whatever yellow's piece picture holds, the move shows a reader's message and leaves the cell
    // empty, or shows the picture the drawing rules give; either way the game goes on.
    QTest::addColumn<Place>("place");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("report"); // empty: none; %1 stands for the picture's full path
    QTest::addColumn<QSize>("viewSize"); // after the move; the form gives 100 × 100
    QTest::addColumn<QImage>("picture"); // the top left of cell 5; null: nothing to see

    const QImage none;
    const QSize cell(100, 100);
    QTest::addRow("not a GIF") << Place::File << QByteArray("This is no picture at all")
                               << QStringLiteral("Unknown GIF version.") << cell << none;
    QTest::addRow("unknown extension")
        << Place::File << QByteArray(smallGif()).insert(25, bytesOf({0x21, 0x2a, 0x00}))
        << QStringLiteral("Unrecognized extension block: 2a.") << cell << none;
    QTest::addRow("cut in a descriptor")
        << Place::File << smallGif().left(38) << QStringLiteral("Stream read error.") << cell << none;
    QTest::addRow("a directory") << Place::Directory << QByteArray()
                                 << QStringLiteral("Cannot open file \"%1\". Is a directory.") << cell
                                 << none;
    QTest::addRow("0 bytes") << Place::File << QByteArray() << QString() << cell << none;

    // Code sizes: 0 and above 11 decode nothing (index 0); 1 is two colours and works.
    LzwCodes two(1);
    for (int index : {0, 1, 1, 0})
        two.literal(index);
    two.end();
    QTest::addRow("LZW code size 0") << Place::File << rowWithData(0, bytesOf({0x01, 0xff, 0x00}))
                                     << QString() << QSize(4, 1) << expectedPicture({"RRRR"});
    QTest::addRow("LZW code size 1") << Place::File << rowWithData(1, two.subBlocks()) << QString()
                                     << QSize(4, 1) << expectedPicture({"RGGR"});
    QTest::addRow("LZW code size 12") << Place::File << rowWithData(12, bytesOf({0x01, 0xff, 0x00}))
                                      << QString() << QSize(4, 1) << expectedPicture({"RRRR"});
    QTest::addRow("LZW code size 255") << Place::File << rowWithData(255, bytesOf({0x02, 0xff, 0xff, 0x00}))
                                       << QString() << QSize(4, 1) << expectedPicture({"RRRR"});
    LzwCodes beyond(2);
    beyond.literal(2);
    beyond.raw(7); // the table's next free entry is 6
    QTest::addRow("code beyond the table") << Place::File << rowWithData(2, beyond.subBlocks()) << QString()
                                           << QSize(4, 1) << expectedPicture({"BRRR"});
    QTest::addRow("full table with no clear code")
        << Place::File << fullTableWithoutClear() << QString() << QSize(64, 80) << fullTablePicture();
    // Data that goes on far beyond the frame's pixels, without an end code.
    LzwCodes endless(2);
    for (int i = 0; i < 100000; ++i)
        endless.literal(i % 4);
    QTest::addRow("LZW data that never ends the frame")
        << Place::File << rowWithData(2, endless.subBlocks()) << QString() << QSize(4, 1)
        << expectedPicture({"RGBK"});

    QTest::addRow("frame outside the screen")
        << Place::File << writeGif(gif_fixtures::pictureOf(4, 3, {solidFrame(10, 10, 2, 2, 2)})) << QString()
        << QSize(4, 3) << expectedPicture({"WWWW", "WWWW", "WWWW"});
    QTest::addRow("frame partly outside the screen")
        << Place::File << writeGif(gif_fixtures::pictureOf(4, 3, {solidFrame(2, 1, 4, 4, 2)})) << QString()
        << QSize(4, 3) << expectedPicture({"WWWW", "WWBB", "WWBB"});
    QTest::addRow("no colour table at all")
        << Place::File << writeGif(gif_fixtures::pictureOf(3, 2, {solidFrame(0, 0, 3, 2, 1)}, {}))
        << QString() << QSize(3, 2) << expectedPicture({"KKK", "KKK"});
    QTest::addRow("zero-size logical screen")
        << Place::File << writeGif(gif_fixtures::pictureOf(0, 0, {solidFrame(0, 0, 2, 2, 1)})) << QString()
        << QSize(0, 0) << QImage();
    // 65535 × 65535 declared, two codes of data: only the cell's part is decoded and shown.
    LzwCodes cut(2);
    cut.literal(1);
    QImage greenCorner = expectedPicture(QStringList(100, QString(100, 'R')));
    greenCorner.setPixel(0, 0, kGreen);
    QTest::addRow("65535 x 65535 screen and frame, data cut short")
        << Place::File << craftGif(65535, 65535, {{0, 0, 65535, 65535, 2, cut.subBlocks()}}, fourColours())
        << QString() << QSize(65535, 65535) << greenCorner;
    std::vector<GifWriterFrame> many;
    for (int n = 0; n < 3000; ++n)
        many.push_back(solidFrame(n % 4, 0, 1, 1, std::uint8_t(n % 4), 0, n % 4));
    many[0] = solidFrame(0, 0, 4, 1, 3, 0, 0);
    QTest::addRow("3000 frames") << Place::File << writeGif(gif_fixtures::pictureOf(4, 1, many)) << QString()
                                 << QSize(4, 1) << expectedPicture({"KKKK"});
}

void GifHostileTest::badPictureFiles() {
    QFETCH(Place, place);
    QFETCH(QByteArray, contents);
    QFETCH(QString, report);
    QFETCH(QSize, viewSize);
    QFETCH(QImage, picture);
    GameFixture game;
    ScriptedDialogs dialogs;
    const QString path = QDir(game.folder()).filePath(QStringLiteral("res/003.gif"));
    if (place == Place::Directory) {
        game.removePicture(QStringLiteral("003"));
        QVERIFY(QDir().mkdir(path));
    } else {
        game.writePicture(QStringLiteral("003"), contents);
    }
    game.writePicture(QStringLiteral("032"), smallGif());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::click(5);
    const bool failed = !report.isEmpty();
    const QStringList reports{
        report.contains(QStringLiteral("%1")) ? report.arg(QDir::toNativeSeparators(path)) : report};
    QCOMPARE(dialogs.texts(), failed ? reports : QStringList{});
    QCOMPARE(GameFixture::board(), (CellStates{_, _, _, _, failed ? _ : Yl, _, _, _, _}));
    TRxGIFAnimator* view = Form1->cellView(5);
    QCOMPARE(view->size(), viewSize);
    QCOMPARE(view->Image().Empty(), failed || contents.isEmpty());
    if (!picture.isNull())
        QCOMPARE(shownInCell(5, picture.size()), resolved(picture, 5));
    goesOn(game, failed);
    QCOMPARE(dialogs.texts(), failed ? reports : QStringList{});
}

void GifHostileTest::truncatedAtEveryByte_data() {
    // The small picture cut after every length: a message where a descriptor, a colour table or
    // the code size is cut; nothing where the file ends between blocks; inside the image data the
    // picture as far as it was decoded and index 0 after.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("hasFrame");
    const QByteArray file = smallGif();
    QCOMPARE(quint8(file[33]), quint8(0x2c));
    QCOMPARE(int(file[43]), 2); // the code size
    for (int length = 0; length < file.size(); ++length) {
        QString report;
        if (length >= 1 && length < 6)
            report = QStringLiteral("Unknown GIF version.");
        else if ((length >= 6 && length < 25) || (length >= 34 && length < 44))
            report = QStringLiteral("Stream read error.");
        QTest::addRow("%d bytes", length) << length << report << (length >= 44);
    }
}

void GifHostileTest::truncatedAtEveryByte() {
    QFETCH(int, length);
    QFETCH(QString, report);
    QFETCH(bool, hasFrame);
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), smallGif().left(length));
    game.writePicture(QStringLiteral("032"), smallGif());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::click(5);
    QCOMPARE(dialogs.texts(), report.isEmpty() ? QStringList{} : QStringList{report});
    QCOMPARE(GameFixture::board()[4], report.isEmpty() ? Yl : _);
    TRxGIFAnimator* view = Form1->cellView(5);
    QCOMPARE(view->Image().FrameCount(), hasFrame ? 1 : 0);
    if (hasFrame) {
        QCOMPARE(view->size(), QSize(4, 3));
        const QImage shown = shownInCell(5, QSize(4, 3));
        QVERIFY(isCutShort(shown, smallPicture()));
        if (length == smallGif().size() - 1)
            QCOMPARE(shown, smallPicture());
    }
    goesOn(game, !report.isEmpty());
    QCOMPARE(dialogs.texts().size(), report.isEmpty() ? 0 : 1);
}

void GifHostileTest::fileRewrittenBetweenLoads() {
    // Every load reads the file anew: a rewritten picture shows at the next move, the cells
    // already played keep theirs, and a rewrite into garbage fails only that move.
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), smallGif());
    game.writePicture(QStringLiteral("032"),
                      writeGif(gif_fixtures::pictureOf(2, 2, {solidFrame(0, 0, 2, 2, 2)})));
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::play({1, 2});
    game.writePicture(QStringLiteral("003"),
                      writeGif(gif_fixtures::pictureOf(3, 1, {solidFrame(0, 0, 3, 1, 1)})));
    GameFixture::play({6, 3});
    game.writePicture(QStringLiteral("003"), QByteArray("GIF89a but nothing more"));
    GameFixture::click(7);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Stream read error.")});
    QCOMPARE(GameFixture::board(), (CellStates{Yl, Rd, Rd, _, _, Yl, _, _, _}));
    QCOMPARE(shownInCell(1, QSize(4, 3)), smallPicture());
    QCOMPARE(shownInCell(6, QSize(3, 1)), expectedPicture({"GGG"}));
    QCOMPARE(Form1->cellView(6)->size(), QSize(3, 1));
    game.writePicture(QStringLiteral("003"), smallGif());
    GameFixture::click(7);
    QCOMPARE(GameFixture::board()[6], Yl);
    QCOMPARE(shownInCell(7, QSize(4, 3)), smallPicture());
}

void GifHostileTest::thousandsOfDisposalThreeFramesStepWithoutComposingAfresh() {
    // A composition from the first frame at every step of 5000 disposal 3 frames is quadratic;
    // the composer restores what lay beneath instead, with the same pixels.
    std::vector<GifWriterFrame> frames{solidFrame(0, 0, 4, 4, 0)};
    for (int n = 1; n < 5000; ++n)
        frames.push_back(
            solidFrame(n % 4, (n / 4) % 4, 1, 1, std::uint8_t(n % 4), 0, 3, n % 3 == 0 ? 1 : -1));
    TGIFImage image;
    image.LoadFromData(writeGif(gif_fixtures::pictureOf(4, 4, frames)));
    GifComposer composer;
    const GifRect screen{0, 0, 4, 4};
    composer.compose(image.Picture(), 0, screen, kWindowMark);
    for (int n = 1; n < 5000; ++n) {
        const GifCanvas& stepped = composer.compose(image.Picture(), n, screen, kWindowMark);
        QCOMPARE(composer.lastHow(), n == 1 ? GifComposer::How::OnKept : GifComposer::How::Restored);
        if (n % 499 == 0) {
            GifCanvas fresh;
            composeFrame(image.Picture(), n, screen, kWindowMark, fresh);
            QCOMPARE(stepped.pixels, fresh.pixels);
        }
    }
    // Kept decoded frames stay within the budget.
    QVERIFY(image.Picture().decodedBytes() <= GifPicture::kDecodedBudgetBytes);
}

void GifHostileTest::decodeAreaKeepsExactlyItsPart_data() {
    // Decoding only a part skips rows and columns and stops early; the part must still hold
    // exactly the pixels of the whole, for plain and interlaced rows and any placement.
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<GifRect>("area");
    for (bool interlaced : {false, true}) {
        const char* kind = interlaced ? "interlaced" : "plain";
        QTest::addRow("%s, top left", kind) << interlaced << GifRect{0, 0, 5, 4};
        QTest::addRow("%s, middle", kind) << interlaced << GifRect{6, 5, 7, 9};
        QTest::addRow("%s, bottom right beyond the screen", kind) << interlaced << GifRect{15, 20, 40, 40};
        QTest::addRow("%s, one row", kind) << interlaced << GifRect{0, 17, 30, 1};
        QTest::addRow("%s, one column", kind) << interlaced << GifRect{11, 0, 1, 30};
        QTest::addRow("%s, left of the frame", kind) << interlaced << GifRect{0, 0, 2, 30};
    }
}

void GifHostileTest::decodeAreaKeepsExactlyItsPart() {
    QFETCH(bool, interlaced);
    QFETCH(GifRect, area);
    // A 19 × 23 frame at (2, 1) on a 20 × 25 screen, every pixel different from its neighbours.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 19; ++x)
            pixels.push_back(std::uint8_t((x * 5 + y * 11) % 16));
    GifWriterFrame frame = frameOf(2, 1, 19, 23, pixels);
    frame.interlaced = interlaced;
    TGIFImage whole;
    whole.LoadFromData(writeGif(gif_fixtures::pictureOf(20, 25, {frame}, std::vector<QRgb>(16, kBlack))));
    TGIFImage part;
    part.Picture().decodeAreaFor = [&](int, int) { return area; };
    part.LoadFromData(writeGif(gif_fixtures::pictureOf(20, 25, {frame}, std::vector<QRgb>(16, kBlack))));
    const GifRect wholeArea = whole.Picture().framePixelArea(0);
    const GifRect kept = part.Picture().framePixelArea(0);
    QCOMPARE(kept, wholeArea.intersected(area));
    std::vector<std::uint8_t> expected;
    for (int y = kept.top; y < kept.bottom(); ++y)
        for (int x = kept.left; x < kept.right(); ++x)
            expected.push_back(whole.Picture().framePixels(
                0)[std::size_t((y - wholeArea.top) * wholeArea.width + (x - wholeArea.left))]);
    QCOMPARE(part.Picture().framePixels(0), expected);
}

void GifHostileTest::keptFramesStayWithinTheBudget() {
    // Thousands of decoded frames kept for ever exhaust memory; the oldest go, and come back the same.
    std::vector<GifWriterFrame> frames;
    for (int n = 0; n < 600; ++n)
        frames.push_back(solidFrame(0, 0, 100, 100, std::uint8_t(n % 4)));
    TGIFImage image;
    image.LoadFromData(writeGif(gif_fixtures::pictureOf(100, 100, frames)));
    for (int n = 0; n < 600; ++n)
        QCOMPARE(image.Picture().framePixels(n)[5050], std::uint8_t(n % 4));
    QVERIFY(image.Picture().decodedCost() <= GifPicture::kDecodedBudgetBytes);
    QVERIFY(image.Picture().decodedCost() >=
            GifPicture::kDecodedBudgetBytes - 100 * 100 - GifPicture::kKeptFrameCost);
    QVERIFY(!image.Picture().isFrameDecoded(0));
    QVERIFY(image.Picture().isFrameDecoded(599));
    QCOMPARE(image.Picture().framePixels(0), std::vector<std::uint8_t>(100 * 100, 0));
    QVERIFY(image.Picture().decodedBytes() <= GifPicture::kDecodedBudgetBytes);
}

void GifHostileTest::composerReachesAnyLaterFrameWithTheFreshPixels() {
    // A composer that jumps ahead lays the frames between on its kept one; every jump must give
    // what composing afresh gives, whatever the disposals and transparency.
    const int count = 10;
    std::vector<GifWriterFrame> frames;
    for (int n = 0; n < count; ++n) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 12; ++i)
            pixels.push_back(std::uint8_t((n + i * 3) % 4));
        GifWriterFrame frame = frameOf(n % 3, n % 2, 4, 3, pixels);
        frame.disposal = (n * 7) % 4;
        frame.transparentIndex = n % 3 == 1 ? 3 : -1;
        frames.push_back(frame);
    }
    TGIFImage image;
    image.LoadFromData(writeGif(gif_fixtures::pictureOf(6, 4, frames)));
    const GifRect screen{0, 0, 6, 4};
    for (int from = 0; from < count; ++from)
        for (int to = from + 1; to < count; ++to) {
            GifComposer composer;
            composer.compose(image.Picture(), from, screen, kWindowMark);
            const GifCanvas& jumped = composer.compose(image.Picture(), to, screen, kWindowMark);
            QCOMPARE(composer.lastHow(),
                     to == from + 1 ? (frames[std::size_t(from)].disposal == 3 ? GifComposer::How::Restored
                                                                               : GifComposer::How::OnKept)
                                    : GifComposer::How::SteppedAhead);
            GifCanvas fresh;
            composeFrame(image.Picture(), to, screen, kWindowMark, fresh);
            QCOMPARE(jumped.pixels, fresh.pixels);
        }
}

QTEST_MAIN(GifHostileTest)
#include "tst_gif_hostile.moc"
