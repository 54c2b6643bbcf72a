// SPDX-License-Identifier: GPL-3.0-or-later
#include "GifCompose.h"

#include "GifError.h"
#include "GifFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#endif

namespace {
// The part of the screen composed for area; more than the codec's ceiling is refused.
GifRect composedArea(const GifPicture& image, const GifRect& area) {
    const GifRect clipped = area.intersected({0, 0, image.width(), image.height()});
    if (clipped.area() > GifPicture::kMaxDecodedPixels)
        throw GifError(GifErrorKind::TooLarge);
    return clipped;
}

using gif_format::kDisposalRestoreBackground;
using gif_format::kDisposalRestorePrevious;
} // namespace

namespace {
// Frame index laid over the canvas and then treated by its disposal method: disposal 3 leaves no
// trace, disposal 2 leaves its area in the background; so those frames need not be decoded.
void layDisposed(const GifPicture& image, int index, QRgb background, GifCanvas& canvas) {
    switch (image.frameDisposal(index)) {
    case kDisposalRestorePrevious:
        break;
    case kDisposalRestoreBackground:
        fillRect(canvas, image.frame(index).visible, background);
        break;
    default:
        drawFrame(image, index, canvas);
        break;
    }
}

// The work of drawing frame index over area: its pixels there, and its decoding if it is not
// decoded yet, which for an interlaced frame far larger than area can be all of it.
std::size_t drawingCost(const GifPicture& image, int index, const GifRect& area) {
    const GifFrameInfo frame = image.frame(index);
    std::size_t cost = GifComposer::kFrameCost + frame.visible.intersected(area).area();
    if (!image.isFrameDecoded(index))
        cost += decodedSpan(frame, image.decodeArea());
    return cost;
}

// The work of layDisposed.
std::size_t passingCost(const GifPicture& image, int index, const GifRect& area) {
    switch (image.frameDisposal(index)) {
    case kDisposalRestorePrevious:
        return GifComposer::kFrameCost;
    case kDisposalRestoreBackground:
        return GifComposer::kFrameCost + image.frame(index).visible.intersected(area).area();
    default:
        return drawingCost(image, index, area);
    }
}
} // namespace

void layEarlierFrames(const GifPicture& image, int index, QRgb background, GifCanvas& canvas) {
    for (int earlier = 0; earlier < index; ++earlier)
        layDisposed(image, earlier, background, canvas);
}

void copyRect(const GifCanvas& from, const GifRect& rect, GifCanvas& to) {
    const GifRect part = rect.intersected(from.area).intersected(to.area);
    if (part.isEmpty())
        return;
    for (int y = part.top; y < part.bottom(); ++y)
        std::copy_n(from.row(y) + (part.left - from.area.left), part.width,
                    to.row(y) + (part.left - to.area.left));
}

QRgb compositionBackground(const GifPicture& image, QRgb windowColour) {
    if (image.isEmpty())
        return windowColour;
    if (image.frameHasTransparentIndex(0))
        return 0;
    if (image.hasTransparentFrame() && image.backgroundColour())
        return *image.backgroundColour();
    return windowColour;
}

namespace {
// count rows of width pixels in one colour, each stride pixels after the one before: one call,
// not one a row, and rows that follow each other as one run. Four pixels to a store (which the
// compiler does not make of a fill at this level of optimisation), two stores a step, a row's
// last four overlapping those before: the rows a cut-short frame leaves are a few dozen pixels
// each, where the loop's own steps counted.
void fillRows(QRgb* to, std::size_t stride, std::size_t width, int count, QRgb colour) {
    if (count <= 0)
        return;
    if (stride == width) {
        width *= std::size_t(count);
        count = 1;
    }
#if defined(__SSE2__)
    if (width >= 4) {
        const __m128i four = _mm_set1_epi32(int(colour));
        for (int row = 0; row < count; ++row, to += stride) {
            const auto store = [&](std::size_t at) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), four);
            };
            std::size_t at = 0;
            for (; at + 8 < width; at += 8) {
                store(at);
                store(at + 4);
            }
            if (at + 4 < width)
                store(at);
            store(width - 4);
        }
        return;
    }
#endif
    for (int row = 0; row < count; ++row, to += stride)
        std::fill_n(to, width, colour);
}
} // namespace

void fillRect(GifCanvas& canvas, const GifRect& rect, QRgb colour) {
    const GifRect target = rect.intersected(canvas.area);
    if (target.isEmpty())
        return;
    fillRows(canvas.row(target.top) + (target.left - canvas.area.left), std::size_t(canvas.area.width),
             std::size_t(target.width), target.height, colour);
}

namespace {
// A palette entry that leaves what lies beneath: with alpha 0 and a colour, it is never a
// composed pixel (those are opaque or 0).
constexpr QRgb kLeavesBeneath = 0x00ffffffu;

// Indices through the palette into a row of the canvas. The palette is read through a pointer
// the compiler cannot tell apart from the canvas, so that it packs no pixels with shuffles of its
// own; where packing pays, below, it is written out.
void drawOpaqueRow(const std::uint8_t* from, QRgb* to, int width, const QRgb* colours) {
    int x = 0;
    // The stores, one a pixel, were what bound the loop, so the colours are put together four to
    // a store with SSE2, which every x86-64 processor has, else two; the indices are read four or
    // eight at a time.
#if defined(__SSE2__)
    for (; x + 8 <= width; x += 8) {
        std::uint32_t first;
        std::uint32_t second;
        std::memcpy(&first, from + x, sizeof first);
        std::memcpy(&second, from + x + 4, sizeof second);
        const auto four = [&](std::uint32_t indices) {
            const auto one = [&](int at) {
                return _mm_cvtsi32_si128(int(colours[indices >> (8 * at) & 0xff]));
            };
            return _mm_unpacklo_epi64(_mm_unpacklo_epi32(one(0), one(1)), _mm_unpacklo_epi32(one(2), one(3)));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), four(first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), four(second));
    }
#else
    for (; x + 8 <= width; x += 8) {
        std::uint64_t indices;
        std::memcpy(&indices, from + x, sizeof indices);
        if constexpr (std::endian::native == std::endian::big)
            indices = __builtin_bswap64(indices);
        for (int pair = 0; pair < 8; pair += 2) {
            const std::uint64_t two = colours[indices >> (8 * pair) & 0xff] |
                                      std::uint64_t(colours[indices >> (8 * pair + 8) & 0xff]) << 32;
            std::memcpy(to + x + pair, &two, sizeof two);
        }
    }
#endif
    for (; x < width; ++x)
        to[x] = colours[from[x]];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GIF_SMALL_PALETTE_DRAW 1
// A frame of at most 16 colours (a minimum code size of 4 or less gives no index above 15) has
// its palette fit one byte-shuffle register a colour channel, so that sixteen pixels are looked
// up by four shuffles instead of sixteen loads. SSSE3's shuffle is not in every x86-64
// processor, so this is chosen at run time; the result is the same as drawOpaqueRow's.
struct SpreadPalette {
    __m128i blue;
    __m128i green;
    __m128i red;
    __m128i alpha;
};

// Once a frame, not once a row: an interlaced frame's rows come one at a time.
__attribute__((target("ssse3"))) void spreadPalette(const QRgb* colours, SpreadPalette& spread) {
    // Each colour's four bytes spread over four channel registers: a 4 × 4 transpose of the
    // palette's four registers after each has its bytes grouped by channel.
    const __m128i byChannel = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m128i* const palette = reinterpret_cast<const __m128i*>(colours);
    const __m128i g0 = _mm_shuffle_epi8(_mm_loadu_si128(palette), byChannel);
    const __m128i g1 = _mm_shuffle_epi8(_mm_loadu_si128(palette + 1), byChannel);
    const __m128i g2 = _mm_shuffle_epi8(_mm_loadu_si128(palette + 2), byChannel);
    const __m128i g3 = _mm_shuffle_epi8(_mm_loadu_si128(palette + 3), byChannel);
    const __m128i low01 = _mm_unpacklo_epi32(g0, g1), low23 = _mm_unpacklo_epi32(g2, g3);
    const __m128i high01 = _mm_unpackhi_epi32(g0, g1), high23 = _mm_unpackhi_epi32(g2, g3);
    spread.blue = _mm_unpacklo_epi64(low01, low23);
    spread.green = _mm_unpackhi_epi64(low01, low23);
    spread.red = _mm_unpacklo_epi64(high01, high23);
    spread.alpha = _mm_unpackhi_epi64(high01, high23);
}

// Sixteen pixels, at from and to.
__attribute__((target("ssse3"), always_inline)) inline void drawSixteen(const std::uint8_t* from, QRgb* to,
                                                                        const SpreadPalette& spread) {
    const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_shuffle_epi8(spread.blue, indices);
    const __m128i g = _mm_shuffle_epi8(spread.green, indices);
    const __m128i r = _mm_shuffle_epi8(spread.red, indices);
    const __m128i a = _mm_shuffle_epi8(spread.alpha, indices);
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, a), raHigh = _mm_unpackhi_epi8(r, a);
    __m128i* const at = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(at, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(at + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(at + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
}

// Eight pixels, at from and to: the shuffles' low halves only.
__attribute__((target("ssse3"), always_inline)) inline void drawEight(const std::uint8_t* from, QRgb* to,
                                                                      const SpreadPalette& spread) {
    const __m128i indices = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i bg =
        _mm_unpacklo_epi8(_mm_shuffle_epi8(spread.blue, indices), _mm_shuffle_epi8(spread.green, indices));
    const __m128i ra =
        _mm_unpacklo_epi8(_mm_shuffle_epi8(spread.red, indices), _mm_shuffle_epi8(spread.alpha, indices));
    __m128i* const at = reinterpret_cast<__m128i*>(to);
    _mm_storeu_si128(at, _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(bg, ra));
}

// Rows of at least 16 pixels, count of them, each stride indices and canvasStride pixels after
// the one before. A row's last pixels are drawn as its last eight or sixteen, over some drawn
// already: the same colours again, for less than a tail drawn one colour at a time.
__attribute__((target("ssse3"), always_inline)) inline void
drawSpreadRowsInline(const std::uint8_t* from, std::size_t stride, QRgb* to, std::size_t canvasStride,
                     int width, int count, const SpreadPalette& given) {
    // A copy the canvas's stores cannot reach, so that the registers are not read again after each.
    const SpreadPalette spread = given;
    for (int row = 0; row < count; ++row, from += stride, to += canvasStride) {
        int x = 0;
        for (; x + 16 <= width; x += 16)
            drawSixteen(from + x, to + x, spread);
        if (x + 8 < width)
            drawSixteen(from + width - 16, to + width - 16, spread);
        else if (x < width)
            drawEight(from + width - 8, to + width - 8, spread);
    }
}

// The same rows compiled twice: for SSSE3, and in AVX's three-operand encoding, whose shuffles
// need no register copies (a third fewer instructions for sixteen pixels).
__attribute__((target("ssse3"))) void drawSpreadRows(const std::uint8_t* from, std::size_t stride, QRgb* to,
                                                     std::size_t canvasStride, int width, int count,
                                                     const SpreadPalette& spread) {
    drawSpreadRowsInline(from, stride, to, canvasStride, width, count, spread);
}

__attribute__((target("avx"))) void drawSpreadRowsVex(const std::uint8_t* from, std::size_t stride, QRgb* to,
                                                      std::size_t canvasStride, int width, int count,
                                                      const SpreadPalette& spread) {
    drawSpreadRowsInline(from, stride, to, canvasStride, width, count, spread);
}

using SpreadRowsDrawer = void (*)(const std::uint8_t*, std::size_t, QRgb*, std::size_t, int, int,
                                  const SpreadPalette&);

// The form this processor runs, null where it has no SSSE3. Asked once; the processor's features
// are read first, should this run before other static initialisers have done so.
SpreadRowsDrawer spreadRowsDrawer() {
    static const SpreadRowsDrawer drawer = []() -> SpreadRowsDrawer {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx"))
            return drawSpreadRowsVex;
        if (__builtin_cpu_supports("ssse3"))
            return drawSpreadRows;
        return nullptr;
    }();
    return drawer;
}

// Whether the processor has SSSE3: where it has a form of the drawing.
bool processorHasSsse3() {
    return spreadRowsDrawer() != nullptr;
}
#endif

// The rows of one opaque frame through its palette: for a frame of at most 16 colours, sixteen
// pixels at a time wherever a run is that wide. A row narrower than 16 pixels would pay for
// spreading the palette without a single shuffle.
class OpaqueRows {
public:
    // widest: the longest run of pixels drawn at once.
    OpaqueRows(const QRgb* colours, bool smallPalette, int widest)
        : colours_(colours) {
#if defined(GIF_SMALL_PALETTE_DRAW)
        if (smallPalette && widest >= 16)
            drawSpread_ = spreadRowsDrawer();
        if (drawSpread_)
            spreadPalette(colours, palette_);
#else
        (void)smallPalette;
        (void)widest;
#endif
    }

    // count rows of width pixels, each stride indices and canvasStride pixels after the one before.
    void draw(const std::uint8_t* from, std::size_t stride, QRgb* to, std::size_t canvasStride, int width,
              int count) const {
#if defined(GIF_SMALL_PALETTE_DRAW)
        if (drawSpread_ && width >= 16) {
            drawSpread_(from, stride, to, canvasStride, width, count, palette_);
            return;
        }
#endif
        for (int row = 0; row < count; ++row, from += stride, to += canvasStride)
            drawOpaqueRow(from, to, width, colours_);
    }

private:
    const QRgb* colours_;
#if defined(GIF_SMALL_PALETTE_DRAW)
    SpreadRowsDrawer drawSpread_ = nullptr;
    SpreadPalette palette_;
#endif
};

void drawTransparentRow(const std::uint8_t* from, QRgb* to, int width, const QRgb* colours) {
    int x = 0;
#if defined(__SSE2__)
    // Four colours to a store, each where it is not kLeavesBeneath, else what is there.
    const __m128i beneath = _mm_set1_epi32(int(kLeavesBeneath));
    for (; x + 4 <= width; x += 4) {
        const auto one = [&](int at) { return _mm_cvtsi32_si128(int(colours[from[x + at]])); };
        const __m128i drawn =
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(one(0), one(1)), _mm_unpacklo_epi32(one(2), one(3)));
        const __m128i keep = _mm_cmpeq_epi32(drawn, beneath);
        __m128i* const at = reinterpret_cast<__m128i*>(to + x);
        const __m128i there = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, there), _mm_andnot_si128(keep, drawn)));
    }
#endif
    for (; x + 4 <= width; x += 4) {
        const QRgb a = colours[from[x]], b = colours[from[x + 1]], c = colours[from[x + 2]],
                   d = colours[from[x + 3]];
        if (a != kLeavesBeneath)
            to[x] = a;
        if (b != kLeavesBeneath)
            to[x + 1] = b;
        if (c != kLeavesBeneath)
            to[x + 2] = c;
        if (d != kLeavesBeneath)
            to[x + 3] = d;
    }
    for (; x < width; ++x)
        if (const QRgb colour = colours[from[x]]; colour != kLeavesBeneath)
            to[x] = colour;
}

#if defined(GIF_SMALL_PALETTE_DRAW)
// Four colours of a table a step, by one byte shuffle of twelve bytes read as sixteen: of a
// table of at least six colours, those up to the last four, which come from its last sixteen
// bytes, so that nothing past the table is read. Each frame whose picture or table changed
// pays for this, a tiny picture's whole palette at every load.
__attribute__((target("ssse3"))) void convertColoursShuffled(const std::uint8_t* rgb, std::size_t count,
                                                             QRgb* to) {
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    const __m128i fromFirst = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    for (std::size_t at = 0; at + 6 <= count; at += 4) {
        const __m128i triples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                         _mm_or_si128(_mm_shuffle_epi8(triples, fromFirst), opaque));
    }
    // The last four colours lie in the last twelve of the table's last sixteen bytes.
    const __m128i fromFourth = _mm_setr_epi8(6, 5, 4, -1, 9, 8, 7, -1, 12, 11, 10, -1, 15, 14, 13, -1);
    const __m128i triples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * count - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 4),
                     _mm_or_si128(_mm_shuffle_epi8(triples, fromFourth), opaque));
}
#endif

// The first count colours of table, as opaque colours.
void convertColours(const GifColourTable& table, std::size_t count, QRgb* to) {
#if defined(GIF_SMALL_PALETTE_DRAW)
    if (count >= 6 && processorHasSsse3()) {
        convertColoursShuffled(table.rgb, count, to);
        return;
    }
#endif
    for (std::size_t at = 0; at < count; ++at)
        to[at] = table[at];
}

// Every index through one table: indices outside the frame's colour table draw black, the
// first frame's transparent colour is not drawn (0), whatever index or table gives it, and
// the frame's own transparent index leaves what is beneath. Built again only when the picture,
// the colour table or the transparent index changes: the frames of an animation mostly share
// one table.
struct Palette {
    std::uint64_t generation = 0; // of the picture it was built for; 0 is no picture's
    std::size_t table = 0;        // the local table's offset in the file, 0 for the global one
    int transparent = -1;
    // The entries past the colour table, from blackFrom on, hold black (0 where black is the key
    // colour) but for the transparent index: after a table of the same size, as the pictures of
    // one set mostly have, they need no filling.
    std::size_t blackFrom = 256;
    QRgb black = qRgb(0, 0, 0);
    std::array<QRgb, 256> colours;
};

const QRgb* paletteFor(const GifPicture& image, int index, const GifFrameInfo& frame) {
    thread_local std::unique_ptr<Palette> palette = std::make_unique<Palette>();
    const int transparent = frame.transparentIndex;
    if (palette->generation == image.generation() && palette->table == frame.localColoursOffset &&
        palette->transparent == transparent)
        return palette->colours.data();
    std::array<QRgb, 256>& colours = palette->colours;
    // Matches nothing until it is whole again.
    palette->generation = 0;
    if (palette->transparent >= 0 && std::size_t(palette->transparent) >= palette->blackFrom)
        colours[std::size_t(palette->transparent)] = palette->black;
    const GifColourTable table = image.frameColourTable(index);
    const std::size_t given = std::min<std::size_t>(table.size(), colours.size());
    convertColours(table, given, colours.data());
    const std::optional<QRgb> key = image.keyColour();
    if (key)
        std::replace(colours.begin(), colours.begin() + std::ptrdiff_t(given), *key, QRgb(0));
    const QRgb black = key == qRgb(0, 0, 0) ? QRgb(0) : qRgb(0, 0, 0);
    if (black != palette->black)
        std::fill(colours.begin() + std::ptrdiff_t(given), colours.end(), black);
    else if (given < palette->blackFrom)
        std::fill(colours.begin() + std::ptrdiff_t(given),
                  colours.begin() + std::ptrdiff_t(palette->blackFrom), black);
    palette->blackFrom = given;
    palette->black = black;
    if (transparent >= 0 && transparent < int(colours.size()))
        colours[std::size_t(transparent)] = kLeavesBeneath;
    palette->generation = image.generation();
    palette->table = frame.localColoursOffset;
    palette->transparent = transparent;
    return colours.data();
}
} // namespace

namespace {
// Rows of indices through the palette into the canvas, the first row at the top of drawn.
class CanvasRows final : public GifRowSink {
public:
    CanvasRows(GifCanvas& canvas, const GifRect& drawn, const QRgb* colours, bool transparent,
               bool smallPalette)
        : colours_(colours)
        , opaque_(colours, smallPalette && !transparent,
                  drawn.width == canvas.area.width ? drawn.width * drawn.height : drawn.width)
        , canvas_(canvas)
        , top_(drawn.top)
        , left_(drawn.left - canvas.area.left)
        , width_(drawn.width)
        , transparent_(transparent)
        , wholeRows_(drawn.width == canvas.area.width) {}

    void rows(int row, int step, int count, const std::uint8_t* indices, std::size_t stride) override {
        // Rows that follow each other over the canvas's width are one run.
        if (step == 1 && wholeRows_ && stride == std::size_t(width_)) {
            count *= width_;
            if (transparent_)
                drawTransparentRow(indices, at(row), count, colours_);
            else
                opaque_.draw(indices, 0, at(row), 0, count, 1);
            return;
        }
        const std::size_t canvasStride = std::size_t(step) * std::size_t(canvas_.area.width);
        if (!transparent_) {
            opaque_.draw(indices, stride, at(row), canvasStride, width_, count);
            return;
        }
        QRgb* to = at(row);
        for (int n = 0; n < count; ++n, indices += stride, to += canvasStride)
            drawTransparentRow(indices, to, width_, colours_);
    }
    void zeroRows(int row, int step, int count) override {
        const QRgb colour = colours_[0];
        if (colour == kLeavesBeneath)
            return;
        fillRows(at(row), std::size_t(step) * std::size_t(canvas_.area.width), std::size_t(width_), count,
                 colour);
    }

private:
    // Where row row of the drawn part starts.
    QRgb* at(int row) const { return canvas_.row(top_ + row) + left_; }

    const QRgb* colours_;
    OpaqueRows opaque_;
    GifCanvas& canvas_;
    int top_;  // the drawn part's top row on the logical screen
    int left_; // where the drawn part starts in a row of the canvas
    int width_;
    bool transparent_;
    bool wholeRows_;
};
} // namespace

void drawFrame(const GifPicture& image, int index, GifCanvas& canvas) {
    const GifFrameInfo& frame = image.frame(index);
    const GifRect target = frame.visible.intersected(canvas.area);
    if (target.isEmpty())
        return;
    // The decoded pixels cover the decode area, which a view makes cover what it composes;
    // what lies outside them is not drawn.
    const GifRect decoded = frame.visible.intersected(image.decodeArea());
    const GifRect drawn = target.intersected(decoded);
    if (drawn.isEmpty())
        return;
    const QRgb* colours = paletteFor(image, index, frame);
    const int transparent = frame.transparentIndex;
    // A minimum code size of 4 or less makes no index above 15.
    const bool smallPalette = frame.minimumCodeSize <= 4;
    // A frame the picture does not keep, and a still drawn for the first time, go from their
    // data straight into the canvas.
    if (image.drawsStraight(index, frame)) {
        CanvasRows rows(canvas, drawn, colours, transparent >= 0, smallPalette);
        image.decodeFrameRows(frame, drawn, rows);
        return;
    }
    const GifIndices& pixels = image.framePixels(index);
    // A frame as wide as the canvas and as its decoded pixels is one run, so that a small frame
    // pays the end of a row once rather than at every row.
    const bool oneRun = drawn.width == decoded.width && drawn.width == canvas.area.width;
    const int rows = oneRun ? 1 : drawn.height;
    const int width = oneRun ? drawn.width * drawn.height : drawn.width;
    const std::uint8_t* from = pixels.data() +
                               std::size_t(drawn.top - decoded.top) * std::size_t(decoded.width) +
                               std::size_t(drawn.left - decoded.left);
    QRgb* to = canvas.row(drawn.top) + (drawn.left - canvas.area.left);
    if (transparent >= 0) {
        for (int row = 0; row < rows; ++row, from += decoded.width, to += canvas.area.width)
            drawTransparentRow(from, to, width, colours);
        return;
    }
    const OpaqueRows opaque(colours, smallPalette, width);
    opaque.draw(from, std::size_t(decoded.width), to, std::size_t(canvas.area.width), width, rows);
}

void composeFrame(const GifPicture& image, int index, const GifRect& area, QRgb windowColour,
                  GifCanvas& canvas) {
    const QRgb background = compositionBackground(image, windowColour);
    canvas.area = composedArea(image, area);
    canvas.pixels.assign(canvas.area.area(), background);
    layEarlierFrames(image, index, background, canvas);
    drawFrame(image, index, canvas);
}

const GifCanvas& GifComposer::composeToward(const GifPicture& image, int index, const GifRect& area,
                                            QRgb windowColour, std::size_t work) {
    const QRgb background = compositionBackground(image, windowColour);
    const GifRect clipped = composedArea(image, area);
    const bool keptStillValid = keptFrame_ >= 0 && generation_ == image.generation() &&
                                canvas_.area == clipped && background_ == background;
    if (keptStillValid && index == keptFrame_)
        return canvas_;
    int next = 0;
    if (keptStillValid && index > keptFrame_) {
        // Each following frame is laid on the one before, after its disposal; for a disposal 3
        // frame what lay beneath it was kept, so thousands of them never make a fresh composition.
        const int disposal = image.frameDisposal(keptFrame_);
        if (disposal == kDisposalRestorePrevious)
            copyRect(beneath_, beneath_.area, canvas_);
        else if (disposal == kDisposalRestoreBackground)
            fillRect(canvas_, image.frame(keptFrame_).visible, background);
        next = keptFrame_ + 1;
    } else {
        canvas_.area = clipped;
        // An opaque first frame whose pixels cover the area leaves nothing of the background
        // to see, unless it keeps what lies beneath it.
        if (index == 0 && !image.frameHasTransparentIndex(0) &&
            image.frameDisposal(0) != kDisposalRestorePrevious && image.framePixelArea(0).contains(clipped))
            canvas_.pixels.resize(clipped.area());
        else
            canvas_.pixels.assign(clipped.area(), background);
    }
    // The frames on the way leave only what their disposal leaves; where the work runs out, the
    // frame reached is drawn as the last one instead, so that the canvas holds a frame as shown.
    std::size_t spent = 0;
    for (; next < index; ++next) {
        const std::size_t cost = passingCost(image, next, clipped);
        if (cost >= work - spent)
            break;
        spent += cost;
        layDisposed(image, next, background, canvas_);
    }
    drawKeepingBeneath(image, next);
    keptFrame_ = next;
    generation_ = image.generation();
    background_ = background;
    return canvas_;
}

void GifComposer::continueWith(const GifPicture& image) {
    if (keptFrame_ >= 0 && image.decodeArea().contains(canvas_.area))
        generation_ = image.generation();
    else
        forget();
}

void GifComposer::drawKeepingBeneath(const GifPicture& image, int index) {
    if (image.frameDisposal(index) == kDisposalRestorePrevious) {
        beneath_.area = image.frame(index).visible.intersected(canvas_.area);
        beneath_.pixels.resize(beneath_.area.area());
        copyRect(canvas_, beneath_.area, beneath_);
    }
    drawFrame(image, index, canvas_);
}
