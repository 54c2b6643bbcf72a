#include "fuzz/HostileGifs.h"
#include "support/GameFixture.h"
#include "support/GifFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <unistd.h>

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

// The process's resident memory in bytes.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
} // namespace

class GifHostileMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void hugePictureInCellsCostsOnlyTheVisiblePart();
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

QTEST_MAIN(GifHostileMemoryTest)
#include "tst_gif_hostile_memory.moc"
