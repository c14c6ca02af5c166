#pragma once

#include "DibInfoHeader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;
class QPainter;
struct CPrintRegion;

// BMP files read into one block (40-byte information header, colour table, pixels) and drawn
// stretched onto a painter; the printing kit prints every fax page through them. An empty block
// stands for none. A damaged file gives no block, never a read outside the file or the block.

// Reads nCount bytes in blocks of 32,768; nCount when every block was read whole, else 0.
qint64 ReadFileBlocks(QIODevice& file, char* pBuffer, qint64 nCount);
// Colour-table entries of a 12-byte core or 40-byte information header.
uint32_t DibColorCount(const uint8_t* pHeader);
// Bytes of that colour table in the file: 3 per entry after a core header, else 4.
uint32_t DibPaletteBytes(const uint8_t* pHeader);
// Header and colour table of the BMP at the file's position (with or without the 14-byte file
// header), the file left at the pixels.
QByteArray ReadDibHeader(QIODevice& file);
// Copies the block's header, with the image size and colour count filled in; 0 for no block.
int32_t GetDibInfo(const QByteArray& block, DibInfoHeader* pInfo);
// The whole BMP in one block.
QByteArray LoadDibFile(const QString& path);
// Draws the block's pixels (source rectangle) stretched over the destination rectangle; 0 when the
// block holds nothing that can be drawn.
int32_t StretchDibToDC(QPainter* pDC, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, const QByteArray& block,
                       int32_t nSrcX, int32_t nSrcY, int32_t nSrcWidth, int32_t nSrcHeight);

// The print path of one BMP file, one bitmap at a time.
bool OpenDibForPrint(const CPrintRegion& region);
// Scan lines drawn, 0 when nothing could be drawn.
int32_t DrawLoadedDib(const CPrintRegion& region, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight);
int32_t FreeLoadedDib();
// 1 when the file's pixels were drawn into the region.
int32_t PrintDibFile(const CPrintRegion& region);
