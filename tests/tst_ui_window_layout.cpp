// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it is built: settings, the place of every control, and what resizing does.
#include "support/GameFixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

namespace {
// The client area the scroll area shows; the content widget's own origin is the layout's origin.
QWidget* client() {
    return Form1->Client();
}

QWidget* control(const QString& name) {
    return Form1->findChild<QWidget*>(name);
}

void showMainWindow() {
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}
} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void controlSitsWhereTheLayoutPutsIt_data();
    void controlSitsWhereTheLayoutPutsIt();
    void captionsAndTexts();
    void windowSettings();
    void fontStandsForMsSansSerifExceptInTheStatusBar();
    void iconHasSixSizesWithAlpha();
    void statusBarHasOneFieldSpanningTheBar();
    void statusBarFitsItsFont_data();
    void statusBarFitsItsFont();
    void cellPanelsAreWhiteWithARaisedBevel();
    void centredOrigin_data();
    void centredOrigin();
    void firstShowCentresOnTheDesktopAndKeepsThePlace();
    void outerSizeFollowsTheReportedFrame();
    void clientHoldsTheContentUnderAnyFrame_data();
    void clientHoldsTheContentUnderAnyFrame();
    void scrollBarsOnlyBelowTheContent_data();
    void scrollBarsOnlyBelowTheContent();
    void largerWindowStretchesOnlyTheStatusBar();
    void maximizingIsUndoneUnlessStartedMaximized();
    void maximizingPutsTheWindowBackAtItsPlaceAndSize_data();
    void maximizingPutsTheWindowBackAtItsPlaceAndSize();
};

void WindowLayoutTest::controlSitsWhereTheLayoutPutsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container"); // "window": the client area
    QTest::addColumn<QRect>("bounds");
    QTest::addRow("StatusBar1") << "StatusBar1"
                                << "window" << QRect(0, 361, 577, 19);
    QTest::addRow("RzGroupBox1") << "RzGroupBox1"
                                 << "window" << QRect(8, 8, 353, 353);
    QTest::addRow("RzGroupBox2") << "RzGroupBox2"
                                 << "window" << QRect(368, 8, 209, 73);
    QTest::addRow("RzRadioGroup1") << "RzRadioGroup1"
                                   << "RzGroupBox2" << QRect(8, 8, 193, 57);
    QTest::addRow("RzGroupBox3") << "RzGroupBox3"
                                 << "window" << QRect(368, 88, 209, 273);
    QTest::addRow("Button4") << "Button4"
                             << "RzGroupBox3" << QRect(16, 24, 177, 57);
    QTest::addRow("Button1") << "Button1"
                             << "RzGroupBox3" << QRect(16, 112, 177, 57);
    QTest::addRow("Button3") << "Button3"
                             << "RzGroupBox3" << QRect(16, 200, 177, 57);
    const QList<QRect> views = {{0, 0, 100, 97},  {0, 0, 105, 105}, {0, 0, 105, 105},
                                {-8, 0, 107, 97}, {0, 0, 100, 100}, {0, 0, 100, 100},
                                {0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 100, 100}};
    for (int cell = 1; cell <= kCellCount; ++cell) {
        const int left = 16 + (cell - 1) % 3 * 112;
        const int top = 16 + (cell - 1) / 3 * 112;
        const QString panel = QStringLiteral("Panel%1").arg(cell);
        const QString view = QStringLiteral("RxGIFAnimator%1").arg(cell);
        QTest::addRow("%s", qPrintable(panel)) << panel << "RzGroupBox1" << QRect(left, top, 100, 100);
        QTest::addRow("%s", qPrintable(view)) << view << panel << views[cell - 1];
    }
}

void WindowLayoutTest::controlSitsWhereTheLayoutPutsIt() {
    // Guards against a control placed, sized or parented otherwise than the window's layout.
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, bounds);
    GameFixture game;
    showMainWindow();
    // With a client area of exactly the content, the bar along the bottom is where it was designed.
    Form1->resize(Form1->kContentSize);
    QTRY_COMPARE(client()->size(), Form1->kContentSize);
    QWidget* widget = control(name);
    QVERIFY2(widget, qPrintable(name));
    QWidget* expectedParent = container == QLatin1String("window") ? client() : control(container);
    QCOMPARE(widget->parentWidget(), expectedParent);
    QCOMPARE(widget->geometry(), bounds);
    // The client area starts unscrolled at the window's top-left corner.
    QCOMPARE(client()->mapTo(Form1, QPoint(0, 0)), QPoint(0, 0));
}

void WindowLayoutTest::captionsAndTexts() {
    // Guards against a changed caption, item text or order, or an accelerator in a caption.
    GameFixture game;
    QCOMPARE(Form1->windowTitle(), QStringLiteral("Тарвелон 1.1"));
    QCOMPARE(Form1->RzRadioGroup1->title(), QStringLiteral("Кто начинает?"));
    QCOMPARE(Form1->RzRadioGroup1->itemCount(), 2);
    QCOMPARE(Form1->RzRadioGroup1->item(0)->text(), QStringLiteral("Жёлтые"));
    QCOMPARE(Form1->RzRadioGroup1->item(1)->text(), QStringLiteral("Красные"));
    // One column, "Жёлтые" on top, both inside the group.
    const QRect yellow = Form1->RzRadioGroup1->item(0)->geometry();
    const QRect red = Form1->RzRadioGroup1->item(1)->geometry();
    QCOMPARE(yellow.left(), red.left());
    QVERIFY(yellow.bottom() < red.top());
    QVERIFY(Form1->RzRadioGroup1->rect().contains(yellow.united(red)));
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), -1);
    QCOMPARE(Form1->Button4->text(), QStringLiteral("Начать новую игру"));
    QCOMPARE(Form1->Button1->text(), QStringLiteral("О программе"));
    QCOMPARE(Form1->Button3->text(), QStringLiteral("Выход из игры"));
    for (const QString& title :
         {Form1->RzGroupBox1->title(), Form1->RzGroupBox2->title(), Form1->RzGroupBox3->title()})
        QVERIFY(title.isEmpty());
    for (QWidget* widget : Form1->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QVERIFY2(!button->text().contains(u'&'), qPrintable(button->text()));
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    }
    QCOMPARE(Form1->StatusBar1->panelText(0), QStringLiteral("Кто же начнёт первым?"));
}

void WindowLayoutTest::windowSettings() {
    // Guards against a maximize box, a default button, a context menu or a foreign background.
    GameFixture game;
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!Form1->canMaximize());
    // Sizable: no fixed, minimum or maximum size.
    QCOMPARE(Form1->minimumSize(), QSize(0, 0));
    QCOMPARE(Form1->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(Form1->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(Form1->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    for (TButton* button : {Form1->Button3, Form1->Button4, Form1->Button1}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    // A classic frame until a window manager reports its own.
    QCOMPARE(Form1->OuterSize(), QSize(590, 416));
    QCOMPARE(Form1->size(), QSize(582, 389));
    QCOMPARE(Form1->Position, poDesktopCenter);
}

void WindowLayoutTest::fontStandsForMsSansSerifExceptInTheStatusBar() {
    // Guards against a control left in another font, or the window's font reaching the status bar.
    GameFixture game;
    const QFont font = classicFont();
#ifdef Q_OS_WIN
    // One of the faces of MS Sans Serif that Windows has, not a fallback.
    QVERIFY2(font.families().contains(QFontInfo(font).family()), qPrintable(QFontInfo(font).family()));
#else
    QVERIFY(QFontInfo(font).family().contains(QStringLiteral("DejaVu Sans")));
#endif
    QCOMPARE(font.pointSize(), 8);
    QVERIFY(QFontMetrics(font).inFontUcs4(U'ё'));
    QCOMPARE(Form1->font(), font);
    for (QWidget* widget :
         {static_cast<QWidget*>(Form1->RzRadioGroup1->item(0)), static_cast<QWidget*>(Form1->RzRadioGroup1),
          static_cast<QWidget*>(Form1->Button3), static_cast<QWidget*>(Form1->Panel5)})
        QCOMPARE(widget->font(), font);
    const QFont barFont = QApplication::font("QStatusBar");
    QCOMPARE(Form1->StatusBar1->font().family(), barFont.family());
    QCOMPARE(Form1->StatusBar1->font().pointSizeF(), barFont.pointSizeF());
    QCOMPARE(Form1->StatusBar1->panel(0)->font().pointSizeF(), barFont.pointSizeF());
}

void WindowLayoutTest::iconHasSixSizesWithAlpha() {
    // Guards against a missing icon size or an icon without transparency in the title bar.
    GameFixture game;
    const QIcon icon = Form1->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 24, 32, 48, 72, 128}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        const QImage image(QStringLiteral(":/icons/tarvelon-%1.png").arg(size));
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);                 // round: the corners are clear
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255); // the button itself is opaque
    }
    const QImage application(QStringLiteral(":/icons/tarvelon.ico"));
    QCOMPARE(application.size(), QSize(32, 32));
}

void WindowLayoutTest::statusBarHasOneFieldSpanningTheBar() {
    // Guards against a field that stops short of the bar's end, a raised border or a lost grip.
    GameFixture game;
    showMainWindow();
    TStatusBar* bar = Form1->StatusBar1;
    QLabel* field = bar->panel(0);
    QVERIFY(field);
    QVERIFY(!bar->panel(1));
    QCOMPARE(field->geometry().left(), 0);
    QCOMPARE(field->geometry().right(), bar->width() - 1);
    QCOMPARE(field->geometry().bottom(), bar->height() - 1);
    QCOMPARE(field->frameShadow(), QFrame::Sunken);
    QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QVERIFY(bar->sizeGrip()->isVisible());
    QCOMPARE(bar->sizeGrip()->geometry().bottomRight(), bar->rect().bottomRight());
    Form1->StatusBar1->setPanelText(0, QStringLiteral("Победила дружба!!!"));
    QCOMPARE(field->text(), QStringLiteral("Победила дружба!!!"));
}

void WindowLayoutTest::statusBarFitsItsFont_data() {
    QTest::addColumn<int>("pointSize"); // the system font's
    QTest::addColumn<bool>("classicHeight");
    QTest::addRow("8 pt") << 8 << true;
    QTest::addRow("9 pt") << 9 << true;
    QTest::addRow("10 pt") << 10 << true;
    QTest::addRow("12 pt") << 12 << false;
    QTest::addRow("16 pt") << 16 << false;
    QTest::addRow("24 pt") << 24 << false;
}

void WindowLayoutTest::statusBarFitsItsFont() {
    // Guards against a large system font whose descenders the bar cuts off or whose text runs
    // over the field's border, a bar that grows at the usual sizes, and a taller bar that covers
    // the frames or leaves the bottom edge.
    QFETCH(int, pointSize);
    QFETCH(bool, classicHeight);
    const QFont systemFont = QApplication::font();
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{systemFont};
#ifdef Q_OS_WIN
    QFont font(QStringLiteral("Tahoma")); // as Windows' dialogs
#else
    QFont font(QStringLiteral("DejaVu Sans"));
#endif
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    GameFixture game;
    showMainWindow();
    TStatusBar* bar = Form1->StatusBar1;
    QLabel* field = bar->panel(0);
    QCOMPARE(field->font().pointSize(), pointSize);
    // Only the status bar follows the system font.
    QCOMPARE(Form1->Button3->font(), classicFont());
    const QFontMetrics metrics(field->font());
    QVERIFY(field->contentsRect().height() >= metrics.height());
    QVERIFY(field->contentsRect().bottom() < field->height() - field->frameWidth());
    QVERIFY(bar->height() >= TStatusBar::kDefaultHeight);
    if (classicHeight)
        QCOMPARE(bar->height(), TStatusBar::kDefaultHeight);
    else
        QVERIFY(bar->height() > TStatusBar::kDefaultHeight);
    QVERIFY(bar->rect().contains(bar->sizeGrip()->geometry()));

    // The content is the frames and the bar below them: at its smallest, nothing overlaps.
    Form1->resize(Form1->kContentSize);
    QTRY_COMPARE(Form1->scrollArea()->size(), Form1->kContentSize);
    QCOMPARE(client()->height(), 361 + bar->height());
    QCOMPARE(bar->geometry(), QRect(0, 361, client()->width(), bar->height()));
    QTRY_COMPARE(Form1->scrollArea()->verticalScrollBar()->isVisible(), !classicHeight);
    // A larger window keeps the bar along its bottom edge.
    Form1->resize(800, 600);
    QTRY_COMPARE(client()->size(), QSize(800, 600));
    QCOMPARE(bar->geometry(), QRect(0, 600 - bar->height(), 800, bar->height()));
}

void WindowLayoutTest::cellPanelsAreWhiteWithARaisedBevel() {
    // Guards against a cell that is not a white square with a one-pixel raised edge.
    GameFixture game;
    for (int cell = 1; cell <= kCellCount; ++cell) {
        TPanel* panel = Form1->cellPanel(cell);
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QCOMPARE(panel->lineWidth(), 1);
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(Form1->cellView(cell)->parentWidget(), panel);
        QCOMPARE(Form1->cellView(cell)->focusPolicy(), Qt::NoFocus);
    }
}

void WindowLayoutTest::centredOrigin_data() {
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QPoint>("origin");
    QTest::addRow("1024 × 768") << QSize(1024, 768) << QPoint(217, 176);
    QTest::addRow("odd space rounds down") << QSize(1025, 769) << QPoint(217, 176);
    QTest::addRow("two monitors side by side") << QSize(3840, 1080) << QPoint(1625, 332);
    QTest::addRow("one pixel to spare") << QSize(591, 417) << QPoint(0, 0);
    QTest::addRow("exactly the window") << QSize(590, 416) << QPoint(0, 0);
    QTest::addRow("smaller than the window") << QSize(500, 300) << QPoint(0, 0);
    QTest::addRow("narrow only") << QSize(400, 1000) << QPoint(0, 292);
}

void WindowLayoutTest::centredOrigin() {
    // Guards against rounding up, or a negative position for a desktop smaller than the window.
    QFETCH(QSize, desktop);
    QFETCH(QPoint, origin);
    QCOMPARE(TForm::centredOrigin(desktop, QSize(590, 416)), origin);
}

void WindowLayoutTest::firstShowCentresOnTheDesktopAndKeepsThePlace() {
    // Guards against centring on the wrong rectangle, or centring again at a later showing.
    GameFixture game;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    showMainWindow();
    QCOMPARE(Form1->pos(), TForm::centredOrigin(desktop.size(), QSize(590, 416)));
    Form1->move(3, 4);
    Form1->hide();
    Form1->Show();
    QCOMPARE(Form1->pos(), QPoint(3, 4));
}

void WindowLayoutTest::outerSizeFollowsTheReportedFrame() {
    // Guards against a client area that keeps the classic size under another frame.
    TForm form;
    form.setOuterSize(590, 416);
    QCOMPARE(form.size(), QSize(582, 389));
    QCOMPARE(form.frameAssumed(), TForm::kClassicFrame);
    // Once shown, the platform reports a frame of its own; the outer size stays.
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QMargins reported = form.windowHandle()->frameMargins();
    QTRY_COMPARE(form.size(), QSize(590, 416).shrunkBy(reported));
    QCOMPARE(form.OuterSize(), QSize(590, 416));
    // The user's own size is kept when the frame changes no more.
    form.resize(700, 500);
    QTRY_COMPARE(form.size(), QSize(700, 500));
    // A form sized by its client area keeps that size under any frame.
    TForm clientSized;
    clientSized.resize(300, 200);
    clientSized.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&clientSized));
    QCOMPARE(clientSized.windowHandle()->frameMargins(), reported);
    QCOMPARE(clientSized.size(), QSize(300, 200));
}

void WindowLayoutTest::clientHoldsTheContentUnderAnyFrame_data() {
    QTest::addColumn<QMargins>("frame"); // left, top, right, bottom, as the window manager reports it
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("client");
    const QSize classicContent(577, 380);
    QTest::addRow("classic frame") << TForm::kClassicFrame << classicContent << QSize(582, 389);
    QTest::addRow("openbox") << QMargins(1, 20, 1, 5) << classicContent << QSize(588, 391);
    QTest::addRow("fluxbox") << QMargins(1, 20, 1, 4) << classicContent << QSize(588, 392);
    QTest::addRow("icewm") << QMargins(5, 24, 5, 5) << classicContent << QSize(580, 387);
    // GNOME's and KDE's title bars would leave less than the content: the window grows.
    QTest::addRow("metacity, 37 px title bar") << QMargins(0, 37, 0, 0) << classicContent << QSize(590, 389);
    QTest::addRow("KWin Breeze, 41 px title bar")
        << QMargins(0, 41, 0, 0) << classicContent << QSize(590, 389);
    QTest::addRow("wide borders") << QMargins(10, 23, 10, 4) << classicContent << QSize(582, 389);
    QTest::addRow("no frame reported") << QMargins() << classicContent << QSize(590, 416);
    // A status bar grown for a 24 pt system font: 21 px more content than the classic frame leaves.
    QTest::addRow("classic frame, large font") << TForm::kClassicFrame << QSize(577, 401) << QSize(582, 401);
    QTest::addRow("metacity, large font") << QMargins(0, 37, 0, 0) << QSize(577, 401) << QSize(590, 401);
    QTest::addRow("no frame, large font") << QMargins() << QSize(577, 401) << QSize(590, 416);
}

void WindowLayoutTest::clientHoldsTheContentUnderAnyFrame() {
    // Guards against a tall title bar or a large font that scrolls the status bar out of sight at
    // start, and against a window that grows where the frame leaves room for the content.
    QFETCH(QMargins, frame);
    QFETCH(QSize, content);
    QFETCH(QSize, client);
    QCOMPARE(TForm::clientSizeFor(QSize(590, 416), frame, content), client);
}

void WindowLayoutTest::scrollBarsOnlyBelowTheContent_data() {
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addRow("exactly the content") << QSize(577, 380) << false << false;
    QTest::addRow("the classic client area") << QSize(582, 389) << false << false;
    QTest::addRow("larger") << QSize(900, 700) << false << false;
    QTest::addRow("one pixel too narrow") << QSize(576, 600) << true << false;
    QTest::addRow("one pixel too low") << QSize(800, 379) << false << true;
    QTest::addRow("small") << QSize(300, 200) << true << true;
}

void WindowLayoutTest::scrollBarsOnlyBelowTheContent() {
    // Guards against content squeezed or rearranged instead of scrolled, or stray scroll bars.
    QFETCH(QSize, clientSize);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    GameFixture game;
    showMainWindow();
    Form1->resize(clientSize);
    QScrollArea* scroller = Form1->scrollArea();
    QTRY_COMPARE(scroller->size(), clientSize);
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), horizontal);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), vertical);
    // Nothing is laid out anew: the frames keep their place in the content.
    QCOMPARE(Form1->RzGroupBox1->geometry(), QRect(8, 8, 353, 353));
    QCOMPARE(Form1->RzGroupBox3->geometry(), QRect(368, 88, 209, 273));
    QVERIFY(client()->width() >= 577);
    QVERIFY(client()->height() >= 380);
    // The status bar lies along the content's bottom and spans it, scrolled with the rest.
    QCOMPARE(Form1->StatusBar1->geometry(), QRect(0, client()->height() - 19, client()->width(), 19));
    if (vertical) {
        QCOMPARE(client()->height(), 380);
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        QCOMPARE(Form1->StatusBar1->mapTo(Form1, QPoint(0, 19)).y(), scroller->viewport()->height());
    }
}

void WindowLayoutTest::largerWindowStretchesOnlyTheStatusBar() {
    // Guards against controls that move or grow with the window; only the status bar may.
    GameFixture game;
    showMainWindow();
    QMap<QString, QRect> before;
    for (QWidget* widget : Form1->findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively))
        if (QRegularExpression(QStringLiteral("^(RzGroupBox|Panel|RxGIFAnimator|RzRadioGroup|Button)\\d$"))
                .match(widget->objectName())
                .hasMatch())
            before.insert(widget->objectName(), widget->geometry());
    QVERIFY(before.size() >= 25);
    Form1->resize(1000, 700);
    QTRY_COMPARE(client()->size(), QSize(1000, 700));
    QCOMPARE(Form1->StatusBar1->geometry(), QRect(0, 681, 1000, 19));
    QCOMPARE(Form1->StatusBar1->panel(0)->width(), 1000);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(control(it.key())->geometry(), it.value());
}

void WindowLayoutTest::maximizingIsUndoneUnlessStartedMaximized() {
    // Guards against a window manager maximizing a window that has no maximize box.
    GameFixture game;
    showMainWindow();
    Form1->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!(Form1->windowState() & Qt::WindowMaximized));
    // Started maximized, it opens maximized.
    Form1->hide();
    Form1->Show(TShowCommand::Maximized);
    // The undoing would be a zero timer: let every pending one run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(Form1->windowState() & Qt::WindowMaximized);
}

void WindowLayoutTest::maximizingPutsTheWindowBackAtItsPlaceAndSize_data() {
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("before");
    QTest::addRow("one attempt") << 1 << "";
    QTest::addRow("three attempts in a row") << 3 << "";
    QTest::addRow("after the user moved and resized it") << 2 << "user";
    // Some window managers give the window the work area before they report the maximized state.
    QTest::addRow("resized to the work area before the state") << 1 << "work area";
}

void WindowLayoutTest::maximizingPutsTheWindowBackAtItsPlaceAndSize() {
    // Guards against an undo that leaves the window smaller at each try, somewhere else, or as
    // large as the screen but no longer maximized.
    QFETCH(int, attempts);
    QFETCH(QString, before);
    GameFixture game;
    showMainWindow();
    if (before == QLatin1String("user")) {
        Form1->setGeometry(QRect(QPoint(40, 30), QSize(640, 420)));
        QTRY_COMPARE(Form1->geometry(), QRect(40, 30, 640, 420));
    }
    const QRect normal = Form1->geometry();
    const QSize outer = Form1->OuterSize();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (before == QLatin1String("work area"))
            Form1->setGeometry(Form1->screen()->availableGeometry().marginsRemoved(Form1->frameAssumed()));
        Form1->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!(Form1->windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(Form1->geometry(), normal);
    }
    QCOMPARE(Form1->OuterSize(), outer);
    if (before.isEmpty())
        QCOMPARE(outer, QSize(590, 416));
    // The undo is over: the user's own moves are the window's place again.
    QTest::qWait(600);
    QCOMPARE(Form1->geometry(), normal);
    Form1->move(Form1->pos() + QPoint(5, 7));
    const QRect moved = Form1->geometry();
    QTRY_COMPARE(moved, normal.translated(5, 7));
    Form1->setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY(!(Form1->windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(Form1->geometry(), moved);
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_ui_window_layout.moc"
