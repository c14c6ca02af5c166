#include "DatabaseRefusal.h"

#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "UiString.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr unsigned int kCaption = 1647;
constexpr unsigned int IDS_CHANGE_REFUSED = 40421;
constexpr unsigned int IDS_NO_SPACE = 40422;
constexpr unsigned int IDS_FOLDER_UNMADE = 40424;

} // namespace

QString DatabaseRefusalReason()
{
    QString why;
    const QString unmade = CClientDBManager::UnmadeUserFolder(&why);
    if (CClientDBManager::LastErrorIsNoSpace()) {
        // The folder the database lies in, or would lie in when its folder could not be made.
        const QString folder = unmade.isEmpty() ? QFileInfo(CClientDBManager::m_strDBPath).absolutePath() : unmade;
        return FillUiText(LoadUiString(IDS_NO_SPACE), {QDir::toNativeSeparators(folder)});
    }
    if (!unmade.isEmpty())
        return FillUiText(LoadUiString(IDS_FOLDER_UNMADE), {QDir::toNativeSeparators(unmade), why});
    return CClientDBManager::LastErrorText();
}

void WarnDatabaseRefusal(QWidget* owner, unsigned int textId)
{
    WarnDatabaseRefusal(owner, textId, DatabaseRefusalReason());
}

void WarnDatabaseRefusal(QWidget* owner, unsigned int textId, const QString& reason)
{
    const QString text = LoadUiString(textId);
    // A text that has always read as it does keeps its words; the reason then goes below it.
    const QString shown =
        text.contains(QLatin1String("%s")) ? FillUiText(text, {reason}) : WithReason(text, reason);
    AppMessageBox(owner, shown, LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
}

void WarnChangeRefused(QWidget* owner)
{
    WarnDatabaseRefusal(owner, IDS_CHANGE_REFUSED);
}
