// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Application.h"
#include "Dialogs.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>

// The smallest valid GIF: one white pixel.
inline QByteArray tinyGif() {
    static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80,
                                          0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Answers the message boxes in place of the user and keeps what each one asked.
class ScriptedDialogs {
public:
    struct Shown {
        MessageBoxRequest request;
        QString statusText; // the main window's status text while the box was open
    };

    ScriptedDialogs() {
        setMessageBoxResponder([this](const MessageBoxRequest& request) {
            shown.push_back({request, Form1 ? Form1->StatusBar1->panelText(0) : QString()});
            if (onShow)
                onShow(request);
            if (answers.empty())
                return request.escapeButton;
            const QMessageBox::StandardButton answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~ScriptedDialogs() { setMessageBoxResponder({}); }

    // Answers in order; once they run out, each box gets its escape button (No, or OK).
    std::deque<QMessageBox::StandardButton> answers;
    std::vector<Shown> shown;
    std::function<void(const MessageBoxRequest&)> onShow;

    QStringList texts() const {
        QStringList result;
        for (const Shown& box : shown)
            result << box.request.text;
        return result;
    }
};

// A fresh application with both windows, run in a folder of its own that holds res/ with the
// four pictures (each the smallest GIF unless a test says otherwise).
class GameFixture {
public:
    GameFixture()
        : previousDirectory_(QDir::currentPath()) {
        QDir(folder_.path()).mkdir(QStringLiteral("res"));
        for (const char* name : {"003", "032", "076", "034"})
            writePicture(QString::fromLatin1(name), tinyGif());
        QDir::setCurrent(folder_.path());
        sideToMove = cell::kEmpty;
        application_ = std::make_unique<TApplication>();
        application_->CreateForm(Form1);
        application_->CreateForm(AboutBox);
    }
    ~GameFixture() {
        application_.reset();
        Form1 = nullptr;
        AboutBox = nullptr;
        QDir::setCurrent(previousDirectory_);
    }

    TApplication& application() { return *application_; }
    QString folder() const { return folder_.path(); }

    void writePicture(const QString& name, const QByteArray& contents) {
        QFile file(folder_.filePath(QStringLiteral("res/%1.gif").arg(name)));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    void removePicture(const QString& name) {
        QFile::remove(folder_.filePath(QStringLiteral("res/%1.gif").arg(name)));
    }

    // The nine cell states, cell 1 first.
    static CellStates board() {
        CellStates cells{};
        for (int cell = 1; cell <= kCellCount; ++cell)
            cells[static_cast<size_t>(cell - 1)] = Form1->cellView(cell)->Tag;
        return cells;
    }

    // Chooses the starting side through the radio group, as a click on its item would.
    static void chooseSide(int itemIndex) { Form1->RzRadioGroup1->item(itemIndex)->click(); }

    // Clicks the cells in order through their handlers.
    static void play(std::initializer_list<int> cells) {
        for (int cell : cells)
            click(cell);
    }
    static void click(int cell) { fireEvent(Form1->cellView(cell)->OnClick, Form1->cellView(cell)); }

private:
    QString previousDirectory_;
    QTemporaryDir folder_;
    std::unique_ptr<TApplication> application_;
};
