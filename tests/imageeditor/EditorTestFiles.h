#pragma once
// Pages and boxes for the editor's tests.
#include "MsgBox.h"

#include <QImage>
#include <QString>
#include <QStringList>

// A white picture of the size written as PNG at path; false when it cannot be written.
bool WriteWhitePng(const QString& path, int width, int height);

// Records every message box instead of showing it, answering with answer; the previous handler
// comes back when the recorder goes.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK);
    ~BoxRecorder();
    QStringList texts;

private:
    MsgBox::Handler m_previous;
};
