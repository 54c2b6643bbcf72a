// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModalResult.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

// Everything that makes one standard message box.
struct MessageBoxRequest {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

// Builds the real box for a request: modal, centred on the screen, not yet shown.
std::unique_ptr<QMessageBox> createMessageBox(const MessageBoxRequest& request);

// Shows a box modally and returns the button that closed it; closing it by its title bar
// counts as its escape button. A responder set for tests answers instead of the user.
QMessageBox::StandardButton showMessageBox(const MessageBoxRequest& request);

using MessageBoxResponder = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;
void setMessageBoxResponder(MessageBoxResponder responder);

// The confirmation dialog: question icon, caption "Confirm", Yes (default) and No (cancel).
// Returns mrYes or mrNo; Esc and closing the dialog give mrNo.
int ConfirmationDlg(const QString& message);

// The plain notice: no icon, the application title as caption, one OK.
void ShowMessage(const QString& message);
