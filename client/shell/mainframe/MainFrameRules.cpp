/*
 * Turns settings, key states, channel records and command lines into actions, texts, colours and
 * column choices. The functions work from their arguments and keep no state between calls. Where
 * nothing matches, the lookups return a neutral value the caller can test: an empty string,
 * invalid colours or 0.
 */
#include "MainFrameRules.h"

#include "Records.h"
#include "SystemFolders.h"
#include "UiString.h"


CloseAction DecideClose(int closeMode, bool shift)
{
    // Tested before Shift, so mode 0 asks even with the key held. Shift matters for mode 2 only: 2
    // with Shift closes.
    if (closeMode == 0)
        return CloseAction::AskCloseMode;
    if (closeMode == 2 && !shift)
        return CloseAction::HideToTray;
    return CloseAction::Close;
}

bool MinimiseHidesToTray(int trayMinimise, bool shift)
{
    // Shift reverses the setting: 1 with Shift minimises normally, 0 with Shift hides.
    return (trayMinimise != 0) != shift;
}

bool TrayIconWanted(bool hiddenToTray, int trayMinimise, int closeMode)
{
    // hiddenToTray covers a window hidden by Shift while neither setting wants an icon; without it
    // that window would be hidden with no icon shown.
    return hiddenToTray || trayMinimise != 0 || closeMode == 2;
}

QString ClockText(const QString& format, const QDateTime& time)
{
    const bool ok = time.isValid();
    const QTime t = time.time();
    return FillUiText(format, {QString::number(ok ? t.hour() : -1), QString::number(ok ? t.minute() : -1),
                               QString::number(ok ? t.second() : -1)});
}

QString ChannelStatusText(const ChStatus_s& status)
{
    // Both texts go in through one arg call, so a "%3" inside the channel number is not taken for
    // a place marker.
    return QStringLiteral("[%1(%2)]-%3").arg(status.ChID).arg(status.ChNumber, status.ChStatus);
}

QString CommandPrompt(const QString& commandText)
{
    const qsizetype at = commandText.indexOf(QLatin1Char('\n'));
    return at < 0 ? QString() : commandText.left(at);
}

QString CommandTooltip(const QString& commandText)
{
    const qsizetype at = commandText.indexOf(QLatin1Char('\n'));
    if (at < 0)
        return QString();
    // Only the first line feed divides: "Send a fax\n&Send" gives "Send", and later line feeds
    // stay in the tip.
    QString tip = commandText.mid(at + 1);
    return tip.remove(QLatin1Char('&'));
}

AppLookColours AppLookOf(int style)
{
    switch (style) {
    case 0: return {QColor(191, 219, 255), QColor(21, 66, 139)};
    case 1: return {QColor(83, 83, 83), QColor(255, 255, 255)};
    case 2: return {QColor(197, 212, 223), QColor(22, 56, 88)};
    case 3: return {QColor(221, 224, 230), QColor(60, 60, 60)};
    default: return {QColor(), QColor()};
    }
}

FolderListColumns FolderListColumnsOf(int topFolder, int folder)
{
    // The fields start uninitialised, so each one has to be assigned below.
    FolderListColumns columns;
    columns.hideSentCount = topFolder == SystemFolder::Inbox;
    columns.hidePagesAndSeal = topFolder == SystemFolder::Inbox && folder == SystemFolder::VoiceMessages;
    columns.timeHeading = topFolder == SystemFolder::Inbox || topFolder == SystemFolder::FaxHall ? 1719 : 1718;
    return columns;
}

QStringList SplitFileList(const QString& text, QChar separator)
{
    QStringList names;
    QString name;
    bool quoted = false;
    const auto take = [&names, &name] {
        // Blank names are dropped, so doubled separators add nothing. The trimming also strips
        // outer blanks that stood inside quotes.
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
        name.clear();
    };
    for (const QChar c : text) {
        // A quote only toggles the state: a.tif "b c.tif" gives a.tif and b c.tif, and an unclosed
        // quote keeps the rest as one name.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == separator && !quoted)
            take();
        else
            name += c;
    }
    // The last name has no separator after it to store it.
    take();
    return names;
}

unsigned int RequestLostText(int kind, bool unanswered)
{
    struct Told {
        int kind;
        unsigned int notSent;
        unsigned int unanswered;
    };
    // A cancel or a cut from the hall may be done on the server while nothing here shows it: the
    // user hears where to look. A fetch by transaction id may have brought part of its faxes:
    // given again, it brings the rest.
    static constexpr Told kTold[] = {
        {156, 40629, 40630},   // 取消发送
        {167, 40631, 40632},   // 剪切 from the hall
        {168, 40633, 40633},   // 复制 from the hall
        {187, 40636, 40636},   // faxes by transaction id
        {191, 40637, 40637},   // a fax's result by transaction id
    };
    for (const Told& told : kTold)
        if (told.kind == kind)
            return unanswered ? told.unanswered : told.notSent;
    return 0;
}
