#pragma once

#include "AxisPlan.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMemBitmap;

// Filters by number, chosen separately for each direction. The tent and the three bicubic shrinking
// filters act only when the axis shrinks (enlarging, the tent becomes bilinear and the bicubics the
// A = -0.6 interpolation); the Lanczos filter always builds its table.
enum RESAMPLE_FILTER : int32_t {
    RESAMPLE_NEAREST = 0,
    RESAMPLE_BILINEAR = 1,
    RESAMPLE_BICUBIC75 = 2,  // 4-tap interpolation, A = -0.75
    RESAMPLE_TENT = 3,
    RESAMPLE_SHRINK75 = 4,   // bicubic A = -0.75 over the shrink footprint
    RESAMPLE_SHRINK60 = 5,   // A = -0.6
    RESAMPLE_SHRINK100 = 6,  // A = -1.0
    RESAMPLE_BICUBIC60 = 7,  // 4-tap interpolation, A = -0.6
    RESAMPLE_LANCZOS3 = 8,
};

// Separable fixed-point scaler of a rectangle of one 32-bit memory bitmap into a rectangle of
// another. Each needed source row is filtered horizontally once into a row cache, and output rows
// are formed from a window of cached rows; nearest-pixel and bilinear scaling in both directions
// skip the cache and run as one pass. Positions are 32.32 fixed point, weights 1/16384 units, 256
// phases; pixels outside the source take the nearest edge pixel. Only the three colour bytes of an
// output pixel are defined.
class ImageResampler
{
public:
    ImageResampler() = default;
    ~ImageResampler();
    ImageResampler(const ImageResampler&) = delete;
    ImageResampler& operator=(const ImageResampler&) = delete;

    void Init(int32_t nFilterH, int32_t nFilterV, double dDstWidth, double dDstHeight, double dSrcWidth,
              double dSrcHeight);
    // Scales the source rectangle at (dSrcX, dSrcY) with the Init extents into the destination
    // rectangle at (dDstX, dDstY), cut to the destination bitmap. bEndPoints maps the first and last
    // destination pixel centres onto the first and last source pixel centres. False, with nothing
    // written, for bitmaps that are not both 32-bit or a rectangle with nothing inside the destination.
    bool Process(CMemBitmap& dst, double dDstX, double dDstY, const CMemBitmap& src, double dSrcX, double dSrcY,
                 bool bEndPoints = false);
    void Free();

    int32_t GetTapsH() const { return m_nTapsH; }
    int32_t GetTapsV() const { return m_nTapsV; }
    int32_t GetFilterH() const { return m_nFilterH; }
    int32_t GetFilterV() const { return m_nFilterV; }
    int32_t GetWindow() const { return m_nWindow; }
    const AxisPlan& GetPlanH() const { return m_planH; }
    const AxisPlan& GetPlanV() const { return m_planV; }

private:
    // Picks taps, table and offsets for one direction; returns the table to use (shared or owned).
    const int32_t* ChooseFilter(int32_t& nFilter, int32_t& nTaps, double& dOffset, std::vector<int32_t>& owned,
                                double dDst, double dSrc);
    void ResampleRow(const uint32_t* pSrc, int32_t nSrcWidth, uint32_t* pOut) const;
    // The main run of a table filter, vector form: pixels that need no clamping.
    void TableRunVector(const uint32_t* pSrc, uint32_t* pOut, int32_t nCount, int64_t& nPos) const;
    void CombineRowsVector(uint32_t* pOut, uint32_t* const* ppRows, int64_t nPosV) const;
    void CombineRows(uint32_t* pOut, uint32_t* const* ppRows, int64_t nPosV) const;
    void NearestPass(CMemBitmap& dst, const CMemBitmap& src, int32_t nFirstRow) const;
    void BilinearPass(CMemBitmap& dst, const CMemBitmap& src, int32_t nFirstRow) const;

    AxisPlan m_planH;
    AxisPlan m_planV;
    std::vector<int32_t> m_tableH; // owned per-call tables (empty when a shared one or none is used)
    std::vector<int32_t> m_tableV;
    // The tables for the vector forms: each pair of taps (j, j+1) as one word, weight j in its low
    // 16 bits; empty when the vector forms are off.
    std::vector<uint32_t> m_pairsH;
    std::vector<uint32_t> m_pairsV;
    bool m_bAvx2 = false; // the wide form of the horizontal table filters
    const int32_t* m_pTableH = nullptr;
    const int32_t* m_pTableV = nullptr;
    int32_t m_nTapsH = 0;
    int32_t m_nTapsV = 0;
    double m_dDstWidth = 0;
    double m_dDstHeight = 0;
    double m_dSrcWidth = 0;
    double m_dSrcHeight = 0;
    double m_dOffsetH = 0;
    double m_dOffsetV = 0;
    int32_t m_nRowWidth = 0;
    std::vector<uint64_t> m_rowBuffer; // 64-bit elements keep the rows 8-byte aligned
    std::vector<uint32_t*> m_ring;
    int32_t m_nWindow = 0;
    int32_t m_nFilterH = 0;
    int32_t m_nFilterV = 0;
};
