#pragma once
// The field tests of the contact and account forms. Both run on the text in the wire code page
// (CWcsMbsConvert), one character per byte, so a Chinese character counts as its two bytes, and
// the whole text must match. Texts are taken as typed, never trimmed.
#include <QString>

#include <initializer_list>

class QWidget;

// The first field of a form that fails: its message and the control to focus; 0 when all pass.
struct FieldFault {
    unsigned int messageId = 0;
    int focusId = 0;
};
// One test of a form's field, and what the form says when it fails.
struct FieldCheck {
    bool passes;
    unsigned int messageId;
    int focusId;
};
// The first check that fails, in the order given.
FieldFault FirstFault(std::initializer_list<FieldCheck> checks);

// Only the digits 0 to 9, at least one.
bool IsDigitsText(const QString& text);
// The e-mail pattern of the forms, exactly as it has always been: its classes hold the letter w
// (not word characters) and the dot before the top-level part matches any byte.
bool IsEmailText(const QString& text);
// Empty, or as the test says.
bool IsEmptyOrDigits(const QString& text);
bool IsEmptyOrEmail(const QString& text);
// Between 1 and 20 UTF-16 characters.
bool IsNameLength(const QString& text);
constexpr int kMaxFieldLength = 20;

// A form's refusal: the message (caption 1647, warning icon) owned by the form, the focus to the
// offending control. %d in the message becomes 20.
void RefuseField(QWidget* form, unsigned int messageId, QWidget* focus);
