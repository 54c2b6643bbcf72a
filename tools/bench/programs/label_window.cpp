// SPDX-License-Identifier: GPL-3.0-or-later
// Beside the floor: the empty window plus one line of text. Run as it is, it is for information
// only: Qt measures the label's text when it first paints it, after the window is mapped, so the
// font set-up (fontconfig's configuration and font list, the font file) falls after the moment
// the benchmark measures. With --measure the label is measured before the window is shown, as
// any window that places its controls by their text must: then the font set-up is paid before
// the window appears, and that is the floor for every window with text, the game's included.
#include <QApplication>
#include <QLabel>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool measure = argc > 1 && std::strcmp(argv[1], "--measure") == 0;
    QLabel window(QStringLiteral("Тарвелон"));
    window.setWindowTitle(QStringLiteral("Label"));
    window.resize(590, 416);
    if (measure)
        window.setMinimumSize(window.sizeHint());
    window.show();
    return application.exec();
}
