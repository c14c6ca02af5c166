#pragma once
// The client's file dialogs. Every open or save dialog goes through the one replaceable function
// here, so that a test answers it as it answers message boxes; by default it is Qt's modal file
// dialog over the owner.
#include <QString>

#include <functional>

class QWidget;

// owner, open (true) or save (false), Qt name filter ("All Files (*)"): the chosen path, empty
// when cancelled.
using FileDialogHandler = std::function<QString(QWidget* owner, bool bOpen, const QString& filter)>;

QString AppFileDialog(QWidget* owner, bool bOpen, const QString& filter);
// Puts handler in place of the dialog; an empty handler brings the dialog back.
void SetFileDialogHandler(FileDialogHandler handler);
