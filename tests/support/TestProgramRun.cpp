/*
 * Starts a child program with an environment that loads the answering plugin, pumps the test's
 * event loop until it ends, and reads the plugin's log afterwards. Start must come before Wait,
 * and the next Start deletes the log that Boxes reads.
 */
#include "TestProgramRun.h"

#include "TestPump.h"

#include <QFile>
#include <QProcessEnvironment>

namespace {

QString LogPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("boxes.log"));
}

} // namespace

bool TestProgramRun::Run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    return Start(program, arguments) && Wait(timeoutMs);
}

bool TestProgramRun::Start(const QString& program, const QStringList& arguments)
{
    QFile::remove(LogPath(m_dir));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TOVIFAX_TEST_PLUGIN_DIR));
    // Qt takes what follows the colon as the plugin's parameter, which hands it the log path.
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("answerboxes:") + LogPath(m_dir));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(program, arguments);
    return m_process.waitForStarted();
}

bool TestProgramRun::Wait(int timeoutMs)
{
    const bool ended = PumpUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        m_process.kill();
        // Waits for the killed process to be gone, so that m_process can be started again.
        m_process.waitForFinished();
    }
    // The exit code means nothing after a crash, so the exit status is checked first.
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QStringList TestProgramRun::Boxes() const
{
    QFile log(LogPath(m_dir));
    // A run that left no log gives an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
