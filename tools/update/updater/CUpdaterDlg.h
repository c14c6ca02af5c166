#pragma once
// Updater's one window ("下载信息"): the overall and the current file's progress and which file of
// how many is being fetched. The update list is applied only when its detached signature verifies
// against the publisher's key pinned beside the programs; then every changed file is downloaded,
// inflated into the staging folder of an update of the program folder (CUpdateJournal) and
// checked against the listed SHA-1; only when every one of them is whole do they all go into
// place, under the journal, so that a kill at any moment leaves the folder all old or all new
// after the next start of Updater, Freshen or the client. No download is longer than what the
// list allows (a zlib stream of the listed FileSize, or a fixed bound for the list and its
// signature), and no content longer than FileSize is inflated. The window takes the program
// folder's lock first (waiting for another update of the folder) and holds it to its end: an
// update that was stopped half way is put back under it before the folder is compared with the
// list, and no other process changes the folder between the comparison and the files going in.
// The list and its signature are fetched into the update's own folder, so that two runs never
// read each other's. The window's steps (the lock, the list, the downloads) follow each other by
// signals, with no wait of their own: a cancel lands in one place, ends the run there and says
// nothing more, and a step that comes after it finds the window closing. Once the files begin to
// go into place a cancel no longer stops them: the window stays to their end and says what came
// of the update. Only another update's lock of the program folder is waited for; a lock that
// cannot be had at all is named with its reason.
#include "CHttpGet.h"
#include "CUpdateList.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

class CUpdateJournal;

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CUpdaterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUpdaterDlg(const QString& programDir, QWidget* parent = nullptr);
    ~CUpdaterDlg() override;

    // The update web server's address (the [Update] ServerUrl setting).
    void SetServerUrl(const QString& serverUrl);
    int OverallProgress() const;
    int FileProgress() const;
    QString CountText() const;
    bool IsWorking() const { return m_worker.joinable() && !m_bWorkerDone; }

signals:
    // From the thread that fetched the list and its signature, as its last act.
    void ListFetched();
    // From the worker, as its last act.
    void UpdaterDone();

public slots:
    // Enter: starts the downloads when none runs; never closes the window.
    void accept() override;
    // Cancel: stops the worker, then closes.
    void reject() override;

protected:
    // Shows a message box (icon: QMessageBox::Icon); tests record it.
    virtual void ShowMessage(const QString& text, const QString& caption, int icon);
    virtual void SetCountText(const QString& text);
    void showEvent(QShowEvent* event) override;

private:
    // The window's steps, each started by the end of the one before; a cancel at any of them
    // ends the run in StopAndClose, and the steps still to come find the window closing.
    void OnInitDialog();
    // Takes the program folder's lock, or tries again shortly while another update holds it.
    void HoldProgramDir();
    void OnProgramDirHeld();
    // Downloads the list and its signature into the update's own folder, off the window's thread.
    void FetchUpdateList();
    // Checks them, reads the list and keeps a copy of it in the data folder; then the downloads.
    void OnListFetched();
    void StartWorker();
    void UpdateWorkerThread();
    void OnUpdaterDone();
    // What a file counts for in the overall bar.
    quint64 Weight(const QString& newName) const;
    // Downloads newName into folder; false with the id of the message saying why not (and the
    // system's reason when the file could not be written).
    bool DownloadUpdateFile(const QString& newName, const QString& folder, unsigned int& problem, QString& reason);
    // Inflates a download into staged, which must come to at most size bytes with the listed
    // digest; a new program (by its content) is made executable. 0, or the id of the message
    // saying what is wrong (and the system's reason when the file could not be written).
    unsigned int StageUpdateFile(const QString& download, const QString& staged, const QString& hashValue, qint64 size,
                                 QString& reason);
    // A message's text, the reason on a line of its own when there is one.
    static QString WithReason(const QString& text, const QString& reason);
    // Message 108 for the program folder refused with the system's error number error: the
    // folder, the reason and the advice that fits it.
    QString ProgramDirRefused(int error) const;
    // A file's reason as it is shown: the system's reason with the advice for it when it is one.
    static QString WithAdvice(const QString& reason);
    void Say(const QString& text, int icon) { ShowMessage(text, windowTitle(), icon); }
    // Stops the thread that runs, if one does: it never waits for the window, and sees the abort
    // flag within one block or one look at a silent server.
    void StopWorker();
    void StopAndClose();

    QString m_strProgramDir;
    // Held from before the comparison until the window closes.
    std::unique_ptr<CUpdateJournal> m_journal;
    // Tries the program folder's lock again while another update holds it.
    QTimer* m_pHoldTimer = nullptr;
    // The update's own folder inside the program folder (the list, its signature, the downloads).
    QString m_strWorkDir;
    QByteArray m_publisherKey;
    CUpdateList m_list;
    // The list's entries left out for their names.
    QStringList m_refused;
    // How the fetch of the list and its signature ended, and why a file of it was not written.
    CHttpGet::Result m_listResult = CHttpGet::Result::Failed;
    CHttpGet::Result m_signatureResult = CHttpGet::Result::Failed;
    QString m_strFetchReason;
    // What the worker has to say at its end (empty: nothing), with its icon and caption.
    QString m_strOutcome;
    int m_nOutcomeIcon = 0;
    QString m_strOutcomeCaption;
    // The overall bar: the weight of the files downloaded so far, and of every file to download.
    quint64 m_nDone = 0;
    quint64 m_nWeightTotal = 0;
    bool m_bEqualWeights = false;
    std::atomic<bool> m_bAbort{true};
    // Whether a cancel still stops the run: it does until the worker begins to put the files in
    // place; the one of the two that comes first decides.
    enum Stage { kStageRunning, kStageApplying, kStageCancelled };
    std::atomic<int> m_nStage{kStageRunning};
    // A cancel came while the files went into place.
    bool m_bCancelledLate = false;
    std::atomic<bool> m_bWorkerDone{true};
    // The fetch of the list, then the downloads.
    std::thread m_worker;
    bool m_bStarted = false;
    bool m_bClosing = false;
    QProgressBar* m_pOverall = nullptr;
    QProgressBar* m_pFile = nullptr;
    QLabel* m_pCount = nullptr;
    QPushButton* m_pCancel = nullptr;
};
