#include "app/Startup.h"

#include "toolkit/Application.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int runTarvelon(int& argc, char** argv) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    try {
        application.CreateForm(Form1);
        application.CreateForm(AboutBox);
    } catch (const std::exception& error) {
        // Without its windows the program cannot run at all.
        QMessageBox::critical(nullptr, application.Title(), QString::fromLocal8Bit(error.what()));
        return 1;
    }
    application.Run();
    application.DestroyForms();
    AboutBox = nullptr;
    Form1 = nullptr;
    return 0;
}
