// SPDX-License-Identifier: GPL-3.0-or-later
#include "MaximizeUndo.h"

#include <QCoreApplication>
#include <QTest>
#include <vector>

namespace {
// The client area the window has in the normal state, its frame, and the screen's work area.
const QRect kNormal(218, 196, 588, 392);
const QSize kFrame(2, 24);
const QSize kWorkArea(1024, 746);
// The client area that fills the work area once the frame is added: 1024 - 2 by 746 - 24 gives
// 1022 x 722, and outerSize() then equals workArea().
const QRect kMaximized(QPoint(0, 20), kWorkArea - kFrame);

// One report of the window manager: the window's state and client area after it.
struct Report {
    Qt::WindowStates state;
    QRect place;
};

// A window driven by the window manager's reports; it answers the undo's requests as a window
// manager would: an unmaximize restores it to `restoredTo`, a move puts it where it was asked.
class FakeWindow : public MaximizeUndo::Window {
public:
    explicit FakeWindow(const QRect& restoredTo)
        : restoredTo_(restoredTo) {}

    bool shown() const override { return true; }
    Qt::WindowStates state() const override { return state_; }
    QRect place() const override { return place_; }
    // Derived from place_, so a report that changes only the client area also changes what the
    // undo reads here.
    QSize outerSize() const override { return place_.size() + kFrame; }
    QSize workArea() const override { return kWorkArea; }
    void unmaximize() override {
        ++unmaximizes;
        // Answers within the call, so the undo is notified again before its own request has
        // returned.
        report({Qt::WindowNoState, restoredTo_});
    }
    // Keeps the state and changes only the place. The request is recorded even when the window is
    // already there, in which case no geometry notice follows.
    void moveTo(const QRect& place) override {
        moves.push_back(place);
        report({state_, place});
    }
    // Nothing to record: the test sees the end by polling undoing().
    void undone() override {}

    // Takes on the state before the place, so during stateChanged() the window still has its old
    // client area. Only what differs is notified: a first report of {normal, kNormal} changes the
    // place alone, because state_ starts as Qt::WindowNoState.
    void report(const Report& next) {
        const Qt::WindowStates old = state_;
        state_ = next.state;
        if (old != state_)
            undo->stateChanged(old);
        if (place_ != next.place) {
            place_ = next.place;
            undo->geometryChanged();
            undo->frameFollowed();
        }
    }

    // Must be set before the first report that changes anything, since report() calls through it
    // unchecked.
    MaximizeUndo* undo = nullptr;
    int unmaximizes = 0;
    std::vector<QRect> moves;

private:
    QRect restoredTo_;
    Qt::WindowStates state_ = Qt::WindowNoState;
    // Starts as a null rectangle, so the first report in each row counts as a geometry change.
    QRect place_;
};
} // namespace

// Lets QTest carry the reports as a column type; it has to stand at global scope, after Report is
// complete.
Q_DECLARE_METATYPE(std::vector<Report>)

class MaximizeUndoTest : public QObject {
    Q_OBJECT
private slots:
    void maximizingIsUndoneToThePlaceAndSize_data();
    void maximizingIsUndoneToThePlaceAndSize();
};

void MaximizeUndoTest::maximizingIsUndoneToThePlaceAndSize_data() {
    QTest::addColumn<bool>("x11");
    QTest::addColumn<bool>("compositor");
    QTest::addColumn<bool>("maximizedByStartUp");
    QTest::addColumn<std::vector<Report>>("reports");
    QTest::addColumn<QRect>("restoredTo");
    QTest::addColumn<int>("unmaximizes");
    QTest::addColumn<int>("moves");
    QTest::addColumn<Qt::WindowStates>("finalState");
    QTest::addColumn<QRect>("finalPlace");

    const Qt::WindowStates normal = Qt::WindowNoState;
    const Qt::WindowStates maximized = Qt::WindowMaximized;
    // The corner (1, 20) at the normal size. A restore that lands here still needs one move to get
    // back to (218, 196).
    const QRect elsewhere(kNormal.translated(-217, -176));
    QTest::addRow("an unasked-for maximizing: unset, then put back where it was")
        << true << false << false << std::vector<Report>{{normal, kNormal}, {maximized, kMaximized}}
        << elsewhere << 1 << 1 << normal << kNormal;
    // The same maximized report that is undone elsewhere, here with no normal place before it and
    // announced beforehand.
    QTest::addRow("the start-up's maximizing is kept")
        << true << false << true << std::vector<Report>{{maximized, kMaximized}} << elsewhere << 0 << 0
        << maximized << kMaximized;
    QTest::addRow("a maximizing seen in the geometry alone is undone")
        << true << false << false << std::vector<Report>{{normal, kNormal}, {normal, kMaximized}} << elsewhere
        << 0 << 1 << normal << kNormal;
    // The move to (1, 20) and the widening to 1022 x 392 come as separate reports, so going back
    // just one report would give the wrong place.
    QTest::addRow("to the place before the window manager's move to the corner")
        << true << false << false
        << std::vector<Report>{{normal, kNormal},
                               {normal, QRect(QPoint(1, 20), kNormal.size())},
                               {normal, QRect(QPoint(1, 20), QSize(kMaximized.width(), kNormal.height()))},
                               {normal, kMaximized}}
        << elsewhere << 0 << 1 << normal << kNormal;
    QTest::addRow("a plain move is left alone")
        << true << false << false
        << std::vector<Report>{{normal, kNormal},
                               {normal, kNormal.translated(10, 10)},
                               {normal, kNormal.translated(-200, 300)}}
        << elsewhere << 0 << 0 << normal << kNormal.translated(-200, 300);
    // The last step is 708 x 512, or 710 x 536 with the frame, still short of the 1024 x 746 work
    // area.
    QTest::addRow("a player's resize in small steps is kept")
        << true << false << false
        << std::vector<Report>{{normal, kNormal},
                               {normal, kNormal.adjusted(0, 0, 60, 60)},
                               {normal, kNormal.adjusted(0, 0, 120, 120)}}
        << elsewhere << 0 << 0 << normal << kNormal.adjusted(0, 0, 120, 120);
    // No move is expected, so the window stays where the unmaximize left it, at (1, 20).
    QTest::addRow("under a compositor only the unset, never a size of its own")
        << false << true << false << std::vector<Report>{{normal, kNormal}, {maximized, kMaximized}}
        << elsewhere << 1 << 0 << normal << elsewhere;
}

void MaximizeUndoTest::maximizingIsUndoneToThePlaceAndSize() {
    QFETCH(bool, x11);
    QFETCH(bool, compositor);
    QFETCH(bool, maximizedByStartUp);
    QFETCH(std::vector<Report>, reports);
    QFETCH(QRect, restoredTo);
    QFETCH(int, unmaximizes);
    QFETCH(int, moves);
    QFETCH(Qt::WindowStates, finalState);
    QFETCH(QRect, finalPlace);

    FakeWindow window(restoredTo);
    MaximizeUndo undo(window, {x11, compositor});
    window.undo = &undo;
    // Announced before the reports, because the first of them already shows the window maximized.
    if (maximizedByStartUp)
        undo.maximizedByStartUp();
    for (const Report& next : reports)
        window.report(next);
    // The undo is over once the window manager's reports have stopped for a while.
    QTRY_VERIFY_WITH_TIMEOUT(!undo.undoing(), 20 * MaximizeUndo::kSettleMs);
    // The counts catch a superfluous request that the final state and place alone would not show.
    QCOMPARE(window.unmaximizes, unmaximizes);
    QCOMPARE(int(window.moves.size()), moves);
    QCOMPARE(window.state(), finalState);
    QCOMPARE(window.place(), finalPlace);
}

// FakeWindow needs no window system, but the wait for undoing() to end still needs an event loop.
QTEST_GUILESS_MAIN(MaximizeUndoTest)
#include "tst_toolkit_maximize_undo.moc"
