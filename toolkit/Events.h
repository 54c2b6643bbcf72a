// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

// An event handler: receives the control that raised the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Binds a handler method of a form to an event, as the form designer would.
template <class Form> TNotifyEvent bindHandler(Form* form, void (Form::*method)(QObject*)) {
    return [form, method](QObject* sender) { (form->*method)(sender); };
}

// Runs a handler the way the message loop does: whatever it throws ends the handler and goes
// to the program's error report (TProgram), never through Qt's event dispatch.
void fireEvent(const TNotifyEvent& handler, QObject* sender) noexcept;
