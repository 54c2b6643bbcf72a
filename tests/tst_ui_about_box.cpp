// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FirstShowing.h"
#include "support/GameFixture.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <map>

namespace {
constexpr int kBoxWidth = 298;
constexpr int kBoxHeight = 213;

// Shows the box modally, runs the action once the modal loop is running, and returns the
// showing's result. The action must close the box; a box left open is closed after a while
// with mrNone so that the test fails instead of hanging.
int showAboutBoxAnd(const std::function<void()>& action) {
    bool acted = false;
    QTimer::singleShot(0, AboutBox, [&] {
        acted = true;
        action();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, AboutBox, [] {
        AboutBox->Close();
        AboutBox->setModalResult(mrNone);
    });
    watchdog.start(5000);
    const int result = AboutBox->ShowModal();
    return acted && watchdog.isActive() ? result : -1;
}

// Presses a key in the box as the keyboard would: to the window, which hands it to the focus.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(AboutBox->windowHandle(), key, modifiers);
    QCoreApplication::processEvents();
}

// Clicks a control as the mouse would: through its window, where modality applies.
void clickThroughWindow(QWidget* control) {
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

QPoint expectedPlace() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft() + QPoint(std::max(0, (screen.width() - kBoxWidth) / 2),
                                     std::max(0, (screen.height() - kBoxHeight) / 2));
}
} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void isABorderlessFixedWhiteWindow();
    void controlsStandWhereTheBoxPutsThem_data();
    void controlsStandWhereTheBoxPutsThem();
    void labelsUseTheBoxFonts();
    void commentsWrapToTwoLinesWithinTheirWidth();
    void textsKeepTheirColourUnderADarkTheme_data();
    void textsKeepTheirColourUnderADarkTheme();
    void labelsFitTheirTextAtTheFirstShowing();
    void keys_data();
    void keys();
    void okButtonClickClosesTheBox();
    void okButtonHoldsTheFocusAtEveryShowing();
    void systemCloseRequestClosesTheBox();
    void firstShowingCentresTheBoxAndLaterOnesKeepThePlace();
    void mainWindowTakesNoClicksWhileTheBoxIsOpen();
    void modalBoxesStandAboveTheMainWindowWhileShown();
    void questionBoxIsCentredOnTheScreenToThePixel();
    void pictureIsBuiltInAndShownAnimated();
    void pictureStartsAtTheFirstShowingAndIsNeverRestarted();

private:
    std::unique_ptr<GameFixture> game_;
};

void AboutBoxTest::init() {
    game_ = std::make_unique<GameFixture>();
}

void AboutBoxTest::cleanup() {
    game_.reset();
}

void AboutBoxTest::isABorderlessFixedWhiteWindow() {
    // Guards against a box with a title bar or border that the user could drag or resize.
    QVERIFY(AboutBox->isWindow());
    QVERIFY(AboutBox->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(AboutBox->windowType(), Qt::Dialog);
    QCOMPARE(AboutBox->minimumSize(), QSize(kBoxWidth, kBoxHeight));
    QCOMPARE(AboutBox->maximumSize(), QSize(kBoxWidth, kBoxHeight));
    QCOMPARE(AboutBox->size(), QSize(kBoxWidth, kBoxHeight));
    QCOMPARE(AboutBox->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(AboutBox->RzGroupBox1->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(AboutBox->windowTitle(), QStringLiteral("О программе"));
    QVERIFY(!AboutBox->isVisible());
}

void AboutBoxTest::controlsStandWhereTheBoxPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds"); // a zero width or height: sized to the text
    QTest::addColumn<QString>("text");
    QTest::addRow("OKButton") << "OKButton" << QRect(8, 176, 281, 33) << "OK";
    QTest::addRow("RzGroupBox1") << "RzGroupBox1" << QRect(8, 8, 281, 161) << "";
    QTest::addRow("RxGIFAnimator1") << "RxGIFAnimator1" << QRect(8, 8, 100, 90) << "";
    QTest::addRow("ProductName") << "ProductName" << QRect(112, 16, 0, 0) << "Тарвелон";
    QTest::addRow("Version") << "Version" << QRect(160, 48, 0, 0) << "Version 1.1.";
    QTest::addRow("Copyright") << "Copyright" << QRect(104, 84, 0, 0) << "© 2026 Тарвелон";
    QTest::addRow("Comments") << "Comments" << QRect(24, 112, 239, 0)
                              << "Авторы: разработчики Тарвелона. Лицензия: GNU GPL v3 или новее";
}

void AboutBoxTest::controlsStandWhereTheBoxPutsThem() {
    // Guards against a control out of place, a wrong caption, or a label cut off or overflowing
    // its frame.
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    AboutBox->ensurePolished(); // as its first showing does: the labels take their text's size
    const std::map<QString, QWidget*> controls = {
        {"OKButton", AboutBox->OKButton},
        {"RzGroupBox1", AboutBox->RzGroupBox1},
        {"RxGIFAnimator1", AboutBox->RxGIFAnimator1},
        {"ProductName", AboutBox->ProductName},
        {"Version", AboutBox->Version},
        {"Copyright", AboutBox->Copyright},
        {"Comments", AboutBox->Comments},
    };
    QWidget* control = controls.at(name);
    QCOMPARE(control->pos(), bounds.topLeft());
    if (bounds.width() > 0)
        QCOMPARE(control->width(), bounds.width());
    if (bounds.height() > 0)
        QCOMPARE(control->height(), bounds.height());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->parentWidget(), AboutBox->RzGroupBox1);
        QVERIFY(!label->text().trimmed().isEmpty());
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        if (!label->wordWrap())
            QCOMPARE(label->size(), label->sizeHint());
        QVERIFY(label->geometry().right() < AboutBox->RzGroupBox1->width() - 2);
        QVERIFY(label->geometry().bottom() < AboutBox->RzGroupBox1->height() - 2);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QVERIFY(!label->autoFillBackground());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(button->isDefault());
        QCOMPARE(button->parentWidget(), AboutBox);
    } else if (control == AboutBox->RxGIFAnimator1) {
        QCOMPARE(control->parentWidget(), AboutBox->RzGroupBox1);
    } else {
        QCOMPARE(AboutBox->RzGroupBox1->title(), QString());
    }
}

void AboutBoxTest::labelsUseTheBoxFonts() {
    // Guards against labels falling back to the desktop's font instead of the box's.
#ifdef Q_OS_WIN
    // One of the classic font's faces that Windows has.
    QVERIFY(classicFont().families().contains(QFontInfo(AboutBox->Version->font()).family()));
#else
    QCOMPARE(QFontInfo(AboutBox->Version->font()).family(), QStringLiteral("DejaVu Sans"));
#endif
    QCOMPARE(AboutBox->Version->font().pointSize(), 8);
    QCOMPARE(AboutBox->Comments->font().pointSize(), 8);
    QCOMPARE(AboutBox->OKButton->font().pointSize(), 8);
#ifdef Q_OS_WIN
    // Comic Sans MS where the system has it, else a face of the classic font, never a serif one.
    const QString productFace = QFontInfo(AboutBox->ProductName->font()).family();
    QVERIFY2(productFace == QStringLiteral("Comic Sans MS") || classicFont().families().contains(productFace),
             qPrintable(productFace));
#else
    QCOMPARE(QFontInfo(AboutBox->ProductName->font()).family(), QStringLiteral("Fantasque Sans Mono"));
#endif
    QVERIFY(QFontMetrics(AboutBox->ProductName->font()).inFont(u'Т'));
    QCOMPARE(AboutBox->ProductName->font().pointSize(), 14);
    QVERIFY(!AboutBox->ProductName->font().bold());
    const QFont copyright = AboutBox->Copyright->font();
    QCOMPARE(copyright.pointSize(), 10);
    QVERIFY(copyright.bold());
    QVERIFY(copyright.italic());
}

void AboutBoxTest::commentsWrapToTwoLinesWithinTheirWidth() {
    // Guards against the credits spilling onto a third line or out of the label.
    AboutBox->ensurePolished(); // as its first showing does
    TLabel* comments = AboutBox->Comments;
    QVERIFY(comments->wordWrap());
    const QFontMetrics metrics(comments->font());
    const QRect text =
        metrics.boundingRect(QRect(0, 0, comments->width(), 1000), Qt::TextWordWrap, comments->text());
    QCOMPARE(text.height(), 2 * metrics.lineSpacing());
    QVERIFY(text.width() <= comments->width());
    QVERIFY(comments->height() >= text.height());
    QVERIFY(metrics.horizontalAdvance(comments->text()) > comments->width());
}

void AboutBoxTest::textsKeepTheirColourUnderADarkTheme_data() {
    QTest::addColumn<bool>("beforeStartUp"); // else the theme changes while the program runs
    QTest::addRow("dark theme at start-up") << true;
    QTest::addRow("switched to a dark theme") << false;
}

void AboutBoxTest::textsKeepTheirColourUnderADarkTheme() {
    // Guards against labels that take a dark theme's light text colour onto the box's fixed
    // white ground, where they cannot be read; the OK button follows the theme.
    QFETCH(bool, beforeStartUp);
    const QPalette lightTheme = QApplication::palette();
    const QColor darkText = QPalette(Qt::white).color(QPalette::WindowText);
    QPalette darkTheme(QColor(53, 53, 53));
    QVERIFY(darkTheme.color(QPalette::WindowText).lightness() > 200);
    struct Restore {
        QPalette theme;
        ~Restore() { QApplication::setPalette(theme); }
    } restore{lightTheme};
    game_.reset();
    if (beforeStartUp)
        QApplication::setPalette(darkTheme);
    game_ = std::make_unique<GameFixture>();
    if (!beforeStartUp)
        QApplication::setPalette(darkTheme);
    AboutBox->Show();
    QVERIFY(QTest::qWaitForWindowExposed(AboutBox));

    for (TLabel* label :
         {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright, AboutBox->Comments}) {
        const QString name = label->objectName().isEmpty() ? label->text() : label->objectName();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(label->palette().color(group, label->foregroundRole()), darkText);
        // As drawn: dark text on white.
        const QImage drawn = label->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, QColor(drawn.pixel(x, y)).lightness());
        QVERIFY2(darkest < 64, qPrintable(name));
        QCOMPARE(QColor(drawn.pixel(drawn.width() - 1, 0)), QColor(Qt::white));
    }
    QCOMPARE(AboutBox->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(AboutBox->RzGroupBox1->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(AboutBox->OKButton->palette().color(QPalette::ButtonText),
             darkTheme.color(QPalette::ButtonText));
    QCOMPARE(AboutBox->OKButton->palette().color(QPalette::Button), darkTheme.color(QPalette::Button));
    AboutBox->hide();
}

void AboutBoxTest::labelsFitTheirTextAtTheFirstShowing() {
    // The labels are measured only when the box is first polished; guards against a first
    // showing that paints them before they have taken their text's size.
    std::map<QString, QSize> shown;
    QCOMPARE(showAboutBoxAnd([&] {
                 for (TLabel* label : {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright})
                     shown[label->text()] = label->size();
                 shown[QStringLiteral("Comments")] = AboutBox->Comments->size();
                 pressKey(Qt::Key_Return);
             }),
             int(mrOk));
    for (TLabel* label : {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright})
        QCOMPARE(shown[label->text()], label->sizeHint());
    const QFontMetrics metrics(AboutBox->Comments->font());
    QCOMPARE(shown[QStringLiteral("Comments")].width(), 239);
    QVERIFY(shown[QStringLiteral("Comments")].height() >= 2 * metrics.lineSpacing());
}

void AboutBoxTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result"); // mrNone: the box stayed open
    QTest::addRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << int(mrOk);
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(mrOk);
    QTest::addRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << int(mrOk);
    QTest::addRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(mrNone);
    QTest::addRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << int(mrNone);
    QTest::addRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << int(mrNone);
    QTest::addRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << int(mrNone);
    QTest::addRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << int(mrNone);
}

void AboutBoxTest::keys() {
    // Guards against Escape or a modified Enter closing the box, and Enter or Space not.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    bool openAfterKey = false;
    bool focusKept = false;
    const int shown = showAboutBoxAnd([&] {
        pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        openAfterKey = AboutBox->isVisible() && AboutBox->ModalResult() == mrNone;
        focusKept = AboutBox->focusWidget() == AboutBox->OKButton;
        if (openAfterKey)
            AboutBox->setModalResult(mrCancel);
    });
    QCOMPARE(openAfterKey, result == mrNone);
    QCOMPARE(shown, result == mrNone ? int(mrCancel) : result);
    QVERIFY(focusKept || result != mrNone);
    QVERIFY(!AboutBox->isVisible());
}

void AboutBoxTest::okButtonClickClosesTheBox() {
    // Guards against an OK button whose click leaves the box open.
    QCOMPARE(showAboutBoxAnd([] { clickThroughWindow(AboutBox->OKButton); }), int(mrOk));
    QVERIFY(!AboutBox->isVisible());
}

void AboutBoxTest::okButtonHoldsTheFocusAtEveryShowing() {
    // Guards against a box that opens without the focus on OK, so Space would do nothing.
    for (int showing = 0; showing < 2; ++showing) {
        QWidget* focus = nullptr;
        QCOMPARE(showAboutBoxAnd([&] {
                     focus = AboutBox->focusWidget();
                     pressKey(Qt::Key_Space);
                 }),
                 int(mrOk));
        QCOMPARE(focus, AboutBox->OKButton);
    }
}

void AboutBoxTest::systemCloseRequestClosesTheBox() {
    // Guards against a box that ignores the system's request to close it.
    QCOMPARE(showAboutBoxAnd([] { AboutBox->windowHandle()->close(); }), int(mrCancel));
    QVERIFY(!AboutBox->isVisible());
}

void AboutBoxTest::firstShowingCentresTheBoxAndLaterOnesKeepThePlace() {
    // Guards against a box placed anywhere but the centre, or moving between showings.
    QPoint first, second;
    showAboutBoxAnd([&] {
        first = AboutBox->geometry().topLeft();
        pressKey(Qt::Key_Return);
    });
    showAboutBoxAnd([&] {
        second = AboutBox->geometry().topLeft();
        pressKey(Qt::Key_Return);
    });
    QCOMPARE(first, expectedPlace());
    QCOMPARE(second, first);
    QCOMPARE(AboutBox->frameGeometry().size(), QSize(kBoxWidth, kBoxHeight));
}

void AboutBoxTest::mainWindowTakesNoClicksWhileTheBoxIsOpen() {
    // Guards against a box that is not modal: the game must not move on behind it.
    ScriptedDialogs dialogs;
    Form1->Show();
    GameFixture::chooseSide(0);
    QVERIFY(Form1->cellView(5)->isEnabled());
    bool stillOpen = false;
    QCOMPARE(showAboutBoxAnd([&] {
                 clickThroughWindow(Form1->cellView(5));
                 clickThroughWindow(Form1->RzRadioGroup1->item(1));
                 clickThroughWindow(Form1->Button4);
                 clickThroughWindow(Form1->Button1);
                 clickThroughWindow(Form1->Button3);
                 stillOpen = AboutBox->isVisible() && AboutBox->ModalResult() == mrNone;
                 clickThroughWindow(AboutBox->OKButton);
             }),
             int(mrOk));
    QVERIFY(stillOpen);
    QCOMPARE(GameFixture::board(), CellStates{});
    QCOMPARE(Form1->RzRadioGroup1->ItemIndex(), 0);
    QVERIFY(dialogs.shown.empty());

    // The same click reaches the cell once the box is closed.
    clickThroughWindow(Form1->cellView(5));
    QCOMPARE(Form1->cellView(5)->Tag, cell::kYellow);
}

void AboutBoxTest::modalBoxesStandAboveTheMainWindowWhileShown() {
    // Guards against a box that Wayland and XWayland stack below the main window after a click
    // on it: the box must name the main window as its transient parent while it is shown.
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QWindow* parentWhileShown = nullptr;
    QCOMPARE(showAboutBoxAnd([&] {
                 parentWhileShown = AboutBox->windowHandle()->transientParent();
                 pressKey(Qt::Key_Return);
             }),
             int(mrOk));
    QCOMPARE(parentWhileShown, Form1->windowHandle());
    // Between showings the box belongs to the application alone.
    QCOMPARE(AboutBox->windowHandle()->transientParent(), nullptr);

    // The real message box, answered once it shows.
    QWindow* boxParent = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        boxParent = box->windowHandle()->transientParent();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    ShowMessage(QStringLiteral("Поле уже занято! Попробуй другое."));
    QCOMPARE(boxParent, Form1->windowHandle());
}

void AboutBoxTest::questionBoxIsCentredOnTheScreenToThePixel() {
    // Guards against a box centred by a guessed frame or by its size before it was laid out:
    // with its real frame, its place is half the free space on each side, rounded down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QRect frame;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const QRect now = box->frameGeometry();
        // Centred once the frame is known; the box may be moved there after its first showing.
        if (now.topLeft() != screen.topLeft() + TForm::centredOrigin(screen.size(), now.size()))
            return;
        poll.stop();
        frame = now;
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        poll.stop();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            frame = QRect();
            box->button(QMessageBox::No)->click();
        }
    });
    watchdog.start(3000);
    QCOMPARE(ConfirmationDlg(QStringLiteral("Ты правда хочешь выйти?")), int(mrNo));
    QVERIFY2(frame.isValid(), "the box never stood centred");
    QVERIFY(frame.size().width() > frame.size().height());
}

void AboutBoxTest::pictureIsBuiltInAndShownAnimated() {
    // Guards against a box whose picture is missing from the program or does not move.
    QFile resource(QStringLiteral(":/about.gif"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QVERIFY(resource.size() > 0);
    QVERIFY(!AboutBox->RxGIFAnimator1->Image().Empty());
    QVERIFY(AboutBox->RxGIFAnimator1->Animate);
    QVERIFY(!AboutBox->RxGIFAnimator1->Center);
    QVERIFY(AboutBox->RxGIFAnimator1->AutoSize);
    QVERIFY(AboutBox->RxGIFAnimator1->Loop);
    QVERIFY(!AboutBox->RxGIFAnimator1->Stretch);
    QVERIFY(AboutBox->RxGIFAnimator1->Transparent);
}

void AboutBoxTest::pictureStartsAtTheFirstShowingAndIsNeverRestarted() {
    // Guards against a picture that steps before the box exists on screen, stops while the box
    // is hidden, or starts over at a later showing.
    TRxGIFAnimator* picture = AboutBox->RxGIFAnimator1;
    QTest::qWait(300);
    QCOMPARE(picture->CurrentFrame(), 0);
    const std::uint64_t loaded = picture->Image().Picture().generation();

    // The first frame stays for its own delay from the first showing, not until the step of a
    // timer that ran before the box existed.
    FirstShowing showing(picture, AboutBox);
    int firstStepTo = -1;
    showAboutBoxAnd([&] {
        QTRY_VERIFY_WITH_TIMEOUT(picture->CurrentFrame() > 0, 3000);
        firstStepTo = picture->CurrentFrame();
        pressKey(Qt::Key_Return);
    });
    QVERIFY(showing.seen);
    QCOMPARE(showing.frame, 0);
    const int delay = picture->Image().FrameDelayMs(0);
    QCOMPARE(showing.intervalMs, delay);
    QVERIFY2(showing.firstFrameStaysMs() >= delay - 1 && showing.remainingMs <= delay + 50,
             qPrintable(QStringLiteral("%1 ms after the showing, %2 ms left")
                            .arg(showing.elapsedMs)
                            .arg(showing.remainingMs)));
    QVERIFY(firstStepTo > 0);
    QVERIFY(!AboutBox->isVisible());
    const int whenHidden = picture->CurrentFrame();
    QTRY_VERIFY_WITH_TIMEOUT(picture->CurrentFrame() != whenHidden, 3000);

    showAboutBoxAnd([&] { pressKey(Qt::Key_Return); });
    QCOMPARE(picture->Image().Picture().generation(), loaded);
}

QTEST_MAIN(AboutBoxTest)
#include "tst_ui_about_box.moc"
