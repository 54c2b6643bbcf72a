// SPDX-License-Identifier: GPL-3.0-or-later
// The game as the program benchmark measures its animation: the same windows, views and reader
// as tarvelon, built in the same order, with a draw laid out in all nine cells (pieces loaded
// into the views as the game flow loads them) and the About box shown over the board. The real
// game cannot get there by clicks: a draw opens the replay prompt, which keeps the About box shut.
//
// To see what each part costs:
//   --no-cells       the cells stay empty: only the About picture animates
//   --no-about       the About box stays hidden, its picture stepping unseen
//   --about FILE     the About picture read from FILE instead of the one built in (the benchmark
//                    gives it a slowed copy to count instructions under callgrind)

#include "Application.h"
#include "RxGIFAnimator.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    application.CreateForm(Form1);
    application.CreateForm(AboutBox);

    bool cells = true, about = true;
    for (int i = 1; i < argc; ++i) {
        cells = cells && std::strcmp(argv[i], "--no-cells") != 0;
        about = about && std::strcmp(argv[i], "--no-about") != 0;
        if (std::strcmp(argv[i], "--about") == 0 && i + 1 < argc)
            AboutBox->RxGIFAnimator1->Image().LoadFromFile(QString::fromLocal8Bit(argv[++i]));
    }
    const char* pieces[] = {"res/003.gif", "res/032.gif", "res/003.gif", "res/003.gif", "res/032.gif",
                            "res/032.gif", "res/032.gif", "res/003.gif", "res/003.gif"};
    for (int cell = 1; cell <= 9 && cells; ++cell)
        Form1->cellView(cell)->Image().LoadFromFile(QString::fromLatin1(pieces[cell - 1]));
    if (AboutBox->findChildren<TRxGIFAnimator*>().isEmpty())
        std::fprintf(stderr, "tarvelon_animating: the About box has no picture view in this build\n");

    if (about)
        QTimer::singleShot(0, [] { AboutBox->ShowModal(); });
    application.Run();
    application.DestroyForms();
    return 0;
}
