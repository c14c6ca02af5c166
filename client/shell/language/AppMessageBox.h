#pragma once
// The client's message boxes. Every box goes through the one replaceable function of the message
// layer (MsgBox::setHandler), so that a test answers it; InstallAppMessageBox puts the real
// dialog there.
#include "MsgBox.h"

#include <QString>

class QWidget;

// Shows text under caption with the style flags (MB_...), owned by owner, or by the registered
// main window when owner is null, or by no window when there is none; the button chosen (IDOK...).
int AppMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned int flags);
// The same with text and caption by string id (LoadUiString).
int AppMessageBox(QWidget* owner, unsigned int textId, unsigned int captionId, unsigned int flags);

// Makes MsgBox::show display a modal QMessageBox over the owner's widget, unless a function was
// installed before (a test's, which answers the boxes itself).
void InstallAppMessageBox();
