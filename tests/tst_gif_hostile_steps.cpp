// SPDX-License-Identifier: GPL-3.0-or-later
#include "RxGIFAnimator.h"
#include "fuzz/HostileGifs.h"
#include "support/GameFixture.h"
#include "support/GifFixtures.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace hostile_gifs;

namespace {
// The most work that one event's handling took, as work() counts it: what happens between two
// events delivered is the first one's. No event is handled while the window waits for the next
// one, so this is what stands between the window and its next answer.
class WorkPerEvent : public QObject {
public:
    explicit WorkPerEvent(std::function<std::uint64_t()> work)
        : work_(std::move(work))
        , last_(work_()) {
        qApp->installEventFilter(this);
    }
    ~WorkPerEvent() override { qApp->removeEventFilter(this); }
    std::uint64_t most() {
        take();
        return most_;
    }
    std::uint64_t total() {
        take();
        return total_;
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        take();
        return false;
    }

private:
    void take() {
        const std::uint64_t now = work_();
        most_ = std::max(most_, now - last_);
        total_ += now - last_;
        last_ = now;
    }
    std::function<std::uint64_t()> work_;
    std::uint64_t last_;
    std::uint64_t most_ = 0;
    std::uint64_t total_ = 0;
};

// A window of white 100 × 100 panels side by side, each with an animating, centred view.
struct Board {
    explicit Board(int cells) {
        const auto sharing = std::make_shared<PictureSharing>();
        window.resize(110 * cells, 100);
        for (int n = 0; n < cells; ++n) {
            auto* panel = new QWidget(&window);
            panel->setGeometry(110 * n, 0, 100, 100);
            panel->setAutoFillBackground(true);
            auto* view = new TRxGIFAnimator(panel, sharing);
            view->Animate = true;
            view->Center = true;
            views.push_back(view);
        }
    }
    std::uint64_t framesDecoded() const {
        std::uint64_t decoded = 0;
        for (const TRxGIFAnimator* view : views)
            decoded += view->Image().Picture().framesDecoded();
        return decoded;
    }
    QWidget window;
    std::vector<TRxGIFAnimator*> views;
};

// The colour a view shows at its centre, drawn now.
QRgb shownColour(TRxGIFAnimator* view) {
    return view->grab().toImage().pixel(50, 50);
}
} // namespace

class GifHostileStepsTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowCatchesUpBetweenEvents();
    void groupKeepsItsFramesWhenAViewLeaves_data();
    void groupKeepsItsFramesWhenAViewLeaves();
    void winningLineLeavesTheOtherPiecesGoingOn_data();
    void winningLineLeavesTheOtherPiecesGoingOn();
};

void GifHostileStepsTest::hiddenWindowCatchesUpBetweenEvents() {
    // A hidden window's views keep stepping without composing; shown again, a view that replays
    // every skipped frame of such a picture in one go kept the window from answering for
    // seconds. It must catch up a frame or so at a time, between the window's events, and
    // then show the current frame.
    Board board(1);
    TRxGIFAnimator* view = board.views[0];
    board.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board.window));
    view->Image().LoadFromData(hostile_gifs::interlacedGiants(400));
    QTRY_VERIFY(view->CurrentFrame() >= 2);
    board.window.hide();
    const int hiddenAt = view->CurrentFrame();
    constexpr int kSkipped = 20;
    QTRY_VERIFY_WITH_TIMEOUT(view->CurrentFrame() >= hiddenAt + kSkipped, 20000);

    WorkPerEvent work([&] { return board.framesDecoded(); });
    board.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board.window));
    // Caught up: the skipped frames are laid, and the current one shows.
    QTRY_VERIFY_WITH_TIMEOUT(view->ShownFrame() == view->CurrentFrame() && work.total() >= kSkipped, 20000);
    QVERIFY2(work.most() <= 2, qPrintable(QStringLiteral("%1 frames decoded in one event").arg(work.most())));
    QCOMPARE(shownColour(view), view->CurrentFrame() % 2 == 0 ? gif_fixtures::kRed : gif_fixtures::kGreen);
}

void GifHostileStepsTest::groupKeepsItsFramesWhenAViewLeaves_data() {
    QTest::addColumn<int>("leaving");
    QTest::addRow("the first view") << 0;
    QTest::addRow("the second view") << 1;
}

void GifHostileStepsTest::groupKeepsItsFramesWhenAViewLeaves() {
    // Views of one picture share one composer, fed from the picture of one of them. When that
    // view takes another picture (a winning move), the others must go on from the frame the
    // composer kept, not compose again from the first frame: after minutes of animation that
    // is thousands of frames in one go.
    QFETCH(int, leaving);
    const QByteArray animation = gif_fixtures::animationGif(100, 100, 1000, 5);
    Board board(2);
    board.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board.window));
    for (TRxGIFAnimator* view : board.views)
        view->Image().LoadFromData(animation);
    TRxGIFAnimator* staying = board.views[std::size_t(1 - leaving)];
    QTRY_VERIFY_WITH_TIMEOUT(staying->CurrentFrame() >= 20, 20000);

    board.views[std::size_t(leaving)]->Image().LoadFromData(gif_fixtures::animationGif(100, 100, 1, 0));
    WorkPerEvent work([&] { return staying->Image().Picture().framesDecoded(); });
    const int from = staying->CurrentFrame();
    QTRY_VERIFY_WITH_TIMEOUT(staying->CurrentFrame() >= from + 3, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(work.total() >= 3, 20000);
    QVERIFY2(work.most() <= 1, qPrintable(QStringLiteral("%1 frames decoded in one event").arg(work.most())));
    QCOMPARE(shownColour(staying),
             (std::vector<QRgb>{gif_fixtures::kRed, gif_fixtures::kGreen, gif_fixtures::kBlue,
                                gif_fixtures::kBlack})[std::size_t(staying->CurrentFrame() % 4)]);
}

void GifHostileStepsTest::winningLineLeavesTheOtherPiecesGoingOn_data() {
    QTest::addColumn<QList<int>>("moves"); // yellow first, then in turn; the last one wins for yellow
    QTest::addColumn<int>("staying");      // a yellow piece outside the winning line
    QTest::addRow("line 1-2-3, piece 7 stays") << QList<int>{1, 4, 2, 5, 7, 9, 3} << 7;
    QTest::addRow("line 3-5-7, piece 2 stays") << QList<int>{7, 1, 5, 4, 2, 6, 3} << 2;
}

void GifHostileStepsTest::winningLineLeavesTheOtherPiecesGoingOn() {
    // The same in the game: yellow's pieces share their frames, composed from the picture of one
    // of them; the winning line takes the winning picture into its cells, and a piece outside it
    // must go on from its frame while the replay prompt waits, not from the first frame.
    QFETCH(QList<int>, moves);
    QFETCH(int, staying);
    GameFixture game;
    ScriptedDialogs dialogs;
    dialogs.answers = {QMessageBox::Yes};
    game.writePicture(QStringLiteral("003"), gif_fixtures::animationGif(100, 100, 1000, 5));
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    GameFixture::chooseSide(0);
    for (qsizetype move = 0; move + 1 < moves.size(); ++move)
        GameFixture::click(moves[move]);
    TRxGIFAnimator* piece = Form1->cellView(staying);
    QTRY_VERIFY_WITH_TIMEOUT(piece->CurrentFrame() >= 20, 20000);
    std::uint64_t most = 0;
    std::uint64_t total = 0;
    dialogs.onShow = [&](const MessageBoxRequest&) {
        WorkPerEvent work([&] { return piece->Image().Picture().framesDecoded(); });
        const int from = piece->CurrentFrame();
        // Three frames shown since: caught up and going on. (Shown and current frame need not
        // be seen equal at any one look: on a busy machine the repaint may trail each step.)
        QTRY_VERIFY_WITH_TIMEOUT(piece->ShownFrame() >= from + 3, 20000);
        most = work.most();
        total = work.total();
    };
    GameFixture::click(moves.back());
    QCOMPARE(dialogs.shown.size(), std::size_t(1));
    // At least one frame decoded anew: the piece went on. Not one for each frame shown, since a
    // repaint that trails draws the latest of these opaque whole frames alone.
    QVERIFY(total >= 1);
    QVERIFY2(most <= 1, qPrintable(QStringLiteral("%1 frames decoded in one event").arg(most)));
}

QTEST_MAIN(GifHostileStepsTest)
#include "tst_gif_hostile_steps.moc"
