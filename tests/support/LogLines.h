#pragma once
// The lines the code under test says in the log (qDebug, qWarning ...) that contain a text, from
// the making of a LogLines to its end; each is still said as before.
#include <QString>
#include <QtGlobal>

class LogLines
{
public:
    explicit LogLines(const char* what)
    {
        s_what = QString::fromUtf8(what);
        s_count = 0;
        s_previous = qInstallMessageHandler(&Record);
    }
    ~LogLines() { qInstallMessageHandler(s_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    int Count() const { return s_count; }

private:
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(s_what))
            ++s_count;
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QString s_what;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};
