// gifframes FILE.gif OUTDIR: decodes a picture with the game's own reader and composition and
// writes each composed frame, at the logical screen size, as OUTDIR/NAME-<index>.png.
#include "toolkit/Exceptions.h"
#include "toolkit/gif/GIFImage.h"
#include "toolkit/gif/GifCompose.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        err << "usage: gifframes FILE.gif OUTDIR\n";
        return 2;
    }
    const QString path = arguments[1];
    const QDir outDir(arguments[2]);
    if (!outDir.exists() && !QDir().mkpath(outDir.path())) {
        err << "cannot create " << outDir.path() << "\n";
        return 2;
    }
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
        name.chop(4);

    TGIFImage image;
    try {
        image.LoadFromFile(path);
    } catch (const Exception& error) {
        err << error.Message() << "\n";
        return 1;
    }
    // Where no frame is transparent the background is the window colour, white.
    const QRgb windowColour = qRgb(255, 255, 255);
    const GifRect screen{0, 0, image.Width(), image.Height()};
    GifComposer composer;
    for (int index = 0; index < image.FrameCount(); ++index) {
        const GifCanvas& canvas = composer.compose(image, index, screen, windowColour);
        QImage frame(image.Width(), image.Height(), QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        for (int y = 0; y < canvas.area.height; ++y)
            std::copy_n(canvas.pixels.data() + std::size_t(y) * std::size_t(canvas.area.width),
                        canvas.area.width, reinterpret_cast<QRgb*>(frame.scanLine(y)));
        const QString file = outDir.filePath(QStringLiteral("%1-%2.png").arg(name).arg(index));
        if (!frame.save(file, "PNG")) {
            err << "cannot write " << file << "\n";
            return 1;
        }
        out << "frame " << index << ": delay " << image.FrameDelayMs(index) << " ms, disposal "
            << image.Frame(index).disposal << "\n";
    }
    return 0;
}
