// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's picture, TGIFImage: the codec's errors as the classic exceptions and their
// messages, the file it reads, and what it tells its view. The codec itself is tested through
// its own face in tst_gif_reader.cpp.
#include "Exceptions.h"
#include "GIFImage.h"
#include "support/GifFixtures.h"
#include "support/PictureLoads.h"
#include "support/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace gif_fixtures;

class GifImageTest : public QObject {
    Q_OBJECT
private slots:
    void errors_data();
    void errors();
    void zeroBytesGiveAnEmptyPicture();
    void openErrorKeepsThePicture_data();
    void openErrorKeepsThePicture();
    void unreadablePictureDropsThePrevious();
};

void GifImageTest::errors_data() {
    // Each of the reader's messages with a trigger, and the error class it is raised as.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Raises>("raises");
    QTest::addColumn<QString>("message");
    const QString unknownVersion = QStringLiteral("Unknown GIF version");
    QTest::addRow("not a GIF") << QByteArray("Hello, world! This is no picture.") << Raises::InvalidGraphic
                               << unknownVersion;
    QTest::addRow("version 88a") << QByteArray("GIF88a").append(oneFrameGif().mid(6))
                                 << Raises::InvalidGraphic << unknownVersion;
    QTest::addRow("extension 2a") << withBlocksBeforeFrame(bytesOf({0x21, 0x2a, 0x01, 0x00, 0x00}))
                                  << Raises::InvalidGraphic
                                  << QStringLiteral("Unrecognized extension block: 2a");
    QTest::addRow("stray zero before a frame")
        << withBlocksBeforeFrame(bytesOf({0x00})) << Raises::InvalidGraphic
        << QStringLiteral("Stream read error");
    QByteArray strayAfterFrame = oneFrameGif();
    strayAfterFrame.insert(strayAfterFrame.size() - 1, 'x');
    QTest::addRow("stray byte before the trailer")
        << strayAfterFrame << Raises::InvalidGraphic << QStringLiteral("Stream read error");
}

void GifImageTest::errors() {
    QFETCH(QByteArray, bytes);
    QFETCH(Raises, raises);
    QFETCH(QString, message);
    TGIFImage image;
    image.LoadFromData(oneFrameGif());
    QString raised;
    QCOMPARE(loadRaises(image, bytes, raised), raises);
    QCOMPARE(raised, message);
    QVERIFY(image.Empty());
}

void GifImageTest::zeroBytesGiveAnEmptyPicture() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("empty.gif")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TGIFImage image;
    image.LoadFromData(oneFrameGif());
    image.LoadFromFile(file.fileName());
    QVERIFY(image.Empty());
    QCOMPARE(image.FrameCount(), 0);
}

void GifImageTest::openErrorKeepsThePicture_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    // The system's words, as the platform's file error gives them.
    QTest::addRow("missing file") << QStringLiteral("res/none.gif") << system_errors::fileNotFound();
    QTest::addRow("missing folder") << QStringLiteral("gone/003.gif") << system_errors::folderNotFound();
    QTest::addRow("a directory") << QStringLiteral("res") << system_errors::isAFolder();
}

void GifImageTest::openErrorKeepsThePicture() {
    // The open error names the full path under the current directory, and leaves the picture.
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("res")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    TGIFImage image;
    image.LoadFromData(animationGif(6, 5, 2, 0));
    QString message;
    try {
        image.LoadFromFile(path);
    } catch (const EFOpenError& error) {
        message = error.Message();
    }
    QDir::setCurrent(previous);
    QCOMPARE(message, QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(QDir(folder.path()).absoluteFilePath(path)), reason));
    QCOMPARE(image.FrameCount(), 2);
    QCOMPARE(image.Width(), 6);
}

void GifImageTest::unreadablePictureDropsThePrevious() {
    // Once the file is open the old picture is gone, and the view is told so.
    TGIFImage image;
    int changes = 0;
    image.OnChange = [&] { ++changes; };
    image.LoadFromData(animationGif(6, 5, 2, 0));
    QCOMPARE(changes, 1);
    QVERIFY_THROWS_EXCEPTION(EInvalidGraphicOperation, image.LoadFromData(QByteArray("GIF90a")));
    QVERIFY(image.Empty());
    QCOMPARE(changes, 2);
}

QTEST_MAIN(GifImageTest)
#include "tst_toolkit_gif_image.moc"
