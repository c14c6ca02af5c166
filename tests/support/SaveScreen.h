#pragma once
// Saves a widget's picture as <build folder>/screens/<name>.png, so that every window and control
// can be looked at without a display. Name: the class name, or "<ClassName>-<state>".
#include <QString>

class QWidget;

// Lays the widget out and paints it first; returns false when the file could not be written.
bool SaveScreen(QWidget* widget, const QString& name);
