// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include "Forms.h"
#include "Program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {
// Built on first use, so it can be set even during static initialisation. While it holds no
// function, real boxes are shown.
MessageBoxResponder& responder() {
    static MessageBoxResponder instance;
    return instance;
}
} // namespace

// Passing an empty function brings the real boxes back.
void setMessageBoxResponder(MessageBoxResponder newResponder) {
    responder() = std::move(newResponder);
}

std::unique_ptr<QMessageBox> createMessageBox(const MessageBoxRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.icon, request.caption, request.text, request.buttons);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    if (request.escapeButton != QMessageBox::NoButton)
        box->setEscapeButton(request.escapeButton);
    return box;
}

QMessageBox::StandardButton showMessageBox(const MessageBoxRequest& request) {
    // The responder's answer is returned as it is, not checked against the request's buttons, and
    // no widget is created.
    if (responder())
        return responder()(request);
    auto box = createMessageBox(request);
    // Sized first, so that the centring starts from the laid-out size; the centring must be in
    // place before exec() to see the box's Show event.
    box->adjustSize();
    centreOnScreenWhenShown(box.get());
    // The window that was active gets the activation and its focus back once the box is answered,
    // whether or not the platform hands them back by itself. Where no control had the focus, none
    // gets it: the form keeps it nowhere when it is activated again (TForm).
    const QPointer<QWidget> activeWindow = QApplication::activeWindow();
    // Handlers can run while exec() loops and may destroy either widget; the guarded pointers then
    // turn null and the restoring is skipped.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    // Declared after the box, so it is destroyed first and clears the transient parent while the
    // box still exists.
    const TransientForMainForm above(box.get());
    box->exec();
    if (activeWindow && activeWindow->isVisible()) {
        activeWindow->activateWindow();
        if (focused && focused->window() == activeWindow)
            focused->setFocus(Qt::ActiveWindowFocusReason);
    }
    // With no clicked button the lookup gives NoButton, and the request's escape button stands in:
    // a confirmation then answers No.
    const QMessageBox::StandardButton answer = box->standardButton(box->clickedButton());
    return answer == QMessageBox::NoButton ? request.escapeButton : answer;
}

int ConfirmationDlg(const QString& message) {
    MessageBoxRequest request;
    request.caption = QStringLiteral("Confirm");
    request.text = message;
    request.icon = QMessageBox::Question;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.escapeButton = QMessageBox::No;
    // Anything but Yes, even an unexpected answer from a responder, counts as mrNo.
    return showMessageBox(request) == QMessageBox::Yes ? mrYes : mrNo;
}

void ShowMessage(const QString& message) {
    MessageBoxRequest request;
    // Without a program object the caption stays empty.
    request.caption = TProgram::current() ? TProgram::current()->Title() : QString();
    request.text = message;
    request.icon = QMessageBox::NoIcon;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.escapeButton = QMessageBox::Ok;
    showMessageBox(request);
}
