#pragma once

#include <cstdint>

// How the destination pixels of one axis map onto the source: a 32.32 fixed-point start and step,
// and the destination pixels split into runs by how their filter taps meet the source's edges, so
// that edge clamping is decided once per run instead of once per tap.
//
// Run order along the axis: precopy, preclip2, preclip, main, postclip, postclip2, postcopy; allclip
// stands for preclip, main and postclip when no pixel has all its taps inside the source.
struct AxisPlan
{
    // Plans nDstExtent destination pixels from nDstStart onto nSrcExtent source pixels from
    // dSrcStart (offset included). False when nothing of the destination is left inside [0, limit).
    bool Setup(double dDstStart, double dDstExtent, double dSrcStart, double dSrcExtent, int32_t nDstLimit,
               int32_t nSrcLimit, int32_t nTaps, bool bEndPoints, bool bFourTap);

    int64_t m_nStep = 0; // source pixels per destination pixel, 32.32
    int64_t m_nPos = 0;  // source position of the first pixel after the precopy run, 32.32
    int32_t m_nFirst = 0;
    int32_t m_nCount = 0;
    int32_t m_nPreCopy = 0;
    int32_t m_nPreClip = 0;
    int32_t m_nPostClip = 0;
    int32_t m_nPostCopy = 0;
    int32_t m_nMain = 0;
    int32_t m_nAllClip = 0;
    int32_t m_nPreClip2 = 0;
    int32_t m_nPostClip2 = 0;
};
