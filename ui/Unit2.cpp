#include "Unit2.h"

#include <QFile>

TAboutBox* AboutBox = nullptr;

namespace {
constexpr int kClientWidth = 298;
constexpr int kClientHeight = 213;
constexpr int kCommentsWidth = 239;

// Stands in for "Comic Sans MS". The product name is Russian, so its comic-style font must have
// Cyrillic letters (Comic Neue has none).
QFont productNameFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Fantasque Sans Mono"), QStringLiteral("Comic Sans MS"),
                      QStringLiteral("DejaVu Sans")});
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

// A one-line label at its place, as large as its text.
TLabel* placeLabel(TLabel* label, int left, int top) {
    label->move(left, top);
    label->adjustSize();
    return label;
}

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
    placeLabel(ProductName, 112, 16);

    Version = new TLabel(QStringLiteral("Version 1.1."), RzGroupBox1);
    placeLabel(Version, 160, 48);

    Copyright = new TLabel(QStringLiteral("© 2026 Тарвелон"), RzGroupBox1);
    Copyright->setFont(copyrightFont());
    placeLabel(Copyright, 104, 84);

    Comments = new TLabel(QStringLiteral("Авторы: разработчики Тарвелона. Лицензия: GNU GPL v3 или новее"),
                          RzGroupBox1);
    Comments->setWordWrap(true);
    Comments->setGeometry(24, 112, kCommentsWidth, Comments->heightForWidth(kCommentsWidth));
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
}

void TAboutBox::OKButtonClick(QObject*) {
    Close();
}
