// A web page is handed to the desktop's opener; when it cannot open it, the user hears why.
#include "FakeProgram.h"
#include "MsgBox.h"
#include "TestPump.h"
#include "WebPage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each case has its own fake opener, box list and owner window, so a single run and at most one
// box are expected in each pass.
TEST(WebPageTest, TheOpenerGetsThePageAndItsFailureIsTold)
{
    const QString url = QStringLiteral("https://fax.example/register.php?a=1&b=$(x)");
    struct Case {
        const char* name;
        int exitStatus;   // -1: no opener at all
        QString shown;    // empty: nothing is said
    };
    // The last text is only the start of its message: the reason after it is not fixed here, so
    // that case is compared by prefix.
    const Case cases[] = {
        {"handed over", 0, QString()},
        {"no browser", 3,
         QStringLiteral("没有打开网页 %1。\n原因：xdg-open 没有找到可以打开网页的程序（浏览器）").arg(url)},
        {"the opener failed", 4, QStringLiteral("没有打开网页 %1。\n原因：xdg-open 结束时返回 4").arg(url)},
        {"no opener", -1, QStringLiteral("没有打开网页 %1。\n原因：xdg-open: ").arg(url)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeProgram opener(QStringLiteral("xdg-open"));
        ASSERT_TRUE(opener.IsValid());
        QStringList boxes;
        MsgBox::setHandler([&boxes](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes << text;
            return IDOK;
        });
        if (c.exitStatus < 0)
            opener.Remove();
        else
            opener.SetExitStatus(c.exitStatus);
        QWidget owner;
        OpenWebPage(&owner, url);
        // A removed opener can record no run, so waiting for one would only time out.
        if (c.exitStatus >= 0) {
            ASSERT_TRUE(PumpUntil([&opener] { return opener.Runs().size() == 1; }));
            EXPECT_EQ(opener.Runs()[0], QStringList{url}) << "one argument, never read by a shell";
        }
        if (c.shown.isEmpty()) {
            // Whatever is said is said before the opener's process goes.
            ASSERT_TRUE(PumpUntil([&owner] {
                // Outside a running event loop, ordinary event processing leaves objects given to
                // deleteLater alive. Sending the deletions here lets a finished process object
                // leave the owner, which the wait depends on.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return owner.findChildren<QProcess*>().isEmpty();
            }));
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_TRUE(PumpUntil([&boxes] { return !boxes.isEmpty(); }));
            // Stops the case before boxes[0] is read if the count is wrong, and shows that a
            // failure is told once.
            ASSERT_EQ(boxes.size(), 1);
            if (c.exitStatus < 0)
                EXPECT_TRUE(boxes[0].startsWith(c.shown)) << boxes[0].toStdString();
            else
                EXPECT_EQ(boxes[0], c.shown);
        }
        // The handler refers to this pass's box list, which is gone when the pass ends.
        MsgBox::setHandler({});
    }
}

} // namespace
