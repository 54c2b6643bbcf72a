// The game as the program benchmark measures its animation: the same windows, views and reader
// as tarvelon, built in the same order, with a draw laid out in all nine cells (pieces loaded
// into the views as the game flow loads them) and the About box shown over the board. The real
// game cannot get there by clicks: a draw opens the replay prompt, which keeps the About box shut.
#include "toolkit/Application.h"
#include "toolkit/RxGIFAnimator.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    application.CreateForm(Form1);
    application.CreateForm(AboutBox);

    const char* pieces[] = {"res/003.gif", "res/032.gif", "res/003.gif", "res/003.gif", "res/032.gif",
                            "res/032.gif", "res/032.gif", "res/003.gif", "res/003.gif"};
    for (int cell = 1; cell <= 9; ++cell)
        Form1->cellView(cell)->Image().LoadFromFile(QString::fromLatin1(pieces[cell - 1]));
    if (AboutBox->findChildren<TRxGIFAnimator*>().isEmpty())
        std::fprintf(stderr, "tarvelon_animating: the About box has no picture view in this build\n");

    QTimer::singleShot(0, [] { AboutBox->ShowModal(); });
    application.Run();
    application.DestroyForms();
    return 0;
}
