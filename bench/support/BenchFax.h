#pragma once
// Fine fax pages for the benchmarks: 1728 x 2200 pixels at 204 x 196 dpi, 45 lines of text on
// white made black and white as a fax is, written as a multi-page G4 TIFF, plain or enciphered as
// the client stores faxes.
#include <QImage>
#include <QString>

#include <vector>

class CxImage;

class BenchFax
{
public:
    // line: the text of every line, %1 standing for the page number (from 1) and %2 for the
    // line's.
    explicit BenchFax(const QString& line);

    // Pages nFirst to nFirst + nPages - 1 into a TIFF at path.
    bool Write(const QString& path, int nPages, int nFirst = 0) const;
    // The same, then enciphered in place under the pass phrase (the user's log-on id).
    bool WriteStored(const QString& path, int nPages, const QString& passphrase) const;

    // The pages as they are into a TIFF at path.
    static bool Write(const QString& path, const std::vector<CxImage*>& pages);

private:
    // Page nPage, counted from 0.
    QImage Page(int nPage) const;

    QString m_strLine;
};
