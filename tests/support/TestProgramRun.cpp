#include "TestProgramRun.h"

#include "TestPump.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString LogPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("boxes.log"));
}

} // namespace

bool TestProgramRun::Run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QFile::remove(LogPath(m_dir));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(TOVIFAX_TEST_PLUGIN_DIR));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("answerboxes:") + LogPath(m_dir));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    const bool ended = PumpUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList TestProgramRun::Boxes() const
{
    QFile log(LogPath(m_dir));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
