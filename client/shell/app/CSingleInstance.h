#pragma once
// One running client per user and data folder. The first process holds a lock file; a second
// one finds the lock taken, hands its command line to the first through a local socket that only
// the same user can reach, and ends. The first accepts hand-overs only once it listens (from its
// main window on); before that a second start finds nobody to hand over to.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // key names the lock and the socket; DefaultKey() for the client.
    explicit CSingleInstance(const QString& key, QObject* parent = nullptr);
    ~CSingleInstance() override;

    // "ToviFaxC-<user id>-<digest of the data folder>".
    static QString DefaultKey();

    // Takes the lock without waiting; false when another live process holds it.
    bool TryAcquire();
    // Starts accepting hand-overs; false when the socket cannot be made.
    bool Listen();
    // Stops listening and gives the lock up.
    void Release();

    // In a second process: hands cmdLine (possibly empty) to the first and waits until it was
    // handled; false when no first process listens or it does not answer within timeoutMs.
    static bool ForwardCommandLine(const QString& key, const QString& cmdLine, int timeoutMs = 5000);

signals:
    // A second start handed over its command line (empty when it had none).
    void CommandLineReceived(const QString& cmdLine);

private:
    void OnNewConnection();

    QString m_key;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

// The program's arguments (without the program name) as one command line: blank-separated, an
// argument holding blanks in double quotes (for an option "/X:value" only the value is quoted).
QString CommandLineText(const QStringList& arguments);
