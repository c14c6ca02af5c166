// ToviFaxC, the fax client.
#include "CSingleInstance.h"
#include "CToviFaxCApp.h"
#include "CommandLineOptions.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    // Files are named from the folder this start was made in: a running client that takes the
    // command line over works in its own.
    CToviFaxCApp theApp(CommandLineText(AbsoluteFileArguments(QApplication::arguments().mid(1), QDir::currentPath())));
    const int code = theApp.InitInstance() ? QApplication::exec() : 0;
    const int exitCode = theApp.ExitInstance();
    return code != 0 ? code : exitCode;
}
