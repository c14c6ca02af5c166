#pragma once
// Whether a window shows its texts whole: every visible label, check box, radio button, push
// button, group box title, list header section and list cell is wide enough for its text in the
// widget's own font, no label or box runs into a sibling control or lies against its window's
// edge. A stretched last column of a list may be narrower than its longest cell (it fills what is
// left).
#include <QString>

class QWidget;

// One line per text that does not fit ("<kind> <text>: needs N px, has M"), empty when all do.
QString CutTextReport(const QWidget* window);
