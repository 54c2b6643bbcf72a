// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell: start-up in its order, the end of the program by every path, the
// error report with the real message box, and the standard dialogs as the user sees them.
#include "Exceptions.h"
#include "Signals.h"
#include "Startup.h"
#include "support/GameFixture.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <csignal>
#include <functional>
#include <stdexcept>

namespace {
QStringList journal;

// Forms that write into the journal what happens to them.
class MainTestForm : public TForm {
public:
    MainTestForm() {
        button = new TButton(QStringLiteral("Кнопка"), this);
        journal << QStringLiteral("main built");
        OnCreate = [this](QObject*) {
            journal << QStringLiteral("create handler: %1, %2")
                           .arg(isVisible() ? "shown" : "hidden", button ? "controls built" : "no controls");
            if (failInCreateHandler)
                throw EInvalidGraphicOperation(QStringLiteral("Unknown GIF version"));
        };
    }
    ~MainTestForm() override { journal << QStringLiteral("main destroyed"); }
    static inline bool failInCreateHandler = false;
    TButton* button = nullptr;

protected:
    void showEvent(QShowEvent* event) override {
        TForm::showEvent(event);
        journal << QStringLiteral("main shown");
    }
};

class AboutTestForm : public TForm {
public:
    AboutTestForm() {
        if (failToBuild)
            throw std::runtime_error("Не удалось создать окно «О программе»");
        journal << QStringLiteral("about built");
    }
    ~AboutTestForm() override { journal << QStringLiteral("about destroyed"); }
    static inline bool failToBuild = false;

protected:
    void showEvent(QShowEvent* event) override {
        TForm::showEvent(event);
        journal << QStringLiteral("about shown");
    }
};

MainTestForm* mainForm = nullptr;
AboutTestForm* aboutForm = nullptr;

void createTestForms(TApplication& application) {
    application.CreateForm(mainForm);
    application.CreateForm(aboutForm);
}

// Runs a step inside the message loop, as the reaction to an event.
void onceTheLoopRuns(std::function<void()> step) {
    QTimer::singleShot(0, qApp, [step = std::move(step)] { fireEvent([&](QObject*) { step(); }, nullptr); });
}

// Records the message boxes instead of showing them.
struct RecordedBoxes {
    RecordedBoxes() {
        setMessageBoxResponder([this](const MessageBoxRequest& request) {
            shown.push_back(request);
            return request.escapeButton;
        });
    }
    ~RecordedBoxes() { setMessageBoxResponder({}); }
    std::vector<MessageBoxRequest> shown;
};

// The real modal box that is open now, once it is.
QMessageBox* openBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Hands the real message box to handle once it shows, checking as often as poll fires.
void whenBoxShows(QTimer& poll, std::function<void(QMessageBox*)> handle) {
    QObject::connect(&poll, &QTimer::timeout, [&poll, handle = std::move(handle)] {
        QMessageBox* box = openBox();
        if (!box || !box->isVisible())
            return;
        poll.stop();
        handle(box);
    });
    poll.start(10);
}
} // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void startUpRunsInOrderAndClosingEndsTheProgram_data();
    void startUpRunsInOrderAndClosingEndsTheProgram();
#ifdef Q_OS_UNIX
    void terminationSignalEndsTheProgramAsClosingDoes_data();
    void terminationSignalEndsTheProgramAsClosingDoes();
    void signalIgnoredAtStartStaysIgnored();
#endif
    void qtIsGivenOnlyTheProgramName_data();
    void qtIsGivenOnlyTheProgramName();
    void errorInTheCreationHandlerIsReportedAndStartUpGoesOn();
    void failureToBuildTheWindowsExitsWithOne();
    void programWithoutADisplayReportsAndExitsWithOne_data();
    void programWithoutADisplayReportsAndExitsWithOne();
    void showCommandIsHonoured_data();
    void showCommandIsHonoured();
    void realWindowsStartHiddenAboutBoxAndEndByTheCloseBox();
    void errorReportCancelsCaptureAndRestoresTheFocus();
    void realMessageBoxes_data();
    void realMessageBoxes();
    void confirmationAnswers_data();
    void confirmationAnswers();
};

void ShellTest::init() {
    journal.clear();
    MainTestForm::failInCreateHandler = false;
    AboutTestForm::failToBuild = false;
}

void ShellTest::startUpRunsInOrderAndClosingEndsTheProgram_data() {
    QTest::addColumn<QString>("path");
    QTest::addRow("Close() from a reaction") << "Close";
    QTest::addRow("close box, Alt+F4, window menu, taskbar Close") << "close event";
    QTest::addRow("closed twice while ending") << "twice";
    QTest::addRow("the application told to quit") << "quit";
    QTest::addRow("log-off: the session manager's quit event") << "quit event";
}

void ShellTest::startUpRunsInOrderAndClosingEndsTheProgram() {
    // Guards against a window shown before its creation handler, a program that ends in the
    // middle of the closing reaction, or windows destroyed in the wrong order.
    QFETCH(QString, path);
    TApplication application;
    onceTheLoopRuns([&] {
        QVERIFY(mainForm->isVisible());
        QVERIFY(!aboutForm->isVisible());
        if (path == QLatin1String("close event"))
            mainForm->close();
        else if (path == QLatin1String("quit"))
            QCoreApplication::quit();
        else if (path == QLatin1String("quit event")) {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        } else
            mainForm->Close();
        if (path == QLatin1String("twice"))
            mainForm->Close();
        // The reaction runs to its end with the window still on the screen.
        journal << QStringLiteral("reaction ends, window %1").arg(mainForm->isVisible() ? "shown" : "hidden");
    });
    const int exitCode = runApplication(application, TShowCommand::Normal, createTestForms);
    QCOMPARE(exitCode, 0);
    QCOMPARE(journal,
             (QStringList{"main built", "create handler: hidden, controls built", "about built", "main shown",
                          "reaction ends, window shown", "about destroyed", "main destroyed"}));
    QVERIFY(application.Terminated());
}

#ifdef Q_OS_UNIX
// SIGHUP and ignoring a signal at start are POSIX.
void ShellTest::terminationSignalEndsTheProgramAsClosingDoes_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("during");
    const std::pair<int, const char*> termination[] = {
        {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (const auto& [signal, name] : termination) {
        QTest::addRow("%s in a reaction", name) << signal << "reaction";
        QTest::addRow("%s while a question is open", name) << signal << "question";
        QTest::addRow("%s while a form is shown modally", name) << signal << "modal form";
    }
    QTest::addRow("while the start-up's error report is open") << int(SIGTERM) << "start-up report";
    QTest::addRow("two signals at once") << int(SIGTERM) << "twice";
}

void ShellTest::terminationSignalEndsTheProgramAsClosingDoes() {
    // Guards against a signal that kills the program (status 143) or leaves it running behind an
    // open dialog, and against an end that skips the running handler or destroys out of order.
    QFETCH(int, signal);
    QFETCH(QString, during);
    std::signal(signal, SIG_DFL);
    MainTestForm::failInCreateHandler = during == QLatin1String("start-up report");
    TApplication application;
    // Raises the signal once the modal window is on the screen.
    bool leftOpen = false;
    QTimer raiseWhenShown;
    QObject::connect(&raiseWhenShown, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        raiseWhenShown.stop();
        std::raise(signal);
        // A dialog the signal left open is answered here, so that the test fails instead of hanging.
        QTimer::singleShot(5000, modal, [&leftOpen, modal] {
            leftOpen = true;
            modal->close();
        });
    });
    // The loop never runs when the signal comes during start-up.
    if (MainTestForm::failInCreateHandler)
        raiseWhenShown.start(10);
    else
        onceTheLoopRuns([&] {
            if (during == QLatin1String("question")) {
                raiseWhenShown.start(10);
                const int answer = ConfirmationDlg(QStringLiteral("Ты правда хочешь выйти?"));
                journal << QStringLiteral("question answered %1").arg(answer == mrYes ? "Yes" : "No");
            } else if (during == QLatin1String("modal form")) {
                raiseWhenShown.start(10);
                aboutForm->ShowModal();
                journal << QStringLiteral("modal form closed, %1")
                               .arg(aboutForm->isVisible() ? "shown" : "hidden");
            } else {
                std::raise(signal);
                if (during == QLatin1String("twice"))
                    std::raise(SIGHUP);
            }
            journal
                << QStringLiteral("reaction ends, window %1").arg(mainForm->isVisible() ? "shown" : "hidden");
        });
    const int exitCode = runApplication(application, TShowCommand::Normal, createTestForms);
    if (MainTestForm::failInCreateHandler) {
        // Told to end before its loop ran, Qt refuses every later loop until the application's
        // own loop has run once: let it run, so that the following tests have theirs.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    QCOMPARE(exitCode, 0);
    QVERIFY(!leftOpen);
    QStringList expected{"main built", "create handler: hidden, controls built", "about built", "main shown"};
    if (during == QLatin1String("question"))
        expected << "question answered No";
    if (during == QLatin1String("modal form"))
        expected << "about shown"
                 << "modal form closed, hidden";
    if (!MainTestForm::failInCreateHandler)
        expected << "reaction ends, window shown";
    expected << "about destroyed"
             << "main destroyed";
    QCOMPARE(journal, expected);
    QVERIFY(application.Terminated());
    // Once the program has ended, the signal has its default disposition again.
    struct sigaction now {};
    QCOMPARE(sigaction(signal, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_DFL);
}

void ShellTest::signalIgnoredAtStartStaysIgnored() {
    // Guards against taking a signal that whoever started the program ignores (nohup, SIGHUP).
    std::signal(SIGHUP, SIG_IGN);
    int received = 0;
    {
        TerminationSignals taken([&](int) { ++received; });
        QVERIFY(taken.active());
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        QTRY_COMPARE(received, 1);
        QTest::qWait(50);
        QCOMPARE(received, 1);
    }
    struct sigaction now {};
    QCOMPARE(sigaction(SIGHUP, nullptr, &now), 0);
    QVERIFY(now.sa_handler == SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
}
#endif

void ShellTest::qtIsGivenOnlyTheProgramName_data() {
    QTest::addColumn<QStringList>("commandLine");
    QTest::addRow("Qt's own options")
        << QStringList{"/opt/tarvelon/tarvelon", "-reverse", "-style", "windows"};
    QTest::addRow("no arguments") << QStringList{"tarvelon"};
    QTest::addRow("an empty argument list") << QStringList{};
}

void ShellTest::qtIsGivenOnlyTheProgramName() {
    // Guards against a command line that reaches Qt, or a missing program name.
    QFETCH(QStringList, commandLine);
    std::vector<QByteArray> storage;
    for (const QString& argument : commandLine)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const ProgramNameOnly given(int(storage.size()), argv.data());
    QCOMPARE(given.argc, 1);
    QCOMPARE(given.argv[1], nullptr);
    QCOMPARE(QByteArray(given.argv[0]), commandLine.isEmpty() ? QByteArray("tarvelon") : storage[0]);
}

void ShellTest::errorInTheCreationHandlerIsReportedAndStartUpGoesOn() {
    // Guards against an error in the creation handler stopping the start-up.
    MainTestForm::failInCreateHandler = true;
    RecordedBoxes boxes;
    TApplication application;
    onceTheLoopRuns([] { mainForm->Close(); });
    QCOMPARE(runApplication(application, TShowCommand::Normal, createTestForms), 0);
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Unknown GIF version."));
    QCOMPARE(boxes.shown[0].caption, application.Title());
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    QVERIFY(journal.contains(QStringLiteral("about built")));
    QVERIFY(journal.contains(QStringLiteral("main shown")));
}

void ShellTest::failureToBuildTheWindowsExitsWithOne() {
    // Guards against a program that runs on without its windows, or ends with code 0.
    AboutTestForm::failToBuild = true;
    RecordedBoxes boxes;
    TApplication application;
    QCOMPARE(runApplication(application, TShowCommand::Normal, createTestForms), 1);
    QCOMPARE(boxes.shown.size(), size_t(1));
    QCOMPARE(boxes.shown[0].icon, QMessageBox::Critical);
    // The same report as any handler's error: caption, "." rule, the message read as UTF-8.
    QCOMPARE(boxes.shown[0].caption, application.Title());
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Не удалось создать окно «О программе»."));
    QCOMPARE(journal,
             (QStringList{"main built", "create handler: hidden, controls built", "main destroyed"}));
}

void ShellTest::programWithoutADisplayReportsAndExitsWithOne_data() {
    // What the real program is given in place of a display; none of it depends on whether the
    // machine has one.
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display"); // "unset", or a display name
    QTest::addColumn<QString>("reason");  // what stderr names
#ifdef Q_OS_WIN
    // Qt's warnings go to the debugger there; its fatal message says what failed.
    QTest::addRow("a platform that does not exist") << "no-such-platform"
                                                    << "unset"
                                                    << "platform plugin";
#else
    QTest::addRow("a platform that does not exist") << "no-such-platform"
                                                    << "unset"
                                                    << "no-such-platform";
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QTest::addRow("X11 without a display") << "xcb"
                                           << "unset"
                                           << "xcb";
    QTest::addRow("X11 with a display that is not there") << "xcb"
                                                          << "folder"
                                                          << "xcb";
#endif
}

void ShellTest::programWithoutADisplayReportsAndExitsWithOne() {
    // Guards against a program that Qt aborts (exit code 134, a core dump) when no window can be
    // shown, or that ends without saying why.
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    // No X server listens on a socket in a new empty folder.
    if (display == QLatin1String("folder"))
        environment.insert(QStringLiteral("DISPLAY"), folder.filePath(QStringLiteral("X0")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(TARVELON_PATH), QStringList{});
    QVERIFY(program.waitForStarted());
    program.closeWriteChannel();
    QVERIFY(program.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains(reason), qPrintable(errors));
    // The program's own line says which program could not start.
    QVERIFY2(errors.contains(QStringLiteral("tarvelon: ")), qPrintable(errors));
}

void ShellTest::showCommandIsHonoured_data() {
    QTest::addColumn<TShowCommand>("command");
    QTest::addColumn<Qt::WindowStates>("state");
    QTest::addRow("normal") << TShowCommand::Normal << Qt::WindowStates(Qt::WindowNoState);
    QTest::addRow("maximized") << TShowCommand::Maximized << Qt::WindowStates(Qt::WindowMaximized);
    QTest::addRow("minimized") << TShowCommand::Minimized << Qt::WindowStates(Qt::WindowMinimized);
}

void ShellTest::showCommandIsHonoured() {
    // Guards against a start-up that ignores how the system asked for the window.
    QFETCH(TShowCommand, command);
    QFETCH(Qt::WindowStates, state);
    TApplication application;
    Qt::WindowStates shown;
    onceTheLoopRuns([&] {
        shown = mainForm->windowState();
        mainForm->Close();
    });
    QCOMPARE(runApplication(application, command, createTestForms), 0);
    QCOMPARE(shown, state);
    // Nothing tells an X11 program how to show itself: there it is always shown normally.
#ifndef Q_OS_WIN
    QCOMPARE(startupShowCommand(), TShowCommand::Normal);
#endif
}

void ShellTest::realWindowsStartHiddenAboutBoxAndEndByTheCloseBox() {
    // Guards against a start-up that shows the About box, skips the reset, or asks on close.
    RecordedBoxes boxes;
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("res"));
    for (const char* name : {"003", "032"}) {
        QFile picture(folder.filePath(QStringLiteral("res/%1.gif").arg(QString::fromLatin1(name))));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(tinyGif());
    }
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(folder.path());
    TApplication application;
    bool checked = false;
    onceTheLoopRuns([&] {
        QCOMPARE(application.MainForm(), Form1);
        QVERIFY(Form1->isVisible());
        QVERIFY(AboutBox);
        QVERIFY(!AboutBox->isVisible());
        QCOMPARE(Form1->StatusBar1->panelText(0), QStringLiteral("Кто же начнёт первым?"));
        QVERIFY(!Form1->cellView(1)->isEnabled());
        GameFixture::chooseSide(0);
        GameFixture::play({5});
        QCOMPARE(Form1->cellView(5)->Tag, cell::kYellow);
        Form1->close(); // the close box in the middle of a match
        checked = true;
    });
    const int exitCode = runApplication(application, TShowCommand::Normal, [](TApplication& app) {
        app.CreateForm(Form1);
        app.CreateForm(AboutBox);
    });
    Form1 = nullptr;
    AboutBox = nullptr;
    QDir::setCurrent(previousDirectory);
    QVERIFY(checked);
    QCOMPARE(exitCode, 0);
    QVERIFY(boxes.shown.empty()); // no question asked
}

void ShellTest::errorReportCancelsCaptureAndRestoresTheFocus() {
    // Guards against a report that leaves the mouse captured or the focus lost after OK.
    TApplication application;
    TForm form;
    auto* first = new QPushButton(QStringLiteral("Первая"), &form);
    auto* second = new QPushButton(QStringLiteral("Вторая"), &form);
    second->move(0, 40);
    form.resize(200, 100);
    form.Show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    second->setFocus();
    first->grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), first);
    bool inspected = false;
    QTimer poll;
    whenBoxShows(poll, [&](QMessageBox* box) {
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(box->windowTitle(), application.Title());
        QCOMPARE(box->text(), QStringLiteral("Stream read error."));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        inspected = true;
        box->button(QMessageBox::Ok)->click();
    });
    int stepsDone = 0;
    fireEvent(
        [&](QObject*) {
            ++stepsDone;
            throw EReadError(QStringLiteral("Stream read error"));
        },
        nullptr);
    QVERIFY(inspected);
    QCOMPARE(stepsDone, 1);
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QTRY_COMPARE(QApplication::focusWidget(), second);
}

void ShellTest::realMessageBoxes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caption"); // "title": the application title
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::StandardButton>("escapeButton");
    QTest::addRow("question") << "question"
                              << "Confirm" << QMessageBox::Question
                              << QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No)
                              << QMessageBox::Yes << QMessageBox::No;
    QTest::addRow("notice") << "notice"
                            << "title" << QMessageBox::NoIcon << QMessageBox::StandardButtons(QMessageBox::Ok)
                            << QMessageBox::Ok << QMessageBox::Ok;
    QTest::addRow("error report") << "error"
                                  << "title" << QMessageBox::Critical
                                  << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::Ok
                                  << QMessageBox::Ok;
}

void ShellTest::realMessageBoxes() {
    // Guards against a standard dialog with another caption, icon, or default or cancel button.
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::StandardButton, escapeButton);
    TApplication application;
    RecordedBoxes boxes;
    const QString text = QStringLiteral("Поле уже занято! Попробуй другое.");
    if (kind == QLatin1String("question"))
        ConfirmationDlg(text);
    else if (kind == QLatin1String("notice"))
        ShowMessage(text);
    else
        application.ShowException(text);
    QCOMPARE(boxes.shown.size(), size_t(1));
    const std::unique_ptr<QMessageBox> box = createMessageBox(boxes.shown[0]);
    QCOMPARE(box->windowTitle(), caption == QLatin1String("title") ? application.Title() : caption);
    QVERIFY(box->windowTitle() != QStringLiteral("Тарвелон 1.1"));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), icon);
    QCOMPARE(box->standardButtons(), buttons);
    QCOMPARE(box->standardButton(box->defaultButton()), defaultButton);
    QCOMPARE(box->standardButton(box->escapeButton()), escapeButton);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QVERIFY(!box->isVisible());
}

void ShellTest::confirmationAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addRow("Enter takes the default Yes") << "Enter" << int(mrYes);
    QTest::addRow("Yes button") << "Yes" << int(mrYes);
    QTest::addRow("No button") << "No" << int(mrNo);
    QTest::addRow("Esc") << "Escape" << int(mrNo);
    QTest::addRow("closed by its title bar") << "close" << int(mrNo);
}

void ShellTest::confirmationAnswers() {
    // Guards against an answer other than Yes being taken for Yes by the real dialog.
    QFETCH(QString, answer);
    QFETCH(int, result);
    TApplication application;
    QTimer poll;
    whenBoxShows(poll, [&](QMessageBox* box) {
        if (answer == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == QLatin1String("Yes"))
            box->button(QMessageBox::Yes)->click();
        else if (answer == QLatin1String("No"))
            box->button(QMessageBox::No)->click();
        else
            box->close();
    });
    QCOMPARE(ConfirmationDlg(QStringLiteral("Ты правда хочешь выйти?")), result);
}

QTEST_MAIN(ShellTest)
#include "tst_app_startup.moc"
