#pragma once
// The file side of the compose pane: the list of source documents and the list of fax files to
// send. Convert turns documents into fax pages with the program's conversion agent under a
// progress window that keeps the compose window from input, Merge joins the fax files into the one file that is sent, and the current fax
// entry is what the window's preview shows. The plain files it makes (merged faxes, the working
// copy of an opened record) go with it.
#include "CWindowLoops.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class CFaxPreviewFrame;
class CToolBarList;
class QWidget;

class CFaxNewFiles {
public:
    // Converts a document into a fax TIFF; false when it cannot, with the string id of the reason
    // for the user in reasonId (the text is taken on the user-interface thread, where the language
    // may change). Called on a worker thread; it ends soon, with false, once stop is set.
    using DocConverter = std::function<bool(const QString& source, const QString& target,
                                            const std::atomic<bool>& stop, unsigned int& reasonId)>;
    // The program's conversion agent, set once it runs; without one nothing converts.
    static void SetDocConverter(DocConverter converter);

    // owner: the window that owns the messages; preview: the window's preview, null while it has
    // none.
    CFaxNewFiles(QWidget* owner, CToolBarList* sources, CToolBarList* faxes, std::function<CFaxPreviewFrame*()> preview);
    ~CFaxNewFiles();
    CFaxNewFiles(const CFaxNewFiles&) = delete;
    CFaxNewFiles& operator=(const CFaxNewFiles&) = delete;

    // The lists' buttons and captions; the fax list's merge button sends command nMergeID.
    void InitLists(int nMergeID);
    // Converts all source documents or the current one (asking when there are several); false
    // when nothing was to be converted, the user cancelled the question or the window closed
    // meanwhile. The other windows go on working; Cancel, the window closing or the program
    // ending stops the conversion (the document under way is abandoned, no other starts).
    bool Convert();
    // Joins the fax files into one new file of the user's send folder, which becomes the only
    // entry; false when nothing changed (no entry, a sound among them, a failing step).
    bool Merge();
    // Shows the current fax entry in the preview; false (and nothing shown) without one, when
    // its file is gone or the preview refuses it.
    bool ShowCurrent();
    // Adds a file handed to the window (the command line, another instance, the printer). A fax
    // file or a voice message goes to the fax list and is shown; one
    // in the private temporary folder becomes the window's own and is removed with it. Any other
    // file is a document: it goes to the source list and is converted, once the hand-over has
    // returned, as the user's Convert would convert it. A name that is no file goes to no list;
    // it, and a document that does not convert (with the converter's reason), are told once the
    // hand-over has returned: nothing else would show it. False when nothing was added.
    bool AddFile(const QString& path);
    // Adds the deciphered working copy of a stored fax file and shows it; false when it does not
    // decipher.
    bool AddStoredFile(const QString& storePath);
    // The pages of the fax file that is stored and sent (the list's one entry); 0 without one.
    int FilePages() const;
    // The list's first entry, empty without one; the number of entries.
    QString FirstFile() const;
    int FileCount() const;

private:
    // Converts the documents chosen and shows the last fax made; with bTellFailures, says which
    // did not convert and why. False when the window closed meanwhile.
    bool ConvertChosen(const QStringList& sources, CWindowLoops::Guard& loop, bool bTellFailures = false);
    // Converts the documents one after the other under the progress window; the index of the
    // last entry made, -1 when none. Each document that did not convert (not stopped) adds its
    // line, name and reason, to failures.
    int ConvertSources(const QStringList& sources, const QString& picDir, CWindowLoops::Guard& loop,
                       QStringList& failures);
    // Makes an entry of the fax list current and shows it.
    void ShowEntry(int nIndex);
    // The merge of the files into a new file of the user's send folder; empty when a step failed.
    QString MergeFiles(const QStringList& files) const;

    QWidget* m_pOwner;
    CToolBarList* m_wndSourceList;
    CToolBarList* m_wndFaxList;
    std::function<CFaxPreviewFrame*()> m_preview;
    // The deciphered working copy of the record the window was opened on.
    QString m_strWorkFile;
    // Merged faxes and handed-over private copies: the sent and saved faxes are enciphered
    // copies of them.
    QStringList m_arrPlainFiles;
};
