#pragma once

#include <cstdint>

// Processor features, found once at start-up. The resampler's vector scan-line forms run only when
// g_bSse2 is set, its wide horizontal form when g_bAvx2 is set as well; they give the same bytes as
// its scalar forms.
//
// Mask bits: 0x01 CPUID present, 0x02 floating-point unit, 0x04 MMX, 0x08 integer SSE, 0x10 SSE,
// 0x20 SSE2, 0x40 3DNow!, 0x80 3DNow! extensions, 0x100 AVX2 (with the system saving its registers).
extern uint32_t g_nCpuFlags;
extern bool g_bSse2;
extern bool g_bAvx2;

// The feature mask of this processor; also kept in g_nCpuFlags.
uint32_t DetectCpuFeatures();
// Switches the vector forms on or off from a mask; returns the mask.
uint32_t SetCpuFeatureFlags(uint32_t nMask);
