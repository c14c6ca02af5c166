/*
 * Passes message boxes on to MsgBox and text lookups to the string table, keeping no state of its
 * own between calls.
 */
#include "EditorHelpers.h"

#include "CMainFrame.h"
#include "MsgBox.h"
#include "ToviImageStringTable.h"

#include <QWidget>

int EditorMessageBox(QWidget* owner, unsigned int type, const QString& text, const QString& caption)
{
    if (!owner)
        owner = CMainFrame::Instance();
    return MsgBox::show(MsgBox::Owner(owner), text, caption, type);
}

QString ImageString(unsigned int id)
{
    return ToviImageStringTable().text(id);
}
