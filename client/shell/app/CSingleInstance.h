#pragma once
// One running client per user and data folder. The first process holds a lock file; a second
// one finds the lock taken, hands its command line to the first through a local socket that only
// the same user can reach, and ends. The first listens from the moment it holds the lock; while
// it cannot take a command line yet (the user is still logging on) or may not any more (it is
// asking whether it may end), it holds each one back, and the later start waits for the outcome.
// Once the first has begun to end it takes nothing over any more: it answers that it is ending,
// and the later start waits until the lock is free and starts in its place. The image editor
// tells the running client through the same socket that it saved a fax.
//
// On the socket each message is a little-endian uint32 message number, a uint32 byte count and
// the bytes: 0x4A (a command line, UTF-16LE without a terminator) or 0x85F (a saved fax: the
// uint64 window token the editor was started with, 0 for the main window's preview). The first
// process answers the byte 1 once it handled the message, or the byte 2, without handling it,
// once it is ending (also to a start still waiting for an answer when it gives the lock up); to a
// command line it holds back it answers the byte 3 at once, and 1 or 2 later. Anything else ends
// the connection.
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock and the socket; DefaultKey() for the client.
    explicit CSingleInstance(const QString& key, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // "ToviFaxC-<user id>-<digest of the data folder>".
    static QString DefaultKey();

    // Takes the lock without waiting; false when another live process holds it or there is no
    // folder of the user's own to hold it in.
    bool TryAcquire();
    // Starts accepting hand-overs; false when the socket cannot be made.
    bool Listen();
    // Stops listening and gives the lock up.
    void Release();
    // From now on this process ends: what later starts hand over is answered ANSWER_ENDING and
    // not handled (also the command lines held back so far).
    void SetEnding();
    // From now on command lines are held back, answered ANSWER_HELD, until Resume or SetEnding.
    void Hold();
    // Hands the command lines held back on, in the order they came, and takes the next ones at
    // once.
    void Resume();

    // What became of a hand-over.
    enum class Handover {
        Handled,   // the first process took it
        Ending,    // the first process is ending (or went) and took nothing: start once its lock is free
        Nobody,    // no first process listens, or it did not answer within the time
    };
    // In a second process: hands cmdLine (possibly empty) to the first and waits for its answer;
    // held back, it waits without limit for the outcome.
    static Handover ForwardCommandLine(const QString& key, const QString& cmdLine, int timeoutMs = 5000);
    // Waits, without limit, until the process that holds the lock has given it up (at once when
    // nobody holds it); false when there is no folder for the lock.
    bool WaitForRelease();
    // From the image editor: the fax shown under token (0: in the main window) was saved; false
    // when no client listens or it does not answer within timeoutMs.
    static bool NotifyImageSaved(const QString& key, quint64 token, int timeoutMs = 5000);

    // The socket's path for key, in the user's runtime folder (or, without a private one, a
    // folder of the user's own in the cache folder); empty when no such folder can be had.
    static QString SocketPath(const QString& key);

    enum : quint32 { MSG_COPYDATA = 0x4A, MSG_FAXIMAGE_SAVED = 0x85F };
    enum : char { ANSWER_HANDLED = 1, ANSWER_ENDING = 2, ANSWER_HELD = 3 };

signals:
    // A second start handed over its command line (empty when it had none).
    void CommandLineReceived(const QString& cmdLine);
    // The image editor saved the fax it was started on with this token.
    void ImageSaved(quint64 token);

private:
    struct Peer;

    void OnNewConnection();
    // Reads what a peer sent; handles and answers its message once it is whole.
    void OnPeerReadable(Peer* peer);
    void ClosePeer(Peer* peer);
    // Handles one whole message; false for a message that is not understood.
    bool Dispatch(quint32 message, const QByteArray& bytes);
    // Hands the peer's whole message on, answers it and closes the connection.
    void Handle(Peer* peer);
    // The first process's answer byte, 0 when there was none. With bWaitHeld, an answer that
    // the message is held back is followed by the final answer, waited for without limit; a
    // connection that the first ends without a final answer gives ANSWER_ENDING (it went).
    static char Send(const QString& key, quint32 message, const QByteArray& bytes, int timeoutMs, bool bWaitHeld = false);

    QString m_key;
    QString m_lockPath;                         // empty without a folder of the user's own
    int m_lockFd = -1;                          // the lock file, locked, while held
    int m_listenFd = -1;
    QString m_socketPath;                       // the socket file while listening
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::vector<std::unique_ptr<Peer>> m_peers; // connections whose message is not yet handled
    bool m_bEnding = false;
    bool m_bHolding = false;
};

// The program's arguments (without the program name) as one command line: blank-separated, an
// argument holding blanks in double quotes (for an option "/X:value" only the value is quoted).
QString CommandLineText(const QStringList& arguments);
