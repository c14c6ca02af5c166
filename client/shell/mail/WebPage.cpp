/*
 * Hands a url to xdg-open and, when the run's callback comes, builds a reason from the exit code
 * and shows it in a warning box.
 */
#include "WebPage.h"

#include "AppMessageBox.h"
#include "ProgramStart.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_PAGE_NOT_OPENED = 40541;
constexpr unsigned int IDS_NO_BROWSER = 40542;
constexpr unsigned int IDS_OPENER_FAILED = 40543;
// xdg-open's code for "no program to open it with".
constexpr int kNoTool = 3;
const QString kOpener = QStringLiteral("xdg-open");

} // namespace

void OpenWebPage(QWidget* owner, const QString& url)
{
    // The owner may close before the callback comes; the guarded pointer is then null and the box
    // has no owner.
    const QPointer<QWidget> window(owner);
    QObject* keeper = owner ? static_cast<QObject*>(owner) : QCoreApplication::instance();
    RunDesktopTool(keeper, kOpener, {url}, [window, url](int exitCode, const QString& error) {
        QString reason;
        if (exitCode < 0)
            reason = QStringLiteral("%1: %2").arg(kOpener, error);
        else if (exitCode == kNoTool)
            reason = LoadUiString(IDS_NO_BROWSER).arg(kOpener);
        else
            reason = LoadUiString(IDS_OPENER_FAILED).arg(kOpener).arg(exitCode);
        // Both values go into one arg call: with two calls, a %2F in the url would be taken for
        // the place of the reason.
        AppMessageBox(window, LoadUiString(IDS_PAGE_NOT_OPENED).arg(url, reason), LoadUiString(IDS_CAPTION),
                      MB_OK | MB_ICONWARNING);
    });
}
