/*
 * Writes white test pictures and captures message boxes.
 */
#include "EditorTestFiles.h"

bool WriteWhitePng(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image.save(path, "PNG");
}

BoxRecorder::BoxRecorder(int answer)
{
    // The handler keeps this, so the recorder must not move.
    m_previous = MsgBox::setHandler([this, answer](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
        texts.append(text);
        return answer;
    });
}

BoxRecorder::~BoxRecorder()
{
    // Nested recorders must end innermost first.
    MsgBox::setHandler(m_previous);
}
