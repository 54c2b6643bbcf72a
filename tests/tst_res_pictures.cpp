// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PictureDecoding.h"
#include "tools/pictures/Pictures.h"

#include <QFile>
#include <QTest>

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
    void cellPictureIsASmallAnimationThatFitsACell_data();
    void cellPictureIsASmallAnimationThatFitsACell();
    void winningPictureStandsOutFromThePiece_data();
    void winningPictureStandsOutFromThePiece();
};

void PicturesTest::committedPictureMatchesTheGenerator_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("generated");
    for (const GeneratedPicture& picture : generatedPictures())
        QTest::addRow("%s", qPrintable(picture.path)) << picture.path << picture.make();
}

void PicturesTest::committedPictureMatchesTheGenerator() {
    // Guards against pictures that drift from their generator: edited by hand, or the drawing
    // changed without running make_pictures.
    QFETCH(QString, path);
    QFETCH(QByteArray, generated);
    const QByteArray committed = committedFile(path);
    QVERIFY2(!committed.isEmpty(), qPrintable(path + QStringLiteral(" is missing")));
    QVERIFY2(committed == generated,
             qPrintable(path + QStringLiteral(
                                   " differs from the generator; run make_pictures on the project root")));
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
