/*
 * Checks which button MsgBox answers with when no window is shown. With no handler installed, show
 * writes to stderr and returns the default button of the style; with one installed, the handler's
 * result is the answer. The handler outlives the call that sets it, so the test that installs one
 * takes it out again, and the stderr test needs none to be installed.
 */
#include "MsgBox.h"

#include <gtest/gtest.h>
#include <vector>

TEST(MsgBox, DefaultAnswerIsTheStylesDefaultButton)
{
    struct Case {
        unsigned int type;
        int answer;
    };
    // A default button the box does not have falls back to the first: MB_OKCANCEL has two, so
    // MB_DEFBUTTON3 gives IDOK. 0xE is none of the button sets above and gives IDOK too.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {0xE, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MsgBox::defaultAnswer(c.type), c.answer);
    }
}

TEST(MsgBox, WithoutHandlerTheTextGoesToStderrAndTheDefaultIsAnswered)
{
    testing::internal::CaptureStderr();
    const int answer = MsgBox::show(0, QString::fromUtf16(u"连接失败"), QStringLiteral("ToviFax"), MB_YESNO | MB_DEFBUTTON2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDNO);
    EXPECT_NE(err.find("ToviFax"), std::string::npos);
}

TEST(MsgBox, InstalledHandlerSeesEveryCallAndAnswers)
{
    struct Call {
        MsgBox::Owner owner;
        QString text;
        QString caption;
        unsigned int type;
    };
    std::vector<Call> calls;
    MsgBox::Handler previous = MsgBox::setHandler([&](MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int type) {
        calls.push_back({owner, text, caption, type});
        // The style's default would be IDOK, so an IDCANCEL from show can only come from here.
        return IDCANCEL;
    });
    EXPECT_FALSE(previous);
    EXPECT_EQ(MsgBox::show(42, "text", "caption", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 42u);
    EXPECT_EQ(calls[0].text, "text");
    EXPECT_EQ(calls[0].caption, "caption");
    EXPECT_EQ(calls[0].type, MB_OKCANCEL | MB_ICONWARNING);

    // The handler captures the local calls by reference, so it must be out before this test
    // returns.
    MsgBox::Handler mine = MsgBox::setHandler(MsgBox::Handler());
    EXPECT_TRUE(mine);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MsgBox::show(0, "again", "", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls.size(), 1u);
}
