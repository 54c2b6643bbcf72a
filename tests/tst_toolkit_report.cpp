// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"
#include "Dialogs.h"
#include "Events.h"
#include "Exceptions.h"

#include <QApplication>
#include <QTest>

// Checks how the application derives its title from a file name, how it words an error message,
// and how an exception thrown in an event handler ends up in a message box. The first two are
// tables of input and exact expected text, passed to static functions. The last replaces the
// message box with a recorder, fires two handlers and then inspects what was recorded, so it also
// relies on the title and wording rules.
class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void titleFromFileName_data();
    void titleFromFileName();
    void reportText_data();
    void reportText();
    void errorInAHandlerIsReportedAndTheProgramGoesOn();
};

// The rows fix the steps and their order: drop the folder, cut at the first dot, keep the first
// letter as it is and lower the rest. "/home/a.b/games.d/Tarvelon.Game.exe" becomes
// "Tarvelon.Game.exe" and then "Tarvelon"; cutting at a dot first would stop inside the folder
// "a.b". Backslashes count as separators as well as slashes.
void ReportTest::titleFromFileName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addRow("upper case") << "C:\\Games\\GAME.EXE"
                                << "Game";
    QTest::addRow("two dots") << "/usr/bin/tic.tac.exe"
                              << "tic";
    QTest::addRow("no extension") << "/usr/local/bin/tarvelon"
                                  << "tarvelon";
    QTest::addRow("first letter kept") << "Tarvelon.exe"
                                       << "Tarvelon";
    QTest::addRow("mixed case") << "/opt/TaRVeLoN"
                                << "Tarvelon";
    QTest::addRow("cyrillic") << "/opt/ТАРВЕЛОН.EXE"
                              << "Тарвелон";
    QTest::addRow("folder with dots dropped") << "/home/a.b/games.d/Tarvelon.Game.exe"
                                              << "Tarvelon";
    QTest::addRow("single letter") << "C:\\x.exe"
                                   << "x";
    QTest::addRow("lower first letter kept") << "/usr/games/tARVELON"
                                             << "tarvelon";
}

void ReportTest::titleFromFileName() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QCOMPARE(TApplication::titleFromFileName(file), title);
}

// A full stop is added after a letter, a digit or a question mark, while a message ending in the
// other marks shown here, or in a blank, stays unchanged. An empty message stays empty, so the
// last character must not be read without checking the length.
void ReportTest::reportText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addRow("letter") << "Stream read error"
                            << "Stream read error.";
    QTest::addRow("digit") << "Unrecognized extension block: 2c"
                           << "Unrecognized extension block: 2c.";
    QTest::addRow("question mark") << "Why?"
                                   << "Why?.";
    QTest::addRow("full stop") << "Cannot open file \"x\". Done."
                               << "Cannot open file \"x\". Done.";
    QTest::addRow("exclamation") << "Поле занято!"
                                 << "Поле занято!";
    QTest::addRow("parenthesis") << "(error)"
                                 << "(error)";
    QTest::addRow("quote") << "file \"a\""
                           << "file \"a\"";
    QTest::addRow("blank") << "trailing "
                           << "trailing ";
    QTest::addRow("cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    QTest::addRow("empty") << ""
                           << "";
}

void ReportTest::reportText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::reportText(message), shown);
}

void ReportTest::errorInAHandlerIsReportedAndTheProgramGoesOn() {
    // An error must stop its handler at the throw and reach the report, never Qt's dispatch.
    TApplication application;
    std::vector<MessageBoxRequest> shown;
    // Answers in place of a real message box, which would wait for a user and stall the test.
    setMessageBoxResponder([&](const MessageBoxRequest& request) {
        shown.push_back(request);
        return QMessageBox::Ok;
    });
    int stepsDone = 0;
    fireEvent(
        [&](QObject*) {
            ++stepsDone;
            throw EReadError(QStringLiteral("Stream read error"));
        },
        nullptr);
    fireEvent([&](QObject*) { ++stepsDone; }, nullptr);
    // The responder holds a reference to the local vector, so it is removed before the checks, as
    // a failing QCOMPARE returns from the function at once.
    setMessageBoxResponder({});
    // One step comes from the handler that throws after counting, the other from the handler fired
    // afterwards.
    QCOMPARE(stepsDone, 2);
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0].text, QStringLiteral("Stream read error."));
    QCOMPARE(shown[0].caption, application.Title());
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_MAIN(ReportTest)
#include "tst_toolkit_report.moc"
