// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace {
// Set once the message loop has run: from then on pixels are read whenever they are asked for.
bool loopHasRun = false;

bool messageLoopRuns() {
    return loopHasRun || QThread::currentThread()->loopLevel() > 0;
}

// Once the loop runs, the windows get the pixels of their icons, which they were refused before.
void giveIconsOnceTheLoopRuns() {
    static bool asked = false;
    if (asked || !QCoreApplication::instance())
        return;
    asked = true;
    QTimer::singleShot(0, qApp, [] {
        asked = false;
        loopHasRun = true;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (QWindow* window = widget->windowHandle())
                window->setIcon(widget->windowIcon());
    });
}

// Adds the image of the given size in the file to the icon, else the file's first image. The
// format is told by the name's ending and nothing is guessed: Qt's image reader, left to guess,
// loads every image format plugin there is (SVG and JPEG with their libraries) to ask each one,
// even for a PNG, which Qt reads itself.
void addImageOfSize(QIcon& icon, const QString& path, const QSize& size) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage chosen;
    QImage image;
    while (reader.read(&image)) {
        if (image.size() == size) {
            chosen = image;
            break;
        }
        if (chosen.isNull())
            chosen = image;
    }
    if (!chosen.isNull())
        icon.addPixmap(QPixmap::fromImage(chosen));
}

// Answers the sizes from the list; everything that needs pixels goes to the icon of the files,
// read at the first such request, so that the icon behaves exactly as one built from the files.
class IconFilesEngine : public QIconEngine {
public:
    explicit IconFilesEngine(std::vector<std::pair<QString, QSize>> files)
        : files_(std::move(files)) {}

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        if (read_)
            return read_->availableSizes(mode, state);
        // The files are the normal, off images; the other modes are made from them.
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (const auto& file : files_)
                sizes << file.second;
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (read_ || files_.empty())
            return read().actualSize(size, mode, state);
        // As Qt's own icon chooses among its images: by area, the smallest at least as large as
        // the size asked for, else the largest, a later file winning a tie; scaled down to fit.
        const auto area = [](const QSize& of) { return qint64(of.width()) * of.height(); };
        const qint64 wanted = area(size);
        QSize best = files_.front().second;
        for (const auto& file : files_) {
            const qint64 candidate = area(file.second), chosen = area(best);
            const qint64 better = std::min(candidate, chosen) >= wanted ? std::min(candidate, chosen)
                                                                        : std::max(candidate, chosen);
            if (better == candidate)
                best = file.second;
        }
        return best.width() > size.width() || best.height() > size.height()
                   ? best.scaled(size, Qt::KeepAspectRatio)
                   : best;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (refusedBeforeTheLoop())
            return {};
        return read().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        if (refusedBeforeTheLoop())
            return {};
        return read().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        read().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    bool isNull() override { return files_.empty(); }
    QString key() const override { return QStringLiteral("IconFilesEngine"); }
    QIconEngine* clone() const override { return new IconFilesEngine(*this); }

private:
    bool refusedBeforeTheLoop() {
        if (read_ || messageLoopRuns())
            return false;
        giveIconsOnceTheLoopRuns();
        return true;
    }
    const QIcon& read() {
        if (!read_) {
            read_.emplace();
            for (const auto& [path, size] : files_)
                addImageOfSize(*read_, path, size);
        }
        return *read_;
    }

    std::vector<std::pair<QString, QSize>> files_;
    std::optional<QIcon> read_;
};
} // namespace

QIcon iconFromFiles(std::vector<std::pair<QString, QSize>> files) {
    return QIcon(new IconFilesEngine(std::move(files)));
}
