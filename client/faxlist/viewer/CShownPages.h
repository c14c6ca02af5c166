#pragma once
// The pages of the file the page viewer shows, apart from their drawing: the file is read once
// each time it is shown and its first page decoded once (counting the pages decodes it anyway,
// and it is the page shown first); the page shown is held as 32-bit words, top row first, in a
// block that keeps its size from page to page.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CMemBitmap;
class CxImage;

class CShownPages
{
public:
    CShownPages();
    CShownPages(const CShownPages&) = delete;
    CShownPages& operator=(const CShownPages&) = delete;
    ~CShownPages();

    // Reads the file; returns its number of pages (0 when it shows none). With bFirstPageSame only
    // later pages changed (a seal stamped on one of them): the first page and the count are those
    // decoded before.
    int Read(const QString& strPath, bool bFirstPageSame);
    // Decodes page nIndex (from 0) into the page bitmap; false when there is no such page.
    bool Load(int nIndex);
    // The page bitmap and its resolution; null before a Load and after Free.
    CMemBitmap* Page() const { return m_pPage.get(); }
    int XDpi() const { return m_nXDpi; }
    int YDpi() const { return m_nYDpi; }
    // Lets the page bitmap go, keeping the file read.
    void Free();
    // Forgets the file as well, with the memory of the page block.
    void Clear();

private:
    bool Decode(int nIndex, CxImage& image) const;

    QByteArray m_showBytes;             // the file as read when it was shown
    std::unique_ptr<CxImage> m_pFirstPage;
    std::vector<uint32_t> m_pageBits;   // the shown page, top row first
    std::unique_ptr<CMemBitmap> m_pPage;
    int m_nXDpi = 0;
    int m_nYDpi = 0;
};
