#include "MsgBox.h"

#include <cstdio>
#include <mutex>

namespace MsgBox {

namespace {

std::mutex g_mutex;
Handler g_handler;

int writeToStderr(Owner, const QString& text, const QString& caption, unsigned int type)
{
    const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return defaultAnswer(type);
}

} // namespace

int defaultAnswer(unsigned int type)
{
    // A default button that the style does not have falls back to the first one.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDOK},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDYES},
        {IDRETRY, IDCANCEL, IDRETRY},
    };
    const unsigned int kind = type & MB_TYPEMASK;
    if (kind >= sizeof buttons / sizeof buttons[0])
        return IDOK;
    unsigned int index = (type & MB_DEFMASK) >> 8;
    if (index > 2)
        index = 0;
    return buttons[kind][index];
}

int show(Owner owner, const QString& text, const QString& caption, unsigned int type)
{
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    // Called outside the lock: a modal dialog runs an event loop that may show another box.
    if (handler)
        return handler(owner, text, caption, type);
    return writeToStderr(owner, text, caption, type);
}

Handler setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Handler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

} // namespace MsgBox
