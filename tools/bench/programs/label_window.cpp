// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the program benchmark: a window of the main window's size with one line of text.
// Run as it is, Qt measures the label's text when it first paints it, after the window is
// mapped, so the font set-up (fontconfig's configuration and font list, the font file) falls
// after the moment the benchmark measures, and the figures are those of an empty window. With
// --measure the label is measured before the window is shown, as any window that places its
// controls by their text must: then the font set-up is paid before the window appears, and that
// is the floor for every window with text, the game's included.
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
