// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifCompose.h"
#include "GifFormat.h"
#include "support/GifFixtures.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace gif_fixtures;

namespace {
constexpr QRgb kWindow = 0xfff0f0f0; // stands for the system's window colour
constexpr QRgb kTransparent = 0;

GifPicture load(const GifWriterPicture& picture) {
    GifPicture image;
    image.load(writeGif(picture));
    return image;
}

// The composed row y of the screen, left to right.
std::vector<QRgb> row(const GifCanvas& canvas, int y) {
    std::vector<QRgb> pixels;
    for (int x = canvas.area.left; x < canvas.area.right(); ++x)
        pixels.push_back(canvas.pixel(x, y));
    return pixels;
}

GifCanvas composed(const GifPicture& image, int index) {
    GifCanvas canvas;
    composeFrame(image, index, {0, 0, image.width(), image.height()}, kWindow, canvas);
    return canvas;
}

// How many frames a composer must decode to go from frame from (-1: nothing yet) to frame to in
// a picture just loaded, which has decoded its first frame only: none for the frame shown again;
// for the next or a later one, that frame and the frames between that leave their pixels
// (disposal 0 or 1: under 2 and 3 what lay beneath shows again); for an earlier one, those of all
// the frames from the first. More than that is a composition started over where the shown frame
// could serve, or a frame decoded that the way does not need.
int framesToDecode(const GifPicture& image, int from, int to) {
    if (to == from)
        return 0;
    int count = to == 0 ? 0 : 1;
    for (int between = from >= 0 && to > from ? from + 1 : 0; between < to; ++between)
        if (const int disposal = image.frameDisposal(between);
            between > 0 && disposal != gif_format::kDisposalRestoreBackground &&
            disposal != gif_format::kDisposalRestorePrevious)
            ++count;
    return count;
}

// Shows frame index with composer on a copy of image's file just loaded (continueWith, as a view
// does with another picture of the same contents), so that only the frames the step needs are
// decoded, whatever the picture kept before; gives the frames it decoded.
int decodedForStep(GifComposer& composer, std::unique_ptr<GifPicture>& image, const QByteArray& gif,
                   int index, const GifRect& area, const GifCanvas** canvas, std::size_t work = SIZE_MAX) {
    image = std::make_unique<GifPicture>();
    image->load(gif);
    composer.continueWith(*image);
    const std::uint64_t before = image->framesDecoded();
    *canvas = &composer.composeToward(*image, index, area, kWindow, work);
    return int(image->framesDecoded() - before);
}
} // namespace

class GifComposeTest : public QObject {
    Q_OBJECT
private slots:
    void disposalOfThePreviousFrame_data();
    void disposalOfThePreviousFrame();
    void transparentPixelsLeaveWhatIsBeneath();
    void backgroundRule_data();
    void backgroundRule();
    void firstFramesTransparentColourIsNotDrawn_data();
    void firstFramesTransparentColourIsNotDrawn();
    void framePartlyOutsideTheScreen();
    void clipAreaMatchesTheWholeScreen();
    void growingDecodeAreaDecodesTheFramesAgain();
    void keptFrameIsReusedOnlyWhenAllowed();
    void composerGivesTheFreshPixels_data();
    void composerGivesTheFreshPixels();
    void boundedWorkReachesTheSameFrames_data();
    void boundedWorkReachesTheSameFrames();
    void indicesOutsideTheTableDrawBlackAfterAnyPicture();
    void fillCoversExactlyItsRect();
    void smallTablesDrawEveryIndex_data();
    void smallTablesDrawEveryIndex();
    void everyTableSizeGivesItsColours_data();
    void everyTableSizeGivesItsColours();
    void picturesOfEveryThreadDiffer();
};

void GifComposeTest::disposalOfThePreviousFrame_data() {
    // A 3 × 1 screen: frame 0 red over all, frame 1 green at x 1 with the disposal under test,
    // frame 2 blue at x 2. Frame 2 shows what disposal made of x 1.
    QTest::addColumn<int>("disposal");
    QTest::addColumn<QRgb>("middle");
    QTest::addRow("0 leaves it") << 0 << kGreen;
    QTest::addRow("1 leaves it") << 1 << kGreen;
    QTest::addRow("2 restores the background") << 2 << kWindow;
    QTest::addRow("3 restores what was before") << 3 << kRed;
}

void GifComposeTest::disposalOfThePreviousFrame() {
    QFETCH(int, disposal);
    QFETCH(QRgb, middle);
    const GifPicture image = load(pictureOf(
        3, 1,
        {solidFrame(0, 0, 3, 1, 0), solidFrame(1, 0, 1, 1, 1, 0, disposal), solidFrame(2, 0, 1, 1, 2)}));
    QCOMPARE(row(composed(image, 1), 0), (std::vector<QRgb>{kRed, kGreen, kRed}));
    QCOMPARE(row(composed(image, 2), 0), (std::vector<QRgb>{kRed, middle, kBlue}));
    // Stepping through the frames as a view does gives the same.
    GifComposer composer;
    for (int frame = 0; frame <= 2; ++frame)
        composer.compose(image, frame, {0, 0, 3, 1}, kWindow);
    QCOMPARE(row(composer.compose(image, 2, {0, 0, 3, 1}, kWindow), 0),
             (std::vector<QRgb>{kRed, middle, kBlue}));
}

void GifComposeTest::transparentPixelsLeaveWhatIsBeneath() {
    // Frame 1 is transparent where its index is 3: frame 0 must show through there.
    const GifPicture image =
        load(pictureOf(4, 1, {solidFrame(0, 0, 4, 1, 0), [] {
                                  GifWriterFrame frame = frameOf(0, 0, 4, 1, {1, 3, 3, 2});
                                  frame.transparentIndex = 3;
                                  return frame;
                              }()}));
    QCOMPARE(row(composed(image, 1), 0), (std::vector<QRgb>{kGreen, kRed, kRed, kBlue}));
}

void GifComposeTest::backgroundRule_data() {
    // Frame 0 covers x 0 with index 1 (transparent index per row), frame 1 covers x 1 with
    // index 2; x 2 is never drawn and shows the background.
    QTest::addColumn<int>("firstTransparent");
    QTest::addColumn<int>("secondTransparent");
    QTest::addColumn<int>("backgroundIndex");
    QTest::addColumn<QRgb>("background");
    QTest::addRow("first frame transparent") << 0 << -1 << 2 << kTransparent;
    QTest::addRow("a later frame transparent") << -1 << 0 << 2 << kBlue;
    QTest::addRow("a later frame transparent, index outside the table") << -1 << 0 << 9 << kWindow;
    QTest::addRow("no frame transparent") << -1 << -1 << 2 << kWindow;
}

void GifComposeTest::backgroundRule() {
    QFETCH(int, firstTransparent);
    QFETCH(int, secondTransparent);
    QFETCH(int, backgroundIndex);
    QFETCH(QRgb, background);
    GifWriterPicture picture = pictureOf(3, 1,
                                         {solidFrame(0, 0, 1, 1, 1, 0, 0, firstTransparent),
                                          solidFrame(1, 0, 1, 1, 2, 0, 2, secondTransparent)});
    picture.backgroundIndex = backgroundIndex;
    const GifPicture image = load(picture);
    QCOMPARE(compositionBackground(image, kWindow), background);
    QCOMPARE(row(composed(image, 1), 0), (std::vector<QRgb>{kGreen, kBlue, background}));
}

void GifComposeTest::firstFramesTransparentColourIsNotDrawn_data() {
    // A 4 × 1 screen, global table red, green, blue, green: index 3 has the colour of index 1.
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<int>("frame");
    QTest::addColumn<std::vector<QRgb>>("expected");
    const std::vector<QRgb> colours{kRed, kGreen, kBlue, kGreen};
    const auto frameWith = [](std::vector<std::uint8_t> pixels, int transparent,
                              std::vector<QRgb> local = {}) {
        GifWriterFrame frame = frameOf(0, 0, 4, 1, std::move(pixels));
        frame.transparentIndex = transparent;
        frame.localColours = std::move(local);
        return frame;
    };
    QTest::addRow("another index of the same colour")
        << writeGif(pictureOf(4, 1, {frameWith({0, 1, 3, 2}, 1)}, colours)) << 0
        << std::vector<QRgb>{kRed, kTransparent, kTransparent, kBlue};
    // The key colour is a pixel of the composed frame, "not drawn": it covers what was beneath.
    QTest::addRow("a later frame's local table")
        << writeGif(pictureOf(
               4, 1, {frameWith({0, 0, 0, 0}, 1), frameWith({0, 1, 1, 0}, -1, {kBlue, kGreen})}, colours))
        << 1 << std::vector<QRgb>{kBlue, kTransparent, kTransparent, kBlue};
    QTest::addRow("a later frame's index of that colour in the global table")
        << writeGif(pictureOf(4, 1, {frameWith({0, 0, 0, 0}, 1), frameWith({2, 3, 2, 1}, -1)}, colours)) << 1
        << std::vector<QRgb>{kBlue, kTransparent, kBlue, kTransparent};
    // Unlike the key colour, a frame's own transparent index leaves what is beneath.
    QTest::addRow("a later frame's transparent index")
        << writeGif(pictureOf(4, 1, {frameWith({0, 0, 0, 0}, 1), frameWith({0, 1, 1, 0}, 1, {kBlue, kWhite})},
                              colours))
        << 1 << std::vector<QRgb>{kBlue, kRed, kRed, kBlue};
    QTest::addRow("no key colour when the first frame is opaque")
        << writeGif(pictureOf(4, 1, {frameWith({0, 0, 0, 0}, -1), frameWith({0, 1, 3, 2}, 0)}, colours)) << 1
        << std::vector<QRgb>{kRed, kGreen, kGreen, kBlue};
}

void GifComposeTest::firstFramesTransparentColourIsNotDrawn() {
    QFETCH(QByteArray, gif);
    QFETCH(int, frame);
    QFETCH(std::vector<QRgb>, expected);
    GifPicture image;
    image.load(gif);
    QCOMPARE(row(composed(image, frame), 0), expected);
    // Stepping through the frames as a view does gives the same.
    GifComposer composer;
    for (int index = 0; index < frame; ++index)
        composer.compose(image, index, {0, 0, 4, 1}, kWindow);
    QCOMPARE(row(composer.compose(image, frame, {0, 0, 4, 1}, kWindow), 0), expected);
}

void GifComposeTest::framePartlyOutsideTheScreen() {
    // A 4 × 4 frame at (2, 2) on a 4 × 4 screen: only its top left 2 × 2 is drawn, at (2, 2).
    std::vector<std::uint8_t> pixels(16, 1);
    pixels[0] = 2;
    const GifPicture image = load(pictureOf(4, 4, {solidFrame(0, 0, 4, 4, 0), frameOf(2, 2, 4, 4, pixels)}));
    const GifCanvas canvas = composed(image, 1);
    QCOMPARE(canvas.area, (GifRect{0, 0, 4, 4}));
    QCOMPARE(row(canvas, 1), (std::vector<QRgb>(4, kRed)));
    QCOMPARE(row(canvas, 2), (std::vector<QRgb>{kRed, kRed, kBlue, kGreen}));
    QCOMPARE(row(canvas, 3), (std::vector<QRgb>{kRed, kRed, kGreen, kGreen}));
}

void GifComposeTest::clipAreaMatchesTheWholeScreen() {
    // Composing part of the screen must give exactly that part of the whole.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 30; ++i)
        pixels.push_back(std::uint8_t(i % 4));
    const GifPicture image = load(pictureOf(6, 5,
                                            {frameOf(0, 0, 6, 5, pixels), solidFrame(1, 1, 4, 3, 2, 0, 2, -1),
                                             frameOf(2, 0, 3, 2, {1, 3, 1, 3, 1, 3})}));
    for (int frame = 0; frame < 3; ++frame) {
        const GifCanvas whole = composed(image, frame);
        GifCanvas part;
        composeFrame(image, frame, {2, 1, 9, 3}, kWindow, part);
        QCOMPARE(part.area, (GifRect{2, 1, 4, 3}));
        for (int y = 1; y < 4; ++y)
            for (int x = 2; x < 6; ++x)
                QCOMPARE(part.pixel(x, y), whole.pixel(x, y));
    }
}

void GifComposeTest::growingDecodeAreaDecodesTheFramesAgain() {
    // Guards against frames decoded for a smaller decode area being read as if they covered the
    // grown one: rows taken at the wrong stride and, past the end of the decoded pixels, a heap
    // overflow. A 200 × 200 picture decoded for the 100 × 100 part a view shows, then all of it.
    std::vector<GifWriterFrame> frames;
    for (int n = 0; n < 2; ++n) {
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                pixels.push_back(std::uint8_t((x + y * (n + 1)) % 4));
        frames.push_back(frameOf(0, 0, 200, 200, pixels));
    }
    const GifWriterPicture picture = pictureOf(200, 200, frames);
    GifPicture part;
    part.decodeAreaFor = [](int, int) { return GifRect{0, 0, 100, 100}; };
    part.load(writeGif(picture));
    GifComposer composer;
    for (int frame = 0; frame < 2; ++frame)
        composer.compose(part, frame, {0, 0, 100, 100}, kWindow);
    QVERIFY(part.isFrameDecoded(0) && part.isFrameDecoded(1));
    part.setDecodeArea({0, 0, 200, 200});
    QCOMPARE(part.decodeArea(), (GifRect{0, 0, 200, 200}));
    const GifPicture whole = load(picture);
    for (int frame = 0; frame < 2; ++frame) {
        const auto expected = composed(whole, frame).pixels;
        QVERIFY2(composer.compose(part, frame, {0, 0, 200, 200}, kWindow).pixels == expected,
                 qPrintable(QStringLiteral("frame %1 from the composer").arg(frame)));
        QVERIFY2(composed(part, frame).pixels == expected,
                 qPrintable(QStringLiteral("frame %1 composed afresh").arg(frame)));
    }
}

void GifComposeTest::keptFrameIsReusedOnlyWhenAllowed() {
    // The shown frame may be drawn on only by the frame right after it, and not after disposal 3,
    // which gives back what lay beneath; where it may, only the new frame is decoded.
    // On the 2 × 1 screen: frame 0 red over both; 1 green at x 0; 2 blue at x 1, disposal 3;
    // 3 black at x 0, disposal 2; 4 blue at x 1.
    const QByteArray gif = writeGif(
        pictureOf(2, 1,
                  {solidFrame(0, 0, 2, 1, 0), solidFrame(0, 0, 1, 1, 1), solidFrame(1, 0, 1, 1, 2, 0, 3),
                   solidFrame(0, 0, 1, 1, 3, 0, 2), solidFrame(1, 0, 1, 1, 2)}));
    struct Step {
        int frame;
        std::vector<QRgb> pixels;
        int decoded; // frames decoded for the step; composing afresh would decode frame 1 as well
    };
    const std::vector<Step> steps = {
        {0, {kRed, kRed}, 0},     // decoded at load
        {1, {kGreen, kRed}, 1},   //
        {2, {kGreen, kBlue}, 1},  // on frame 1
        {2, {kGreen, kBlue}, 0},  // shown again
        {3, {kBlack, kRed}, 1},   // on what lay beneath frame 2
        {4, {kWindow, kBlue}, 1}, // on frame 3 after its disposal
        {0, {kRed, kRed}, 0},     // back: afresh
        {3, {kBlack, kRed}, 2},   // ahead: frame 1 on the way, not frame 2
    };
    GifComposer composer;
    std::unique_ptr<GifPicture> image;
    for (const Step& step : steps) {
        const GifCanvas* canvas = nullptr;
        const int decoded = decodedForStep(composer, image, gif, step.frame, {0, 0, 2, 1}, &canvas);
        QCOMPARE(row(*canvas, 0), step.pixels);
        QCOMPARE(decoded, step.decoded);
    }
    // A new picture in the same image is never drawn over the old one's frames.
    GifPicture other = load(pictureOf(2, 1, {solidFrame(0, 0, 2, 1, 3), solidFrame(0, 0, 1, 1, 1)}));
    QCOMPARE(row(composer.compose(other, 1, {0, 0, 2, 1}, kWindow), 0), (std::vector<QRgb>{kGreen, kBlack}));
}

void GifComposeTest::composerGivesTheFreshPixels_data() {
    // However a composer reaches a frame (on the kept one, restoring what lay beneath a disposal
    // 3 frame, laying the frames between, or afresh), it must give what composing that frame
    // afresh gives, and decode no frame that the way from the shown one does not need.
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<QList<QList<int>>>("walks"); // each walk through the frames with a new composer
    QTest::addColumn<int>("compareEvery");        // steps; comparing all 5000 would be quadratic

    QRandomGenerator random(7);
    std::vector<GifWriterFrame> mixed;
    for (int n = 0; n < 12; ++n) {
        const int left = random.bounded(10);
        const int top = random.bounded(8);
        const int width = 1 + random.bounded(10);
        const int height = 1 + random.bounded(8);
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < width * height; ++i)
            pixels.push_back(std::uint8_t(random.bounded(4)));
        GifWriterFrame frame = frameOf(left, top, width, height, pixels);
        frame.disposal = random.bounded(4);
        frame.transparentIndex = random.bounded(3) == 0 ? -1 : 3;
        mixed.push_back(frame);
    }
    QList<int> threeLoops;
    for (int step = 0; step < 36; ++step)
        threeLoops << step % 12;
    QTest::addRow("random frames of mixed disposals, three loops")
        << writeGif(pictureOf(12, 10, mixed)) << QList<QList<int>>{threeLoops} << 1;

    // Thousands of disposal 3 frames: each step restores what lay beneath, never afresh.
    std::vector<GifWriterFrame> restoring{solidFrame(0, 0, 4, 4, 0)};
    QList<int> allOfThem{0};
    for (int n = 1; n < 5000; ++n) {
        restoring.push_back(
            solidFrame(n % 4, (n / 4) % 4, 1, 1, std::uint8_t(n % 4), 0, 3, n % 3 == 0 ? 1 : -1));
        allOfThem << n;
    }
    QTest::addRow("5000 disposal 3 frames, stepped")
        << writeGif(pictureOf(4, 4, restoring)) << QList<QList<int>>{allOfThem} << 499;

    // From every frame to every later one, whatever the disposals and transparency.
    std::vector<GifWriterFrame> jumping;
    QList<QList<int>> jumps;
    for (int n = 0; n < 10; ++n) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 12; ++i)
            pixels.push_back(std::uint8_t((n + i * 3) % 4));
        GifWriterFrame frame = frameOf(n % 3, n % 2, 4, 3, pixels);
        frame.disposal = (n * 7) % 4;
        frame.transparentIndex = n % 3 == 1 ? 3 : -1;
        jumping.push_back(frame);
        for (int from = 0; from < n; ++from)
            jumps << QList<int>{from, n};
    }
    QTest::addRow("jumps from every frame to every later one")
        << writeGif(pictureOf(6, 4, jumping)) << jumps << 1;
}

void GifComposeTest::composerGivesTheFreshPixels() {
    QFETCH(QByteArray, gif);
    QFETCH(QList<QList<int>>, walks);
    QFETCH(int, compareEvery);
    GifPicture reference; // composed afresh
    reference.load(gif);
    const GifRect screen{0, 0, reference.width(), reference.height()};
    for (const QList<int>& walk : walks) {
        GifComposer composer;
        auto image = std::make_unique<GifPicture>();
        image->load(gif);
        int shown = -1;
        for (qsizetype step = 0; step < walk.size(); ++step) {
            const int index = walk[step];
            // The next frame is reached with the work of drawing it alone: a view that steps
            // never pays for the frames before.
            const std::size_t work = index == shown + 1 ? GifComposer::kFrameCost : SIZE_MAX;
            if (step % compareEvery == 0 || step == walk.size() - 1) {
                const GifCanvas* stepped = nullptr;
                QCOMPARE(decodedForStep(composer, image, gif, index, screen, &stepped, work),
                         framesToDecode(reference, shown, index));
                QCOMPARE(stepped->pixels, composed(reference, index).pixels);
            } else {
                composer.composeToward(*image, index, screen, kWindow, work);
            }
            QCOMPARE(composer.keptFrame(), index);
            shown = index;
        }
    }
    // Kept decoded frames stay within the budget.
    QVERIFY(reference.decodedBytes() <= GifPicture::kDecodedBudgetBytes);
}

void GifComposeTest::boundedWorkReachesTheSameFrames_data() {
    // A jump over many frames in bounded steps: each call goes on from the frame the last one
    // reached, and every frame reached on the way is exactly what composing it afresh gives.
    QTest::addColumn<int>("from"); // -1: afresh
    QTest::addColumn<int>("work");
    QTest::addColumn<int>("calls"); // -1: more than one, how many depends on the frames
    QTest::addRow("afresh, one frame a call") << -1 << 1 << 60;
    QTest::addRow("afresh, a few frames a call") << -1 << 4000 << -1;
    QTest::addRow("ahead, one frame a call") << 5 << 1 << 54;
    QTest::addRow("ahead, a few frames a call") << 5 << 4000 << -1;
    QTest::addRow("ahead, unbounded") << 5 << INT_MAX << 1;
}

void GifComposeTest::boundedWorkReachesTheSameFrames() {
    QFETCH(int, from);
    QFETCH(int, work);
    QFETCH(int, calls);
    QRandomGenerator random(11);
    std::vector<GifWriterFrame> frames;
    for (int n = 0; n < 64; ++n) {
        std::vector<std::uint8_t> pixels;
        const int width = n == 0 ? 24 : 1 + random.bounded(24);
        const int height = n == 0 ? 20 : 1 + random.bounded(20);
        for (int i = 0; i < width * height; ++i)
            pixels.push_back(std::uint8_t(random.bounded(4)));
        GifWriterFrame frame =
            frameOf(n == 0 ? 0 : random.bounded(24), n == 0 ? 0 : random.bounded(20), width, height, pixels);
        frame.disposal = n == 0 ? 0 : random.bounded(4);
        frame.transparentIndex = random.bounded(3) == 0 ? 3 : -1;
        frame.interlaced = n % 2 == 1;
        frames.push_back(frame);
    }
    GifPicture image = load(pictureOf(24, 20, frames));
    image.setDecodedBudget(0); // every frame is decoded anew where it is drawn
    const GifRect screen{0, 0, 24, 20};
    const int to = 59;
    GifComposer composer;
    int reached = -1;
    if (from >= 0) {
        composer.compose(image, from, screen, kWindow);
        reached = from;
    }
    int made = 0;
    while (reached != to) {
        const std::uint64_t decodedBefore = image.framesDecoded();
        const GifCanvas& canvas = composer.composeToward(image, to, screen, kWindow, std::size_t(work));
        QVERIFY2(composer.keptFrame() > reached, "a call that reaches no further frame");
        reached = composer.keptFrame();
        // The least work lays the one frame reached, decoded once.
        if (work == 1)
            QVERIFY(image.framesDecoded() - decodedBefore <= 1);
        QCOMPARE(canvas.pixels, composed(image, reached).pixels);
        ++made;
    }
    if (calls >= 0)
        QCOMPARE(made, calls);
    else
        QVERIFY(made > 1);
    // Going on from there is the next frame drawn on it: that frame alone is decoded.
    const std::uint64_t decodedBefore = image.framesDecoded();
    const GifCanvas& next = composer.composeToward(image, to + 1, screen, kWindow, 1);
    QCOMPARE(image.framesDecoded() - decodedBefore, std::uint64_t(1));
    QCOMPARE(composer.keptFrame(), to + 1);
    QCOMPARE(next.pixels, composed(image, to + 1).pixels);
}

void GifComposeTest::indicesOutsideTheTableDrawBlackAfterAnyPicture() {
    // The colours a frame is drawn with are kept from one picture to the next and only partly
    // set again; whatever the picture before left in them, indices past the table draw black,
    // or 0 where black is the first frame's transparent colour. One 4 × 1 frame a picture, in
    // this order: each step depends on what the one before left.
    struct Step {
        const char* what;
        std::vector<QRgb> table;
        std::vector<std::uint8_t> pixels;
        int transparent;
        std::vector<QRgb> expected;
    };
    const std::vector<Step> steps = {
        {"a full table", {kRed, kGreen, kBlue, kBlack}, {2, 3, 3, 2}, -1, {kBlue, kBlack, kBlack, kBlue}},
        {"a smaller table after it", {kRed, kGreen}, {0, 1, 2, 3}, -1, {kRed, kGreen, kBlack, kBlack}},
        {"a transparent index past the table",
         {kRed, kGreen},
         {0, 3, 2, 1},
         3,
         {kRed, kTransparent, kBlack, kGreen}},
        {"that index opaque again", {kRed, kGreen}, {3, 3, 2, 2}, -1, {kBlack, kBlack, kBlack, kBlack}},
        {"black as the transparent colour",
         {kBlack, kGreen},
         {1, 2, 3, 0},
         0,
         {kGreen, kTransparent, kTransparent, kTransparent}},
        {"black drawn again", {kRed, kGreen}, {2, 3, 0, 1}, -1, {kBlack, kBlack, kRed, kGreen}},
    };
    for (const Step& step : steps) {
        GifWriterFrame frame = frameOf(0, 0, 4, 1, step.pixels);
        frame.transparentIndex = step.transparent;
        const GifPicture image = load(pictureOf(4, 1, {frame}, step.table));
        QVERIFY2(row(composed(image, 0), 0) == step.expected, step.what);
    }
}

void GifComposeTest::fillCoversExactlyItsRect() {
    // Every width from one pixel to a few stores' worth, at every offset in a row, and rows as
    // wide as the canvas (one run): the fill of a disposal 2 frame and of the rows a cut-short
    // frame leaves; each pixel inside takes the colour, none outside.
    constexpr int kWidth = 40;
    constexpr int kHeight = 5;
    for (int width = 1; width <= kWidth; ++width) {
        for (int left = 0; left + width <= kWidth; left += width < 20 ? 1 : 7) {
            GifCanvas canvas;
            canvas.area = {0, 0, kWidth, kHeight};
            canvas.pixels.assign(std::size_t(kWidth * kHeight), kWindow);
            const GifRect rect{left, 1, width, 3};
            fillRect(canvas, rect, kRed);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    QCOMPARE(canvas.pixel(x, y), rect.contains({x, y, 1, 1}) ? kRed : kWindow);
        }
    }
}

void GifComposeTest::smallTablesDrawEveryIndex_data() {
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("width");
    // Tables of up to 16 colours are drawn sixteen pixels at a time, a row's tail as its last
    // eight or sixteen: rows of 37 leave a tail of 5, rows of 45 one of 13, rows of 24 one of 8.
    QTest::newRow("16 colours, kept frame") << 16 << true << 37;
    QTest::newRow("16 colours, drawn straight from its data") << 16 << false << 37;
    QTest::newRow("2 colours and indices past them, kept frame") << 2 << true << 37;
    QTest::newRow("2 colours and indices past them, drawn straight") << 2 << false << 37;
    QTest::newRow("16 colours, a tail of 13") << 16 << false << 45;
    QTest::newRow("16 colours, a tail of 8") << 16 << true << 24;
}

void GifComposeTest::smallTablesDrawEveryIndex() {
    QFETCH(int, colours);
    QFETCH(bool, kept);
    QFETCH(int, width);
    std::vector<QRgb> table;
    for (int n = 0; n < colours; ++n)
        table.push_back(qRgb(n * 16 + 1, 255 - n * 13, n * 29 + 7));
    // Indices up to the code size's last one: past a 2-colour table, 2 and 3.
    const int indices = colours == 2 ? 4 : 16;
    constexpr int kHeight = 5;
    std::vector<GifWriterFrame> frames;
    for (int f = 0; f < 2; ++f) {
        std::vector<std::uint8_t> pixels;
        for (int n = 0; n < width * kHeight; ++n)
            pixels.push_back(std::uint8_t((n * (5 + 2 * f) + n / width + f) % indices));
        frames.push_back(frameOf(0, 0, width, kHeight, pixels));
        frames.back().interlaced = f == 1;
    }
    const GifWriterPicture picture = pictureOf(width, kHeight, frames, table);
    GifPicture image;
    if (!kept)
        image.setDecodedBudget(0);
    image.load(writeGif(picture));
    for (int f = 0; f < 2; ++f) {
        const GifCanvas canvas = composed(image, f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t index = picture.frames[std::size_t(f)].pixels[std::size_t(y * width + x)];
                const QRgb expected = index < table.size() ? table[index] : kBlack;
                QVERIFY2(canvas.pixel(x, y) == expected,
                         qPrintable(QStringLiteral("frame %1 at %2, %3").arg(f).arg(x).arg(y)));
            }
    }
}

void GifComposeTest::everyTableSizeGivesItsColours_data() {
    QTest::addColumn<int>("colours");
    for (int colours = 2; colours <= 256; colours *= 2)
        QTest::addRow("%d colours", colours) << colours;
}

void GifComposeTest::everyTableSizeGivesItsColours() {
    // Each entry's red, green and blue differ from each other and from every other entry's, and
    // every entry is drawn: a colour read from the wrong bytes or in the wrong order shows.
    QFETCH(int, colours);
    std::vector<QRgb> table;
    for (int n = 0; n < colours; ++n)
        table.push_back(qRgb(n, 255 - n, (n * 7 + 100) % 256));
    std::vector<std::uint8_t> pixels;
    for (int n = 0; n < 256; ++n)
        pixels.push_back(std::uint8_t(n % colours));
    const GifCanvas canvas = composed(load(pictureOf(16, 16, {frameOf(0, 0, 16, 16, pixels)}, table)), 0);
    for (int n = 0; n < 256; ++n)
        QCOMPARE(canvas.pixel(n % 16, n / 16), table[std::size_t(n % colours)]);
}

void GifComposeTest::picturesOfEveryThreadDiffer() {
    // A composer tells the picture it composed from another by its generation: loads on two
    // threads at once must never give one twice, nor the 0 that stands for no picture.
    const QByteArray gif = writeGif(pictureOf(1, 1, {solidFrame(0, 0, 1, 1, 0)}));
    constexpr int kLoads = 70000; // more than a thread's block of generations
    const auto loads = [&](std::vector<std::uint64_t>& generations) {
        GifPicture image;
        for (int n = 0; n < kLoads; ++n) {
            image.load(gif);
            generations.push_back(image.generation());
        }
    };
    std::vector<std::uint64_t> here, there;
    std::unique_ptr<QThread> other(QThread::create([&] { loads(there); }));
    other->start();
    loads(here);
    QVERIFY(other->wait());
    here.insert(here.end(), there.begin(), there.end());
    std::sort(here.begin(), here.end());
    QVERIFY(here.front() != 0);
    QVERIFY(std::adjacent_find(here.begin(), here.end()) == here.end());
}

QTEST_MAIN(GifComposeTest)
#include "tst_gif_compose.moc"
