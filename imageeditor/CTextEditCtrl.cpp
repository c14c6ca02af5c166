/*
 * Sets up a plain text editor on a white ground, recolours its text on request and turns Esc into
 * the Cancelled signal.
 */
#include "CTextEditCtrl.h"

#include "BgrColor.h"

#include <QKeyEvent>

CTextEditCtrl::CTextEditCtrl(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("1003"));
    SetTextColor(0);
}

void CTextEditCtrl::SetTextColor(uint32_t color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(RgbOfColor(color)));
    setPalette(palette);
    viewport()->update();
}

void CTextEditCtrl::keyPressEvent(QKeyEvent* event)
{
    // Returning here keeps Esc from QPlainTextEdit; other keys edit as usual.
    if (event->key() == Qt::Key_Escape) {
        emit Cancelled();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
