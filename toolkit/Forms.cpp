#include "toolkit/Forms.h"

#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"

#include <QCloseEvent>
#include <QEventLoop>

TForm::TForm(QWidget* parent)
    : QWidget(parent, Qt::Window) {}

TForm::~TForm() {
    if (modalLoop_)
        modalLoop_->exit(mrCancel);
}

void TForm::Show() {
    show();
    raise();
    activateWindow();
}

void TForm::Close() {
    if (modalLoop_) {
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
        modalLoop_->exit(modalResult_);
        return;
    }
    // The main form stays on screen until shutdown destroys it, as the platform leaves it.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    hide();
}

int TForm::ShowModal() {
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::setModalResult(int result) {
    modalResult_ = result;
    if (modalLoop_ && result != mrNone)
        modalLoop_->exit(result);
}

void TForm::closeEvent(QCloseEvent* event) {
    // The form decides for itself what closing means; Qt must not hide it on its own.
    event->ignore();
    Close();
}
