#include "CDateTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

CDateTimeEdit::CDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent) {}

void CDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const bool digit = event->text().size() == 1 && event->text().at(0).isDigit();
    // A digit that does not go on from the last one starts the field under the cursor afresh;
    // one that does is added to what was typed.
    const bool goesOn = lineEdit()->cursorPosition() == m_nTypedAt;
    if (digit && !goesOn && !lineEdit()->hasSelectedText() && currentSection() != NoSection)
        setSelectedSection(currentSection());
    QDateTimeEdit::keyPressEvent(event);
    m_nTypedAt = digit ? lineEdit()->cursorPosition() : -1;
}
