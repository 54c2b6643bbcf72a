// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/GifFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace gif_fixtures;

namespace {
// Runs the frame-listing program as a separate process on GIFs built in a temporary folder, and
// checks its exit code, its printed text and the PNG files it leaves. The ordinary tests write a
// GIF with writeFile, hand its path and an output folder to runTool, and compare the Run that
// comes back. The huge-screen test starts its process through a shell instead, because it needs a
// memory limit. An exitCode still at -1 means that the program did not start or did not finish in
// time.
struct Run {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Run runTool(const QString& file, const QString& outDir) {
    QProcess tool;
    // Read as text: the tool writes the system's line ends, "\r\n" on Windows.
    tool.start(QStringLiteral(GIFFRAMES_PATH), {file, outDir}, QIODevice::ReadOnly | QIODevice::Text);
    Run run;
    // False after 30 seconds, and also when the program could not be started. The Run then keeps
    // -1 and empty output, and QProcess's destructor kills a process that is still running.
    if (!tool.waitForFinished(30000))
        return run;
    run.exitCode = tool.exitCode();
    // A final newline would otherwise add an empty entry: "a\nb\n" gives two lines, not three.
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(tool.readAllStandardError()).trimmed();
    return run;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& contents) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // A failed open is not reported here; the path comes back all the same. On success the QFile
    // destructor flushes and closes the file on return, so the tool sees all the bytes.
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}
} // namespace

class GifFramesToolTest : public QObject {
    Q_OBJECT
private slots:
    void writesEachComposedFrame();
    void emptyScreenListsFramesAndWritesNoPicture_data();
    void emptyScreenListsFramesAndWritesNoPicture();
    void badFileGivesTheReadersMessage();
    void vastScreenEndsWithinBoundedMemory();
};

void GifFramesToolTest::writesEachComposedFrame() {
    // Each frame composed at the screen size, transparent where nothing was drawn, with its
    // clamped delay and disposal on a line of its own.
    QTemporaryDir folder;
    GifWriterFrame first = solidFrame(0, 0, 2, 1, 0, 0, 2, 3);
    // GIF delays count hundredths of a second: 2000 is 20 s, expected back as 10000 ms, while the
    // first frame's 0 is expected as 50 ms.
    GifWriterFrame second = solidFrame(1, 0, 1, 1, 1, 2000, 0);
    const QString gif =
        writeFile(folder, QStringLiteral("piece.gif"), writeGif(pictureOf(3, 2, {first, second})));
    const Run run = runTool(gif, folder.filePath(QStringLiteral("out")));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, (QStringList{QStringLiteral("frame 0: delay 50 ms, disposal 2"),
                                     QStringLiteral("frame 1: delay 10000 ms, disposal 0")}));
    // Nothing here creates the "out" folder, so the tool has to. Picture names are the GIF's base
    // name, a dash and the frame number.
    const QImage frame0(folder.filePath(QStringLiteral("out/piece-0.png")));
    const QImage frame1(folder.filePath(QStringLiteral("out/piece-1.png")));
    QCOMPARE(frame0.size(), QSize(3, 2));
    QCOMPARE(frame0.pixel(0, 0), kRed);
    // The first frame covers only (0, 0) and (1, 0) of the 3 × 2 screen, so this pixel and the
    // next one checked lie outside it.
    QCOMPARE(qAlpha(frame0.pixel(2, 0)), 0);
    QCOMPARE(qAlpha(frame0.pixel(0, 1)), 0);
    // Frame 0 was disposed to the background, which is transparent.
    QCOMPARE(qAlpha(frame1.pixel(0, 0)), 0);
    QCOMPARE(frame1.pixel(1, 0), kGreen);
}

void GifFramesToolTest::emptyScreenListsFramesAndWritesNoPicture_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addRow("0 x 0") << 0 << 0;
    QTest::addRow("0 wide") << 0 << 2;
    QTest::addRow("0 high") << 3 << 0;
}

void GifFramesToolTest::emptyScreenListsFramesAndWritesNoPicture() {
    // A view draws nothing of such a picture; the tool still tells its frames.
    QFETCH(int, width);
    QFETCH(int, height);
    QTemporaryDir folder;
    GifWriterFrame first = solidFrame(0, 0, 2, 1, 0, 0, 2, 3);
    GifWriterFrame second = solidFrame(1, 0, 1, 1, 1, 2000, 0);
    const QString gif =
        writeFile(folder, QStringLiteral("flat.gif"), writeGif(pictureOf(width, height, {first, second})));
    const Run run = runTool(gif, folder.filePath(QStringLiteral("out")));
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines, (QStringList{QStringLiteral("frame 0: delay 50 ms, disposal 2"),
                                     QStringLiteral("frame 1: delay 10000 ms, disposal 0")}));
    // entryList is also empty for a missing folder, so this holds whether or not the tool creates
    // "out".
    QCOMPARE(QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

void GifFramesToolTest::badFileGivesTheReadersMessage() {
    QTemporaryDir folder;
    const QString bad = writeFile(folder, QStringLiteral("bad.gif"), QByteArray("GIF88a"));
    const Run run = runTool(bad, folder.path());
    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.errors, QStringLiteral("Unknown GIF version"));
    QVERIFY(run.lines.isEmpty());
}

void GifFramesToolTest::vastScreenEndsWithinBoundedMemory() {
    // Guards against a tool that tries to compose a 65535 × 65535 screen whole: 16 GB per frame.
    // Under a 1 GB address-space limit it must end with a clear message, not be killed.
#if defined(__SANITIZE_ADDRESS__) || !defined(Q_OS_UNIX)
    QSKIP("needs an address-space limit (POSIX), which AddressSanitizer's shadow memory cannot live with");
#else
    QTemporaryDir folder;
    // Two 8 × 8 frames in opposite corners (65527 + 8 = 65535) keep the file small while their
    // common bounds span the whole screen.
    GifWriterPicture picture =
        pictureOf(65535, 65535, {solidFrame(0, 0, 8, 8, 1), solidFrame(65527, 65527, 8, 8, 2)});
    const QString gif = writeFile(folder, QStringLiteral("vast.gif"), writeGif(picture));
    QProcess tool;
    // With -c, bash takes the first argument after the command as $0, here the tool's path. ulimit
    // -v counts in KiB, and exec replaces the shell, so the exit status read below is the tool's
    // own.
    tool.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("ulimit -v 1000000 && exec \"$0\" \"$1\" \"$2\""),
                QStringLiteral(GIFFRAMES_PATH), gif, folder.filePath(QStringLiteral("out"))});
    QVERIFY(tool.waitForFinished(60000));
    // Checked first because an exit code means something only after a normal exit, not after a
    // crash or a kill.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardError()).trimmed(),
             QStringLiteral("Picture too large to decode"));
#endif
}

QTEST_MAIN(GifFramesToolTest)
#include "tst_gif_frames_tool.moc"
