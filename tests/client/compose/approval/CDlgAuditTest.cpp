// The history entry dialog: what it shows, and that nothing in it can be changed.
#include "CDlgAudit.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "UiString.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

// Fills the dialog's members by hand, shows it, and reads the result back from the child widgets.
// Each widget is found by its object name, which is its control number written as text. The values
// are set before show() and compared once the window is exposed. Agreed and sealed get different
// values, so two swapped check boxes would fail the test.
TEST(CDlgAuditTest, SealedButNotAgreedTicksOnlySealedAndNothingCanBeChanged)
{
    // Set before the dialog is constructed, since its title and check box captions are compared
    // with LoadUiString texts below.
    DialogBuilder::SetTextSource(LoadUiString);
    CDlgAudit dialog;
    dialog.m_strName = QStringLiteral("张三");
    dialog.m_strKind = LoadUiString(1954);
    dialog.m_nStep = 2;
    dialog.m_bAgreed = 0;
    dialog.m_bSealed = 1;
    dialog.m_strBadgeName = QStringLiteral("财务章");
    dialog.m_strDate = QStringLiteral("2026-03-07 11:00");
    dialog.m_strRemark = QStringLiteral("价格不对");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), LoadUiString(1621));
    auto* agreed = dialog.findChild<QCheckBox*>(QStringLiteral("1255"));
    auto* sealed = dialog.findChild<QCheckBox*>(QStringLiteral("1256"));
    ASSERT_TRUE(agreed && sealed);
    EXPECT_EQ(agreed->text(), LoadUiString(1339));
    EXPECT_EQ(sealed->text(), LoadUiString(1340));
    EXPECT_FALSE(agreed->isChecked());
    EXPECT_TRUE(sealed->isChecked());
    EXPECT_FALSE(agreed->isEnabled());
    EXPECT_FALSE(sealed->isEnabled());
    // Qt gives a disabled check box no clicks. The ticked box is the one clicked, because a click
    // that got through would clear it.
    QTest::mouseClick(sealed, Qt::LeftButton);
    EXPECT_TRUE(sealed->isChecked());

    const std::pair<int, QString> shown[] = {{CDlgAudit::IDC_NAME, QStringLiteral("张三")},
                                             {CDlgAudit::IDC_KIND, LoadUiString(1954)},
                                             {CDlgAudit::IDC_STEP, QStringLiteral("2")},
                                             {CDlgAudit::IDC_BADGE_NAME, QStringLiteral("财务章")},
                                             {CDlgAudit::IDC_DATE, QStringLiteral("2026-03-07 11:00")}};
    // The step is a number in the dialog but text on screen: m_nStep 2 must read "2". A failed
    // lookup prints the control number.
    for (const auto& [id, text] : shown) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
        ASSERT_TRUE(edit) << id;
        EXPECT_EQ(edit->text(), text);
        EXPECT_TRUE(edit->isReadOnly());
    }
    auto* remark = dialog.findChild<QPlainTextEdit*>(QString::number(CDlgAudit::IDC_REMARK));
    ASSERT_TRUE(remark);
    EXPECT_EQ(remark->toPlainText(), QStringLiteral("价格不对"));
    EXPECT_TRUE(remark->isReadOnly());
    SaveScreen(&dialog, QStringLiteral("CDlgAudit"));
}
