#pragma once
// Widgets as window handles of the message layer: a widget that receives numbered messages, or
// that owns a message box shown through the replaceable message-box function, gets a handle,
// and the handle leads back to the widget for as long as it lives.
#include "WndMessages.h"

class QWidget;

// Registers widget as a message target with handler; the registration ends with the widget.
WndHandle RegisterWidgetWnd(QWidget* widget, MsgHandler handler);
// The widget's handle, registering it (with a handler that answers 0) when it has none; 0 for null.
WndHandle WidgetWnd(QWidget* widget);
// The live widget of a handle; null for 0, an unknown handle or a widget that is gone.
QWidget* WndWidget(WndHandle handle);
