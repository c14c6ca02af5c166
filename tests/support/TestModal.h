#pragma once
// Answers a modal dialog that the code under test opens with exec(): act runs on the dialog once
// it is the active modal widget, from the dialog's own event loop. The waiting timer is returned:
// it ends itself once it has acted, and a caller whose dialog may never come deletes it.
#include <QApplication>
#include <QTimer>

#include <functional>

template <typename T>
QTimer* OnNextModal(std::function<void(T*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
    return poll;
}
