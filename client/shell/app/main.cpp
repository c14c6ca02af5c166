// ToviFaxC, the fax client.
#include "CToviFaxCApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    CToviFaxCApp theApp(CommandLineText(QApplication::arguments().mid(1)));
    const int code = theApp.InitInstance() ? QApplication::exec() : 0;
    const int exitCode = theApp.ExitInstance();
    return code != 0 ? code : exitCode;
}
