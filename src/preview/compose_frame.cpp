/*
 * Builds a preview frame from its layers in two ways that give the same pixels. ComposeReference
 * layers whole frames with the media layer's copy, cut and overlay calls. ComposeFast runs a
 * RowComposer, which prepares each layer once (column maps, clipped rectangles, which PIPs are
 * opaque) and then builds every output row in a reused buffer before one store into the output.
 * The row kernels blend premultiplied pixels and gather stretched columns; the AVX2 versions are
 * chosen at run time when the processor has them, with SSE2 or plain loops otherwise. MapRect and
 * LayersAtShownSize move the PIPs' places and border rectangles from video pixels to the shown
 * size before composing.
 */
#include "preview/compose_frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set only for x86-64 GCC-compatible builds. There the AVX2 kernels are compiled with a target
// attribute and chosen at run time through kHaveAvx2, so the same binary still runs on processors
// without AVX2.
#define QUORVEL_AVX2_DISPATCH 1
#endif

namespace quorvel {

using media::BlendPixel;
using media::FramePtr;
using media::MediaFrame;
using media::MutableFramePtr;
using media::StretchSource;

// Each layer goes on over the result so far, in the header's order. The border fills come after
// the border base and overwrite pixels outright instead of blending, which is the result
// ComposeFast must match.
MutableFramePtr ComposeReference(const ComposeLayers& layers) {
    MutableFramePtr out = layers.background->Copy();
    if (layers.back) {
        out->Overlay(*layers.back);
    }
    for (const PipLayer& pip : layers.pips) {
        if (!pip.frame) {
            continue;
        }
        // The source is clipped to the PIP's frame, and Cut takes exclusive right and bottom
        // edges, hence the + 1. A source lying wholly outside the frame leaves the PIP out.
        const QRect source = pip.source & pip.frame->rect();
        if (source.isEmpty()) {
            continue;
        }
        const MutableFramePtr cut =
            pip.frame->Cut(source.left(), source.top(), source.right() + 1, source.bottom() + 1);
        if (cut) {
            out->OverlayRect(*cut, pip.target);
        }
    }
    if (layers.borders) {
        out->Overlay(*layers.borders);
    }
    for (const BorderFill& fill : layers.borderFills) {
        // Each fill is clipped to the output here; the isEmpty test in the loop condition keeps an
        // empty intersection from writing anything.
        const QRect r = fill.rect & out->rect();
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
            std::fill(out->row(y) + r.left(), out->row(y) + r.right() + 1, fill.pixel);
        }
    }
    if (layers.front) {
        out->Overlay(*layers.front);
    }
    return out;
}

namespace {

// ---- Row kernels. Each gives exactly BlendPixel's result.

#if defined(__SSE2__)
inline __m128i Load(const std::uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// inverse * channel / 255, rounded, for eight 16-bit channels.
inline __m128i ScaleChannels(__m128i channels, __m128i alphas) {
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i c128 = _mm_set1_epi16(128);
    // t is channel * (255 - alpha) + 128, and (t + (t >> 8)) >> 8 divides it by 255 with rounding.
    // The largest t is 255 * 255 + 128 = 65153, and t + (t >> 8) is at most 65407, so the unsigned
    // 16-bit lanes never wrap. Example: channel 255 and alpha 0 give 255.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, _mm_sub_epi16(c255, alphas)), c128);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

// dst = src over dst, n pixels.
void BlendSpanBase(std::uint32_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    // A group of four whose alphas are all 255 is copied, and a group of four all-zero pixels is
    // skipped. Mixed groups go through the arithmetic, which also yields s for alpha 255 and
    // leaves dst for a zero pixel, so the shortcuts only save work.
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            Store(dst + i, s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) {
            continue;
        }
        const __m128i d = Load(dst + i);
        const __m128i sLo = _mm_unpacklo_epi8(s, zero);
        const __m128i sHi = _mm_unpackhi_epi8(s, zero);
        // Shuffle 0xFF copies word 3 of each four-word half into all four words; that word holds
        // the pixel's alpha in ARGB byte order. This way every channel is scaled by its own
        // pixel's alpha.
        const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF);
        const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF);
        const __m128i lo = ScaleChannels(_mm_unpacklo_epi8(d, zero), aLo);
        const __m128i hi = ScaleChannels(_mm_unpackhi_epi8(d, zero), aHi);
        // With premultiplied colour, source over destination is the scaled destination plus the
        // source. The saturating add keeps a channel from wrapping past 255.
        Store(dst + i, _mm_adds_epu8(_mm_packus_epi16(lo, hi), s));
    }
#endif
    // Handles the last n % 4 pixels, or all of them without SSE2, with the same two shortcuts
    // placed around BlendPixel.
    for (; i < n; ++i) {
        const std::uint32_t s = src[i];
        if ((s >> 24) == 0xFFu) {
            dst[i] = s;
        } else if (s != 0) {
            dst[i] = BlendPixel(dst[i], s);
        }
    }
}

// dst[i] = row[map[i]], where map has a constant step of 1 or 2 when step says so.
void GatherSpanBase(std::uint32_t* dst, const std::uint32_t* row, const int* map, int n, int step) {
    if (n <= 0) {
        return;
    }
    // A step of 1 means the columns are consecutive, so the whole span is one copy starting at
    // map[0].
    if (step == 1) {
        std::memcpy(dst, row + map[0], std::size_t(n) * 4);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    if (step == 2) {
        const std::uint32_t* p = row + map[0];
        // Each step reads eight pixels of which it keeps the even ones: stop while the last one
        // read is still one the span uses (the row may end right after it).
        for (; i + 5 <= n; i += 4) {
            // Example: i = 0 reads p[0..7] and keeps p[0], p[2], p[4] and p[6], since the shuffle
            // takes elements 0 and 2 of each load. p[8] is map[4], so the read past p[6] stays
            // inside the row.
            const __m128 a = _mm_castsi128_ps(Load(p + std::ptrdiff_t{2} * i));
            const __m128 b = _mm_castsi128_ps(Load(p + std::ptrdiff_t{2} * i + 4));
            Store(dst + i, _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
        }
    }
#endif
    // Maps other than step 1 or 2 (MapStep gives 0 for them) index each pixel through the map. So
    // does the remainder of a step-2 span.
    for (; i < n; ++i) {
        dst[i] = row[map[i]];
    }
}

#if defined(QUORVEL_AVX2_DISPATCH)
// The same kernels eight pixels at a time, for processors that have AVX2.
__attribute__((target("avx2"))) void BlendSpanAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                   int n) {
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i c128 = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        // This is the same arithmetic as BlendSpanBase, on eight pixels. The movemask of 32 bytes
        // equals -1 only when all eight pixels match.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(s, zero)) == -1) {
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i sLo = _mm256_unpacklo_epi8(s, zero);
        const __m256i sHi = _mm256_unpackhi_epi8(s, zero);
        const __m256i aLo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sLo, 0xFF), 0xFF);
        const __m256i aHi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sHi, 0xFF), 0xFF);
        __m256i lo = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_sub_epi16(c255, aLo)), c128);
        __m256i hi = _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_sub_epi16(c255, aHi)), c128);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s));
    }
    // The fewer than eight pixels left go to BlendSpanBase, which may still take four of them with
    // SSE2.
    BlendSpanBase(dst + i, src + i, n - i);
}

__attribute__((target("avx2"))) void GatherSpanAvx2(std::uint32_t* dst, const std::uint32_t* row,
                                                    const int* map, int n, int step) {
    if (step == 1 || n <= 0) {
        GatherSpanBase(dst, row, map, n, step);
        return;
    }
    int i = 0;
    if (step == 2) {
        const std::uint32_t* p = row + map[0];
        for (; i + 9 <= n; i += 8) { // sixteen read, the last one used: see GatherSpanBase
            const __m256 a = _mm256_castsi256_ps(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + std::ptrdiff_t{2} * i)));
            const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(p + std::ptrdiff_t{2} * i + 8)));
            // The 256-bit shuffle works inside each 128-bit half: for p[0..15] it gives p0 p2 p8
            // p10 | p4 p6 p12 p14. The permute then orders the 64-bit pairs 0, 2, 1, 3, which
            // yields p0 p2 p4 p6 p8 p10 p12 p14.
            const __m256i even =
                _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                                _mm256_permute4x64_epi64(even, _MM_SHUFFLE(3, 1, 2, 0)));
        }
    } else {
        for (; i + 8 <= n; i += 8) {
            // An irregular map uses the hardware gather with a scale of 4 bytes per pixel, so
            // every map entry must be a valid index into row.
            const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(map + i));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(dst + i),
                _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), index, 4));
        }
    }
    for (; i < n; ++i) {
        dst[i] = row[map[i]];
    }
}

// Decided once, during static initialisation; every AVX2 dispatch below reads only this flag.
const bool kHaveAvx2 = [] {
    __builtin_cpu_init(); // may run before the runtime's own constructors
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, int n) {
#if defined(QUORVEL_AVX2_DISPATCH)
    if (kHaveAvx2) {
        BlendSpanAvx2(dst, src, n);
        return;
    }
#endif
    BlendSpanBase(dst, src, n);
}

void GatherSpan(std::uint32_t* dst, const std::uint32_t* row, const int* map, int n, int step) {
#if defined(QUORVEL_AVX2_DISPATCH)
    if (kHaveAvx2) {
        GatherSpanAvx2(dst, row, map, n, step);
        return;
    }
#endif
    GatherSpanBase(dst, row, map, n, step);
}

// The output row, written once and around the cache when the platform allows.
#if defined(QUORVEL_AVX2_DISPATCH)
__attribute__((target("avx2"))) void StoreRowAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                  int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    }
    for (; i < n; ++i) {
        dst[i] = src[i];
    }
}
#endif

void StoreRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
#if defined(QUORVEL_AVX2_DISPATCH)
    // Non-temporal stores need an aligned destination: 32 bytes for the AVX2 path and 16 for SSE2.
    // An unaligned row falls back to memcpy. Run writes each output row exactly once and never
    // reads it back.
    if (kHaveAvx2 && (reinterpret_cast<std::uintptr_t>(dst) & 31u) == 0) {
        StoreRowAvx2(dst, src, n);
        return;
    }
#endif
#if defined(__SSE2__)
    if ((reinterpret_cast<std::uintptr_t>(dst) & 15u) == 0) {
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), Load(src + i));
        }
        for (; i < n; ++i) {
            dst[i] = src[i];
        }
        return;
    }
#endif
    std::memcpy(dst, src, std::size_t(n) * 4);
}

// Streamed stores are weakly ordered. The fence after the last row orders them all before any
// store that follows Run.
void FinishStores() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

struct Span {
    int begin;
    int end;
};

// The parts of [begin, end) not covered by `covers` (sorted by begin). At most count + 1 parts.
int Subtract(int begin, int end, const Span* covers, int count, Span* out) {
    // Covers may overlap, since at never moves backwards. Example: [0, 100) minus [10, 20), [15,
    // 30) and [50, 60) gives [0, 10), [30, 50) and [60, 100). Callers pass at most four covers, so
    // the eight-entry output arrays suffice.
    int parts = 0;
    int at = begin;
    for (int i = 0; i < count && at < end; ++i) {
        const Span& c = covers[i];
        if (c.end <= at) {
            continue;
        }
        if (c.begin >= end) {
            break;
        }
        if (c.begin > at) {
            out[parts++] = {at, c.begin};
        }
        at = std::max(at, c.end);
    }
    if (at < end) {
        out[parts++] = {at, end};
    }
    return parts;
}

// Returns 1 or 2 when every neighbouring pair of entries differs by that step, else 0, which
// GatherSpan treats as an arbitrary map. A map of fewer than two entries counts as step 1, for
// which the single copy from map[0] is exact.
int MapStep(const std::vector<int>& map) {
    if (map.size() < 2) {
        return 1;
    }
    const int step = map[1] - map[0];
    if (step != 1 && step != 2) {
        return 0;
    }
    for (std::size_t i = 2; i < map.size(); ++i) {
        if (map[i] - map[i - 1] != step) {
            return 0;
        }
    }
    return step;
}

// A whole-picture overlay, prepared for the output size.
struct WholeLayer {
    const MediaFrame* frame = nullptr;
    bool direct = false; // same size as the output
    std::vector<int> map;
    int step = 0;

    // Called once per layer with the output size. A null frame leaves the layer unused. A frame of
    // another size gets a column map from StretchSource; its rows are picked per output row in
    // BlendWhole.
    void Prepare(const FramePtr& f, int width, int height) {
        frame = f.get();
        if (frame == nullptr) {
            return;
        }
        direct = frame->width() == width && frame->height() == height;
        if (!direct) {
            map.resize(std::size_t(width));
            for (int x = 0; x < width; ++x) {
                map[std::size_t(x)] = StretchSource(x, frame->width(), width);
            }
            step = MapStep(map);
        }
    }
};

struct PreparedPip {
    const MediaFrame* frame = nullptr;
    QRect source;
    QRect target;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0; // clipped target, half-open
    bool opaque = false;
    std::vector<int> map; // source x of output x0 .. x1 - 1
    int step = 0;
};

class RowComposer {
public:
    // Holds references to out and to the background frame, so both must outlive the composer;
    // ComposeFast uses a temporary. A null background is not accepted.
    RowComposer(const ComposeLayers& layers, MediaFrame& out)
        : m_out(out)
        , m_width(out.width())
        , m_height(out.height())
        , m_background(*layers.background) {
        m_base.Prepare(layers.background, m_width, m_height);
        m_back.Prepare(layers.back, m_width, m_height);
        m_borders.Prepare(layers.borders, m_width, m_height);
        for (const BorderFill& fill : layers.borderFills) {
            const QRect clipped = fill.rect & m_out.rect();
            if (!clipped.isEmpty()) {
                m_fills.push_back(BorderFill{clipped, fill.pixel});
            }
        }
        m_front.Prepare(layers.front, m_width, m_height);
        for (const PipLayer& layer : layers.pips) {
            if (!layer.frame) {
                continue;
            }
            PreparedPip pip;
            pip.frame = layer.frame.get();
            pip.source = layer.source & pip.frame->rect();
            pip.target = layer.target;
            const QRect clipped = layer.target & m_out.rect();
            // A PIP is skipped when it has no frame, an empty clipped source, an empty target, or
            // a target wholly outside the output.
            if (pip.source.isEmpty() || layer.target.isEmpty() || clipped.isEmpty()) {
                continue;
            }
            pip.x0 = clipped.left();
            pip.x1 = clipped.right() + 1;
            pip.y0 = clipped.top();
            pip.y1 = clipped.bottom() + 1;
            // An opaque PIP is written without blending, and in ComposeRow it hides what lies
            // under it.
            pip.opaque = pip.frame->opaque();
            pip.map.resize(std::size_t(pip.x1 - pip.x0));
            for (int x = pip.x0; x < pip.x1; ++x) {
                // Output column x becomes x - target.x within the target, is stretched onto the
                // source width and is offset by source.x. Clipping the target therefore does not
                // change which source column a visible column takes.
                pip.map[std::size_t(x - pip.x0)] =
                    pip.source.x() +
                    StretchSource(x - pip.target.x(), pip.source.width(), pip.target.width());
            }
            pip.step = MapStep(pip.map);
            m_pips.push_back(std::move(pip));
        }
        // One row buffer and one scratch buffer of the output width serve every row.
        m_row.resize(std::size_t(m_width));
        m_scratch.resize(std::size_t(m_width));
    }

    // Each row is composed fully in m_row before its single store, so the output is never read.
    void Run() {
        for (int y = 0; y < m_height; ++y) {
            ComposeRow(y);
            StoreRow(m_out.row(y), m_row.data(), m_width);
        }
        FinishStores();
    }

private:
    // Blends the whole-picture layer over m_row in [begin, end) of row y.
    void BlendWhole(const WholeLayer& layer, int y, int begin, int end) {
        std::uint32_t* row = m_row.data();
        if (layer.direct) {
            const std::uint32_t* src = layer.frame->row(y);
            // Without runs the whole span is blended. With runs, only the frame's runs for row y,
            // clipped to [begin, end), are blended.
            if (!layer.frame->hasRuns()) {
                BlendSpan(row + begin, src + begin, end - begin);
                return;
            }
            for (const media::PixelRun* r = layer.frame->runsBegin(y); r != layer.frame->runsEnd(y);
                 ++r) {
                const int b = std::max(begin, r->begin);
                const int e = std::min(end, r->end);
                if (b < e) {
                    BlendSpan(row + b, src + b, e - b);
                }
            }
            return;
        }
        // A stretched layer takes its row through StretchSource and its columns through the
        // prepared map into m_scratch, then blends from there.
        const std::uint32_t* src =
            layer.frame->row(StretchSource(y, layer.frame->height(), m_height));
        GatherSpan(m_scratch.data(), src, layer.map.data() + begin, end - begin, layer.step);
        BlendSpan(row + begin, m_scratch.data(), end - begin);
    }

    void ComposeRow(int y) {
        std::uint32_t* row = m_row.data();
        // Opaque PIPs on this row, to skip what they hide.
        Span opaqueCovers[4];
        // There are four PIPs, so at most four opaque covers fit. opaqueOwner keeps each cover's
        // PIP index for SortedCovers.
        int opaqueOwner[4];
        int opaqueCount = 0;
        for (int i = 0; i < int(m_pips.size()); ++i) {
            const PreparedPip& p = m_pips[std::size_t(i)];
            if (p.opaque && y >= p.y0 && y < p.y1) {
                opaqueCovers[opaqueCount] = {p.x0, p.x1};
                opaqueOwner[opaqueCount] = i;
                ++opaqueCount;
            }
        }
        Span parts[8];
        Span above[4];

        // Background and back overlay where no opaque PIP lies.
        int aboveCount = SortedCovers(opaqueCovers, opaqueOwner, opaqueCount, -1, above);
        int count = Subtract(0, m_width, above, aboveCount, parts);
        // A direct, opaque back overlay hides the background entirely, so its pixels are copied in
        // place of the background plus a blend.
        const bool backHides = m_back.frame != nullptr && m_back.direct && m_back.frame->opaque();
        for (int k = 0; k < count; ++k) {
            const int b = parts[k].begin;
            const int e = parts[k].end;
            if (backHides) {
                std::memcpy(row + b, m_back.frame->row(y) + b, std::size_t(e - b) * 4);
                continue;
            }
            if (m_base.direct) {
                std::memcpy(row + b, m_background.row(y) + b, std::size_t(e - b) * 4);
            } else {
                GatherSpan(row + b,
                           m_background.row(StretchSource(y, m_background.height(), m_height)),
                           m_base.map.data() + b, e - b, m_base.step);
            }
            if (m_back.frame != nullptr) {
                BlendWhole(m_back, y, b, e);
            }
        }

        // The PIPs, each where no later opaque PIP covers it.
        for (int i = 0; i < int(m_pips.size()); ++i) {
            const PreparedPip& p = m_pips[std::size_t(i)];
            if (y < p.y0 || y >= p.y1) {
                continue;
            }
            aboveCount = SortedCovers(opaqueCovers, opaqueOwner, opaqueCount, i, above);
            count = Subtract(p.x0, p.x1, above, aboveCount, parts);
            // The source row is the same for every part of this PIP's span.
            const std::uint32_t* src = p.frame->row(SourceRow(p, y));
            for (int k = 0; k < count; ++k) {
                const int b = parts[k].begin;
                const int n = parts[k].end - b;
                const int* map = p.map.data() + (b - p.x0);
                const int step = p.step;
                if (p.opaque) {
                    GatherSpan(row + b, src, map, n, step);
                } else {
                    GatherSpan(m_scratch.data(), src, map, n, step);
                    BlendSpan(row + b, m_scratch.data(), n);
                }
            }
        }

        // Borders and front are blended across the whole width after the PIPs. The fills overwrite
        // with their pixel, as in ComposeReference.
        if (m_borders.frame != nullptr) {
            BlendWhole(m_borders, y, 0, m_width);
        }
        for (const BorderFill& fill : m_fills) {
            if (y >= fill.rect.top() && y <= fill.rect.bottom()) {
                std::fill(row + fill.rect.left(), row + fill.rect.right() + 1, fill.pixel);
            }
        }
        if (m_front.frame != nullptr) {
            BlendWhole(m_front, y, 0, m_width);
        }
    }

    static int SourceRow(const PreparedPip& p, int y) {
        // Output row y becomes y - target.y within the target, is stretched onto the source height
        // and is offset by source.y.
        return p.source.y() + StretchSource(y - p.target.y(), p.source.height(), p.target.height());
    }

    // The opaque covers of PIPs drawn after `pip` (-1: all), sorted by their left edge.
    static int SortedCovers(const Span* covers, const int* owners, int count, int pip, Span* out) {
        int n = 0;
        for (int i = 0; i < count; ++i) {
            if (owners[i] > pip) {
                out[n++] = covers[i];
            }
        }
        for (int i = 1; i < n; ++i) { // at most four: insertion sort
            for (int j = i; j > 0 && out[j].begin < out[j - 1].begin; --j) {
                std::swap(out[j], out[j - 1]);
            }
        }
        return n;
    }

    MediaFrame& m_out;
    const int m_width;
    const int m_height;
    const MediaFrame& m_background;
    WholeLayer m_base; // the background, stretched when its size is not the output's
    WholeLayer m_back;
    WholeLayer m_borders;
    std::vector<BorderFill> m_fills; // clipped to the output
    WholeLayer m_front;
    std::vector<PreparedPip> m_pips;
    std::vector<std::uint32_t> m_row;
    std::vector<std::uint32_t> m_scratch;
};

} // namespace

// The output size is out's. The layers' places must already be in out's pixels, which
// LayersAtShownSize provides for a scaled output.
void ComposeFast(const ComposeLayers& layers, MediaFrame& out) {
    RowComposer(layers, out).Run();
}

namespace {
// Edge v of `from` pixels on an axis of `to` pixels, rounded to the nearest (halves up).
int MapEdge(int v, int from, int to) {
    // Computes round(v * to / from) with halves up, as (2 v to + from) / (2 from) in 64 bits; from
    // must not be zero. Example: v 5, from 10 and to 3 give 40 / 20 = 2, which is 1.5 rounded up.
    const std::int64_t scaled = std::int64_t(v) * to * 2 + from;
    const std::int64_t twice = std::int64_t(from) * 2;
    std::int64_t q = scaled / twice;
    // Division truncates towards zero, so a negative inexact quotient is lowered by one. Example:
    // v -3, from 4 and to 1 give -2 / 8, which truncates to 0 and is floored to -1 (-0.75
    // rounded).
    if (scaled % twice != 0 && scaled < 0) {
        --q; // floor
    }
    return int(q);
}

} // namespace

QRect MapRect(const QRect& r, QSize from, QSize to) {
    const int left = MapEdge(r.left(), from.width(), to.width());
    const int top = MapEdge(r.top(), from.height(), to.height());
    // Right and bottom are mapped as exclusive edges, and each size is the difference of two
    // edges, so rectangles that touch in `from` still touch. Example: left 101 and width 6, mapped
    // from 1920 to 960, give edges 51 and 54, so the width is 3.
    const int right = MapEdge(r.left() + r.width(), from.width(), to.width());
    const int bottom = MapEdge(r.top() + r.height(), from.height(), to.height());
    return QRect(left, top, right - left, bottom - top);
}

ComposeLayers LayersAtShownSize(const ComposeLayers& layers, QSize video, QSize shown) {
    ComposeLayers out = layers;
    // Nothing changes when either size is empty or the two sizes match.
    if (video.isEmpty() || shown.isEmpty() || video == shown) {
        return out;
    }
    for (PipLayer& pip : out.pips) {
        if (pip.frame) {
            pip.target = MapRect(pip.target, video, shown);
            if (pip.target.isEmpty()) {
                // A PIP whose mapped target is empty loses its frame and is left out. Sources, the
                // background, the overlays and the border base keep their own sizes.
                pip.frame.reset();
            }
        }
    }
    out.borderFills.clear();
    for (const BorderFill& fill : layers.borderFills) {
        const QRect r = MapRect(fill.rect, video, shown);
        if (!r.isEmpty()) {
            out.borderFills.push_back(BorderFill{r, fill.pixel});
        }
    }
    return out;
}

} // namespace quorvel
