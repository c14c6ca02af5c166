/*
 * Turns state numbers or codes into display texts and texts back into codes. Both directions use
 * one table of string ids, indexed by state.
 */
#include "FaxStateText.h"

#include "CommonText.h"
#include "UiString.h"

namespace {

constexpr int FolderSuccess = 19;
constexpr int FolderFailure = 20;
constexpr unsigned int TextSent = 1737;
constexpr unsigned int TextFailed = 1738;

// String ids of states 0 to 14; state 2 depends on the folder.
constexpr unsigned int StateTextIds[15] = {1725, 1726, 0, 1727, 1728, 1729, 1730, 1731,
                                           1732, 1733, 1734, 1735, 1736, TextSent, TextFailed};

} // namespace

QString GetFaxStateText(int state, int folderId)
{
    if (state == -1)
        return LoadUiString(1724);
    // State 2 must be settled before the table lookup, because its entry there is only a
    // placeholder.
    if (state == 2) {
        if (folderId == FolderSuccess)
            return LoadUiString(TextSent);
        if (folderId == FolderFailure)
            return LoadUiString(TextFailed);
        return QString();
    }
    if (state < 0 || state > 14)
        return QString();
    return LoadUiString(StateTextIds[state]);
}

QString GetFaxStateTextByCode(const QString& code, int folderId)
{
    // The folder matters only when the code reads as state 2.
    return GetFaxStateText(CodeToType(code), folderId);
}

QString GetFaxStateCode(const QString& text)
{
    // The loop runs upwards, so when two states share a text the lower one gives the code.
    for (int state = 0; state <= 14; state++)
        if (state != 2 && LoadUiString(StateTextIds[state]).compare(text, Qt::CaseInsensitive) == 0)
            return TypeToCode(state);
    return QString();
}
