// The client's password windows in a program with no cipher module beside it (although the build
// has one): each says which part of the installation is missing, in the user's language, instead
// of an unknown user, an unsendable password or a code page that cannot hold it; nothing is sent.
#include "CDlgBadgeChgPsd.h"
#include "CDlgBadgePsd.h"
#include "CDlgLogIn.h"
#include "CPreferences.h"
#include "CServer.h"
#include "DialogBuilder.h"
#include "LazyLibrary.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "TestFaxServer.h"
#include "TestPump.h"
#include "UiString.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const char* const kMissing = "程序安装不完整：缺少加密模块（tovifax_crypto.so）。请重新安装本程序。";

// Before any test: modules are looked for beside this program, as an installed program looks for
// them, and not in the build's module folder the other tests use.
class BesideTheProgram : public ::testing::Environment {
public:
    void SetUp() override { LazyLibrary::SetModuleFolder(QCoreApplication::applicationDirPath()); }
};
const auto* const kBeside = ::testing::AddGlobalTestEnvironment(new BesideTheProgram);

class MissingCipherModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogBuilder::SetTextSource(LoadUiString);
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            m_boxes.append(text);
            return IDOK;
        });
        // No language folder beside the test: the default-language notice is not what is tested.
        GetPreferences();
        m_boxes.clear();
        ASSERT_EQ(InitLinkwork(), 1);
        StartSendProc();
        CreateConnect(u"127.0.0.1", m_server.Port());
        ASSERT_TRUE(PumpUntil([] { return IsConnected() != 0; }));
    }
    void TearDown() override
    {
        StopSendProc();
        CloseConnect();
        UnInitLinkwork();
        DeletePreferences();
        MsgBox::setHandler(nullptr);
    }

    template <typename T>
    static T* Item(QWidget* dialog, int id)
    {
        return dialog->findChild<T*>(QString::number(id));
    }

    TestFaxServer m_server;
    QStringList m_boxes;
};

TEST_F(MissingCipherModuleTest, LogOnOnlineAndOfflineNamesTheMissingModule)
{
    CDlgLogIn dialog;
    dialog.show();
    auto* mode = Item<QComboBox>(&dialog, 1005);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        mode->setCurrentIndex(index);
        emit mode->activated(index);
        m_boxes.clear();
        Item<QComboBox>(&dialog, 1002)->setEditText(QStringLiteral("alice"));
        Item<QLineEdit>(&dialog, 1003)->setText(QStringLiteral("pw"));
        QTest::mouseClick(Item<QPushButton>(&dialog, IDOK), Qt::LeftButton);
        EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8(kMissing)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(CServer::m_bLogin);
    }
    QTest::qWait(50);
    for (const auto& frame : m_server.Frames())
        EXPECT_NE(frame.opcode, 129);
}

TEST_F(MissingCipherModuleTest, SealPasswordPromptAndChangeNameTheMissingModule)
{
    CDlgBadgePsd prompt;
    prompt.show();
    Item<QLineEdit>(&prompt, 1247)->setText(QStringLiteral("secret"));
    prompt.OnOK();
    EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8(kMissing)});
    EXPECT_NE(prompt.result(), QDialog::Accepted);

    m_boxes.clear();
    CDlgBadgeChgPsd change(QStringLiteral("0123456789abcdef0123456789abcdef"));
    change.show();
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_OLD)->setText(QStringLiteral("old"));
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_NEW)->setText(QStringLiteral("new"));
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_REPEAT)->setText(QStringLiteral("new"));
    QTest::mouseClick(Item<QPushButton>(&change, IDOK), Qt::LeftButton);
    EXPECT_EQ(m_boxes, QStringList{QString::fromUtf8(kMissing)});
    EXPECT_NE(change.result(), QDialog::Accepted);
}

} // namespace
