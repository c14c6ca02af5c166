/*
 * Tests single form fields and reports the first failure of a form. The digit and e-mail tests go
 * through one byte conversion and one match, while the length test works on the text itself. A
 * form lists its tests for FirstFault and passes the fault it gets to RefuseField.
 */
#include "FieldChecks.h"

#include "AppMessageBox.h"
#include "CWcsMbsConvert.h"
#include "MsgBox.h"
#include "UiString.h"

#include <QRegularExpression>
#include <QWidget>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;

// The bytes of the text in the wire code page, each as one Latin-1 character.
QString ByteText(const QString& text)
{
    // When the conversion yields no bytes the text becomes empty, which neither pattern matches,
    // so the field fails.
    const CWcsMbsConvert convert(text);
    const char* bytes = convert.GetMBuf();
    return bytes ? QString::fromLatin1(bytes) : QString();
}

bool MatchesWhole(const QRegularExpression& pattern, const QString& text)
{
    return pattern.match(ByteText(text)).hasMatch();
}

} // namespace

bool IsDigitsText(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]+\\z"));
    return MatchesWhole(digits, text);
}

bool IsEmailText(const QString& text)
{
    static const QRegularExpression email(QStringLiteral(
        "^([0-9a-zA-Z]([-.w]*[0-9a-zA-Z])*@(([0-9a-zA-Z])+([-w]*[0-9a-zA-Z])*.)+[a-zA-Z]{2,9})$"));
    return MatchesWhole(email, text);
}

bool IsEmptyOrDigits(const QString& text)
{
    return text.isEmpty() || IsDigitsText(text);
}

bool IsEmptyOrEmail(const QString& text)
{
    return text.isEmpty() || IsEmailText(text);
}

bool IsNameLength(const QString& text)
{
    return !text.isEmpty() && text.size() <= kMaxFieldLength;
}

FieldFault FirstFault(std::initializer_list<FieldCheck> checks)
{
    // The tests have all run by now, as the list holds their results; the order decides only which
    // failure is reported.
    for (const FieldCheck& check : checks)
        if (!check.passes)
            return {check.messageId, check.focusId};
    return {};
}

void RefuseField(QWidget* form, unsigned int messageId, QWidget* focus)
{
    const QString text = LoadUiString(messageId).replace(QLatin1String("%d"), QString::number(kMaxFieldLength));
    AppMessageBox(form, text, LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    if (focus)
        focus->setFocus();
}
