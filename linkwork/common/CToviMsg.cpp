/*
 * Shows message boxes. The ShowMsg forms differ in how they obtain text and caption; all end in
 * showOwned, which settles the owner and returns the box's answer.
 */
#include "CToviMsg.h"

#include "CParlance.h"
#include "RegisteredMainWnd.h"

#include <cstdarg>

namespace {

int showOwned(MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int type)
{
    return MsgBox::show(owner ? owner : GetRegisteredMainWnd(), text, caption, type);
}

} // namespace

int CToviMsg::ShowMsg(MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int type)
{
    return showOwned(owner, text, caption, type);
}

int CToviMsg::ShowMsg(MsgBox::Owner owner, int textId, int captionId, unsigned int type)
{
    return showOwned(owner, CParlance::GetResString(static_cast<unsigned int>(textId)),
                     CParlance::GetResString(static_cast<unsigned int>(captionId)), type);
}

// The format must stay the last named parameter, because va_start begins with the argument after
// it. A null format shows an empty text.
int CToviMsg::ShowMsg(MsgBox::Owner owner, unsigned int type, const QString& caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = format ? QString::vasprintf(format, args) : QString();
    va_end(args);
    return showOwned(owner, text, caption, type);
}
