// SPDX-License-Identifier: GPL-3.0-or-later
// The program benchmark's reference for animation: the game's ten animations as a Qt programmer
// would show them by default, a QMovie in a QLabel each: nine white cells on a board in the main
// window, and the About picture in a second window. Reads res/*.gif and about.gif from the
// current directory; the benchmark gives it copies with 50 ms delays, as the game shows them.
#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {
QLabel* animatedLabel(const QString& file, QWidget* parent, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    auto* movie = new QMovie(file, QByteArray(), label);
    label->setMovie(movie);
    movie->start();
    return label;
}
} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget board;
    board.setWindowTitle(QStringLiteral("QMovie board"));
    board.resize(590, 416);
    // A draw, as the game's benchmark run shows it: yellow and red pieces in all nine cells.
    const char* pieces[] = {"003", "032", "003", "003", "032", "032", "032", "003", "003"};
    for (int cell = 0; cell < 9; ++cell)
        animatedLabel(QStringLiteral("res/%1.gif").arg(QLatin1String(pieces[cell])), &board,
                      QRect(24 + (cell % 3) * 112, 24 + (cell / 3) * 112, 100, 100));

    QWidget about;
    about.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    about.resize(298, 213);
    about.setAutoFillBackground(true);
    animatedLabel(QStringLiteral("about.gif"), &about, QRect(16, 16, 100, 90));
    (new QPushButton(QStringLiteral("OK"), &about))->setGeometry(8, 176, 281, 33);

    board.move(board.screen()->geometry().center() - board.rect().center());
    about.move(about.screen()->geometry().center() - about.rect().center());
    board.show();
    about.show();
    return application.exec();
}
