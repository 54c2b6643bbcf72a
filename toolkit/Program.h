// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

class TForm;

// What the toolkit's forms, dialogs and event handlers ask of the program as a whole: its title,
// its main form, its end and its error report. The application object answers for as long as it
// lives (TApplication); without it there is no title and no main form, and an error that escapes
// an event handler is dropped.
class TProgram {
public:
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // The program that answers now, or null.
    static TProgram* current() { return current_; }

    virtual const QString& Title() const = 0;
    virtual TForm* MainForm() const = 0;
    // Asks the program to end: the message loop stops once the running handler returns.
    virtual void Terminate() = 0;
    // The error report of what escapes an event handler.
    virtual void HandleException(const std::exception& error) = 0;
    virtual void ShowException(const QString& message) = 0;

protected:
    TProgram() { current_ = this; }
    virtual ~TProgram() {
        if (current_ == this)
            current_ = nullptr;
    }

private:
    static inline TProgram* current_ = nullptr;
};
