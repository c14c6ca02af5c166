#pragma once
// What the timed programs of the start-up benchmark install on their application: the moment a
// dialog of the given class is shown is printed (StartMarks) and the dialog is cancelled, so the
// program shuts down as after a cancelled dialog.
#include "StartMarks.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>

template <class Dialog>
class ShownWatcher : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<Dialog*>(watched)) {
                StartMarks::Print();
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};
