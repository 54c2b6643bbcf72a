// SPDX-License-Identifier: GPL-3.0-or-later
// gifframes FILE.gif OUTDIR: decodes a picture with the game's own reader and composition and
// writes each composed frame, at the logical screen size, as OUTDIR/NAME-<index>.png. A picture
// whose logical screen is 0 pixels wide or high shows nothing: its frames are listed, and no
// picture is written.
#include "GifCompose.h"
#include "GifError.h"
#include "GifPicture.h"
#include "PictureFile.h"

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

    // Read as the game reads its pictures: never waiting on a pipe, never past the size limit.
    PictureFile file = readPictureFile(path);
    if (!file.read) {
        err << "cannot open " << path << ": " << file.failure << "\n";
        return 1;
    }
    GifPicture image;
    try {
        image.load(std::move(file.contents));
    } catch (const GifError& error) {
        err << gifErrorMessage(error) << "\n";
        return 1;
    }
    // Where no frame is transparent the background is the window colour, white.
    const QRgb windowColour = qRgb(255, 255, 255);
    const GifRect screen{0, 0, image.width(), image.height()};
    GifComposer composer;
    const bool showsNothing = image.width() == 0 || image.height() == 0;
    for (int index = 0; index < image.frameCount(); ++index) {
        if (showsNothing) {
            out << "frame " << index << ": delay " << image.frameDelay(index) << " ms, disposal "
                << image.frame(index).disposal << "\n";
            continue;
        }
        const GifCanvas& canvas = composer.compose(image, index, screen, windowColour);
        QImage frame(image.width(), image.height(), QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        for (int y = 0; y < canvas.area.height; ++y)
            std::copy_n(canvas.pixels.data() + std::size_t(y) * std::size_t(canvas.area.width),
                        canvas.area.width, reinterpret_cast<QRgb*>(frame.scanLine(y)));
        const QString file = outDir.filePath(QStringLiteral("%1-%2.png").arg(name).arg(index));
        if (!frame.save(file, "PNG")) {
            err << "cannot write " << file << "\n";
            return 1;
        }
        out << "frame " << index << ": delay " << image.frameDelay(index) << " ms, disposal "
            << image.frame(index).disposal << "\n";
    }
    return 0;
}
