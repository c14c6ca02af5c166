/*
 * Checks how message box requests are put together, without opening a window. The fixture installs
 * a handler in MsgBox, so a call to CToviMsg::ShowMsg ends in the recorder, which stores owner,
 * text, caption and type and answers IDYES. The tests then read the stored calls in the order they
 * were made. Handler and registered main window are shared by the process, so the fixture resets
 * both around each test.
 */
#include "CParlance.h"
#include "CToviMsg.h"
#include "RegisteredMainWnd.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Call {
    MsgBox::Owner owner;
    QString text;
    QString caption;
    unsigned int type;
};

// Answers every box with a fixed result and records what it was asked.
class MsgRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegisteredMainWnd(0);
        // The handler captures this, so it must be taken out again before the fixture is
        // destroyed; TearDown does that by putting the previous one back.
        m_previous = MsgBox::setHandler([this](MsgBox::Owner owner, const QString& text, const QString& caption,
                                               unsigned int type) {
            calls.push_back({owner, text, caption, type});
            return IDYES;
        });
    }
    void TearDown() override
    {
        MsgBox::setHandler(m_previous);
        SetRegisteredMainWnd(0);
    }

    std::vector<Call> calls;

private:
    MsgBox::Handler m_previous;
};

} // namespace

TEST_F(MsgRecorder, OwnerIsTheGivenWindowElseTheMainWindowElseNone)
{
    // IDYES comes from the recorder, which shows that ShowMsg passes the handler's answer on to
    // its caller.
    EXPECT_EQ(CToviMsg::ShowMsg(0, QStringLiteral("t"), QStringLiteral("c"), MB_YESNO), IDYES);
    SetRegisteredMainWnd(77);
    CToviMsg::ShowMsg(0, QStringLiteral("t"), QStringLiteral("c"), MB_OK);
    CToviMsg::ShowMsg(5, QStringLiteral("t"), QStringLiteral("c"), MB_OK);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].owner, 0u);
    EXPECT_EQ(calls[0].type, MB_YESNO);
    EXPECT_EQ(calls[1].owner, 77u);
    EXPECT_EQ(calls[2].owner, 5u);
}

TEST_F(MsgRecorder, TextsByIdComeFromTheLibraryTable)
{
    EXPECT_EQ(CParlance::GetResString(1647), QString::fromUtf16(u"提示"));
    EXPECT_TRUE(CParlance::GetResString(4000000000u).isEmpty());
    CToviMsg::ShowMsg(0, 1647, 1647, MB_ICONWARNING);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QString::fromUtf16(u"提示"));
    EXPECT_EQ(calls[0].caption, QString::fromUtf16(u"提示"));
    EXPECT_EQ(calls[0].type, MB_ICONWARNING);
}

TEST_F(MsgRecorder, FormattedText)
{
    const QString name = QString::fromUtf16(u"张三");
    // In this overload the type comes before the caption. %ls reads the UTF-16 units that
    // name.utf16() points to, so name has to stay alive and unchanged during the call.
    CToviMsg::ShowMsg(0, MB_OK | MB_ICONERROR, QStringLiteral("cap"), "%ls: %d pages, %s", name.utf16(), 3, "done");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QString::fromUtf16(u"张三: 3 pages, done"));
    EXPECT_EQ(calls[0].caption, "cap");
    EXPECT_EQ(calls[0].type, MB_OK | MB_ICONERROR);
}
