// SPDX-License-Identifier: GPL-3.0-or-later
#include "Events.h"

#include "Program.h"

// Calls the handler synchronously and turns a throw into a report; without a current program the
// error is dropped, and a throw from the report itself terminates the process.
void fireEvent(const TNotifyEvent& handler, QObject* sender) noexcept {
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& error) {
        if (TProgram* program = TProgram::current())
            program->HandleException(error);
    } catch (...) {
        if (TProgram* program = TProgram::current())
            program->ShowException(QStringLiteral("Unknown error"));
    }
}
