// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The results of a modal showing, as numbers the forms and dialogs return.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// A window that its buttons can give a modal result (TForm): a button knows only this of it.
class TModalWindow {
public:
    // Setting a non-zero result while the window is shown modally closes it.
    virtual void setModalResult(int result) = 0;

protected:
    ~TModalWindow() = default;
};
