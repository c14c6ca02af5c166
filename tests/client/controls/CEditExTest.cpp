/*
 * Drives a CEditEx inside a shown dialog and checks its text, its highlighting and what it reports
 * back. The fixture gives the edit a list of two words, which it finds, underlines, deletes as a
 * unit and reports clicks on. A plain line edit sits below it so that focus can be moved away,
 * which the hint depends on. The dialog must be active before a test runs, so SetUp waits for
 * that.
 */
#include "CEditEx.h"
#include "SaveScreen.h"
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct Edit : ::testing::Test {
    QWidget dialog;
    CEditEx* edit = new CEditEx(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);
    void SetUp() override
    {
        dialog.resize(360, 80);
        edit->setGeometry(5, 5, 350, 30);
        other->setGeometry(5, 45, 100, 24);
        // The edit takes ownership of the list, so the tests reach these two words only through
        // the edit.
        edit->SetWordList(std::make_unique<QStringList>(QStringList{QStringLiteral("Zhang"), QStringLiteral("李四")}));
        dialog.show();
        // Focus changes reach an active window only.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Turns the spans found over the whole text back into words, so a test compares strings and
    // not offsets.
    QStringList Listed() const
    {
        QStringList words;
        for (const CEditEx::WordSpan& span : edit->ScanWords(0, edit->text().size()))
            words << edit->text().mid(span.start, span.length);
        return words;
    }
    QPoint PointOf(int index) const
    {
        QTextCursor cursor(edit->document());
        cursor.setPosition(index);
        // The cursor rectangle sits on the boundary before the character, so three pixels are
        // added to land inside the character itself.
        return edit->cursorRect(cursor).center() + QPoint(3, 0);
    }
};

TEST_F(Edit, ListedWordsMatchWholeAndInAnyCase)
{
    // Brackets, &, | and ; separate words. ZHANG2 is not reported since only part of it is listed,
    // and wang is in no list.
    edit->setText(QStringLiteral("(zhang&李四)|ZHANG2|wang;ZHANG"));
    EXPECT_EQ(Listed(), QStringList({"zhang", "李四", "ZHANG"}));
    // Shown blue and underlined.
    const QVector<QTextLayout::FormatRange> formats = edit->document()->firstBlock().layout()->formats();
    ASSERT_EQ(formats.size(), 3);
    // Index 0 is the bracket, so the five letters of zhang start at 1.
    EXPECT_EQ(formats[0].start, 1);
    EXPECT_EQ(formats[0].length, 5);
    EXPECT_TRUE(formats[0].format.fontUnderline());
    EXPECT_EQ(formats[0].format.foreground().color(), CEditEx::UnderlineColor());
    EXPECT_FALSE(edit->IsListedWord(QString()));
    EXPECT_FALSE(edit->IsListedWord(QStringLiteral("&Zhang")));
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CEditEx")));
}

TEST_F(Edit, BackspaceRemovesAListedWordWholeThenTheOperator)
{
    edit->setText(QStringLiteral("wang&Zhang"));
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // One key press takes Zhang and the & before it, ten characters down to four.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("wang"));
    QTest::keyClick(edit, Qt::Key_Backspace);   // an unlisted word goes one character at a time
    EXPECT_EQ(edit->text(), QStringLiteral("wan"));
}

TEST_F(Edit, HintOnlyWhileEmptyAndUnfocused)
{
    edit->SetTipText(QStringLiteral("多个号码用分号隔开"));
    other->setFocus();
    QTest::qWait(10);
    auto hasHint = [&] {
        // The hint is painted and is not part of text(), so it is looked for as a pixel of exactly
        // its colour.
        const QImage shot = edit->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (QColor(shot.pixel(x, y)) == CEditEx::HintColor())
                    return true;
        return false;
    };
    EXPECT_TRUE(hasHint());
    EXPECT_TRUE(SaveScreen(&dialog, QStringLiteral("CEditEx-hint")));
    edit->setFocus();
    QTest::qWait(10);
    EXPECT_FALSE(hasHint());
    other->setFocus();
    QTest::qWait(10);
    EXPECT_TRUE(hasHint());
    // The edit is still unfocused here, so it is the text alone that removes the hint.
    edit->setText(QStringLiteral("1"));
    EXPECT_FALSE(hasHint());
}

TEST_F(Edit, ClickReportsOnlyAPressAndReleaseOnTheSameWord)
{
    edit->setText(QStringLiteral("Zhang|李四"));
    std::vector<int> reports;
    edit->SetClickCallback([&](int value) { reports.push_back(value); });
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, PointOf(1));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], -1);
    QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, PointOf(1));
    // Index 6 is the first character of 李四, after the five letters and the |. The press was on
    // Zhang, so the count stays at one.
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, PointOf(6));
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Edit, FilterRefusesCharacters)
{
    struct DigitsOnly : CEditEx::CharFilter {
        // 0x08 is the backspace character. It is accepted beside the digits because the test ends
        // with a Backspace that has to delete.
        bool Accept(QChar ch) const override { return ch.isDigit() || ch == QChar(0x08); }
    };
    edit->SetCharFilter(std::make_unique<DigitsOnly>());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1a2"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

} // namespace
