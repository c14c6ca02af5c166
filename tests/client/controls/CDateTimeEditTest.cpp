// Digits typed into a date-time field: after a click or an arrow key they replace the field
// under the cursor and run on from field to field.
#include "CDateTimeEdit.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDateTime kStart(QDate(2026, 1, 1), QTime(1, 1, 1));

TEST(CDateTimeEdit, DigitsTypedWhereTheCursorStandsSetTheFields)
{
    CDateTimeEdit edit;
    edit.setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit.setDateTime(kStart);
    edit.resize(220, 24);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QLineEdit* line = edit.findChild<QLineEdit*>();

    // A click at the start puts the cursor in the year, without a selection.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(3, line->height() / 2));
    ASSERT_FALSE(line->hasSelectedText());
    QTest::keyClicks(&edit, QStringLiteral("20250304050607"));
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));

    struct Case {
        const char* name;
        int cursor;
        const char* typed;
        QDateTime result;
    };
    const Case cases[] = {
        {"inside the month", 6, "11", QDateTime(QDate(2026, 11, 1), QTime(1, 1, 1))},
        {"at the end of the day", 10, "28", QDateTime(QDate(2026, 1, 28), QTime(1, 1, 1))},
        {"the minutes", 15, "45", QDateTime(QDate(2026, 1, 1), QTime(1, 45, 1))},
        {"the seconds, then on", 18, "59", QDateTime(QDate(2026, 1, 1), QTime(1, 1, 59))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.setDateTime(kStart);
        line->deselect();
        line->setCursorPosition(c.cursor);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.dateTime(), c.result);
    }

    // The arrow keys work as before; a digit after one starts its field afresh.
    edit.setDateTime(kStart);
    line->deselect();
    line->setCursorPosition(6);
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.date(), QDate(2026, 2, 1));
    QTest::keyClick(line, Qt::Key_Right);
    line->deselect();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    EXPECT_EQ(edit.date(), QDate(2026, 12, 1));
}

TEST(CDateTimeEdit, ARefusedDigitChangesNothingAndTheNextDigitsStartTheFieldUnderTheCursor)
{
    struct Case {
        const char* format;
        const char* typed;
        QDate result;
    };
    const Case cases[] = {
        {"yyyy-M-d   HH:mm:ss", "17", QDate(2026, 1, 10)},
        {"yyyy-M-d   HH:mm:ss", "1711", QDate(2026, 11, 10)},
        {"yyyy-M-d   HH:mm:ss", "1712", QDate(2026, 12, 10)},
        {"yyyy-MM-dd HH:mm:ss", "1711", QDate(2026, 11, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " / " + c.typed);
        CDateTimeEdit edit;
        edit.setDisplayFormat(QString::fromLatin1(c.format));
        edit.setDateTime(QDateTime(QDate(2026, 12, 10), QTime(8, 0, 0)));
        edit.resize(220, 24);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        QLineEdit* line = edit.findChild<QLineEdit*>();
        // The cursor in the month, after a click there.
        line->deselect();
        line->setCursorPosition(6);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.date(), c.result) << line->text().toStdString();
        EXPECT_EQ(edit.time(), QTime(8, 0, 0));
    }
}

} // namespace
