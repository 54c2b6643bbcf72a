// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "Accessibility.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "Forms.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

// Carries the program from its first form to its end and reports errors that escape event
// handlers. Forms are stored as they are created, then Run shows the first and enters Qt's loop,
// which Terminate ends through a zero-delay timer. fireEvent catches what a handler throws and
// hands it to the object this pointer names, which shows it in a message box.
TApplication* Application = nullptr;

TApplication::TApplication()
    : title_(titleFromFileName(QCoreApplication::applicationFilePath())) {
    Application = this;
    installToolkitAccessibility();
    // Only closing the main form ends the program, whatever windows are left.
    QApplication::setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    // The forms go while the global pointer and the title still exist, for code that runs during
    // their destruction.
    DestroyForms();
    if (Application == this)
        Application = nullptr;
}

QString TApplication::titleFromFileName(const QString& programFile) {
    QString name = programFile;
    // Without a separator both searches give -1 and the whole name is kept. "/opt/GAME.EXE" has
    // its last slash at 4, leaves "GAME.EXE", is cut at 4 to "GAME" and becomes "Game".
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    // Stored before the creation handler runs, so that MainForm() already finds the first form
    // from inside its own handler.
    forms_.push_back(std::move(form));
    created->DoCreate();
}

int TApplication::Run(TShowCommand show) {
    if (TForm* main = MainForm())
        main->Show(show);
    // A creation or show handler may already have called Terminate; the loop is then not entered.
    if (terminated_)
        return 0;
    return QApplication::exec();
}

void TApplication::Terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    // Like a posted quit message: the loop takes it once the running handler has returned.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void TApplication::DestroyForms() {
    // Popping from the back fixes the order: the main form, at the front, goes last.
    while (!forms_.empty())
        forms_.pop_back();
}

void TApplication::HandleException(const std::exception& error) {
    ShowException(messageOf(error));
}

QString TApplication::messageOf(const std::exception& error) {
    if (auto* ours = dynamic_cast<const Exception*>(&error))
        return ours->Message();
    return QString::fromUtf8(error.what());
}

MessageBoxRequest TApplication::errorReport(const QString& message) const {
    MessageBoxRequest request;
    request.caption = title_;
    request.text = reportText(message);
    request.icon = QMessageBox::Critical;
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.escapeButton = QMessageBox::Ok;
    return request;
}

void TApplication::ShowException(const QString& message) {
    // A press that raised the error must not leave the mouse captured under the box.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    showMessageBox(errorReport(message));
}

QString TApplication::reportText(const QString& message) {
    // Any character beyond ASCII has a code above "." in every ANSI code page (or becomes "?").
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
