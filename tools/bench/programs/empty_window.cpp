// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the program benchmark: an empty Qt widget window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(590, 416);
    window.show();
    return application.exec();
}
