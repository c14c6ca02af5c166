/*
 * Filters the application's events, logs a message box as it is shown and queues the click that
 * closes it, so the program's own call gets its answer.
 */
#include "MessageBoxAnswerer.h"

#include <QPushButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

MessageBoxAnswerer::MessageBoxAnswerer(const QString& logPath) : m_logPath(logPath)
{
    // A filter on the application object sees the events of all objects in the main thread, so no
    // box has to be registered.
    QCoreApplication::instance()->installEventFilter(this);
}

bool MessageBoxAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr;
    if (!box)
        return false;
    QString text = box->text();
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QFile log(m_logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((box->windowTitle() + QLatin1Char('|') + text + QLatin1Char('\n')).toUtf8());
    // Pressed once the box's own event loop runs.
    QPointer<QMessageBox> shown(box);
    // The box is also the context of the queued call, so the call is dropped if the box is
    // destroyed first.
    QMetaObject::invokeMethod(
        box,
        [shown] {
            if (!shown || !shown->isVisible())
                return;
            QAbstractButton* button = shown->defaultButton();
            if (!button && !shown->buttons().isEmpty())
                button = shown->buttons().first();
            if (button)
                button->click();
        },
        Qt::QueuedConnection);
    // False lets the box handle its Show event as usual.
    return false;
}
