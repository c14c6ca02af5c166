#pragma once

#include "CxImage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Rewrites multi-page fax TIFF files page by page: cover pages in front, chosen pages kept or
// deleted, one file after another, and export to PDF with one page per fax page. Every operation
// reads all pages first and replaces the file in one piece (a temporary file renamed into place
// once the disk took every byte);
// when an input or any of its pages cannot be read, or the result cannot be written, it returns
// false and no file is changed.
class CFaxPageTool
{
public:
    using PageList = std::vector<std::unique_ptr<CxImage>>;

    // The cover file's pages, scaled to the size of the target's first page, in front of the target's.
    bool InsertPagesFront(const QString& strTarget, const QString& strCover);
    // Keeps the pages whose numbers (from 1) are listed, in file order.
    bool KeepPages(const QString& strTiff, const std::vector<int32_t>& pages);
    // Drops the pages whose numbers (from 1) are listed.
    bool DeletePages(const QString& strTiff, const std::vector<int32_t>& pages);
    // Writes all pages of the first file, then all of the second, to the output (which may be a third file).
    bool AppendTiff(const QString& strOutput, const QString& strFirst, const QString& strSecond);
    // Writes all pages of every input, file after file, to the output in one pass; false for no
    // input or when one cannot be read (the output is then not written).
    bool JoinTiffs(const QString& strOutput, const QStringList& inputs);
    // One PDF page per fax page, each as large as the paper the page stands for; the PDF path may be
    // the TIFF's own.
    bool SaveAsPdf(const QString& strPdf, const QString& strTiff);

    // Every page of the file, each read as nImageType; false (pages empty) when any cannot be read.
    static bool LoadPages(const QString& strPath, uint32_t nImageType, PageList& pages);
    // The pages as one multi-page TIFF in their order, replacing the file at strPath once the disk
    // took it whole; reason, when given, says why a write failed.
    static bool WritePages(const QString& strPath, const PageList& pages, QString* reason = nullptr);

    // Why the last operation could not write its file, in the system's words; empty when it failed
    // for another cause (an input that cannot be read) or did not fail.
    const QString& GetLastError() const { return m_strError; }

private:
    QString m_strError;
};
