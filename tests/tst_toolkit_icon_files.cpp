// SPDX-License-Identifier: GPL-3.0-or-later
// The icon read from its files only when its pixels are needed: its sizes from the start, its
// pixels once the message loop runs, and the windows given them then.
#include "IconFiles.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
// Counts the icon changes a window is told of.
struct IconChanges : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowIconChange)
            ++count;
        return false;
    }
    int count = 0;
};
} // namespace

class IconFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sizesAreKnownBeforeTheFilesAreRead();
    void sizeChosenAsTheIconReadFromTheFiles_data();
    void sizeChosenAsTheIconReadFromTheFiles();
    void windowShownBeforeTheLoopGetsThePixelsOnceItRuns();

private:
    QTemporaryDir folder_;
    std::vector<std::pair<QString, QSize>> files_;
};

void IconFilesTest::initTestCase() {
    for (int size : {16, 32}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(size == 16 ? Qt::red : Qt::blue);
        const QString path = folder_.filePath(QStringLiteral("icon-%1.png").arg(size));
        QVERIFY(image.save(path));
        files_.emplace_back(path, QSize(size, size));
    }
}

void IconFilesTest::sizesAreKnownBeforeTheFilesAreRead() {
    // Guards against an icon that lists no sizes, or the wrong ones, until it is read.
    const QIcon icon = iconFromFiles(files_);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    QCOMPARE(icon.actualSize(QSize(24, 24)), QSize(24, 24)); // the 32 image scaled down
    QCOMPARE(icon.actualSize(QSize(16, 16)), QSize(16, 16));
    QCOMPARE(icon.actualSize(QSize(64, 64)), QSize(32, 32));
    QVERIFY(iconFromFiles({}).isNull());
}

void IconFilesTest::sizeChosenAsTheIconReadFromTheFiles_data() {
    QTest::addColumn<QList<QSize>>("images");
    QTest::addColumn<QSize>("asked");
    const QList<QSize> program{{16, 16}, {32, 32}, {48, 48}, {128, 128}};
    // Images of other shapes tell which image was chosen: scaled down, each keeps its own.
    const QList<QSize> shapes{{64, 32}, {32, 64}, {40, 40}, {16, 16}};
    for (const QSize asked : {QSize(8, 8), QSize(24, 24), QSize(48, 48), QSize(100, 100), QSize(200, 200),
                              QSize(40, 20), QSize(20, 40)})
        QTest::addRow("the program's, %dx%d", asked.width(), asked.height()) << program << asked;
    for (const QSize asked : {QSize(16, 16), QSize(20, 20), QSize(40, 40), QSize(48, 48), QSize(64, 32),
                              QSize(32, 64), QSize(60, 20), QSize(50, 40), QSize(100, 100)})
        QTest::addRow("other shapes, %dx%d", asked.width(), asked.height()) << shapes << asked;
}

void IconFilesTest::sizeChosenAsTheIconReadFromTheFiles() {
    // Guards against an icon that, before its files are read, gives another size than it gives
    // once they are: the window system would lay out a title bar or task bar entry for one image
    // and get another.
    QFETCH(QList<QSize>, images);
    QFETCH(QSize, asked);
    QTemporaryDir folder;
    std::vector<std::pair<QString, QSize>> files;
    QIcon read;
    for (const QSize& size : images) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::green);
        const QString path =
            folder.filePath(QStringLiteral("%1x%2.png").arg(size.width()).arg(size.height()));
        QVERIFY(image.save(path));
        files.emplace_back(path, size);
        read.addFile(path, size);
    }
    const QIcon icon = iconFromFiles(files);
    QCOMPARE(icon.actualSize(asked), read.actualSize(asked));
}

void IconFilesTest::windowShownBeforeTheLoopGetsThePixelsOnceItRuns() {
    // Guards against a window whose title bar never gets the icon that was refused to it while
    // the program was starting, or an icon whose pixels are not those of its files.
    const QIcon icon = iconFromFiles(files_);
    QWidget window;
    window.setWindowIcon(icon);
    window.show(); // the system asks for the icon's pixels now, before any loop runs
    QWindow* handle = window.windowHandle();
    QVERIFY(handle);
    QVERIFY(icon.pixmap(QSize(16, 16)).isNull());
    IconChanges changes;
    handle->installEventFilter(&changes);
    QTRY_VERIFY(changes.count > 0);
    QCOMPARE(handle->icon().pixmap(QSize(16, 16)).toImage().pixel(8, 8), QColor(Qt::red).rgb());
    QCOMPARE(handle->icon().pixmap(QSize(32, 32)).toImage().pixel(8, 8), QColor(Qt::blue).rgb());
}

QTEST_MAIN(IconFilesTest)
#include "tst_toolkit_icon_files.moc"
