// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "Application.h"
#include "Dialogs.h"
#include "IconFiles.h"
#include "Signals.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

TShowCommand startupShowCommand() {
#ifdef Q_OS_WIN
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        switch (startup.wShowWindow) {
        case SW_SHOWMAXIMIZED:
            return TShowCommand::Maximized;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            return TShowCommand::Minimized;
        default:
            break;
        }
    }
#endif
    return TShowCommand::Normal;
}

namespace {
// A request to stop from the system closes the main window, as its close box does: the running
// handler finishes, an open modal dialog ends as if cancelled, and shutdown follows. Ending the
// message loop ends every modal loop in it; a dialog open before the loop runs (the report of an
// error in the creation handler) is closed here, and start-up then ends at once.
std::unique_ptr<TerminationSignals> closeMainWindowOnTerminationSignals(TApplication& application) {
    return std::make_unique<TerminationSignals>([&application](int) {
        if (TForm* main = application.MainForm())
            main->Close();
        else
            application.Terminate();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

QByteArray& startingProgramName() {
    static QByteArray name;
    return name;
}

QtMessageHandler& handlerBeforeStartUp() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

void exitWithOneOnFatalStartUpError(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message) {
    if (type != QtFatalMsg) {
        handlerBeforeStartUp()(type, context, message);
        return;
    }
    // Written straight to stderr, wherever the other messages go: nothing else can show it. The
    // lines before it (Qt's warnings) say what was missing, a display or a platform.
    std::fprintf(stderr, "%s: %s\n", startingProgramName().constData(), message.toLocal8Bit().constData());
    std::fflush(stderr);
    // Half a Qt is up: no destructor or exit handler may run on it. Nothing is written or kept.
    std::_Exit(1);
}
} // namespace

FatalStartUpErrorsExitWithOne::FatalStartUpErrorsExitWithOne(const char* programFile) {
    // The program file's name without its folder, and on Windows without ".exe".
    const QFileInfo file(QString::fromLocal8Bit(programFile ? programFile : ""));
#ifdef Q_OS_WIN
    startingProgramName() = file.completeBaseName().toLocal8Bit();
#else
    startingProgramName() = file.fileName().toLocal8Bit();
#endif
    handlerBeforeStartUp() = qInstallMessageHandler(exitWithOneOnFatalStartUpError);
}

FatalStartUpErrorsExitWithOne::~FatalStartUpErrorsExitWithOne() {
    qInstallMessageHandler(handlerBeforeStartUp());
}

int runApplication(TApplication& application, TShowCommand show,
                   const std::function<void(TApplication&)>& createForms) {
    const auto signalsClose = closeMainWindowOnTerminationSignals(application);
    try {
        createForms(application);
    } catch (const std::exception& error) {
        // Without its windows the program cannot run at all: the error report, then exit.
        application.HandleException(error);
        application.DestroyForms();
        return 1;
    }
    application.Run(show);
    application.DestroyForms();
    return 0;
}

ProgramNameOnly::ProgramNameOnly(int givenCount, char** given) {
    // A program started with an empty argument list still has a name.
    static char fallbackName[] = "tarvelon";
    argv[0] = givenCount > 0 && given && given[0] ? given[0] : fallbackName;
    argv[1] = nullptr;
}

int runTarvelon(int argc, char** argv) {
    ProgramNameOnly qtArguments(argc, argv);
#ifdef __GLIBC__
    // glibc gives every thread that allocates a heap of its own; the program's few threads (the
    // X connection's reader, D-Bus, the painter's helper) allocate little and seldom, so they
    // share the one heap. Set before Qt starts any thread.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Until the message loop runs: Qt's own start-up (the display, the platform) and the windows.
    auto fatalErrorsExitWithOne = std::make_unique<FatalStartUpErrorsExitWithOne>(qtArguments.argv[0]);
    QApplication qtApplication(qtArguments.argc, qtArguments.argv);
    TApplication application;
    // Qt's raster painter splits a large fill (a picture stretched over a frame, an antialiased
    // outline) into pieces for the global thread pool and waits for them, which starts up to one
    // thread per CPU, each with its stack, kept for 30 s. The windows are small: one helper
    // thread paints the same pixels.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // The menu entry's name, so that a desktop (Wayland's in particular) shows the windows with
    // the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVELON_APP_ID));
    // Read only when a window without an icon of its own is first shown.
    QApplication::setWindowIcon(iconFromFiles({{QStringLiteral(":/icons/tarvelon.ico"), QSize(32, 32)}}));
    // At log-off the program has nothing to save and agrees at once; the session's end then
    // closes the main window, which ends the program.
    QObject::connect(&qtApplication, &QGuiApplication::commitDataRequest, [](QSessionManager&) {});
#ifdef __GLIBC__
    // Setting up the fonts leaves much freed memory in the heap; once the loop has run its first
    // round (the window shown, its icon given), what is free goes back to the system.
    QTimer::singleShot(0, qApp, [] { QTimer::singleShot(0, qApp, [] { malloc_trim(0); }); });
#endif
    QTimer::singleShot(0, qApp, [&fatalErrorsExitWithOne] { fatalErrorsExitWithOne.reset(); });
    const int exitCode = runApplication(application, startupShowCommand(), [](TApplication& app) {
        app.CreateForm(Form1);
        app.CreateForm(AboutBox);
    });
    AboutBox = nullptr;
    Form1 = nullptr;
    return exitCode;
}
