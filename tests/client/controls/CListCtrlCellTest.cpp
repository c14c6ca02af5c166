/*
 * Runs in-place editing and sorting of a CListCtrlCell through real key, mouse and focus events. A
 * column becomes editable when an editor widget is registered for it; BeginEdit then shows that
 * widget over the cell, and Enter, loss of focus or a click elsewhere stores its text, while
 * Escape drops it. Optional begin and end callbacks can fill the editor and decide what is stored.
 * The last test calls the text comparison directly, without a list.
 */
#include "CListCtrlCell.h"
#include "SaveScreen.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A seal-holder style list: column 0 and 2 edited with a line edit, column 1 not editable.
struct CellList : ::testing::Test {
    QWidget dialog;
    CListCtrlCell* list = new CListCtrlCell(&dialog);
    QLineEdit* editor = new QLineEdit(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);

    void SetUp() override
    {
        dialog.resize(400, 220);
        list->setGeometry(5, 5, 390, 170);
        other->setGeometry(5, 185, 100, 24);
        list->setColumnCount(3);
        list->setHeaderLabels({QStringLiteral("印章"), QStringLiteral("类型"), QStringLiteral("签章人")});
        const char* rows[][3] = {{"财务章", "公章", "张三"}, {"合同章", "公章", "李四"}, {"私章", "个人", "王五"}};
        for (int r = 0; r < 3; ++r) {
            list->InsertItem(r, QString::fromUtf8(rows[r][0]));
            for (int c = 1; c < 3; ++c)
                list->SetItemText(r, c, QString::fromUtf8(rows[r][c]));
            // Row data 100, 101 and 102 lets a test check that a row kept its own value after an
            // edit.
            list->SetRowData(r, quintptr(100 + r));
        }
        // Columns 0 and 2 share one editor, and with null callbacks the list itself copies the
        // text between cell and editor. Column 1 gets no editor, which is what makes it not
        // editable.
        list->SetColumnEditCallbacks(0, nullptr, nullptr, editor);
        list->SetColumnEditCallbacks(2, nullptr, nullptr, editor);
        dialog.show();
        // Focus changes reach an active window only.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST_F(CellList, EnterStoresAndEscCancels)
{
    ASSERT_TRUE(list->BeginEdit(1, 0));
    EXPECT_TRUE(editor->isVisible());
    // The editor opens with the text of row 1, which shows that the arguments are row, then
    // column.
    EXPECT_EQ(editor->text(), QStringLiteral("合同章"));
    editor->setText(QStringLiteral("合同专用章"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(list->GetItemText(1, 0), QStringLiteral("合同专用章"));
    ASSERT_TRUE(list->BeginEdit(2, 2));
    editor->setText(QStringLiteral("赵六"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(2, 2), QStringLiteral("王五"));
    EXPECT_EQ(list->GetRowData(2), quintptr(102));
}

TEST_F(CellList, FocusLeavingTheEditorStores)
{
    ASSERT_TRUE(list->BeginEdit(0, 2));
    editor->setText(QStringLiteral("孙七"));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CListCtrlCell")));
    // No key is pressed here; the focus change alone has to store the text. The wait lets pending
    // events run before the state is read.
    other->setFocus();
    QTest::qWait(10);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("孙七"));
    // A click elsewhere ends an edit too.
    ASSERT_TRUE(list->BeginEdit(1, 2));
    editor->setText(QStringLiteral("周八"));
    QTest::mouseClick(list->header()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(1, 2), QStringLiteral("周八"));
}

TEST_F(CellList, TabWalksTheEditableCells)
{
    ASSERT_TRUE(list->BeginEdit(0, 0));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_TRUE(list->IsEditing());
    // The editor is placed over its cell, so its left edge tells which column is being edited.
    EXPECT_EQ(editor->geometry().left(), list->header()->sectionViewportPosition(2));   // column 1 skipped
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::qWait(10);
    EXPECT_EQ(editor->text(), QStringLiteral("合同章"));   // next row, first column
    QTest::keyClick(editor, Qt::Key_Backtab);
    QTest::qWait(10);
    EXPECT_EQ(editor->text(), QStringLiteral("张三"));   // back to row 0, column 2
    ASSERT_TRUE(list->BeginEdit(2, 2));
    QTest::keyClick(editor, Qt::Key_Tab);   // off the last cell: the list is left
    QTest::qWait(10);
    EXPECT_FALSE(list->IsEditing());
}

TEST_F(CellList, DoubleClickOnACellWithoutEditorGoesToTheOwner)
{
    QSignalSpy spy(list, &CListCtrlCell::DblClick);
    const QRect cell = list->visualItemRect(list->topLevelItem(1));
    // Five pixels into column 1, at the height of row 1. That column has no editor, so the list
    // emits DblClick and starts no edit.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->header()->sectionViewportPosition(1) + 5, cell.center().y()));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(list->IsEditing());
    // The same row at x = 5 falls in column 0, which has an editor: the edit opens and the signal
    // count stays at one.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, cell.center().y()));
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(CellList, DestroyedEditorEndsSilently)
{
    auto* temporary = new QLineEdit(&dialog);
    list->SetColumnEditCallbacks(0, nullptr, nullptr, temporary);
    ASSERT_TRUE(list->BeginEdit(0, 0));
    temporary->setText(QStringLiteral("丢弃"));
    // The editor is destroyed in the middle of its edit. The list must not touch it afterwards,
    // and the text typed into it must not reach the cell.
    delete temporary;
    // Column 0 gets a living editor again before focus moves, so the focus change below meets no
    // deleted widget in the column's settings.
    list->SetColumnEditCallbacks(0, nullptr, nullptr, editor);
    other->setFocus();
    QTest::qWait(10);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("财务章"));
}

TEST_F(CellList, OpenComboListKeepsTheEditGoing)
{
    auto* combo = new QComboBox(&dialog);
    combo->addItems({QStringLiteral("财务章"), QStringLiteral("公章")});
    list->SetColumnEditCallbacks(0, nullptr, nullptr, combo);
    ASSERT_TRUE(list->BeginEdit(0, 0));
    combo->showPopup();
    QTest::qWait(10);
    // The next check means something only while the drop-down list is really open.
    ASSERT_TRUE(CMsgHook::IsDroppedDown(combo));
    // The same click is made twice: with the list dropped down the edit goes on, and once it is
    // hidden the click ends the edit.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(list->IsEditing());
    combo->hidePopup();
    QTest::qWait(10);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(list->IsEditing());
}

// The seal-holder dialog's way: the begin callback fills a combo box of seals, the end callback
// reads the choice back into the cell.
int FillSeals(QWidget** editor, int, int, QString* text, quintptr, CListCtrlCell*, int)
{
    // The cast is unchecked, so this callback may be registered only with a QComboBox as the
    // editor.
    auto* combo = static_cast<QComboBox*>(*editor);
    combo->clear();
    combo->addItems({QStringLiteral("财务章"), QStringLiteral("合同章"), QStringLiteral("私章")});
    // The cell's text comes in through text. For row 2 it is 私章, which is among the items and so
    // becomes the current choice.
    combo->setCurrentText(*text);
    return 0;
}

// With accept at 0 the text is left as it was and 0 is returned. Otherwise the choice goes into
// text, which the list then writes to the cell.
int ReadSeal(QWidget** editor, int, int, QString* text, quintptr, CListCtrlCell*, int accept)
{
    if (accept)
        *text = static_cast<QComboBox*>(*editor)->currentText();
    return accept;
}

TEST_F(CellList, CallbacksFillAndReadAComboAndFocusInsideItKeepsTheEdit)
{
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    list->SetColumnEditCallbacks(0, FillSeals, ReadSeal, combo);
    ASSERT_TRUE(list->BeginEdit(2, 0));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("私章"));
    // Focus moves to a child of the editor and not to a foreign widget, so it must not count as
    // leaving.
    combo->lineEdit()->setFocus();   // into the combo's own edit box: still editing
    QTest::qWait(10);
    EXPECT_TRUE(list->IsEditing());
    // Index 1 is 合同章, the value ReadSeal hands back once focus goes to the other edit.
    combo->setCurrentIndex(1);
    other->setFocus();
    QTest::qWait(10);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(2, 0), QStringLiteral("合同章"));
}

// Ignores what was typed and writes "0", a value that sorts ahead of the seal names, so the edited
// row has to move.
int ResortAfterEdit(QWidget**, int, int, QString* text, quintptr, CListCtrlCell*, int)
{
    *text = QStringLiteral("0");
    return -1;
}

TEST_F(CellList, HeaderClicksToggleAndAnEditCanResort)
{
    list->SetColumnType(0, 4, 5);
    list->SetColumnType(9, 4, 5);   // beyond the header: ignored
    list->SetColumnType(1, 0, 5);   // no flags: ignored
    // The call for column 1 above was ignored, so the column has no sort type and cannot be
    // sorted.
    EXPECT_FALSE(list->SortByColumn(1, true));
    const QStringList ascending = {QStringLiteral("合同章"), QStringLiteral("私章"), QStringLiteral("财务章")};
    QStringList seen;
    auto column0 = [&] {
        QStringList texts;
        for (int r = 0; r < list->GetItemCount(); ++r)
            texts << list->GetItemText(r, 0);
        return texts;
    };
    // Clicks 0, 1 and 2 give ascending, descending and ascending again. The list is left
    // ascending, which the resort below relies on.
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QStringList expected = ascending;
        // The comparison goes by character code and not by a locale: 合 is U+5408, 私 is U+79C1 and
        // 财 is U+8D22, in that order.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        if (click == 1)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(column0(), expected) << click;
        EXPECT_EQ(list->header()->sortIndicatorOrder(), click == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    // The end callback answers -1: store and sort again, the arrow unchanged.
    list->SetColumnEditCallbacks(0, nullptr, ResortAfterEdit, editor);
    // The edit starts in the last row, so finding "0" in row 0 afterwards proves that the rows
    // were sorted again.
    const int last = list->GetItemCount() - 1;
    ASSERT_TRUE(list->BeginEdit(last, 0));
    list->EndEdit(1);
    EXPECT_EQ(list->GetItemText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST(CListCtrlCellSortTest, CellTextOrderPerType)
{
    // Each case gives two texts, a sort type and the expected sign. For example, 10 against 9 is
    // positive under type 1, where a plain text comparison would be negative, and type 0 treats x
    // and y as equal.
    const struct {
        const char* a;
        const char* b;
        int type;
        int sign;
    } cases[] = {
        {"x", "y", 0, 0},
        {"10", "9", 1, 1},
        {" 7", "12a", 2, -1},
        {"-5", "3", 1, -1},
        {"b", "B", 3, 1},
        {"b", "B", 5, 0},
        {"9", "10", 6, -1},
        {"10", "apple", 6, -1},
        {"9", "apple", 6, -1},
        {"0", "5", 6, -1},
        {"-5", "12", 4, -1},
        {"09", "9", 4, 1},    // 09 is a text: after the numbers
        {"Apple", "apple", 6, 0},
        {"Apple", "apple", 4, -1},
        {"2024-01-02 08:00:00", "2024-01-10 07:00:00", 7, -1},
        {"2024-01-02", "unknown", 7, -1},
        {"later", "unknown", 7, -1},
        {"b", "a", 9, 1},
    };
    for (const auto& c : cases) {
        const int result = CListCtrlCell::CompareCellTexts(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.type);
        // Only the sign matters, so the result is reduced to -1, 0 or 1: a result of 7 gives 1 - 0
        // = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b << " type " << c.type;
    }
    // A column of numbers with words in it sorts 9 before 10.
    QStringList column = {"10", "apple", "9", "1a", "100"};
    // Under type 6 the text 1a is not a number, so it follows 100 and is ordered among the words,
    // ahead of apple.
    std::stable_sort(column.begin(), column.end(),
                     [](const QString& a, const QString& b) { return CListCtrlCell::CompareCellTexts(a, b, 6) < 0; });
    EXPECT_EQ(column, QStringList({"9", "10", "100", "1a", "apple"}));
}

} // namespace
