#pragma once
// The document conversion agent: turns the documents a user adds to a fax into fax page images,
// standing in for printing them on the virtual fax printer. Office documents go through
// LibreOffice without a window into PDF; PDF and PostScript through Ghostscript into fax pages
// (G3, 204 x 196 dpi, 1728 dots across, A4 long). Both programs are looked up on the PATH when
// the agent starts and run with their arguments as a list, never through a shell.
#include <QString>

class CDocshift {
public:
    // Starts the agent for the named virtual printer; each conversion step may take at most
    // timeLimitSeconds; showWindow would let the converters show their windows (never done
    // here: they run without one). 0 when the agent is ready; non-zero when it cannot work:
    // 1 without Ghostscript, which makes every fax page. Without LibreOffice the agent still
    // starts, and only office documents cannot be converted.
    int InitAgent(const QString& printerName, int timeLimitSeconds, bool showWindow);

    // Converts source into the multi-page fax TIFF target. 0 on success; 1 when the agent was not
    // started, 2 when an office document comes without LibreOffice, 3 when a converter failed or
    // ran out of time (target is then not left behind).
    int ConvertDoc(const QString& source, const QString& target);

    // The programs found; empty when missing.
    QString Ghostscript() const { return m_strGhostscript; }
    QString Office() const { return m_strOffice; }

private:
    bool Run(const QString& program, const QStringList& arguments) const;

    QString m_strPrinter;
    int m_nTimeLimit = 0;
    QString m_strGhostscript;
    QString m_strOffice;
};
