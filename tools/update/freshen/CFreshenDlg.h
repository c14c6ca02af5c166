#pragma once
// Freshen's one window: a picture without caption showing how much of the package has been
// received, then how much of it has been unpacked. On its first showing it receives the
// package's size; a worker thread receives the kind and the bytes and applies them, and closes
// the window when it ends. Closing the window during the transfer closes the socket, which ends
// the transfer, and nothing is applied. A size that is refused (negative, over the limit, not
// received) closes the window after its message, so that the program ends. An archive for a
// program folder that cannot be written is refused before it is received; a package the disk
// refuses is named with the system's reason.
#include <udt/udt.h>

#include <QDialog>
#include <QPixmap>

#include <atomic>
#include <mutex>
#include <thread>

class CFreshenDlg : public QDialog {
    Q_OBJECT
public:
    CFreshenDlg(UDTSOCKET socket, const QString& programDir, QWidget* parent = nullptr);
    ~CFreshenDlg() override;

    // What the picture shows now (tests).
    int Position() const { return m_nPos; }
    int Maximum() const { return m_nMax; }
    QString StatusText() const;

protected:
    // Shows an error message; tests record it instead.
    virtual void ShowMessage(const QString& text);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void StartReceiveThread();
    void StopReceiveThread();
    void ReceiveUpdateThread();
    void SetStatusText(const QString& text);
    // From the worker, on this window's thread: shows the message (when not stopped) and closes.
    Q_INVOKABLE void OnWorkerDone(const QString& message);
    void ShowAbout();
    void DrawProgress(QPainter& painter);

    UDTSOCKET m_socket;
    QString m_strProgramDir;
    int32_t m_nSize = 0;
    QString m_strPackagePath; // the receiving file while it exists
    bool m_bFileOpen = false;
    std::atomic<bool> m_bReceiving{true};
    std::atomic<int> m_nEntry{0};
    std::atomic<int> m_nEntryCount{0};
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWorkerDone{true};
    bool m_bStarted = false;
    QPixmap m_background;
    QPixmap m_bar;
    int m_nMax = 0;
    int m_nPos = 0;
    QString m_strStatus;
    int m_nTimer = 0;
    mutable std::mutex m_lock;
};
