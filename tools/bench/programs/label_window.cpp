// Beside the floor, for comparison only: the empty window plus one line of text, which is what
// makes Qt load its font database (fontconfig's configuration and font list) at start-up.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("Тарвелон"));
    window.setWindowTitle(QStringLiteral("Label"));
    window.resize(590, 416);
    window.show();
    return application.exec();
}
