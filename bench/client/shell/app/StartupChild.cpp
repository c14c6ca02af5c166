// The client process that the start-up benchmark times: the client's own start-up (the same code
// as ToviFaxC, linked the same way, with nothing of the benchmark library), which prints the
// moment its log-on dialog is shown and then cancels it, so the process shuts down as after a
// cancelled log-on.
#include "CDlgLogIn.h"
#include "CToviFaxCApp.h"
#include "ShownWatcher.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    ShownWatcher<CDlgLogIn> watcher;
    app.installEventFilter(&watcher);
    CToviFaxCApp theApp(QString{});
    theApp.InitInstance();
    return theApp.ExitInstance();
}
