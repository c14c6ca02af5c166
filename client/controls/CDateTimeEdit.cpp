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
    const QString before = lineEdit()->text();
    const int cursorBefore = lineEdit()->cursorPosition();
    const bool selectedBefore = lineEdit()->hasSelectedText();
    QDateTimeEdit::keyPressEvent(event);
    // A digit the field refused (a 7 after the 1 of a month) changed nothing: the next digit
    // starts the field under the cursor afresh instead of running on from the refused one.
    const bool refused = lineEdit()->text() == before && lineEdit()->cursorPosition() == cursorBefore
                         && lineEdit()->hasSelectedText() == selectedBefore;
    m_nTypedAt = digit && !refused ? lineEdit()->cursorPosition() : -1;
}
