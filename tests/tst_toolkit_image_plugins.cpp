// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own pictures (a group box's frame under Fusion, the window icons' PNGs) are read
// without any of Qt's image format plugins, each of which maps a library of its own; the plugins
// are still found afterwards for a file that needs one (the application icon's ICO), and every
// picture has the pixels Qt's own way of reading it gives.
#include "Controls.h"
#include "IconFiles.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStyleFactory>
#include <QTest>

namespace {
// The image format plugins mapped into this process, where the system tells (Linux).
QStringList loadedImagePlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("unknown")};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) {
            const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
            if (!plugins.contains(path))
                plugins << path;
        }
    return plugins;
}

bool systemTellsMappedFiles() {
    return QFile::exists(QStringLiteral("/proc/self/maps"));
}

const QString kIcon16 = QStringLiteral(":/icons/tarvelon-16.png");
const QString kIcon32 = QStringLiteral(":/icons/tarvelon-32.png");
const QString kApplicationIcon = QStringLiteral(":/icons/tarvelon.ico");

QImage pixelsOf(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

class ImagePluginsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // In this order: a plugin once loaded stays loaded.
    void groupBoxFramesLoadNoPlugin();
    void pngIconsLoadNoPlugin();
    void applicationIconStillReadsItsIco();
    void iconsHaveThePixelsOfQtsOwnReading();
};

void ImagePluginsTest::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(QFile::exists(kIcon16) && QFile::exists(kApplicationIcon));
}

void ImagePluginsTest::groupBoxFramesLoadNoPlugin() {
    // Guards against Fusion's frame picture being read through Qt's guessing image reader, which
    // loads the SVG and JPEG plugins with their libraries at the first paint of a group box.
    QWidget window;
    window.resize(420, 300);
    auto* box = new TRzGroupBox(&window);
    box->setGeometry(8, 8, 200, 280);
    auto* radios = new TRzRadioGroup(QStringLiteral("Кто начинает?"),
                                     {QStringLiteral("Жёлтые"), QStringLiteral("Красные")}, &window);
    radios->setGeometry(216, 8, 193, 120);
    const QImage painted = window.grab().toImage();
    // The frame is drawn: its left side is not the window's ground.
    QVERIFY(painted.pixel(8, 150) != painted.pixel(100, 150) ||
            painted.pixel(9, 150) != painted.pixel(100, 150));
    if (!systemTellsMappedFiles())
        QSKIP("the system does not tell which libraries are mapped");
    QCOMPARE(loadedImagePlugins(), QStringList());
}

void ImagePluginsTest::pngIconsLoadNoPlugin() {
    // Guards against the window icons' PNGs being read through the guessing reader.
    const QIcon icon = iconFromFiles({{kIcon16, QSize(16, 16)}, {kIcon32, QSize(32, 32)}});
    icon.pixmap(QSize(16, 16)); // before the loop runs: refused, and handed out once it runs
    QTRY_VERIFY(!icon.pixmap(QSize(16, 16)).isNull());
    QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    if (!systemTellsMappedFiles())
        QSKIP("the system does not tell which libraries are mapped");
    QCOMPARE(loadedImagePlugins(), QStringList());
}

void ImagePluginsTest::applicationIconStillReadsItsIco() {
    // Guards against the plugins being lost for good once the frame picture was read without
    // them: the ICO needs its plugin, and the application icon must still have its pixels.
    const QIcon icon = iconFromFiles({{kApplicationIcon, QSize(32, 32)}});
    icon.pixmap(QSize(32, 32));
    QTRY_VERIFY(!icon.pixmap(QSize(32, 32)).isNull());
    QImage reference;
    QVERIFY(reference.load(kApplicationIcon));
    QCOMPARE(pixelsOf(icon, 32), reference.convertToFormat(QImage::Format_ARGB32));
}

void ImagePluginsTest::iconsHaveThePixelsOfQtsOwnReading() {
    // Guards against a reading that differs from QIcon's own (another image of the file, other
    // colours): the title bar must show what it showed when Qt read the files.
    const std::vector<std::pair<QString, QSize>> files{
        {kIcon16, QSize(16, 16)}, {kIcon32, QSize(32, 32)}, {kApplicationIcon, QSize(32, 32)}};
    for (const auto& [path, size] : files) {
        const QIcon ours = iconFromFiles({{path, size}});
        ours.pixmap(size);
        QTRY_VERIFY(!ours.pixmap(size).isNull());
        QIcon qts;
        qts.addFile(path, size);
        QCOMPARE(pixelsOf(ours, size.width()), pixelsOf(qts, size.width()));
        // Sizes between the files' are scaled the same way too.
        QCOMPARE(pixelsOf(ours, 12), pixelsOf(qts, 12));
    }
}

QTEST_MAIN(ImagePluginsTest)
#include "tst_toolkit_image_plugins.moc"
