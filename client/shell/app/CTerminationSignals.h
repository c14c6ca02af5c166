#pragma once
// Ends the program in order when the system or the user asks it to stop (SIGTERM, SIGINT): the
// signal handler only writes the signal's number into a pipe, and the event loop reads it there
// and reports it, so that the shut-down (settings written, deciphered copies removed) runs where
// everything is safe to call. At most one object exists at a time; it puts the previous handlers
// back when it goes.
#include <QObject>
#include <memory>

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool IsInstalled() const { return m_notifier != nullptr; }
    // The first signal received, 0 while none came.
    int ReceivedSignal() const { return m_nSignal; }

signals:
    // Emitted once per signal received, from the event loop.
    void Received(int signalNumber);

private:
    void OnReadable();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_nSignal = 0;
};
