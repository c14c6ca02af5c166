#pragma once
// The document conversion agent: turns the documents a user adds to a fax into fax page images,
// standing in for printing them on the virtual fax printer. Office documents, plain text, HTML
// and RTF go through LibreOffice without a window into PDF; PDF, PostScript and EPS through
// Ghostscript into fax pages (G3, 204 x 196 dpi, 1728 dots across, A4 long); TIFF, PNG, JPEG,
// BMP and GIF pictures through the page image library, each page fitted to the fax page width
// and made bilevel. Both programs are looked up on the PATH when the agent starts and run with
// their arguments as a list, never through a shell.
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QLockFile;

class CDocshift {
public:
    // What ConvertDoc answers.
    enum Result {
        Converted = 0,
        NotStarted = 1,    // InitAgent was not called or found no Ghostscript
        NoOffice = 2,      // a document for LibreOffice, which is not installed
        ConverterFailed = 3, // a converter failed or ran out of time, or its result is no fax TIFF
        UnknownType = 4,   // a kind of file that nothing here converts
        SourceMissing = 5, // the source cannot be read
        Stopped = 6,       // the caller asked it to stop before it ended
    };

    // Starts the agent for the named virtual printer; each converter run may take at most
    // timeLimitSeconds and is killed then; showWindow would let the converters show their windows
    // (never done here: they run without one). 0 when the agent is ready; non-zero when it cannot
    // work: 1 without Ghostscript, which makes every fax page of a document. Without LibreOffice
    // the agent still starts, and only the documents it reads cannot be converted.
    int InitAgent(const QString& printerName, int timeLimitSeconds, bool showWindow);

    // The fax pages made from PDF, PostScript and EPS from now on: fine (196 lines per inch, as
    // the agent starts) or standard (98), coded CCITT G3 (as it starts) or G4. The virtual
    // printer makes its pages as its settings and the job ask.
    void SetPageFormat(bool fine, bool group4);

    // Converts source into the multi-page fax TIFF target (a Result). On any failure the target
    // is left as it was; the result is made in a private folder and renamed onto the target only
    // once it reads back as a fax TIFF. Setting *stop (from any thread) ends the conversion within
    // a fraction of a second: the converter and everything it started are killed, their files
    // removed with the private folder, and the answer is Stopped.
    int ConvertDoc(const QString& source, const QString& target, const std::atomic<bool>* stop = nullptr);

    // The programs found; empty when missing.
    QString Ghostscript() const { return m_strGhostscript; }
    QString Office() const { return m_strOffice; }

private:
    // Runs a converter in a process group of its own with its temporary files in work; false when
    // it fails, runs out of time or is stopped (then the whole group is killed).
    bool Run(const QString& program, const QStringList& arguments, const QString& work,
             const std::atomic<bool>* stop) const;
    // The LibreOffice profile of one conversion: the user's kept one while it is free (lock then
    // holds it) and safe, else one made afresh in work; empty when none can be made.
    static QString OfficeProfile(const QString& work, std::unique_ptr<QLockFile>& lock);
    // Office, text, HTML and RTF documents into a PDF in work; empty on failure.
    QString OfficeToPdf(const QString& document, const QString& work, const std::atomic<bool>* stop) const;
    bool PdfToFax(const QString& pages, const QString& output, const QString& work,
                  const std::atomic<bool>* stop) const;
    static bool StatePageTotals(const QString& path);
    // Pictures into fax pages, page by page; false when stopped.
    static bool PictureToFax(const QString& picture, const QString& output, const std::atomic<bool>* stop);
    // Whether every page is a fax page; false when stopped.
    static bool IsFaxTiff(const QString& path, const std::atomic<bool>* stop);

    QString m_strPrinter;
    int m_nTimeLimit = 0;
    bool m_bFine = true;
    bool m_bGroup4 = false;
    QString m_strGhostscript;
    QString m_strOffice;
};
