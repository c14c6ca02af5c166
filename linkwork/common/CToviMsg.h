#pragma once
// The library's message boxes. Each is modal on the calling thread and returns the box's answer
// (IDOK, IDYES, ...). A zero owner means the registered main window, or no owner when none is
// registered. The box itself is whatever MsgBox::setHandler installed.
#include "MsgBox.h"

#include <QString>

class CToviMsg {
public:
    static int ShowMsg(MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int type);
    // Text and caption by string id (CParlance::GetResString).
    static int ShowMsg(MsgBox::Owner owner, int textId, int captionId, unsigned int type);
    // The text is formatted printf-style as QString::asprintf does: the format is UTF-8, and a
    // UTF-16 text is passed as %ls with QString::utf16(), which is why the compiler's printf
    // check (it takes %ls for wchar_t) is not asked for.
    static int ShowMsg(MsgBox::Owner owner, unsigned int type, const QString& caption, const char* format, ...);
};
