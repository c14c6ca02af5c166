// The registration form against the test fax server: its checks in order, the 162 request's
// record, and the server's answers.
#include "CDlgRegister.h"
#include "CServer.h"
#include "CTransCheckBox.h"
#include "CommonDigest.h"
#include "FieldFaultCases.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "Packet.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "TestAccountSession.h"
#include "TestPump.h"
#include "UiString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace TestAccountMessages;

// Drives CDlgRegister through its real controls. Clicks on OK send 162 requests to the test
// server, Reply feeds an answer back through the forward hook, and message boxes are collected in
// boxes instead of being answered by hand.
class RegisterTest : public AccountSessionTest {
protected:
    void SetUp() override
    {
        AccountSessionTest::SetUp();
        // Nobody is logged on yet.
        CServer::SetUserInfo(UserInfo_s(), true);
        // Stands in for the window that receives connection messages. The registration reply goes
        // to the dialog's static handler with the handle of the asking window; other messages are
        // dropped here.
        forward = [](unsigned int msg, const void* packet, WndHandle asker) {
            if (msg == WM_LW_REGISTERREPLY)
                CDlgRegister::ForwardReply(static_cast<const Packet*>(packet), asker);
        };
    }
    // Controls carry their numeric id as object name, so 1056 is looked up as "1056". An id that
    // is not on the form gives null, which the callers do not check.
    static QLineEdit* Edit(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    static void ClickOk(QWidget* dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    }
    // Fills just the log-on name, the password twice and the name. That is enough to pass the
    // checks, because the remaining boxes may stay empty.
    static void FillValid(QWidget* dialog)
    {
        Edit(dialog, 1056)->setText(QString(40, u'n'));
        Edit(dialog, 1058)->setText(u"Secret"_qs);
        Edit(dialog, 1219)->setText(u"Secret"_qs);
        Edit(dialog, 1059)->setText(u"Dave"_qs);
    }
    // The form asks as it stands, and the server has the request.
    void AskRegistration(QWidget* form)
    {
        // Counted before the click, so the wait is for one request more than before and the helper
        // can be used repeatedly in a test. A failed ASSERT leaves only this helper, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const size_t asked = Received(162).size();
        ClickOk(form);
        ASSERT_TRUE(WaitForRequests(162, asked + 1));
    }
};

TEST_F(RegisterTest, FieldChecksInOrder)
{
    // The baseline has to pass by itself (message id 0), otherwise a fault reported for a case
    // below could come from the baseline.
    RegisterFields good;
    good.loginId = u"d"_qs;
    good.password = u"pw"_qs;
    good.repeat = u"pw"_qs;
    good.name = u"Dave"_qs;
    EXPECT_EQ(CheckRegisterFields(good).messageId, 0u);
    // Each row gives the field to break, the bad value, the expected message and the box at fault.
    // The repeat is compared with case, "PW" against "pw", and its fault points at the first
    // password box, 1058, not at 1219.
    const FieldFaultCase<RegisterFields> cases[] = {
        {&RegisterFields::loginId, QString(), 1777, 1056},
        {&RegisterFields::password, QString(21, u'p'), 1778, 1058},
        {&RegisterFields::repeat, u"PW"_qs, 1779, 1058},
        {&RegisterFields::name, QString(), 1780, 1059},
        {&RegisterFields::msn, u"m"_qs, 1781, 1070},
        {&RegisterFields::officeTel, u"1 2"_qs, 1782, 1064},
        {&RegisterFields::officeExt, u"x"_qs, 1783, 1065},
        {&RegisterFields::email, u"e@"_qs, 1784, 1068},
        {&RegisterFields::mobile, u"13a"_qs, 1785, 1066},
        {&RegisterFields::areaCode, u"0-1"_qs, 1786, 1078},
    };
    ExpectFaultsInOrder(good, cases, CheckRegisterFields);
}

TEST_F(RegisterTest, SendsTheFormAsAUserRecordOfDefaults)
{
    CDlgRegister form;
    form.show();
    EXPECT_EQ(form.windowTitle(), LoadUiString(1636));
    EXPECT_EQ(Edit(&form, 1058)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(&form, 1219)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.findChild<QComboBox*>(u"1161"_qs)->count(), 32);
    SaveScreen(&form, u"CDlgRegister"_qs);
    EXPECT_EQ(CutTextReport(&form).toStdString(), "");

    FillValid(&form);
    // Differs from the password only in the case of the first letter. The form must stop with
    // message 1779 and move the focus to 1058.
    Edit(&form, 1219)->setText(u"secret"_qs);
    ClickOk(&form);
    EXPECT_EQ(boxes, QStringList{Box(1779)});
    EXPECT_EQ(form.focusWidget(), Edit(&form, 1058));

    boxes.clear();
    Edit(&form, 1219)->setText(u"Secret"_qs);
    auto* faxToMail = form.findChild<CTransCheckBox*>(u"1139"_qs);
    QTest::mouseClick(faxToMail, Qt::LeftButton);
    EXPECT_EQ(faxToMail->GetCheck(), 1);
    ClickOk(&form);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_TRUE(WaitForRequests(162, 1));
    const auto record = DecodeUserRequest(Received(162).front().body);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Find(49)->text, std::string(40, 'n')) << "no upper limit on the log-on name";
    // Field 50 carries the MD5 digest of the password as typed, while the name in field 51 goes as
    // plain text.
    EXPECT_EQ(record->Find(50)->text, MD5String(u"Secret"_qs).toStdString());
    EXPECT_EQ(record->Find(51)->text, "Dave");
    EXPECT_EQ(record->Find(48)->value, 0u) << "the defaults of a user record";
    EXPECT_EQ(record->Find(61)->value, 1u);
    EXPECT_EQ(record->Find(76)->value, 1u) << "a fresh record is enabled";
    EXPECT_EQ(record->Find(69)->text, "");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(RegisterTest, RefusalsKeepTheFormAndAnyOtherAnswerEndsIt)
{
    CDlgRegister form;
    form.show();
    FillValid(&form);
    ASSERT_NO_FATAL_FAILURE(AskRegistration(&form));
    // Answer codes 9 and 10 have a message each. The boxes are not cleared between these answers,
    // so the later checks look at the last one only.
    Reply(162, RegisterReply(9));
    EXPECT_EQ(boxes, QStringList{Box(1788)});
    EXPECT_EQ(Edit(&form, 1059)->text(), u"Dave"_qs) << "every typed value stays";
    EXPECT_EQ(Edit(&form, 1058)->text(), u"Secret"_qs);
    ASSERT_NO_FATAL_FAILURE(AskRegistration(&form));
    Reply(162, RegisterReply(10));
    EXPECT_EQ(boxes.last(), Box(1789));
    EXPECT_TRUE(form.isVisible());
    ASSERT_NO_FATAL_FAILURE(AskRegistration(&form));
    // An empty body carries no answer code at all. It gets its own message and leaves the form
    // open for another attempt.
    Reply(162, {});
    EXPECT_EQ(boxes.last(), Box(40361));
    EXPECT_TRUE(form.isVisible());

    // Cleared so that the next comparison proves that success shows exactly one box.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(AskRegistration(&form));
    Reply(162, RegisterReply(0));
    EXPECT_EQ(boxes, QStringList{Box(1787, 0x40)});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(Edit(&form, 1058)->text().isEmpty()) << "no typed password outlives the form";

    // Not connected: said first, nothing sent.
    CloseConnect();
    // Left blank on purpose: with a connection the empty log-on name would give 1777, so 1758
    // shows that the connection is checked before the fields.
    CDlgRegister offline;
    offline.show();
    ClickOk(&offline);
    EXPECT_EQ(boxes.last(), Box(1758));
}

} // namespace
