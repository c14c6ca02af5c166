#pragma once
// Answers a modal dialog that the code under test opens with exec(): act runs on the dialog once
// it is the active modal widget, from the dialog's own event loop.
#include <QApplication>
#include <QTimer>

#include <functional>

template <typename T>
void OnNextModal(std::function<void(T*)> act)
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
}
