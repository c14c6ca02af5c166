// The yardstick of the start-up benchmark: the least a Qt program does to show a dialog. It
// reports as the client's child does, at the moment its dialog is shown, and closes it.
#include "StartMarks.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

class ShownWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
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
    ShownWatcher watcher;
    app.installEventFilter(&watcher);
    QDialog dialog;
    new QLabel(QStringLiteral("登录"), &dialog);
    dialog.exec();
    return 0;
}
