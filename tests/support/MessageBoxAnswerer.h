#pragma once
// Stands in for the user at a program's message boxes: each box that is shown is written to the
// log as one line "caption|text" (UTF-8, line ends inside written as "\n"), then its default
// button is pressed (the first button when none is the default), as Enter would.
#include <QObject>
#include <QString>

class MessageBoxAnswerer : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxAnswerer(const QString& logPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_logPath;
};
