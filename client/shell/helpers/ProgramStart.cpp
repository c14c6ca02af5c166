/*
 * Launches other programs in two ways: a detached start that reports only whether it began, and a
 * watched QProcess whose bad end reaches a callback. StartProgram asks one function object shared
 * by the whole process before using the real start, while RunDesktopTool never consults it and
 * needs a running event loop to deliver its result.
 */
#include "ProgramStart.h"

#include "SystemReason.h"

#include <QProcess>

namespace {

std::function<bool(const QString&, const QStringList&)>& Starter()
{
    static std::function<bool(const QString&, const QStringList&)> starter;
    return starter;
}

} // namespace

bool StartProgram(const QString& program, const QStringList& arguments)
{
    if (Starter())
        return Starter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}

void SetProgramStarter(std::function<bool(const QString& program, const QStringList& arguments)> starter)
{
    Starter() = std::move(starter);
}

void RunDesktopTool(QObject* owner, const QString& program, const QStringList& arguments,
                    std::function<void(int exitCode, const QString& error)> failed)
{
    auto* tool = new QProcess(owner);
    // No pipes: the program it starts may outlive this process, and must not die writing to a
    // pipe no one reads.
    tool->setProcessChannelMode(QProcess::ForwardedChannels);
    tool->setStandardInputFile(QProcess::nullDevice());
    // A crash raises errorOccurred too, but finished follows it; only a failed start has no
    // finished. Taking just that case here keeps failed to a single call.
    QObject::connect(tool, &QProcess::errorOccurred, tool, [tool, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        tool->deleteLater();
        failed(-1, FileReason(tool->errorString()));
    });
    QObject::connect(tool, &QProcess::finished, tool, [tool, failed](int code, QProcess::ExitStatus status) {
        tool->deleteLater();
        if (status != QProcess::NormalExit)
            failed(-1, FileReason(tool->errorString()));
        else if (code != 0)
            failed(code, QString());
    });
    tool->start(program, arguments);
}
