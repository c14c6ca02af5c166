#include "CDlgAbout.h"
#include "CDlgAlert.h"
#include "CDlgCloseMode.h"
#include "CDlgConfig.h"
#include "CDlgDelPage.h"
#include "CDlgLogIn.h"
#include "CDlgNewFolder.h"
#include "CDlgRename.h"
#include "CDlgSelData.h"
#include "CDlgSelFolder.h"
#include "CFaxViewBar.h"
#include "CPageFax.h"
#include "CPageGeneral.h"
#include "DialogBuilder.h"
#include "UiString.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct NamedTemplate {
    const char* name;
    const DialogTemplate& (*get)();
};

const NamedTemplate kTemplates[] = {
    {"CDlgAbout", &CDlgAbout::Template},       {"CDlgAlert", &CDlgAlert::Template},
    {"CDlgCloseMode", &CDlgCloseMode::Template}, {"CDlgConfig", &CDlgConfig::Template},
    {"CDlgDelPage", &CDlgDelPage::Template},   {"CDlgLogIn", &CDlgLogIn::Template},
    {"CDlgNewFolder", &CDlgNewFolder::Template}, {"CDlgRename", &CDlgRename::Template},
    {"CDlgSelData", &CDlgSelData::Template},   {"CDlgSelFolder", &CDlgSelFolder::Template},
    {"CFaxViewBar", &CFaxViewBar::Template},   {"CPageFax", &CPageFax::Template},
    {"CPageGeneral", &CPageGeneral::Template},
};

class DialogTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override { DialogBuilder::SetTextSource(LoadUiString); }
    void TearDown() override { DialogBuilder::SetTextSource(nullptr); }
};

// A label's "&" is its control's key, never shown: every label of every dialog with a mark in
// its text has a control to give the key to.
TEST_F(DialogTemplatesTest, EveryLabelMnemonicBelongsToAControl)
{
    int marked = 0;
    for (const NamedTemplate& entry : kTemplates) {
        QDialog dialog;
        DialogBuilder::Build(&dialog, entry.get());
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->text().contains(QLatin1Char('&')))
                continue;
            ++marked;
            EXPECT_NE(label->buddy(), nullptr) << entry.name << ": " << label->text().toStdString();
        }
    }
    // The folder dialogs' labels carry marks, so the rule above is not checked against nothing.
    EXPECT_GE(marked, 2);
}

// Alt with the label's key focuses the control after the label; a label with nothing after it
// drops its marks and keeps a doubled one as one "&".
TEST_F(DialogTemplatesTest, MnemonicFocusesTheNextControlAndLoneLabelsDropTheirMarks)
{
    const DialogTemplate tmpl = {
        100, 160, 60, 0, "MS Shell Dlg", 8,
        {
            {IDC_STATIC, DlgKind::Static, 0, 4, 4, 60, 8, 0, "名称(&N):"},
            {IDC_STATIC, DlgKind::Picture, 0, 4, 14, 10, 10},
            {1001, DlgKind::Edit, 0, 70, 4, 80, 12},
            {1002, DlgKind::Edit, 0, 70, 20, 80, 12},
            {IDC_STATIC, DlgKind::Static, 0, 4, 40, 120, 8, 0, "A && B (&X)"},
        }};
    QDialog dialog;
    DialogBuilder::Build(&dialog, tmpl);
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->buddy(), DialogBuilder::Item(&dialog, 1001));
    EXPECT_EQ(labels[2]->buddy(), nullptr);
    EXPECT_EQ(labels[2]->text(), QStringLiteral("A & B (X)"));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    DialogBuilder::Item(&dialog, 1002)->setFocus();
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), DialogBuilder::Item(&dialog, 1001));
}

} // namespace
