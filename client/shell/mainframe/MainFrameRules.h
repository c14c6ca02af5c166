#pragma once
// The main window's decisions as plain functions, so that a table test can check each of them
// without a window: what the close and minimise buttons do, when the notification icon exists,
// the texts of the status panes and of the command prompts.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ChStatus_s;

// What the close button (or the title bar's close command) does.
enum class CloseAction {
    AskCloseMode,   // General.CloseMode is 0: ask first, then decide again with the answer
    HideToTray,
    Close,
};
// closeMode is General.CloseMode; shift the state of the Shift key at that moment.
CloseAction DecideClose(int closeMode, bool shift);

// What the minimise button does: true hides the window to the tray instead of minimising.
bool MinimiseHidesToTray(int trayMinimise, bool shift);

// Whether the notification icon should exist.
bool TrayIconWanted(bool hiddenToTray, int trayMinimise, int closeMode);

// "本地时间: %d:%d:%d" / "服务器时间: %d:%d:%d" filled with the hour, minute and second of time
// (not zero-padded); an invalid time shows -1 in each place.
QString ClockText(const QString& format, const QDateTime& time);

// Pane 5: "[%d(%s)]-%s" with the channel id, the channel number and the state text.
QString ChannelStatusText(const ChStatus_s& status);

// The status-bar prompt of a command: the part of its text before the first line feed (no line
// feed: empty). The tooltip: the part after it with every '&' removed.
QString CommandPrompt(const QString& commandText);
QString CommandTooltip(const QString& commandText);

// The colours of the bars in each look (0 blue, 1 black, 2 aqua, 3 silver); invalid for any
// other style.
struct AppLookColours {
    QColor bar;
    QColor text;
};
AppLookColours AppLookOf(int style);

// The fax list's columns for a folder (topFolder its top-level folder): the inbox branch hides the
// sent count, and the voice-message folder also the pages and seals; the time column is titled
// "received" in the inbox and the fax hall, "sent" elsewhere.
struct FolderListColumns {
    bool hideSentCount;
    bool hidePagesAndSeal;
    unsigned int timeHeading;
};
FolderListColumns FolderListColumnsOf(int topFolder, int folder);

// A forwarded command line as the list of names it holds, in order: the text is cut at every
// separator outside double quotes, the quotes themselves go. A name in quotes is one name with its
// blanks (a start hands each of its arguments over that way), whether or not it names a file: the
// caller tells the user of those that name none.
QStringList SplitFileList(const QString& text, QChar separator = QLatin1Char(' '));

// The version the tray tip and the about box show.
constexpr const char* kProductVersion = "3.7.0.0130";

// The smallest size the main window may be dragged to.
constexpr int kMinFrameWidth = 600;
constexpr int kMinFrameHeight = 450;

// The text that tells a request of kind (its opcode) no window waited for was lost with its
// connection: unanswered, it left and the server may have carried it out; else none of it left.
// 0 for a kind whose loss is not told (the library asks it again).
unsigned int RequestLostText(int kind, bool unanswered);
