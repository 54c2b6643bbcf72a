// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GameFixture.h"
#include "support/GifFixtures.h"

using namespace gif_fixtures;

namespace {
constexpr std::int32_t _ = cell::kEmpty;
constexpr std::int32_t Yl = cell::kYellow;
constexpr std::int32_t Rd = cell::kRed;

const QString kYellowStarts = QStringLiteral("Жёлтые начинают! Поехали!");
const QString kWinnerPrompt = QStringLiteral("У нас есть победитель! Повторим?");

// A 100 × 100 picture on white with one black column, to see where a cell draws it.
QByteArray columnPicture(int column) {
    std::vector<std::uint8_t> pixels(100 * 100, 1);
    for (int y = 0; y < 100; ++y)
        pixels[std::size_t(y * 100 + column)] = 0;
    return writeGif(pictureOf(100, 100, {frameOf(0, 0, 100, 100, pixels)}, {kBlack, kWhite}));
}

// The columns of row y in a panel's picture that are black.
QList<int> blackColumns(const QImage& image, int y) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == kBlack)
            columns << x;
    return columns;
}

// The four pictures as real animations: 100 × 100, two frames of 50 ms.
void writeAnimatedPictures(GameFixture& game) {
    for (const char* name : {"003", "032", "076", "034"})
        game.writePicture(QString::fromLatin1(name), animationGif(100, 100, 2, 5));
}

// A picture cut inside its first image descriptor.
QByteArray cutInDescriptor() {
    return animationGif(100, 100, 2, 5).left(38);
}
} // namespace

class ViewCellsTest : public QObject {
    Q_OBJECT
private slots:
    void cellFourDrawsEightPixelsFurtherLeft();
    void piecesAnimateAndKeepTheirSizeAfterReset();
    void unreadablePictures_data();
    void unreadablePictures();
};

void ViewCellsTest::cellFourDrawsEightPixelsFurtherLeft() {
    // Cell 4's view starts 8 pixels left of its panel, so its picture is shifted and cut there.
    GameFixture game;
    ScriptedDialogs dialogs;
    game.writePicture(QStringLiteral("003"), columnPicture(50));
    game.writePicture(QStringLiteral("032"), columnPicture(50));
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::play({4, 5, 1});
    QVERIFY(dialogs.shown.empty());
    QCOMPARE(Form1->cellView(4)->geometry(), QRect(-8, 0, 100, 100));
    QCOMPARE(Form1->cellView(5)->geometry(), QRect(0, 0, 100, 100));
    QCOMPARE(Form1->cellView(1)->geometry(), QRect(0, 0, 100, 100));
    QCOMPARE(blackColumns(Form1->cellPanel(5)->grab().toImage(), 50), QList<int>{50});
    QCOMPARE(blackColumns(Form1->cellPanel(1)->grab().toImage(), 50), QList<int>{50});
    const QImage cellFour = Form1->cellPanel(4)->grab().toImage();
    QCOMPARE(blackColumns(cellFour, 50), QList<int>{42});
    // Beyond the picture's right edge the panel shows (its bevel at the last column).
    QVERIFY(cellFour.pixel(92, 50) != kBlack);
}

void ViewCellsTest::piecesAnimateAndKeepTheirSizeAfterReset() {
    // A placed piece animates in its (enabled or disabled) cell; a new game empties the cell
    // but the view keeps the picture's size.
    GameFixture game;
    ScriptedDialogs dialogs;
    writeAnimatedPictures(game);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    GameFixture::play({1});
    TRxGIFAnimator* view = Form1->cellView(1);
    QCOMPARE(view->size(), QSize(100, 100));
    QTRY_COMPARE(view->CurrentFrame(), 1);
    view->setEnabled(false);
    QTRY_COMPARE(view->CurrentFrame(), 0);
    Form1->Button4->click();
    QVERIFY(view->Image().Empty());
    QCOMPARE(view->CurrentFrame(), -1);
    QCOMPARE(view->size(), QSize(100, 100));
}

void ViewCellsTest::unreadablePictures_data() {
    // A winning picture that opens but cannot be read ends the reaction with the reader's
    // message: the move stays done, the status text as it was and no prompt; 0 bytes are no
    // error. (A bad piece picture, and every other bad file, is in gif_hostile's table.)
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<CellStates>("board");
    QTest::addColumn<QList<int>>("cellsWithPictures");
    QTest::addColumn<QString>("status");
    const QList<int> yellowTopRow = {1, 4, 2, 5, 3};
    const CellStates line{Yl, Yl, Yl, Rd, Rd, _, _, _, _};
    QTest::addRow("winning picture not a GIF") << QStringLiteral("076") << QByteArray("JFIF") << yellowTopRow
                                               << QStringList{QStringLiteral("Unknown GIF version.")} << line
                                               << QList<int>{2, 3, 4, 5} << kYellowStarts;
    QTest::addRow("winning picture cut in a descriptor")
        << QStringLiteral("076") << cutInDescriptor() << yellowTopRow
        << QStringList{QStringLiteral("Stream read error.")} << line << QList<int>{2, 3, 4, 5}
        << kYellowStarts;
    QTest::addRow("winning picture of 0 bytes")
        << QStringLiteral("076") << QByteArray() << yellowTopRow << QStringList{kWinnerPrompt} << line
        << QList<int>{4, 5} << QStringLiteral("Жёлтые выиграли!!!");
}

void ViewCellsTest::unreadablePictures() {
    QFETCH(QString, picture);
    QFETCH(QByteArray, contents);
    QFETCH(QList<int>, moves);
    QFETCH(QStringList, reports);
    QFETCH(CellStates, board);
    QFETCH(QList<int>, cellsWithPictures);
    QFETCH(QString, status);
    GameFixture game;
    ScriptedDialogs dialogs;
    writeAnimatedPictures(game);
    game.writePicture(picture, contents);
    GameFixture::chooseSide(0);
    for (int cell : moves)
        GameFixture::click(cell);
    QCOMPARE(dialogs.texts(), reports);
    QCOMPARE(GameFixture::board(), board);
    QCOMPARE(Form1->StatusBar1->panelText(0), status);
    for (int cell = 1; cell <= kCellCount; ++cell)
        QCOMPARE(!Form1->cellView(cell)->Image().Empty(), cellsWithPictures.contains(cell));
}

QTEST_MAIN(ViewCellsTest)
#include "tst_ui_view_cells.moc"
