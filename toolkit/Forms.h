#pragma once

#include "toolkit/Events.h"

#include <QWidget>

class QEventLoop;

// A top-level window of the program. Closing the main form ends the program; closing a form
// shown modally ends its modal run; any other form is hidden.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Runs after the whole form is built, before it is first shown.
    TNotifyEvent OnCreate;
    void DoCreate() noexcept { fireEvent(OnCreate, this); }

    void Show();
    void Close();

    // Shows the form modally and returns its ModalResult once it is closed. The other windows
    // take no input meanwhile.
    int ShowModal();
    bool IsShownModal() const { return modalLoop_ != nullptr; }

    // Setting a non-zero result while the form is shown modally closes it.
    int ModalResult() const { return modalResult_; }
    void setModalResult(int result);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = 0;
};
