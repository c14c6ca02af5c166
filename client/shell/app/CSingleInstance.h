#pragma once
// One running client per data folder. The first process holds a lock file in the data folder
// itself ("ToviFaxC.lock"), so every start on that folder meets it, whatever its session or
// runtime folder; the file names the holder and its local socket. A second start finds the lock
// taken, hands its command line to the first through that socket, which only the same user can
// reach, and ends. The first listens from the moment it holds the lock; while it cannot take a
// command line yet (the user is still logging on) or may not any more (it is asking whether it
// may end), it holds each one back, and the later start waits for the outcome. Once the first has
// begun to end it takes nothing over any more: it answers that it is ending, and the later start
// waits until the lock is free and starts in its place. The image editor tells the running client
// through the same socket that it saved a fax.
//
// The lock file holds three lines, each ended by '\n': the holder's process id, the name of the
// computer it runs on, and the path of its socket (the last only while it listens). The socket
// lies in the holder's private runtime folder under a name of its own, so a long data folder
// path never meets the limit of a socket's address, and no later holder takes over the name.
//
// On the socket each message is a little-endian uint32 message number, a uint32 byte count and
// the bytes: 0x4A (a command line, UTF-16LE without a terminator) or 0x85F (a saved fax: the
// uint64 window token the editor was started with, 0 for the main window's preview). Messages
// follow each other on a connection, each answered in turn: the byte 1 once it is handled, or the
// byte 2, without handling it, once the first is ending (also to a start still waiting for an
// answer when it gives the lock up); to a command line it holds back it answers the byte 3 at
// once, and 1 or 2 later. A message not understood ends the connection.
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // folder is the data folder the lock guards; DefaultFolder() for the client.
    explicit CSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The client's data folder.
    static QString DefaultFolder();
    // The lock file's name inside the data folder.
    static QString LockFileName() { return QStringLiteral("ToviFaxC.lock"); }

    // Takes the lock without waiting, making the data folder when it is missing; false when
    // another live process holds it, or when it cannot be taken at all (Failure() then says why).
    bool TryAcquire();
    // The system's words for why the last TryAcquire could not take the lock at all; empty when
    // it was taken, or only held by another process.
    QString Failure() const { return m_strFailure; }
    // Starts accepting hand-overs and names the socket in the lock file; false without the lock,
    // or when the socket cannot be made.
    bool Listen();
    // Gives the lock up, then stops listening: a start in between is still answered.
    void Release();
    // From now on this process ends: what later starts hand over is answered ANSWER_ENDING and
    // not handled (also the command lines held back so far).
    void SetEnding();
    // From now on command lines are held back, answered ANSWER_HELD, until Resume or SetEnding.
    void Hold();
    // Hands the command lines held back on, in the order they came, and takes the next ones at
    // once.
    void Resume();

    // Who holds the lock, as its lock file says.
    struct Holder {
        qint64 pid = 0;  // 0: the file names nobody (yet)
        QString host;
        QString socket;  // empty while it does not listen
        // The holder runs on this computer: its socket can be reached.
        bool IsHere() const;
    };
    static Holder ReadHolder(const QString& folder);

    // What became of a hand-over.
    enum class Handover {
        Handled,   // the first process took it
        Ending,    // the first process is ending (or went) and took nothing: start once its lock is free
        Nobody,    // no first process listens, or it did not answer within the time
    };
    // In a second process: hands cmdLine (possibly empty) to the first and waits for its answer;
    // held back, it waits without limit for the outcome.
    static Handover ForwardCommandLine(const QString& folder, const QString& cmdLine, int timeoutMs = 5000);

    // What a start became.
    enum class Start {
        First,       // this process holds the lock
        HandedOver,  // the running client took the command line
        Unanswered,  // another process holds the lock and took nothing (Holder() says which)
        NoLock,      // the lock cannot be taken at all (Failure() says why)
    };
    // A start's way: takes the lock, or hands cmdLine over to its holder; a holder that is ending
    // is waited for, and so is one whose lock file does not name it yet.
    Start StartOrHandOver(const QString& cmdLine, int timeoutMs = 5000);
    // The holder the last StartOrHandOver met.
    const Holder& LastHolder() const { return m_holder; }

    // Waits, without limit, until the process that holds the lock has given it up (at once when
    // nobody holds it); false when the lock file cannot be opened.
    bool WaitForRelease();
    // From the image editor: the fax shown under token (0: in the main window) was saved; false
    // when no client listens or it does not answer within timeoutMs.
    static bool NotifyImageSaved(const QString& folder, quint64 token, int timeoutMs = 5000);

    // The socket of the client that holds the lock of folder, as its lock file names it; empty
    // when none is named.
    static QString SocketPath(const QString& folder);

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
    // Reads what a peer sent and takes the whole messages in it.
    void OnPeerReadable(Peer* peer);
    // Handles and answers the whole messages at the front of what the peer sent, in order; the
    // rest waits for more bytes.
    void TakeMessages(Peer* peer);
    bool IsOpen(quint64 serial) const;
    void ClosePeer(Peer* peer);
    // Handles one whole message; false for a message that is not understood.
    bool Dispatch(quint32 message, const QByteArray& bytes);
    // Writes the holder's lines into the lock file.
    bool WriteHolder();
    // The first process's answer byte, 0 when there was none. With bWaitHeld, an answer that
    // the message is held back is followed by the final answer, waited for without limit; a
    // connection that the first ends without a final answer gives ANSWER_ENDING (it went).
    static char Send(const QString& socketPath, quint32 message, const QByteArray& bytes, int timeoutMs,
                     bool bWaitHeld = false);

    QString m_folder;
    QString m_lockPath;
    QString m_strFailure;
    int m_lockFd = -1;                          // the lock file, locked, while held
    int m_listenFd = -1;
    QString m_socketPath;                       // the socket file while listening
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    std::vector<std::unique_ptr<Peer>> m_peers; // open connections
    quint64 m_nextSerial = 1;
    Holder m_holder;
    bool m_bEnding = false;
    bool m_bHolding = false;
};

// The program's arguments (without the program name) as one command line: blank-separated, an
// argument holding blanks in double quotes (for an option "/X:value" only the value is quoted).
QString CommandLineText(const QStringList& arguments);
