#pragma once
// The look of an alert pop-up: its background gradient, border and text colours. A pop-up takes
// its style when it is made and may be given another one later.
#include <QColor>

struct CAlertStyle {
    QColor backgroundTop = QColor(227, 239, 255);
    QColor backgroundBottom = QColor(175, 210, 255);
    QColor border = QColor(101, 147, 207);
    QColor text = QColor(21, 66, 139);
    QColor link = QColor(0, 51, 153);
};
