// The client process that the start-up benchmark times: the client's own start-up (the same code
// as ToviFaxC, linked the same way, with nothing of the benchmark library), which prints the
// moment its log-on dialog is shown and then cancels it, so the process shuts down as after a
// cancelled log-on.
#include "CDlgLogIn.h"
#include "CToviFaxCApp.h"
#include "StartMarks.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Prints the time the log-on dialog is shown and cancels it.
class ShownWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<CDlgLogIn*>(watched)) {
                StartMarks::Print();
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    ShownWatcher watcher;
    app.installEventFilter(&watcher);
    CToviFaxCApp theApp(QString{});
    theApp.InitInstance();
    return theApp.ExitInstance();
}
