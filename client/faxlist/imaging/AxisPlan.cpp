/*
 * Plans one axis of a scaled copy: it works out a fixed-point source position and step for the
 * destination pixels, clips them to the bitmap, and counts how many fall into each edge case. With
 * positions rising along the axis, a run is the difference of two CountBelow results. False comes
 * before any field is written, so an earlier plan stays as it was.
 */
#include "AxisPlan.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFixedOne = 4294967296.0;

// Number of leading pixels (of nCount, from nPos by nStep) whose position lies below nBound.
int32_t CountBelow(int64_t nPos, int64_t nStep, int64_t nBound, int32_t nCount)
{
    const int64_t nDiff = nBound - nPos;
    if (nDiff <= 0)
        return 0;
    if (nStep <= 0)
        return nCount;
    // Rounds up: from -0.25 by 0.5 below 1 the difference is 2.5 steps, giving the 3 pixels at
    // -0.25, 0.25 and 0.75.
    const int64_t n = (nDiff + nStep - 1) / nStep;
    return static_cast<int32_t>(std::min<int64_t>(n, nCount));
}

int64_t Fixed(double dValue)
{
    return static_cast<int64_t>(dValue * kFixedOne);
}

} // namespace

bool AxisPlan::Setup(double x, double dx, double u, double du, int32_t nDstLimit, int32_t nSrcLimit, int32_t nTaps,
                     bool bEndPoints, bool bFourTap)
{
    if (dx < 0) {
        x += dx;
        dx = -dx;
    }
    // Written this way round to turn away NaN as well as 0.
    if (!(dx > 0))
        return false;
    double dStep;
    if (bEndPoints) {
        if (dx <= 1)
            return false;
        // End pixels meet end pixels: 5 source pixels on 9 give a step of 4/8 = 0.5, and -5 gives
        // -0.5.
        dStep = du > 1 ? (du - 1) / (dx - 1) : du < 1 ? (du + 1) / (dx - 1) : 0;
    } else {
        dStep = du / dx;
        x -= 0.5;
        u -= 0.5;
    }
    // Positions far outside any bitmap would not fit the fixed-point form; nothing of them can show.
    if (!std::isfinite(x) || !std::isfinite(u) || !std::isfinite(dStep) || std::fabs(x) > 1e9 || std::fabs(dx) > 1e9 ||
        std::fabs(u) > 1e9 || std::fabs(dStep) > 1e6)
        return false;
    int64_t nFirst = static_cast<int64_t>(std::ceil(x));
    int64_t nCount = static_cast<int64_t>(std::ceil(x + dx) - x);
    if (nFirst < 0) {
        nCount += nFirst;
        nFirst = 0;
    }
    if (nFirst + nCount > nDstLimit)
        nCount = nDstLimit - nFirst;
    if (nCount <= 0)
        return false;
    m_nFirst = static_cast<int32_t>(nFirst);
    m_nCount = static_cast<int32_t>(nCount);
    // Taken from the clipped first pixel, so clipping does not shift the picture; without end
    // points, 4 source pixels on 8 from 0 start at -0.5 + 0.5 * 0.5 = -0.25.
    u += (static_cast<double>(nFirst) - x) * dStep;
    m_nStep = Fixed(dStep);
    m_nPos = Fixed(u);

    const int32_t n = m_nCount;
    const int64_t nLimit = static_cast<int64_t>(nSrcLimit) << 32;
    const int64_t nOne = int64_t(1) << 32;
    auto below = [&](int64_t nBound) { return CountBelow(m_nPos, m_nStep, nBound, n); };
    m_nPreCopy = m_nPreClip = m_nPostClip = m_nPostCopy = m_nMain = m_nAllClip = m_nPreClip2 = m_nPostClip2 = 0;
    if (bFourTap) {
        const int32_t nBelowMinus1 = below(-nOne), nBelow0 = below(0), nBelow1 = below(nOne);
        const int32_t nBelowL2 = below(nLimit - 2 * nOne), nBelowL1 = below(nLimit - nOne), nBelowL = below(nLimit);
        m_nPreCopy = nBelowMinus1;
        m_nPreClip2 = nBelow0 - nBelowMinus1;
        m_nPreClip = nBelow1 - nBelow0;
        m_nPostClip = nBelowL1 - nBelowL2;
        m_nPostClip2 = nBelowL - nBelowL1;
        m_nPostCopy = n - nBelowL;
        // Those 8 pixels on 4 split into preclip2 1, preclip 2, main 2, postclip 2 and postclip2
        // 1.
        m_nMain = n - m_nPreCopy - m_nPreClip2 - m_nPreClip - m_nPostClip - m_nPostClip2 - m_nPostCopy;
        // Negative when the source is so narrow that the clip runs overlap; the pixels between the
        // copy runs then form one run.
        if (m_nMain < 0) {
            m_nAllClip = n - m_nPreCopy - m_nPostCopy;
            m_nMain = m_nPreClip = m_nPreClip2 = m_nPostClip = m_nPostClip2 = 0;
        }
    } else if (nTaps == 1) {
        m_nPreCopy = below(0);
        m_nPostCopy = n - below(nLimit - nOne);
        m_nMain = n - m_nPreCopy - m_nPostCopy;
    } else {
        // The first tap of a pixel lies N/2 - 1 source pixels before its position.
        const int64_t nShift = static_cast<int64_t>(nTaps / 2 - 1) << 32;
        auto firstBelow = [&](int64_t nBound) { return below(nBound + nShift); };
        // A first tap below 2 - N puts the last tap at source pixel 0 or before it, so the edge
        // pixel alone decides the result.
        m_nPreCopy = firstBelow(static_cast<int64_t>(2 - nTaps) * nOne);
        const int32_t a = firstBelow(0);
        const int32_t b = firstBelow(nLimit - (static_cast<int64_t>(nTaps - 1) << 32));
        const int32_t e = firstBelow(nLimit - nOne);
        if (b < a) {
            m_nAllClip = e - m_nPreCopy;
        } else {
            m_nPreClip = a - m_nPreCopy;
            m_nMain = b - a;
            m_nPostClip = e - b;
        }
        m_nPostCopy = n - e;
    }
    m_nPos += m_nStep * m_nPreCopy;
    return true;
}
