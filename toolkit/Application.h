// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "Forms.h"
#include "Program.h"

#include <QString>
#include <exception>
#include <memory>
#include <vector>

// The application object: the title the system shows for the program, the forms it owns,
// the end of the program and the report of errors that escape an event handler.
// It stands beside the QApplication, which must exist first, and answers the toolkit's questions
// about the program (TProgram); making it makes the toolkit's controls known to assistive
// technology.
class TApplication : public TProgram {
public:
    TApplication();
    ~TApplication() override;

    // Formed once from the program file's name; never set by the program.
    const QString& Title() const override { return title_; }

    // The folder dropped, the name cut before its first ".", every character after the first
    // in lower case: "C:\\GAME.EXE" gives "Game", "tic.tac.exe" gives "tic".
    static QString titleFromFileName(const QString& programFile);

    // Creates a form owned by the application; the first one created is the main form.
    // The form's creation handler runs once the whole form is built.
    template <class Form> void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        adoptForm(std::move(form));
    }

    TForm* MainForm() const override { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Shows the main form as the program was told to show it, and runs the message loop until
    // the program is told to end.
    int Run(TShowCommand show = TShowCommand::Normal);

    // Asks the program to end: the message loop stops once the running handler returns.
    void Terminate() override;
    bool Terminated() const { return terminated_; }

    // Destroys the owned forms, the one created last first.
    void DestroyForms();

    // The error report: a modal box with the error's message, the title as caption, the
    // error icon and OK. The program goes on afterwards.
    void HandleException(const std::exception& error) override;
    void ShowException(const QString& message) override;
    // The report's box for a message, as ShowException shows it.
    MessageBoxRequest errorReport(const QString& message) const;
    // What the report says of an error: our exceptions' message, else what() read as UTF-8.
    static QString messageOf(const std::exception& error);

    // The report's text: a "." is appended unless the message is empty or ends in a
    // character at or below "." in code order (".", "!", ")", quotes, blanks).
    static QString reportText(const QString& message);

private:
    void adoptForm(std::unique_ptr<TForm> form);

    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

extern TApplication* Application;
