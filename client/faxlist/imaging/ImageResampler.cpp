/*
 * Scales 32-bit bitmaps with weights in fixed point, across first and then down. Init chooses a
 * filter for each axis, builds its tables and must run before Process, which plans both axes and
 * stores the plans for the row functions to read. In the general case each source row needed is
 * filtered once by ResampleRow into a ring of cached rows, and CombineRows blends the ring into a
 * destination row. Two nearest or two bilinear filters skip the cache and run as one pass.
 * Positions are 64-bit numbers with 32 fraction bits, whose top eight select the weights.
 */
#include "ImageResampler.h"

#include "CMemBitmap.h"
#include "CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// A position's fraction is cut to 256 steps, and each step has its own row of weights in a table.
constexpr int32_t kPhases = 256;
constexpr int32_t kOne = 16384; // weight 1.0

// Halves away from zero, as the platform's multiply-divide the tables were first tuned with.
int32_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    const int64_t p = a * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    // Division truncates toward zero, so a remainder of half the divisor or more moves the
    // quotient one further out: 5 / 2 gives 3 and -5 / 2 gives -3.
    if (2 * std::llabs(r) >= std::llabs(c))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int32_t>(q);
}

// Halves go upwards here, so -2.5 becomes -2, unlike MulDivRound, which gives -3.
int32_t Round(double v)
{
    return static_cast<int32_t>(std::floor(v + 0.5));
}

// The 4-tap interpolation table for parameter A: phase i weighs pixels x-1, x, x+1, x+2.
std::vector<int32_t> BuildBicubicTable(double A)
{
    std::vector<int32_t> table(kPhases * 4);
    for (int32_t i = 0; i < kPhases; ++i) {
        // Halfway between two pixels (i = 128) with A = -0.75 the weights are -1536, 9728, 9728
        // and -1536, which add up to 16384.
        const double t = i / 256.0, t2 = t * t, t3 = t2 * t;
        int32_t w[4] = {Round(kOne * (A * t - 2 * A * t2 + A * t3)), Round(kOne * (1 - (A + 3) * t2 + (A + 2) * t3)),
                        Round(kOne * (-A * t + (2 * A + 3) * t2 - (A + 2) * t3)), Round(kOne * (A * t2 - A * t3))};
        const int32_t d = (kOne - w[0] - w[1] - w[2] - w[3]) / 4;
        for (int32_t k = 0; k < 4; ++k)
            table[static_cast<size_t>(i * 4 + k)] = w[k] + d;
    }
    return table;
}

// Built at the first call and kept until the program ends, so resamplers can hold the pointer
// without owning the table.
const int32_t* SharedBicubic75()
{
    static const std::vector<int32_t> table = BuildBicubicTable(-0.75);
    return table.data();
}

const int32_t* SharedBicubic60()
{
    static const std::vector<int32_t> table = BuildBicubicTable(-0.6);
    return table.data();
}

enum class Kernel { Tent, Bicubic, Lanczos };

// x is the distance from the filter's centre and must not be negative. The bicubic pieces meet at
// 0 for x = 1 and end at 0 for x = 2, so the filter has no jumps.
double KernelValue(Kernel kernel, double A, double x)
{
    switch (kernel) {
    case Kernel::Tent:
        return x < 1 ? 1 - x : 0;
    case Kernel::Bicubic:
        if (x < 1)
            return 1 - (A + 3) * x * x + (A + 2) * x * x * x;
        if (x < 2)
            return -4 * A + 8 * A * x - 5 * A * x * x + A * x * x * x;
        return 0;
    case Kernel::Lanczos: {
        if (x >= 3)
            return 0;
        // The centre is handled apart because sin(0) / 0 has no value.
        auto sinc = [](double y) { return std::fabs(y) < 1e-9 ? 1.0 : std::sin(y) / y; };
        // A sinc multiplied by one three times as wide, which brings the product down to zero at a
        // distance of 3.
        return sinc(3.141592653589793 * x) * sinc(1.0471975511965979 * x);
    }
    }
    return 0;
}

// A filter stretched over the source pixels that one destination pixel covers when shrinking.
std::vector<int32_t> BuildShrinkTable(Kernel kernel, double A, double dDst, double dSrc, int32_t& nTaps)
{
    // e is the filter's unit length in 1/256 source pixels, never below one pixel. Shrinking 250
    // pixels to 100 gives e = 640 and a span of 3, so the tent gets 6 taps, the bicubic 12 and the
    // Lanczos filter 18. The tap count is always even, which the pair tables rely on.
    const double e = std::max(256.0, 256.0 * dSrc / dDst);
    const int32_t nSpan = (static_cast<int32_t>(std::ceil(e)) + 255) >> 8;
    nTaps = nSpan * (kernel == Kernel::Tent ? 2 : kernel == Kernel::Bicubic ? 4 : 6);
    // A wider filter covers more pixels, so each weight is lowered in proportion: shrinking 250 to
    // 100 puts the peak near 0.4 * 16384.
    const double h = dSrc <= dDst ? kOne : kOne * dDst / dSrc;
    std::vector<int32_t> table(static_cast<size_t>(kPhases * nTaps), 0);
    const int32_t nHalf = 128 * nTaps;
    // Turns a place along the filter into a phase and a tap. Taps count from the left while a
    // grows the other way, hence the reversal: with 6 taps the centre, a = 768, lands in phase 0
    // at tap 2, the pixel at the position itself.
    auto store = [&](int32_t a, int32_t w) {
        const int32_t nPhase = a % kPhases, nTap = nTaps - 1 - a / kPhases;
        table[static_cast<size_t>(nPhase * nTaps + nTap)] = w;
    };
    for (int32_t i = 0; i < nHalf; ++i) {
        const int32_t w = static_cast<int32_t>(std::floor(KernelValue(kernel, A, i / e) * h + 0.5));
        store(nHalf - i, w);
        store(nHalf + i, w);
    }
    // Sampling and rounding leave each phase with a slightly different sum. Scaling every row back
    // to about 16384 keeps a flat area at one brightness instead of showing a pattern.
    for (int32_t p = 0; p < kPhases; ++p) {
        int32_t* pRow = &table[static_cast<size_t>(p * nTaps)];
        int64_t s = 0;
        for (int32_t k = 0; k < nTaps; ++k)
            s += pRow[k];
        if (s != 0)
            for (int32_t k = 0; k < nTaps; ++k)
                pRow[k] = MulDivRound(pRow[k], kOne, s);
    }
    return table;
}

inline int32_t Channel(uint32_t p, int32_t c)
{
    return static_cast<int32_t>((p >> (8 * c)) & 0xFF);
}

inline uint32_t Clamp14(int32_t nSum)
{
    // 8192 is half of 16384, so the shift rounds to the nearest value. Negative weights can push a
    // sum below 0 or above 255, which is why the result is limited.
    const int32_t v = (nSum + 8192) >> 14;
    return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// (a * (256 - f) + b * f) >> 8 per colour byte; red and blue share one word (no lane can carry into
// the next: 255 * 256 fits 16 bits).
inline uint32_t Lerp8(uint32_t a, uint32_t b, uint32_t f)
{
    // f runs from 0 to 255, so b never gets the full weight, and the shift cuts the fraction off:
    // halfway between 0 and 255 gives 127. The top byte of the result is zero.
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    const uint32_t gg = (((a & 0xFF00) * g + (b & 0xFF00) * f) >> 8) & 0xFF00;
    return rb | gg;
}

// Takes the pixel at nIndex from each of nTaps rows, so it blends downwards; the loop in
// ResampleRow does the same sum along one row.
inline uint32_t TapSum(const int32_t* pWeights, int32_t nTaps, const uint32_t* const* ppPixels, size_t nIndex)
{
    int32_t s0 = 0, s1 = 0, s2 = 0;
    for (int32_t k = 0; k < nTaps; ++k) {
        const uint32_t p = ppPixels[k][nIndex];
        s0 += pWeights[k] * Channel(p, 0);
        s1 += pWeights[k] * Channel(p, 1);
        s2 += pWeights[k] * Channel(p, 2);
    }
    return Clamp14(s0) | (Clamp14(s1) << 8) | (Clamp14(s2) << 16);
}

// Tap pairs as 16-bit weights side by side, for the multiply-add of two taps at once, each pair
// word repeated four times to fill a vector register. Every weight fits 16 bits: a phase row sums
// to 16384 and its negative lobes are small.
std::vector<uint32_t> PairTable(const int32_t* pTable, int32_t nTaps)
{
    std::vector<uint32_t> pairs(static_cast<size_t>(kPhases * nTaps / 2) * 4);
    for (size_t i = 0; i < pairs.size() / 4; ++i) {
        // The mask strips the sign bits of a negative first weight, which would otherwise spoil
        // the second one: -1536 and 9728 become 0x2600FA00.
        const uint32_t nWord = (static_cast<uint32_t>(pTable[2 * i]) & 0xFFFF) | (static_cast<uint32_t>(pTable[2 * i + 1]) << 16);
        std::fill_n(pairs.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, nWord);
    }
    return pairs;
}

#if defined(__SSE2__)
// Four 32-bit channel sums to one pixel: clamp((sum + 8192) >> 14, 0, 255) per channel, as the
// scalar form; the fourth byte is cleared as there.
inline __m128i Finish14(__m128i a, __m128i b)
{
    const __m128i round = _mm_set1_epi32(8192);
    a = _mm_srai_epi32(_mm_add_epi32(a, round), 14);
    b = _mm_srai_epi32(_mm_add_epi32(b, round), 14);
    // The result is still signed 16-bit words. The limit to 0..255 is completed by the unsigned
    // pack in the callers, which also mask off the fourth byte.
    return _mm_packs_epi32(a, b);
}
#endif

#if defined(__SSE2__)
// Sixteen bytes from each address, one per half of the wide register.
__attribute__((target("avx2"))) inline __m256i LoadBoth(const void* pA, const void* pB)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(pA))),
                                   _mm_loadu_si128(static_cast<const __m128i*>(pB)), 1);
}

// Eight bytes from each address, in the low half of each half.
__attribute__((target("avx2"))) inline __m256i LoadBothLow(const void* pA, const void* pB)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(static_cast<const __m128i*>(pA))),
                                   _mm_loadl_epi64(static_cast<const __m128i*>(pB)), 1);
}

// Two output pixels at a time, one in each half of the wide register (its unpacks and multiply-adds
// work per half): the same sums as the narrow form.
__attribute__((target("avx2"))) void TableRunAvx2(const uint32_t* pSrc, uint32_t* pOut, int32_t nCount, int64_t& nPos,
                                                  int64_t nStep, const uint32_t* pPairs, int32_t nTaps)
{
    // nCount must be even, as an odd last pixel would not be written. Every tap has to lie inside
    // the row because nothing is clamped here. nPos is advanced for the caller to go on from.
    const int32_t nPairs = nTaps / 2;
    const auto* pTable = reinterpret_cast<const __m128i*>(pPairs);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(8192);
    const __m128i mask = _mm_set1_epi32(0xFFFFFF);
    int32_t i = 0;
    for (; i + 2 <= nCount; i += 2, nPos += 2 * nStep) {
        const int64_t nPosB = nPos + nStep;
        const __m128i* pWa = pTable + ((nPos >> 24) & 0xFF) * nPairs;
        const __m128i* pWb = pTable + ((nPosB >> 24) & 0xFF) * nPairs;
        // The first tap lies nTaps / 2 - 1 pixels left of the position: 4 taps at pixel 10 read
        // pixels 9 to 12.
        const uint32_t* pTa = pSrc + ((nPos >> 32) - nTaps / 2 + 1);
        const uint32_t* pTb = pSrc + ((nPosB >> 32) - nTaps / 2 + 1);
        __m256i sum = zero;
        int32_t j = 0;
        for (; j + 2 <= nPairs; j += 2) {
            const __m256i four = LoadBoth(pTa + 2 * j, pTb + 2 * j);
            // Moving the register down one pixel puts each pixel's right neighbour beside it, so
            // the unpacks yield the pairs (0, 1) and (2, 3) that the paired weights expect.
            const __m256i next = _mm256_srli_si256(four, 4);
            const __m256i lo = _mm256_unpacklo_epi8(four, next), hi = _mm256_unpackhi_epi8(four, next);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), LoadBoth(pWa + j, pWb + j)));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), LoadBoth(pWa + j + 1, pWb + j + 1)));
        }
        // An odd number of pairs, such as the 3 pairs of 6 taps, leaves one over. It is loaded as
        // eight bytes so that nothing beyond the last tap is read.
        if (j < nPairs) {
            const __m256i two = LoadBothLow(pTa + 2 * j, pTb + 2 * j);
            const __m256i mixed = _mm256_unpacklo_epi8(_mm256_unpacklo_epi8(two, _mm256_srli_si256(two, 4)), zero);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(mixed, LoadBoth(pWa + j, pWb + j)));
        }
        sum = _mm256_srai_epi32(_mm256_add_epi32(sum, round), 14);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        // Pixel A's channels in the first four bytes, B's in the next four.
        const __m128i packed = _mm_packus_epi16(words, words);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + i), _mm_and_si128(packed, mask));
    }
}
#endif

} // namespace

ImageResampler::~ImageResampler()
{
    Free();
}

void ImageResampler::Free()
{
    m_tableH.clear();
    m_tableV.clear();
    m_pairsH.clear();
    m_pairsV.clear();
    // These may point into the tables cleared above, so they must not outlive them.
    m_pTableH = m_pTableV = nullptr;
    m_rowBuffer.clear();
    m_rowBuffer.shrink_to_fit();
    m_ring.clear();
}

// Returns the weight table, or null for nearest and bilinear, which calculate without one. nFilter
// is rewritten to the filter really used, and the later comparisons depend on that. A table built
// for this scale is stored in owned; the fixed bicubic ones are shared.
const int32_t* ImageResampler::ChooseFilter(int32_t& nFilter, int32_t& nTaps, double& dOffset, std::vector<int32_t>& owned,
                                            double dDst, double dSrc)
{
    const bool bShrinking = dDst < dSrc;
    switch (nFilter) {
    case RESAMPLE_NEAREST:
        nTaps = 1;
        // Half a pixel is added to the source position before its fraction is dropped.
        dOffset = 0.5;
        return nullptr;
    case RESAMPLE_BICUBIC75:
        nTaps = 4;
        return SharedBicubic75();
    case RESAMPLE_TENT:
        if (bShrinking) {
            owned = BuildShrinkTable(Kernel::Tent, 0, dDst, dSrc, nTaps);
            return owned.data();
        }
        // An enlarging tent spans one pixel on each side, which is plain bilinear, so it needs no
        // table.
        break;
    case RESAMPLE_SHRINK75:
    case RESAMPLE_SHRINK60:
    case RESAMPLE_SHRINK100:
        if (bShrinking) {
            const double A = nFilter == RESAMPLE_SHRINK75 ? -0.75 : nFilter == RESAMPLE_SHRINK60 ? -0.6 : -1.0;
            owned = BuildShrinkTable(Kernel::Bicubic, A, dDst, dSrc, nTaps);
            return owned.data();
        }
        // The shrink filters differ only when shrinking; for enlarging or equal sizes all three
        // become the same bicubic.
        nFilter = RESAMPLE_BICUBIC60;
        nTaps = 4;
        return SharedBicubic60();
    case RESAMPLE_BICUBIC60:
        nTaps = 4;
        return SharedBicubic60();
    case RESAMPLE_LANCZOS3:
        // This table is built in both directions. When enlarging, its span is one pixel and it has
        // 6 taps.
        owned = BuildShrinkTable(Kernel::Lanczos, 0, dDst, dSrc, nTaps);
        return owned.data();
    default:
        break;
    }
    // The bilinear filter; also the tent when enlarging and any unknown number.
    nFilter = RESAMPLE_BILINEAR;
    nTaps = 2;
    return nullptr;
}

void ImageResampler::Init(int32_t nFilterH, int32_t nFilterV, double dDstWidth, double dDstHeight, double dSrcWidth,
                          double dSrcHeight)
{
    Free();
    m_dDstWidth = dDstWidth;
    m_dDstHeight = dDstHeight;
    m_dSrcWidth = dSrcWidth;
    m_dSrcHeight = dSrcHeight;
    // Zero stands for the single pass without a row cache; Process chooses its path by this value.
    m_nWindow = 0;
    // Half of one 1/256 phase step, so that cutting a position to its phase picks the nearest one.
    m_dOffsetH = m_dOffsetV = 1.0 / 512;
    m_pTableH = ChooseFilter(nFilterH, m_nTapsH, m_dOffsetH, m_tableH, dDstWidth, dSrcWidth);
    m_pTableV = ChooseFilter(nFilterV, m_nTapsV, m_dOffsetV, m_tableV, dDstHeight, dSrcHeight);
    // Both nearest or both bilinear run as one pass without the row cache.
    if ((nFilterH == RESAMPLE_NEAREST && nFilterV == RESAMPLE_NEAREST) ||
        (nFilterH == RESAMPLE_BILINEAR && nFilterV == RESAMPLE_BILINEAR)) {
        // BilinearPass cuts the vertical fraction to sixteenths, and this is half of such a step.
        if (nFilterV == RESAMPLE_BILINEAR)
            m_dOffsetV = 0.03125;
    } else {
        // One cached row per vertical tap: 1 for nearest, 2 for bilinear, the table's tap count
        // otherwise.
        m_nWindow = m_nTapsV;
    }
    if (m_nWindow > 0) {
        m_nRowWidth = (static_cast<int32_t>(std::ceil(dDstWidth)) + 1) & ~1;
        m_rowBuffer.assign((static_cast<size_t>(m_nRowWidth) * m_nWindow + 2 + 1) / 2, 0);
        // The ring is twice as long as the window so that CombineRows can take a full window of
        // consecutive pointers from any starting slot without wrapping.
        m_ring.assign(static_cast<size_t>(2 * m_nWindow), nullptr);
    }
    m_nFilterH = nFilterH;
    m_nFilterV = nFilterV;
    m_bAvx2 = g_bSse2 && g_bAvx2;
    // Filled pair tables are the switch to the vector code in ResampleRow and CombineRows. Left
    // empty, the scalar loops run on the same weights.
    if (g_bSse2) {
        if (m_pTableH)
            m_pairsH = PairTable(m_pTableH, m_nTapsH);
        if (m_pTableV)
            m_pairsV = PairTable(m_pTableV, m_nTapsV);
    }
}

void ImageResampler::TableRunVector(const uint32_t* pSrc, uint32_t* pOut, int32_t nCount, int64_t& nPos) const
{
#if defined(__SSE2__)
    const int32_t nPairs = m_nTapsH / 2;
    const int64_t nStep = m_planH.m_nStep;
    const __m128i zero = _mm_setzero_si128();
    // The channel sums of the pixel at position nAt.
    auto sumAt = [&](int64_t nAt) {
        // Each pair of weights fills one register, so a phase starts nPairs registers after the
        // one before it. A fraction of one half selects phase 128.
        const auto* pWeights = reinterpret_cast<const __m128i*>(m_pairsH.data()) + ((nAt >> 24) & 0xFF) * nPairs;
        const uint32_t* pTap = pSrc + ((nAt >> 32) - m_nTapsH / 2 + 1);
        __m128i sum = zero;
        int32_t j = 0;
        for (; j + 2 <= nPairs; j += 2) {
            // Four pixels: (0, 1) and (2, 3) with their channels interleaved, b0 b1 g0 g1 r0 r1 a0 a1.
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pTap + 2 * j));
            const __m128i next = _mm_srli_si128(four, 4);
            const __m128i lo = _mm_unpacklo_epi8(four, next), hi = _mm_unpackhi_epi8(four, next);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), _mm_loadu_si128(pWeights + j)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), _mm_loadu_si128(pWeights + j + 1)));
        }
        if (j < nPairs) {
            const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pTap + 2 * j));
            const __m128i mixed = _mm_unpacklo_epi8(_mm_unpacklo_epi8(two, _mm_srli_si128(two, 4)), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(mixed, _mm_loadu_si128(pWeights + j)));
        }
        return sum;
    };
    const __m128i mask = _mm_set1_epi32(0xFFFFFF);
    int32_t i = 0;
    if (m_bAvx2) {
        // The wide form takes the even part of the run; the loop below then has nothing to do and
        // an odd pixel is left for the last step.
        i = nCount & ~1;
        TableRunAvx2(pSrc, pOut, i, nPos, nStep, m_pairsH.data(), m_nTapsH);
    }
    for (; i + 2 <= nCount; i += 2, nPos += 2 * nStep) {
        const __m128i packed = _mm_packus_epi16(Finish14(sumAt(nPos), sumAt(nPos + nStep)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pOut + i), _mm_and_si128(packed, mask));
    }
    // A single pixel is stored as four bytes, because the eight-byte store used above would write
    // past the run.
    if (i < nCount) {
        const __m128i packed = _mm_packus_epi16(Finish14(sumAt(nPos), zero), zero);
        pOut[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(packed)) & 0xFFFFFF;
        nPos += nStep;
    }
#else
    (void)pSrc;
    (void)pOut;
    (void)nCount;
    (void)nPos;
#endif
}

void ImageResampler::CombineRowsVector(uint32_t* pOut, uint32_t* const* ppRows, int64_t nPosV) const
{
#if defined(__SSE2__)
    const int32_t nCount = m_planH.m_nCount;
    // One destination row has one vertical position, so a single set of weights serves all its
    // pixels.
    const int32_t nPhase = static_cast<int32_t>((nPosV >> 24) & 0xFF);
    const auto* pWeights = reinterpret_cast<const __m128i*>(m_pairsV.data()) + nPhase * (m_nTapsV / 2);
    const __m128i zero = _mm_setzero_si128();
    const __m128i mask = _mm_set1_epi32(0xFFFFFF);
    int32_t x = 0;
    for (; x + 4 <= nCount; x += 4) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        // Rows are taken two at a time, which needs the even tap count that every table has.
        for (int32_t k = 0; k < m_nTapsV; k += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ppRows[k] + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ppRows[k + 1] + x));
            const __m128i w = _mm_loadu_si128(pWeights + k / 2);
            // Rows k and k + 1 interleaved per channel, two pixels per register half.
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        const __m128i packed = _mm_packus_epi16(Finish14(s0, s1), Finish14(s2, s3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pOut + x), _mm_and_si128(packed, mask));
    }
    // The one to three pixels left over use the scalar sum with the same weights and rounding, so
    // the row shows no seam.
    const int32_t* pW = m_pTableV + nPhase * m_nTapsV;
    for (; x < nCount; ++x)
        pOut[x] = TapSum(pW, m_nTapsV, ppRows, static_cast<size_t>(x));
#else
    (void)pOut;
    (void)ppRows;
    (void)nPosV;
#endif
}

// Writes the row in the plan's order: copies of the first pixel, a clamped stretch, the main
// stretch whose taps need no check, another clamped stretch and copies of the last pixel. i and
// nPos carry on from one stretch to the next, so the order must stay.
void ImageResampler::ResampleRow(const uint32_t* pSrc, int32_t n, uint32_t* pOut) const
{
    const AxisPlan& p = m_planH;
    int32_t i = 0;
    for (; i < p.m_nPreCopy; ++i)
        pOut[i] = pSrc[0];
    int64_t nPos = p.m_nPos;
    // Taps beyond either end of the row repeat its edge pixel.
    auto clampIndex = [n](int64_t j) { return static_cast<size_t>(j < 0 ? 0 : j >= n ? n - 1 : j); };
    auto run = [&](int32_t nCount, bool bClamp) {
        for (int32_t k = 0; k < nCount; ++k, ++i, nPos += p.m_nStep) {
            // The shift rounds down for negative positions too: -0.25 gives pixel -1 and phase
            // 192, three quarters of the way to pixel 0.
            const int64_t j = nPos >> 32;
            if (m_nFilterH == RESAMPLE_NEAREST) {
                pOut[i] = pSrc[bClamp ? clampIndex(j) : static_cast<size_t>(j)];
            } else if (m_nFilterH == RESAMPLE_BILINEAR) {
                const uint32_t f = static_cast<uint32_t>(nPos >> 24) & 0xFF;
                pOut[i] = bClamp ? Lerp8(pSrc[clampIndex(j)], pSrc[clampIndex(j + 1)], f)
                                 : Lerp8(pSrc[j], pSrc[j + 1], f);
            } else {
                const int32_t* pW = m_pTableH + ((nPos >> 24) & 0xFF) * m_nTapsH;
                const int64_t nStart = j - m_nTapsH / 2 + 1;
                int32_t s0 = 0, s1 = 0, s2 = 0;
                for (int32_t t = 0; t < m_nTapsH; ++t) {
                    const uint32_t px = pSrc[bClamp ? clampIndex(nStart + t) : static_cast<size_t>(nStart + t)];
                    s0 += pW[t] * Channel(px, 0);
                    s1 += pW[t] * Channel(px, 1);
                    s2 += pW[t] * Channel(px, 2);
                }
                pOut[i] = Clamp14(s0) | (Clamp14(s1) << 8) | (Clamp14(s2) << 16);
            }
        }
    };
    run(p.m_nPreClip2 + p.m_nPreClip, true);
    if (!m_pairsH.empty()) {
        TableRunVector(pSrc, pOut + i, p.m_nMain, nPos);
        // TableRunVector advances nPos but not i, so the output index is moved here.
        i += p.m_nMain;
    } else {
        run(p.m_nMain, false);
    }
    run(p.m_nPostClip + p.m_nPostClip2 + p.m_nAllClip, true);
    for (int32_t k = 0; k < p.m_nPostCopy; ++k, ++i)
        pOut[i] = pSrc[n - 1];
}

// ppRows holds the window's rows from top to bottom, already filtered across. Nearest uses just
// the first and bilinear the first two.
void ImageResampler::CombineRows(uint32_t* pOut, uint32_t* const* ppRows, int64_t nPosV) const
{
    const int32_t nCount = m_planH.m_nCount;
    if (m_nFilterV == RESAMPLE_NEAREST) {
        std::memcpy(pOut, ppRows[0], static_cast<size_t>(nCount) * 4);
    } else if (m_nFilterV == RESAMPLE_BILINEAR) {
        const uint32_t f = static_cast<uint32_t>(nPosV >> 24) & 0xFF;
        for (int32_t x = 0; x < nCount; ++x)
            pOut[x] = Lerp8(ppRows[0][x], ppRows[1][x], f);
    } else if (!m_pairsV.empty()) {
        CombineRowsVector(pOut, ppRows, nPosV);
    } else {
        const int32_t* pW = m_pTableV + ((nPosV >> 24) & 0xFF) * m_nTapsV;
        for (int32_t x = 0; x < nCount; ++x)
            pOut[x] = TapSum(pW, m_nTapsV, ppRows, static_cast<size_t>(x));
    }
}

// Covers only the main rows, reading the source without clamping; the repeated rows above and
// below are written by Process.
void ImageResampler::NearestPass(CMemBitmap& dst, const CMemBitmap& src, int32_t nFirstRow) const
{
    const AxisPlan& h = m_planH;
    const AxisPlan& v = m_planV;
    const int32_t nLast = src.m_nWidth - 1;
    int64_t nPosV = v.m_nPos;
    for (int32_t r = 0; r < v.m_nMain; ++r, nPosV += v.m_nStep) {
        const auto* pSrc = reinterpret_cast<const uint32_t*>(src.Row(static_cast<int32_t>(nPosV >> 32)));
        uint32_t* pOut = reinterpret_cast<uint32_t*>(dst.Row(nFirstRow + r)) + h.m_nFirst;
        int32_t i = 0;
        for (; i < h.m_nPreCopy; ++i)
            pOut[i] = pSrc[0];
        int64_t nPosH = h.m_nPos;
        for (int32_t k = 0; k < h.m_nMain; ++k, ++i, nPosH += h.m_nStep)
            pOut[i] = pSrc[nPosH >> 32];
        for (int32_t k = 0; k < h.m_nPostCopy; ++k, ++i)
            pOut[i] = pSrc[nLast];
    }
}

void ImageResampler::BilinearPass(CMemBitmap& dst, const CMemBitmap& src, int32_t nFirstRow) const
{
    const AxisPlan& h = m_planH;
    const AxisPlan& v = m_planV;
    const int32_t nLast = src.m_nWidth - 1;
    int64_t nPosV = v.m_nPos;
    for (int32_t r = 0; r < v.m_nMain; ++r, nPosV += v.m_nStep) {
        const int32_t j = static_cast<int32_t>(nPosV >> 32);
        // The fraction is cut to sixteenths on both axes, coarser than the 256 steps of the cached
        // path.
        const uint32_t vy = static_cast<uint32_t>(nPosV >> 28) & 0xF;
        const auto* pUpper = reinterpret_cast<const uint32_t*>(src.Row(j));
        // The row below is read even when its weight is zero, so the plan must keep j + 1 inside
        // the source.
        const auto* pLower = reinterpret_cast<const uint32_t*>(src.Row(j + 1));
        uint32_t* pOut = reinterpret_cast<uint32_t*>(dst.Row(nFirstRow + r)) + h.m_nFirst;
        // Columns copied from the left or right edge are blended downwards only; the two weights
        // sum to 16, hence the shift by 4.
        auto edge = [vy](uint32_t a, uint32_t b) {
            const uint32_t rb = (((a & 0xFF00FF) * (16 - vy) + (b & 0xFF00FF) * vy) >> 4) & 0xFF00FF;
            const uint32_t g = (((a & 0xFF00) * (16 - vy) + (b & 0xFF00) * vy) >> 4) & 0xFF00;
            return rb | g;
        };
        int32_t i = 0;
        const uint32_t first = edge(pUpper[0], pLower[0]);
        for (; i < h.m_nPreCopy; ++i)
            pOut[i] = first;
        int64_t nPosH = h.m_nPos;
        for (int32_t k = 0; k < h.m_nMain; ++k, ++i, nPosH += h.m_nStep) {
            const int64_t c = nPosH >> 32;
            const uint32_t ux = static_cast<uint32_t>(nPosH >> 28) & 0xF;
            // The four weights always sum to 256: ux = 4 and vy = 8 give 96, 32, 96 and 32. A byte
            // times 256 still fits its 16-bit lane, so red and blue can share a word.
            const uint32_t w00 = (16 - ux) * (16 - vy), w01 = ux * (16 - vy), w10 = (16 - ux) * vy, w11 = ux * vy;
            const uint32_t a = pUpper[c], b = pUpper[c + 1], d = pLower[c], e = pLower[c + 1];
            const uint32_t rb =
                (((a & 0xFF00FF) * w00 + (b & 0xFF00FF) * w01 + (d & 0xFF00FF) * w10 + (e & 0xFF00FF) * w11) >> 8) & 0xFF00FF;
            const uint32_t g = (((a & 0xFF00) * w00 + (b & 0xFF00) * w01 + (d & 0xFF00) * w10 + (e & 0xFF00) * w11) >> 8) & 0xFF00;
            pOut[i] = rb | g;
        }
        const uint32_t last = edge(pUpper[nLast], pLower[nLast]);
        for (int32_t k = 0; k < h.m_nPostCopy; ++k, ++i)
            pOut[i] = last;
    }
}

bool ImageResampler::Process(CMemBitmap& dst, double dDstX, double dDstY, const CMemBitmap& src, double dSrcX,
                             double dSrcY, bool bEndPoints)
{
    if (dst.m_nDepth != 32 || src.m_nDepth != 32 || m_nTapsH == 0 || src.m_nWidth < 1 || src.m_nHeight < 1)
        return false;
    // The plans are built in locals, so a failed setup leaves the stored ones as they were.
    AxisPlan h, v;
    const bool bFourTap = m_nFilterH == RESAMPLE_BICUBIC75 || m_nFilterH == RESAMPLE_BICUBIC60;
    if (!h.Setup(dDstX, m_dDstWidth, dSrcX + m_dOffsetH, m_dSrcWidth, dst.m_nWidth, src.m_nWidth, m_nTapsH, bEndPoints,
                 bFourTap) ||
        !v.Setup(dDstY, m_dDstHeight, dSrcY + m_dOffsetV, m_dSrcHeight, dst.m_nHeight, src.m_nHeight, m_nTapsV,
                 bEndPoints, false))
        return false;
    // The cached rows were sized in Init, and a wider plan would run from one row into the next.
    if (m_nWindow > 0 && h.m_nCount > m_nRowWidth)
        return false;
    // ResampleRow, CombineRows and the single passes read the plans from the members, so this must
    // precede all of them.
    m_planH = h;
    m_planV = v;

    const size_t nRowBytes = static_cast<size_t>(h.m_nCount) * 4;
    auto dstRow = [&](int32_t y) { return reinterpret_cast<uint32_t*>(dst.Row(y)) + h.m_nFirst; };
    auto srcRow = [&](int32_t r) { return reinterpret_cast<const uint32_t*>(src.Row(r)); };
    auto bufferRow = [&](int32_t nSlot) {
        return reinterpret_cast<uint32_t*>(m_rowBuffer.data()) + static_cast<size_t>(nSlot) * m_nRowWidth;
    };

    int32_t nRow = v.m_nFirst;
    int64_t nLastLoaded = -1;
    if (v.m_nPreCopy || v.m_nPreClip || v.m_nPreClip2 || v.m_nAllClip) {
        if (m_nWindow > 0) {
            uint32_t* pRow0 = bufferRow(0);
            ResampleRow(srcRow(0), src.m_nWidth, pRow0);
            // Rows above the source are skipped by the loading loop below; pointing every slot at
            // row 0 first makes such taps repeat the top row.
            std::fill(m_ring.begin(), m_ring.end(), pRow0);
            nLastLoaded = 0;
            for (int32_t r = 0; r < v.m_nPreCopy; ++r)
                std::memcpy(dstRow(nRow + r), pRow0, nRowBytes);
        } else if (v.m_nPreCopy > 0) {
            // With no cache the first row is filtered straight into the destination and copied
            // from there.
            ResampleRow(srcRow(0), src.m_nWidth, dstRow(nRow));
            for (int32_t r = 1; r < v.m_nPreCopy; ++r)
                std::memcpy(dstRow(nRow + r), dstRow(nRow), nRowBytes);
        }
    }
    nRow += v.m_nPreCopy;
    const int32_t nMiddle = v.m_nCount - v.m_nPreCopy - v.m_nPostCopy;

    if (m_nWindow == 0 && m_nFilterH == RESAMPLE_NEAREST) {
        NearestPass(dst, src, nRow);
    } else if (m_nWindow == 0) {
        BilinearPass(dst, src, nRow);
    } else {
        const int32_t w = m_nWindow;
        int64_t nPosV = v.m_nPos;
        for (int32_t r = 0; r < nMiddle; ++r, nPosV += v.m_nStep) {
            // The last row of the window: with 4 taps at row 10 the window is rows 9 to 12.
            const int64_t nNeed = (nPosV >> 32) + w / 2;
            if (nLastLoaded < nNeed) {
                // Rows that would leave the window before use are never filtered.
                nLastLoaded = std::max(nLastLoaded, nNeed - w);
                // With a window of 4, row 12 loaded and row 20 needed, loading starts at 17, so
                // rows 13 to 16 are passed over.
                for (int64_t s = nLastLoaded + 1; s <= nNeed; ++s) {
                    if (s < 0)
                        continue;
                    // The slot taken over belonged to row s - w, which has just left the window.
                    const int32_t nSlot = static_cast<int32_t>(s % w);
                    uint32_t* pRow;
                    if (s < src.m_nHeight) {
                        pRow = bufferRow(nSlot);
                        ResampleRow(srcRow(static_cast<int32_t>(s)), src.m_nWidth, pRow);
                    } else {
                        // Below the source the previous slot's pointer is repeated, so the last
                        // row is reused without filtering it again.
                        pRow = m_ring[static_cast<size_t>((nSlot + w - 1) % w)];
                    }
                    // Both halves of the ring must stay equal, or a window crossing the middle
                    // would pick up an old row.
                    m_ring[static_cast<size_t>(nSlot)] = m_ring[static_cast<size_t>(nSlot + w)] = pRow;
                }
                nLastLoaded = nNeed;
            }
            // The slot of the window's top row, kept non-negative for rows above the source. For
            // rows 9 to 12 and w = 4 it is 13 % 4 = 1, so entries 1 to 4 are read and entry 4
            // repeats slot 0.
            const int64_t nStart = ((nNeed + 1) % w + w) % w;
            CombineRows(dstRow(nRow + r), &m_ring[static_cast<size_t>(nStart)], nPosV);
        }
    }
    nRow += nMiddle;
    if (v.m_nPostCopy > 0) {
        // The last source row is filtered directly into the destination because the single passes
        // keep no cached row to copy.
        ResampleRow(srcRow(src.m_nHeight - 1), src.m_nWidth, dstRow(nRow));
        for (int32_t r = 1; r < v.m_nPostCopy; ++r)
            std::memcpy(dstRow(nRow + r), dstRow(nRow), nRowBytes);
    }
    return true;
}
