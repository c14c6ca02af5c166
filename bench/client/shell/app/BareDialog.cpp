// The yardstick of the start-up benchmark: the least a Qt program does to show a dialog. It
// reports as the client's child does, at the moment its dialog is shown, and closes it.
#include "ShownWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShownWatcher<QDialog> watcher;
    app.installEventFilter(&watcher);
    QDialog dialog;
    new QLabel(QStringLiteral("登录"), &dialog);
    dialog.exec();
    return 0;
}
