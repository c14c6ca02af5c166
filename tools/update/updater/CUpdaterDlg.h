#pragma once
// Updater's one window ("下载信息"): the overall and the current file's progress and which file of
// how many is being fetched. The update list is applied only when its detached signature verifies
// against the publisher's key pinned beside the programs; then every changed file is downloaded
// into the data folder, inflated, and put in place only when its content has the listed SHA-1.
// No download is longer than what the list allows (a zlib stream of the listed FileSize, or a
// fixed bound for the list and its signature), and no content longer than FileSize is inflated.
// An update of the program folder that was stopped half way (CUpdateJournal) is put back first.
#include "CUpdateList.h"

#include <QDialog>

#include <atomic>
#include <thread>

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

    // Downloads the list and its signature, checks them, reads the list. False with the id of the
    // message to show.
    bool FetchUpdateList(unsigned int& message);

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
    bool DownloadUpdateFile(const QString& newName);
    // Inflates a download over the program folder's file original when the result, at most size
    // bytes, has the listed digest and the name leads through no link. 0, or the id of the message
    // saying why the target was left as it was.
    unsigned int ApplyUpdateFile(const QString& download, const QString& original, const QString& hashValue, qint64 size);
    // From the worker: runs on the window's thread and waits for it.
    void Message(unsigned int id, const QString& argument, int icon);
    void StopAndClose();

    QString m_strProgramDir;
    CUpdateList m_list;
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
