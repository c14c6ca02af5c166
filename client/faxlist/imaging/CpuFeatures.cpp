/*
 * Collects processor features from CPUID into a mask and, as a separate step, turns a mask into
 * the switches for vector code. Detection does not touch the switches, so they stay false until
 * SetCpuFeatureFlags is called.
 */
#include "CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint32_t g_nCpuFlags = 0;
bool g_bSse2 = false;
bool g_bAvx2 = false;

uint32_t DetectCpuFeatures()
{
    uint32_t nMask = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    // Leaf 0 returns the highest basic leaf, so a non-zero value means leaf 1 can be read.
    if (__get_cpuid(0, &a, &b, &c, &d) && a != 0) {
        nMask = 0x03;
        __get_cpuid(1, &a, &b, &c, &d);
        if (d & (1u << 23))
            nMask |= 0x04;
        if (d & (1u << 25))
            nMask |= 0x18;
        if (d & (1u << 26))
            nMask |= 0x20;
        if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
            if (d & (1u << 31))
                nMask |= 0x40;
            if (d & (1u << 30))
                nMask |= 0x80;
            if (d & (1u << 22))
                nMask |= 0x08;
        }
        if (__builtin_cpu_supports("avx2"))
            nMask |= 0x100;
    }
#endif
    // The system saves and restores the vector registers of every thread, so a reported SSE unit is usable.
    g_nCpuFlags = nMask;
    return g_nCpuFlags;
}

uint32_t SetCpuFeatureFlags(uint32_t nMask)
{
#if defined(__SSE2__)
    g_bSse2 = (nMask & 0x20) != 0;
    // AVX2 also needs the SSE2 bit: 0x120 sets both switches, 0x100 alone neither.
    g_bAvx2 = g_bSse2 && (nMask & 0x100) != 0;
#else
    g_bSse2 = g_bAvx2 = false;
#endif
    return nMask;
}
