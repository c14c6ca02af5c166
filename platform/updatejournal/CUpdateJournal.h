#pragma once
// An update of the program folder that a kill, a crash or a stopped machine cannot leave half
// done. The new files wait in a staging folder inside the program folder (".update-XXXXXX").
// Before the first of them moves in, a journal in the program folder names every step: the
// folders to make, the files that replace one and the files that are new. It is written, synced,
// and its folder synced. A replaced file first gets a second name in an aside folder
// (".replaced-XXXXXX", same relative place), then the new file is renamed over it, so no program
// file is ever missing. Removing the journal is the moment the update holds: whoever finds a
// journal (the next Freshen or Updater run, or the client as it starts) puts back what it names,
// and a staging or aside folder without a journal is a leftover that goes. The originals are
// never removed while one of them could not be put back. The journal carries a digest of its
// steps: one whose bytes changed is not acted on (a wrong name would delete an original).
// One process at a time works on a program folder: it holds a lock on the folder itself, which
// the system lets go when the process ends, however it ends.
#include <QString>
#include <QStringList>

#include <cerrno>
#include <vector>

class CUpdateJournal {
public:
    struct Outcome {
        bool ok = true;
        // Apply: the program folder's relative name that could not be put in place.
        QString failed;
        // What could not be brought back to its earlier state (a replaced original, a new file or
        // folder that could not be taken out, the journal that could not be removed), relative
        // to the program folder; the originals stay in the folder `originals`.
        QStringList notRestored;
        QString originals;
        // Apply refused before anything moved: the staged names that lead through a link of the
        // program folder (a link folder with nothing staged below it stands for itself), and the
        // staged names the journal keeps for its own (IsOwnName). failed is the first of them.
        QStringList throughLink;
        QStringList ownNames;
    };

    // The journal in the program folder.
    static QString JournalName();
    // Whether a name of the program folder is one the journal keeps for itself (the journal, the
    // one being written, a staging or aside folder, at the top of the folder): no update may
    // bring a file or folder of that name.
    static bool IsOwnName(const QString& relative);
    // The message that what an interrupted update moved could not all be put back: text with its
    // "%s" filled in order by the name that failed (only when the outcome has one), the names not
    // put back (joined by "、") and the folder that keeps the originals.
    static QString NotRestoredText(QString text, const Outcome& outcome);

    // Takes the program folder's lock: waits for another process that holds it, or gives up at
    // once (then nothing here touches the folder). A lock that cannot be taken for another reason
    // (no rights to open the folder, no folder, a file system without locks) is never waited for.
    CUpdateJournal(const QString& programDir, bool wait);
    // Removes a staging that was never applied; lets the lock go.
    ~CUpdateJournal();
    CUpdateJournal(const CUpdateJournal&) = delete;
    CUpdateJournal& operator=(const CUpdateJournal&) = delete;

    bool IsLocked() const { return m_lock >= 0; }
    // Not locked because another process holds the lock: another update of the folder runs.
    bool IsHeldElsewhere() const { return m_lockError == EWOULDBLOCK; }
    // Not locked for another reason: the system's words for it; empty otherwise.
    QString LockError() const;
    // Puts back what the journal of an interrupted update names, then removes what earlier
    // updates left. Not ok when something could not be put back (or the journal cannot be read):
    // then that journal and its folders stay for the next try.
    Outcome Recover();
    // Makes the staging and the aside folder; false when the program folder takes none (errno
    // then holds the system's reason, when it was the system that refused).
    bool Begin();
    // Where the new files go, under the names they take in the program folder.
    QString StagingDir() const;
    // A folder of the update's own (its downloads) inside the program folder, which goes with the
    // journal object, or as a leftover at the next start; empty when it cannot be made.
    QString MakeWorkDir();
    // Moves the staged files in. A replaced file's permissions pass to the file that replaces it
    // (a program stays one whatever the package says); a file that is a link is replaced itself,
    // never what it leads to. Refused before anything moves: a folder of the program folder that
    // is a link (it would lead the files elsewhere), a folder where a file should go, a name the
    // journal keeps for itself. When a move fails, everything moved is put back.
    Outcome Apply();

    // Recover for a program's start; does nothing while another process updates the folder.
    static Outcome RecoverProgramDir(const QString& programDir);

private:
    struct Step {
        enum Kind { Folder, Replace, Add } kind;
        QString name;
    };
    struct Journal {
        QString staging;
        QString aside;
        std::vector<Step> steps;
    };

    QString Path(const QString& relative) const;
    bool WriteJournal(const Journal& journal);
    // The journal's text: whole, with its digest (or of the first form, which had none).
    static bool ReadJournal(const QByteArray& text, Journal& journal);
    bool Run(const Step& step, const Journal& journal);
    Outcome PutBack(const Journal& journal);
    // Makes the state on disk stay, then removes the journal and the staging and aside folders;
    // false when the journal stays.
    bool Finish(const Journal& journal);
    void RemoveLeftovers(const QStringList& keep);

    QString m_strProgramDir;
    int m_lock = -1;
    int m_lockError = 0; // errno of the open or the lock that failed
    QString m_staging;
    QString m_aside;
    QString m_work;
    bool m_bSettled = true; // false from Begin until the staging was applied or put back
};
