#pragma once
// The nested event loops a window runs for itself: its questions and dialogs, and the conversion
// it waits for. One rule holds for all of them: the window is never freed while one runs. Closed
// meanwhile, the window hides and leaves its lists at once, the work its loops wait for is asked to
// stop, and the window is freed once its last loop has returned. Each loop is run under a Guard,
// and the code after it asks the guard whether to go on with the window's work.
#include <QObject>

#include <atomic>

class QWidget;

class CWindowLoops : public QObject {
    Q_OBJECT
public:
    // Held for the run of one loop of widget's window.
    class Guard {
    public:
        explicit Guard(QWidget* widget);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // The window closed: nothing more is done for it.
        bool Closed() const { return m_loops->m_bClosed; }
        // The work under way is to stop (the window closed, or the user stopped it); the flag is
        // read by the threads that do the work.
        bool Stopped() const { return m_loops->m_bStop; }
        const std::atomic<bool>& StopFlag() const { return m_loops->m_bStop; }
        void Stop() { m_loops->Stop(); }
        CWindowLoops* Loops() const { return m_loops; }

    private:
        CWindowLoops* m_loops;
    };

    // The loops of widget's window; null when it has run none yet.
    static CWindowLoops* Find(const QWidget* widget);
    // Whether a loop of widget's window runs.
    static bool IsRunning(const QWidget* widget);
    // Asks the work of the running loops to stop.
    void Stop();
    // The window is closed while a loop runs: its work stops, and with bFree the window is freed
    // once the last loop has returned (the caller keeps it from being freed sooner).
    void Close(bool bFree);

signals:
    // The work of the running loops was asked to stop (it has not stopped yet).
    void Stopping();

private:
    explicit CWindowLoops(QWidget* window);

    QWidget* m_pWindow;
    int m_nRunning = 0;
    bool m_bClosed = false;
    bool m_bFree = false;
    std::atomic<bool> m_bStop{false};
};
