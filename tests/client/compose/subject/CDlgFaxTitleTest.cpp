// The subject editor: its texts, the subject it starts with, and whatever is typed, the empty
// subject too, after OK; closing keeps the given subject.
#include "CDlgFaxTitle.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "UiString.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Each typed text gets a dialog of its own, since OK ends the dialog. The second text is a null
// QString and checks that a cleared field is taken as the new subject, not as a reason to keep
// "旧主题".
TEST(CDlgFaxTitle, OkTakesTheTypedSubjectEvenAnEmptyOne)
{
    DialogBuilder::SetTextSource(LoadUiString);
    for (const QString& typed : {QStringLiteral("新的主题 it's"), QString()}) {
        CDlgFaxTitle dialog(QStringLiteral("旧主题"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改主题"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("1483"))->text(), QStringLiteral("主题:"));
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("1211"));
        EXPECT_EQ(edit->text(), QStringLiteral("旧主题"));
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("2")), nullptr) << "closing the window cancels";
        if (!typed.isEmpty())
            SaveScreen(&dialog, QStringLiteral("CDlgFaxTitle"));
        EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");
        edit->setText(typed);
        // Return goes to the field and not to a button, so the key itself must accept the dialog
        // while the field has the focus.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // In the second pass this holds for a null or an empty string alike, as QString compares
        // the two as equal.
        EXPECT_EQ(dialog.m_strTitle, typed);
    }
    CDlgFaxTitle closed(QStringLiteral("旧主题"));
    closed.show();
    // The field now differs from the given subject, so a dialog that copied the field on closing
    // would end with "x".
    closed.findChild<QLineEdit*>(QStringLiteral("1211"))->setText(QStringLiteral("x"));
    closed.reject();
    EXPECT_EQ(closed.result(), QDialog::Rejected);
    EXPECT_EQ(closed.m_strTitle, QStringLiteral("旧主题"));
}
