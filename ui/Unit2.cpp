// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit2.h"

#include <QEvent>
#include <QFile>

TAboutBox* AboutBox = nullptr;

namespace {
constexpr int kClientWidth = 298;
constexpr int kClientHeight = 213;
constexpr int kCommentsWidth = 239;

// "Comic Sans MS", which every Windows has; elsewhere a stand-in. The product name is Russian, so
// its comic-style font must have Cyrillic letters (Comic Neue has none).
QFont productNameFont() {
#ifdef Q_OS_WIN
    // The classic font's faces after it: the box never shows a serif face.
    QFont font = classicFont();
    font.setFamilies(QStringList{QStringLiteral("Comic Sans MS")} + font.families());
#else
    QFont font;
    font.setFamilies({QStringLiteral("Fantasque Sans Mono"), QStringLiteral("Comic Sans MS"),
                      QStringLiteral("DejaVu Sans")});
#endif
    font.setPointSize(14);
    return font;
}

QFont copyrightFont() {
    QFont font = classicFont();
    font.setPointSize(10);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

// Sizes the box's labels to their text when the box is first polished, just before its first
// showing. Measuring text loads each font the labels use, which nothing needs before the box is
// seen, so the start-up does not wait for it; the labels stand at their places from the start.
class LabelsSizedWhenPolished : public QObject {
public:
    explicit LabelsSizedWhenPolished(TAboutBox* box)
        : QObject(box)
        , box_(box) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt would polish every new widget in the loop's first round; the box waits for its
        // first showing, which polishes it first.
        if (watched == box_ && event->type() == QEvent::PolishRequest)
            return true;
        if (watched == box_ && event->type() == QEvent::Polish) {
            box_->removeEventFilter(this);
            for (TLabel* label : {box_->ProductName, box_->Version, box_->Copyright})
                label->adjustSize(); // one line, as large as its text
            box_->Comments->resize(kCommentsWidth, box_->Comments->heightForWidth(kCommentsWidth));
            deleteLater();
        }
        return false;
    }

private:
    TAboutBox* box_;
};

QByteArray builtInPicture() {
    QFile picture(QStringLiteral(":/about.gif"));
    picture.open(QIODevice::ReadOnly);
    return picture.readAll();
}
} // namespace

TAboutBox::TAboutBox() {
    setWindowTitle(QStringLiteral("О программе"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    // White by design, under any theme: its texts keep a light palette's dark colours.
    setFixedLightGround(this, Qt::white);
    // Centred on the screen the first time, and kept there: the box cannot be moved.
    Position = poScreenCenter;

    RzGroupBox1 = new TRzGroupBox(this);
    RzGroupBox1->setGeometry(8, 8, 281, 161);
    setFixedLightGround(RzGroupBox1, Qt::white);

    RxGIFAnimator1 = new TRxGIFAnimator(RzGroupBox1);
    RxGIFAnimator1->setGeometry(8, 8, 100, 90);
    RxGIFAnimator1->Animate = true;
    RxGIFAnimator1->Image().LoadFromData(builtInPicture());

    ProductName = new TLabel(QStringLiteral("Тарвелон"), RzGroupBox1);
    ProductName->setFont(productNameFont());
    ProductName->move(112, 16);

    Version = new TLabel(QStringLiteral("Version " TARVELON_VERSION "."), RzGroupBox1);
    Version->move(160, 48);

    Copyright = new TLabel(QStringLiteral("© 2026 Тарвелон"), RzGroupBox1);
    Copyright->setFont(copyrightFont());
    Copyright->move(104, 84);

    Comments = new TLabel(QStringLiteral("Авторы: разработчики Тарвелона. Лицензия: GNU GPL v3 или новее"),
                          RzGroupBox1);
    Comments->setWordWrap(true);
    Comments->setGeometry(24, 112, kCommentsWidth, 0); // its height follows its lines
    // What a screen reader says of the picture.
    RxGIFAnimator1->setAccessibleName(
        QStringLiteral("Жёлтый человечек в коричневом рогатом шлеме кричит и машет рукой"));

    OKButton = new TButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(8, 176, 281, 33);
    OKButton->setDefault(true);
    OKButton->ModalResult = mrOk;
    OKButton->OnClick = bindHandler(this, &TAboutBox::OKButtonClick);
    ActiveControl = OKButton;
    setFocusProxy(OKButton);
    new LabelsSizedWhenPolished(this);
}

void TAboutBox::OKButtonClick(QObject*) {
    Close();
}
