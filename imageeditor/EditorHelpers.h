#pragma once
// Helpers every part of the editor uses: its message box and its own string table.
#include <QString>

class QWidget;

// A message box owned by owner, else by the main frame, else by none; the box's answer. The
// style and answer numbers are those of MsgBox.h.
int EditorMessageBox(QWidget* owner, unsigned int type, const QString& text, const QString& caption);

// The editor's text of id; empty when the table has none.
QString ImageString(unsigned int id);
