// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"
#include "fuzz/HostileGifs.h"
#include "support/FloodGif.h"
#include "support/GameFixture.h"
#include "support/GifFixtures.h"
#include "support/PictureLoads.h"
#include "support/ResidentMemory.h"
#include "support/SystemErrors.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace gif_fixtures;
using namespace hostile_gifs;

namespace {
constexpr std::int32_t _ = cell::kEmpty;
constexpr std::int32_t Yl = cell::kYellow;
constexpr std::int32_t Rd = cell::kRed;

// Stands for the composition's window colour in expected pictures.
constexpr QRgb kWindowMark = 0xff123456;
// An extension label that GIF89a does not define.
constexpr std::uint8_t kUnknownLabel = 0x2a;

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
// The same picture with a local colour table of four other colours: the local table from 43 to
// 55, the code size at 55.
QByteArray smallGifWithLocalTable() {
    GifWriterFrame frame = frameOf(0, 0, 4, 3, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2});
    frame.localColours = {gif_fixtures::kBlack, gif_fixtures::kWhite, gif_fixtures::kGrey,
                          gif_fixtures::kBlue};
    return writeGif(gif_fixtures::pictureOf(4, 3, {frame}));
}
const std::vector<std::uint8_t> kSmallPixels = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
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

// What stands as yellow's piece picture in the unsafe-files table.
enum class Unsafe {
    Pipe,            // a named pipe that no program writes
    Socket,          // a listening local socket
    ZeroDevice,      // a symbolic link to /dev/zero
    RandomDevice,    // a symbolic link to /dev/urandom
    SparseHeader,    // 2 GB, sparse, starting with a GIF header
    PaddedBeyond,    // a valid picture followed by 500 MB of (sparse) zeros
    PaddedWithin,    // a valid picture followed by 60 MB of (sparse) zeros
    FrameFlood,      // a valid picture followed by 2 million empty frames, 24 MB
    TinyThenNewGame, // a 1 × 1 piece, and a 0 × 0 one for red, then a new game
};

constexpr qint64 kMegabyte = 1024 * 1024;

// Writes the file as a picture of size bytes whose first bytes are start and the rest a hole.
bool writeSparse(const QString& path, const QByteArray& start, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(start) == start.size() &&
           file.resize(size);
}

// A 100 × 100 piece of one colour, for the game after the tiny pictures.
QByteArray fullCellPiece(std::uint8_t index) {
    return writeGif(gif_fixtures::pictureOf(100, 100, {solidFrame(0, 0, 100, 100, index)}));
}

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
Q_DECLARE_METATYPE(Unsafe)
Q_DECLARE_METATYPE(GifRect)

class GifHostileTest : public QObject {
    Q_OBJECT
private slots:
    void badPictureFiles_data();
    void badPictureFiles();
    void unsafePictureFiles_data();
    void unsafePictureFiles();
    void pictureFileReadsUpToItsLimit();
    void truncatedAtEveryByte_data();
    void truncatedAtEveryByte();
    void fileRewrittenBetweenLoads();
    void craftedStreamsAgreeWithQt_data();
    void craftedStreamsAgreeWithQt();
    void decodeAreaKeepsExactlyItsPart_data();
    void decodeAreaKeepsExactlyItsPart();
    void keptFramesStayWithinTheBudget();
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
        << Place::File
        << QByteArray(smallGif()).insert(25, bytesOf({gif_format::kExtensionIntroducer, kUnknownLabel, 0}))
        << QStringLiteral("Unrecognized extension block: 2a.") << cell << none;
    QTest::addRow("cut in a descriptor")
        << Place::File << smallGif().left(38) << QStringLiteral("Stream read error.") << cell << none;
    QTest::addRow("a directory") << Place::Directory << QByteArray()
                                 << QStringLiteral("Cannot open file \"%1\". %2.")
                                        .arg(QStringLiteral("%1"), system_errors::isAFolder())
                                 << cell << none;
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
    // A failed load ends the reaction before anything else: yellow is still to move.
    QCOMPARE(sideToMove, failed ? cell::kYellow : cell::kRed);
    QCOMPARE(Form1->StatusBar1->panelText(0), QStringLiteral("Жёлтые начинают! Поехали!"));
    TRxGIFAnimator* view = Form1->cellView(5);
    QCOMPARE(view->size(), viewSize);
    QCOMPARE(view->Image().Empty(), failed || contents.isEmpty());
    if (!picture.isNull())
        QCOMPARE(shownInCell(5, picture.size()), resolved(picture, 5));
    goesOn(game, failed);
    QCOMPARE(dialogs.texts(), failed ? reports : QStringList{});
}

void GifHostileTest::unsafePictureFiles_data() {
    // Whatever stands in res/, the move returns at once (a hang guard, not a speed test), costs
    // memory after what it shows, and the game goes on; after tiny pictures a new game gives
    // cells that take a click anywhere in their panels.
    QTest::addColumn<Unsafe>("unsafe");
    QTest::addColumn<QString>("report");     // empty: none; %1 stands for the picture's full path
    QTest::addColumn<QImage>("picture");     // the top left of cell 5; null: nothing to see
    QTest::addColumn<qint64>("keptBytes");   // of the file, by cell 5's picture; -1: not checked
    QTest::addColumn<qint64>("memoryLimit"); // resident growth over the move, in bytes

    const QString refused = QStringLiteral("Cannot open file \"%1\". %2.");
    const QImage none;
    const qint64 little = 16 * kMegabyte;
#ifdef Q_OS_UNIX
    QTest::addRow("named pipe no one writes")
        << Unsafe::Pipe
        << refused.arg(QStringLiteral("%1"), QStringLiteral("Is a named pipe, not a regular file")) << none
        << qint64(-1) << little;
    QTest::addRow("local socket") << Unsafe::Socket
                                  << refused.arg(QStringLiteral("%1"),
                                                 QStringLiteral("Is a socket, not a regular file"))
                                  << none << qint64(-1) << little;
    const QString device = QStringLiteral("Is a character device, not a regular file");
    QTest::addRow("symbolic link to /dev/zero")
        << Unsafe::ZeroDevice << refused.arg(QStringLiteral("%1"), device) << none << qint64(-1) << little;
    QTest::addRow("symbolic link to /dev/urandom")
        << Unsafe::RandomDevice << refused.arg(QStringLiteral("%1"), device) << none << qint64(-1) << little;
#endif
    const QString tooLarge = QStringLiteral("File too large: %1 bytes, a picture may have at most 67108864");
    QTest::addRow("2 GB sparse file with a GIF header")
        << Unsafe::SparseHeader << refused.arg(QStringLiteral("%1"), tooLarge.arg(2048 * kMegabyte)) << none
        << qint64(-1) << little;
    QTest::addRow("valid picture and 500 MB of padding")
        << Unsafe::PaddedBeyond
        << refused.arg(QStringLiteral("%1"), tooLarge.arg(smallGif().size() + 500 * kMegabyte)) << none
        << qint64(-1) << little;
    // Read whole, but only the picture's bytes up to its last frame's data are kept.
    QTest::addRow("valid picture and 60 MB of padding")
        << Unsafe::PaddedWithin << QString() << smallPicture() << qint64(smallGif().size() - 1) << little;
    // 24 MB of file: 48 MB of frame records and the file's bytes, where each frame once took 130
    // bytes. The trailer after the last frame is kept with the rest rather than copied away.
    QTest::addRow("2 million empty frames")
        << Unsafe::FrameFlood << QString() << smallPicture() << qint64(frameFlood(smallGif(), 2000000).size())
        << 120 * kMegabyte;
    QTest::addRow("1 x 1 and 0 x 0 pieces, then a new game")
        << Unsafe::TinyThenNewGame << QString() << expectedPicture({"B"}) << qint64(-1) << little;
}

void GifHostileTest::unsafePictureFiles() {
    QFETCH(Unsafe, unsafe);
    QFETCH(QString, report);
    QFETCH(QImage, picture);
    QFETCH(qint64, keptBytes);
    QFETCH(qint64, memoryLimit);
    GameFixture game;
    ScriptedDialogs dialogs;
    const QString path = QDir(game.folder()).filePath(QStringLiteral("res/003.gif"));
    const QByteArray name = QFile::encodeName(path);
    game.removePicture(QStringLiteral("003"));
    game.writePicture(QStringLiteral("032"), smallGif());
#ifdef Q_OS_UNIX
    int listening = -1;
#endif
    switch (unsafe) {
#ifdef Q_OS_UNIX
    case Unsafe::Pipe:
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        break;
    case Unsafe::Socket: {
        listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(std::size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        QCOMPARE(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listening, 1), 0);
        break;
    }
    case Unsafe::ZeroDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Unsafe::RandomDevice:
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path));
        break;
#else
    case Unsafe::Pipe:
    case Unsafe::Socket:
    case Unsafe::ZeroDevice:
    case Unsafe::RandomDevice:
        QSKIP("no named pipes, sockets or devices here");
#endif
    case Unsafe::SparseHeader:
        QVERIFY(writeSparse(path, QByteArray("GIF89a\x04\x00\x03\x00\x00\x00\x00", 13), 2048 * kMegabyte));
        break;
    case Unsafe::PaddedBeyond:
        QVERIFY(writeSparse(path, smallGif(), smallGif().size() + 500 * kMegabyte));
        break;
    case Unsafe::PaddedWithin:
        QVERIFY(writeSparse(path, smallGif(), smallGif().size() + 60 * kMegabyte));
        break;
    case Unsafe::FrameFlood:
        game.writePicture(QStringLiteral("003"), frameFlood(smallGif(), 2000000));
        break;
    case Unsafe::TinyThenNewGame:
        game.writePicture(QStringLiteral("003"),
                          writeGif(gif_fixtures::pictureOf(1, 1, {solidFrame(0, 0, 1, 1, 2)})));
        game.writePicture(QStringLiteral("032"),
                          writeGif(gif_fixtures::pictureOf(0, 0, {solidFrame(0, 0, 2, 2, 1)})));
        break;
    }
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    QCoreApplication::processEvents();

    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    GameFixture::click(5);
    const qint64 elapsed = timer.elapsed();
    const qint64 growth = residentBytes() - before;
    qInfo("the move took %lld ms, resident memory %+.1f MB", static_cast<long long>(elapsed),
          inMegabytes(growth));
#ifdef Q_OS_UNIX
    if (listening >= 0)
        ::close(listening);
#endif
    // Hang guards, not speed tests: a refusal comes at once, a load takes what parsing takes.
    const bool failed = !report.isEmpty();
    QVERIFY2(elapsed < (failed ? 2000 : 10000), "the move must not wait on the file");
    if (kResidentMemoryMeaningful)
        QVERIFY2(growth < memoryLimit, "the move must cost memory after what it shows");

    const QStringList reports{failed ? report.arg(QDir::toNativeSeparators(path)) : QString()};
    QCOMPARE(dialogs.texts(), failed ? reports : QStringList{});
    QCOMPARE(GameFixture::board()[4], failed ? _ : Yl);
    TRxGIFAnimator* view = Form1->cellView(5);
    QCOMPARE(view->Image().Empty(), failed);
    if (failed)
        QCOMPARE(view->size(), QSize(100, 100));
    if (!picture.isNull())
        QCOMPARE(shownInCell(5, picture.size()), resolved(picture, 5));
    if (keptBytes >= 0)
        QCOMPARE(view->Image().Picture().keptBytes().size(), keptBytes);

    if (unsafe != Unsafe::TinyThenNewGame) {
        if (failed)
            QVERIFY(QFile::remove(path));
        goesOn(game, failed);
        QCOMPARE(dialogs.texts(), failed ? reports : QStringList{});
        return;
    }

    // Red's 0 × 0 piece in cell 1; the views take the pictures' sizes, as loading says.
    GameFixture::click(1);
    QCOMPARE(GameFixture::board(), (CellStates{Rd, _, _, _, Yl, _, _, _, _}));
    QCOMPARE(view->geometry(), QRect(0, 0, 1, 1));
    QCOMPARE(Form1->cellView(1)->geometry(), QRect(0, 0, 0, 0));
    QList<QRect> designed;
    for (int cell = 1; cell <= kCellCount; ++cell)
        designed << Form1->cellView(cell)->geometry();
    Form1->Button4->click();
    game.writePicture(QStringLiteral("003"), fullCellPiece(2));
    game.writePicture(QStringLiteral("032"), fullCellPiece(0));
    GameFixture::chooseSide(0);
    // The emptied views reach their panels' edges again; the others keep their bounds.
    for (int cell = 1; cell <= kCellCount; ++cell) {
        const QRect expected = cell == 1 || cell == 5 ? QRect(0, 0, 100, 100) : designed[cell - 1];
        QCOMPARE(Form1->cellView(cell)->geometry(), expected);
    }
    // Clicks at the far corners of the panels, by the mouse, place the next pieces, which fill the cells.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    for (const auto& [cell, corner] : {std::pair{5, QPoint(99, 99)}, std::pair{1, QPoint(99, 99)}}) {
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {},
                          Form1->cellPanel(cell)->mapTo(Form1, corner));
    }
    QCOMPARE(GameFixture::board(), (CellStates{Rd, _, _, _, Yl, _, _, _, _}));
    QCOMPARE(shownInCell(5, QSize(100, 100)), expectedPicture(QStringList(100, QString(100, 'B'))));
    QCOMPARE(shownInCell(1, QSize(100, 100)), expectedPicture(QStringList(100, QString(100, 'R'))));
    QVERIFY(dialogs.shown.empty());
}

void GifHostileTest::pictureFileReadsUpToItsLimit() {
    // A file of exactly the limit is read; one byte more is refused before reading. A file whose
    // size says nothing (0, as for /proc) is read on up to the limit and refused beyond it.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.gif"));
    QVERIFY(writeSparse(path, smallGif(), 1000));
    const PictureFile exact = readPictureFile(path, 1000);
    QVERIFY(exact.read);
    QCOMPARE(exact.contents.size(), 1000);
    QVERIFY(exact.contents.startsWith(smallGif()));
    const PictureFile beyond = readPictureFile(path, 999);
    QVERIFY(!beyond.read);
    QCOMPARE(beyond.failure, QStringLiteral("File too large: 1000 bytes, a picture may have at most 999"));
#ifdef Q_OS_LINUX
    const QString growing = QStringLiteral("/proc/self/maps");
    QCOMPARE(QFileInfo(growing).size(), 0);
    const PictureFile whole = readPictureFile(growing);
    QVERIFY(whole.read);
    QVERIFY(whole.contents.size() > 100);
    const PictureFile cut = readPictureFile(growing, 100);
    QVERIFY(!cut.read);
    QCOMPARE(cut.failure, QStringLiteral("File too large: more than 100 bytes, the most a picture may have"));
#endif
}

void GifHostileTest::truncatedAtEveryByte_data() {
    // The small picture, with a global or a local colour table, cut after every length: a
    // message where the signature, a descriptor, a colour table or the code size is cut, raised
    // as the reader's error for the signature and as the stream's read error for the rest;
    // nothing where the file ends between blocks; inside the image data the picture as far as it
    // was decoded and index 0 after.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("length");
    QTest::addColumn<Raises>("raises");
    QTest::addColumn<bool>("hasFrame");
    QTest::addColumn<bool>("noImageData"); // cut right after the code size
    const QByteArray global = smallGif();
    const QByteArray local = smallGifWithLocalTable();
    QCOMPARE(quint8(global[25]), gif_format::kExtensionIntroducer);
    QCOMPARE(quint8(global[33]), gif_format::kImageSeparator);
    QCOMPARE(quint8(local[33]), gif_format::kImageSeparator);
    QCOMPARE(int(global[43]), 2); // the code size
    QCOMPARE(int(local[55]), 2);
    for (const auto& [name, file, codeSize] :
         {std::tuple{"global table", global, 43}, std::tuple{"local table", local, 55}}) {
        for (int length = 0; length < file.size(); ++length) {
            Raises raises = Raises::Nothing;
            if (length >= 1 && length < 6)
                raises = Raises::InvalidGraphic; // in the signature
            else if ((length >= 6 && length < 25) || (length >= 34 && length <= codeSize))
                raises = Raises::ReadError; // in the screen, a table, a descriptor, before the code size
            QTest::addRow("%s, %d bytes", name, length)
                << file << length << raises << (length > codeSize) << (length == codeSize + 1);
        }
    }
}

void GifHostileTest::truncatedAtEveryByte() {
    QFETCH(QByteArray, file);
    QFETCH(int, length);
    QFETCH(Raises, raises);
    QFETCH(bool, hasFrame);
    QFETCH(bool, noImageData);
    const QByteArray cut = file.left(length);
    const QString message = raises == Raises::InvalidGraphic ? QStringLiteral("Unknown GIF version")
                            : raises == Raises::ReadError    ? QStringLiteral("Stream read error")
                                                             : QString();
    // The picture itself: the error's class and message, and the pixels that could be decoded.
    TGIFImage image;
    QString raised;
    QCOMPARE(loadRaises(image, cut, raised), raises);
    QCOMPARE(raised, message);
    QCOMPARE(image.FrameCount(), hasFrame ? 1 : 0);
    if (hasFrame) {
        const std::vector<std::uint8_t>& pixels = image.Picture().framePixels(0);
        QCOMPARE(pixels.size(), kSmallPixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i)
            QVERIFY(pixels[i] == kSmallPixels[i] || pixels[i] == 0);
        if (length == file.size() - 1)
            QCOMPARE(pixels, kSmallPixels);
        if (noImageData)
            QCOMPARE(pixels, std::vector<std::uint8_t>(kSmallPixels.size(), 0));
    }

    // The same file as yellow's piece in a cell: the report, and the game going on.
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), cut);
    game.writePicture(QStringLiteral("032"), smallGif());
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::click(5);
    const bool failed = raises != Raises::Nothing;
    QCOMPARE(dialogs.texts(), failed ? QStringList{message + u'.'} : QStringList{});
    QCOMPARE(GameFixture::board()[4], failed ? _ : Yl);
    TRxGIFAnimator* view = Form1->cellView(5);
    QCOMPARE(view->Image().FrameCount(), hasFrame ? 1 : 0);
    if (hasFrame) {
        QCOMPARE(view->size(), QSize(4, 3));
        if (file == smallGif()) {
            const QImage shown = shownInCell(5, QSize(4, 3));
            QVERIFY(isCutShort(shown, smallPicture()));
            if (length == file.size() - 1)
                QCOMPARE(shown, smallPicture());
        }
    }
    goesOn(game, failed);
    QCOMPARE(dialogs.texts().size(), failed ? 1 : 0);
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

void GifHostileTest::craftedStreamsAgreeWithQt_data() {
    // The hand-made LZW streams follow the code widths our decoder counts; a fault shared by the
    // builder and the decoder would pass every other test. Qt's own GIF reader is the independent
    // witness, where it accepts the stream.
    QTest::addColumn<QByteArray>("gif");
    // (Code size 1 is left out: readers differ on that degenerate size, and ours is with giflib.)
    LzwCodes literals(2);
    for (int index : {0, 1, 1, 0, 3, 2, 2, 3})
        literals.literal(index);
    literals.end();
    QTest::addRow("literals") << craftGif(4, 2, {{0, 0, 4, 2, 2, literals.subBlocks()}}, fourColours());
    LzwCodes runs(2);
    runs.run(1, 300);
    runs.run(2, 500);
    runs.run(3, 200);
    runs.end();
    QTest::addRow("longest strings, cleared when full")
        << craftGif(40, 25, {{0, 0, 40, 25, 2, runs.subBlocks()}}, fourColours());
    QTest::addRow("full table with no clear code") << fullTableWithoutClear();
    LzwCodes endless(2);
    for (int i = 0; i < 100000; ++i)
        endless.literal(i % 4);
    QTest::addRow("data that never ends the frame") << rowWithData(2, endless.subBlocks());
}

void GifHostileTest::craftedStreamsAgreeWithQt() {
    QFETCH(QByteArray, gif);
    QBuffer buffer(&gif);
    QImageReader reader(&buffer, "gif");
    const QImage theirs = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (theirs.isNull())
        QSKIP("Qt's reader does not accept this stream");
    TGIFImage image;
    image.LoadFromData(gif);
    GifCanvas ours;
    composeFrame(image.Picture(), 0, {0, 0, image.Width(), image.Height()}, kWindowMark, ours);
    QCOMPARE(theirs.size(), QSize(ours.area.width, ours.area.height));
    for (int y = 0; y < theirs.height(); ++y)
        for (int x = 0; x < theirs.width(); ++x)
            QCOMPARE(qRgb(qRed(ours.pixel(x, y)), qGreen(ours.pixel(x, y)), qBlue(ours.pixel(x, y))),
                     qRgb(qRed(theirs.pixel(x, y)), qGreen(theirs.pixel(x, y)), qBlue(theirs.pixel(x, y))));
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

QTEST_MAIN(GifHostileTest)
#include "tst_gif_hostile.moc"
