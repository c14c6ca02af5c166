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
// read each other's.
#include "CUpdateList.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <thread>

class CUpdateJournal;

class QLabel;
class QProgressBar;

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

    // Downloads the list and its signature into folder, checks them, reads the list and keeps a
    // copy of it in the data folder. False with the id of the message to show and, when a file
    // could not be written, the system's reason.
    bool FetchUpdateList(const QString& folder, unsigned int& message, QString& reason);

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
    void OnInitDialog();
    void StartWorker();
    void UpdateWorkerThread();
    // Downloads newName into folder; false with the id of the message saying why not (and the
    // system's reason when the file could not be written).
    bool DownloadUpdateFile(const QString& newName, const QString& folder, unsigned int& problem, QString& reason);
    // Inflates a download into staged, which must come to at most size bytes with the listed
    // digest; a new program (by its content) is made executable. 0, or the id of the message
    // saying what is wrong (and the system's reason when the file could not be written).
    unsigned int StageUpdateFile(const QString& download, const QString& staged, const QString& hashValue, qint64 size,
                                 QString& reason);
    // The program folder's update, once no other process updates it (the window is served
    // meanwhile); null when cancelled.
    std::unique_ptr<CUpdateJournal> HoldProgramDir();
    // A message's text, the reason on a line of its own when there is one.
    static QString WithReason(const QString& text, const QString& reason);
    // From the worker: runs on the window's thread and waits for it. The caption is the window's
    // title unless one is given.
    void Message(const QString& text, int icon, const QString& caption = QString());
    void StopAndClose();

    QString m_strProgramDir;
    // Held from before the comparison until the window closes.
    std::unique_ptr<CUpdateJournal> m_journal;
    // The update's own folder inside the program folder (the list, its signature, the downloads).
    QString m_strWorkDir;
    CUpdateList m_list;
    // The list's entries left out for their names.
    QStringList m_refused;
    qint64 m_nDone = 0;
    std::atomic<bool> m_bAbort{true};
    std::atomic<bool> m_bWorkerDone{true};
    std::thread m_worker;
    bool m_bStarted = false;
    bool m_bClosing = false;
    QProgressBar* m_pOverall = nullptr;
    QProgressBar* m_pFile = nullptr;
    QLabel* m_pCount = nullptr;
};
