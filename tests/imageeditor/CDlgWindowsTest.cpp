/*
 * Tests the dialog that lists the editor's open windows and activates, saves or closes the chosen
 * ones. The fixture opens three TIFF files and keeps their child frames in opening order, so list
 * row, file and m_children index agree at the start. One test runs the dialog modally through the
 * frame's command; the other builds it directly and clicks its buttons without showing it.
 */
#include "CDlgWindows.h"

#include "CChildFrame.h"
#include "CMainFrame.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "EditorAppTest.h"
#include "EditorTestFiles.h"
#include "FaxPages.h"
#include "SaveScreen.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CDlgWindowsTest : public EditorAppTest {
protected:
    void SetUp() override
    {
        EditorAppTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses m_app.
        if (HasFatalFailure())
            return;
        for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
            ASSERT_TRUE(FaxPages::WriteTiff(Path(name), {FaxPages::MakePage(400, 300, int(m_children.size()) + 1)}));
            CChildFrame* child = m_app->OpenDocumentFile(Path(name));
            ASSERT_NE(child, nullptr);
            m_children.append(child);
        }
    }
    QString Path(const char* name) const { return EditorAppTest::Path(QLatin1String(name)); }
    static QStringList Rows(const QListWidget* list)
    {
        QStringList rows;
        for (int row = 0; row < list->count(); ++row)
            rows.append(list->item(row)->text());
        return rows;
    }
    static void Choose(QListWidget* list, std::initializer_list<int> rows)
    {
        // Clearing first makes the given rows the whole selection; setSelected alone would add to
        // the earlier one.
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    QList<CChildFrame*> m_children;
};

TEST_F(CDlgWindowsTest, CommandListsTheTabsAndActivatesTheChosenOne)
{
    EXPECT_EQ(m_frame->MdiArea()->activeSubWindow(), m_children[2]);
    QStringList rows;
    // The starting values are ones the checks below reject, so a lambda that found no dialog fails
    // the test.
    int current = -1;
    bool activateWithTwo = true;
    // The command blocks in the modal dialog's own event loop, so these steps are queued
    // beforehand and run inside it. The locals captured by reference are still alive then, as
    // OnCommand has not returned.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgWindows*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QListWidget* list = dialog->List();
        rows = Rows(list);
        current = list->currentRow();
        SaveScreen(dialog, QStringLiteral("CDlgWindows"));
        auto* activate = dialog->findChild<QPushButton*>(QStringLiteral("activate"));
        Choose(list, {0, 1});
        activateWithTwo = activate->isEnabled();
        Choose(list, {0});
        QTest::mouseClick(activate, Qt::LeftButton);
    });
    m_frame->OnCommand(CMainFrame::ID_WINDOWS);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("a.tif"), QStringLiteral("b.tif"), QStringLiteral("c.tif")}));
    EXPECT_EQ(current, 2);
    EXPECT_FALSE(activateWithTwo);
    EXPECT_EQ(m_frame->MdiArea()->activeSubWindow(), m_children[0]);
    EXPECT_EQ(m_frame->ActiveChild(), m_children[0]);
}

TEST_F(CDlgWindowsTest, SavesAndClosesTheChosenWindows)
{
    CToviImageDoc* b = m_children[1]->GetDocument();
    b->FillRectangle({0, 0}, {10, 10}, 0);
    CDlgWindows dialog(m_frame->MdiArea(), m_frame);
    EXPECT_EQ(dialog.List()->item(1)->text(), QStringLiteral("b.tif*"));
    Choose(dialog.List(), {1});
    dialog.findChild<QPushButton*>(QStringLiteral("save"))->click();
    EXPECT_FALSE(b->IsModified());
    EXPECT_EQ(dialog.List()->item(1)->text(), QStringLiteral("b.tif"));
    const std::vector<FaxPages::PageInfo> saved = FaxPages::ReadTiff(Path("b.tif"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].pixels.pixel(0, 0) & 0xFFFFFF, 0u);

    // Closing asks each changed window its save question; a window kept by Cancel stays listed.
    m_children[2]->GetDocument()->FillRectangle({0, 0}, {10, 10}, 0);
    {
        BoxRecorder cancel(IDCANCEL);
        Choose(dialog.List(), {0, 2});
        dialog.findChild<QPushButton*>(QStringLiteral("closeWindows"))->click();
        // Of the two chosen windows only c.tif was changed; a.tif closes without a question, hence
        // one text.
        EXPECT_EQ(cancel.texts.size(), 1);
    }
    // A deferred deletion waits for an event loop, and none runs here; without this call a.tif's
    // window could still be counted. m_children[0] must not be used afterwards.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Rows(dialog.List()), (QStringList{QStringLiteral("b.tif"), QStringLiteral("c.tif*")}));
    EXPECT_EQ(m_frame->MdiArea()->subWindowList().size(), 2);
}

} // namespace
