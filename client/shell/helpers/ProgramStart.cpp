#include "ProgramStart.h"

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
