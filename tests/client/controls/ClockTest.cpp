/*
 * Tests the ribbon's digital clock and its date-time field, both as bare widgets and through the
 * ribbon elements that create them. The clock is judged by its picture: a grabbed image is sampled
 * where a digit's middle segment would be. Its measures come from the first paint, so the tests
 * show the window and wait before setting a time that must appear. For the date-time field, the
 * element's value and the picker must follow each other in both directions.
 */
#include "CDigitalClock.h"
#include "CLocalDateTimeCtrl.h"
#include "CMFCRibbonDateTime.h"
#include "CMFCRibbonDateTimeCtrl.h"
#include "CRibbonClock.h"
#include "CRibbonClockCtrl.h"
#include "SaveScreen.h"
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QColor kSegment(64, 166, 10);

// Whether the middle segment of the digit whose left edge is x is lit.
bool MiddleLit(CDigitalClock& clock, int x)
{
    const QImage shot = clock.grab().toImage();
    const int s = clock.DigitSize();
    // A digit is s wide and has two halves of height s, so its middle segment lies s below the top
    // margin.
    return QColor(shot.pixel(x + s / 2, s + clock.Margin())) == kSegment;
}

TEST(CDigitalClockTest, TwoDigitsPerValue)
{
    EXPECT_EQ(CDigitalClock::TwoDigits(9), QStringLiteral("09"));
    EXPECT_EQ(CDigitalClock::TwoDigits(0), QStringLiteral("00"));
    EXPECT_EQ(CDigitalClock::TwoDigits(59), QStringLiteral("59"));
    // A value of three digits keeps its first two characters.
    EXPECT_EQ(CDigitalClock::TwoDigits(123), QStringLiteral("12"));
    EXPECT_EQ(CDigitalClock::TwoDigits(-3), QStringLiteral("-3"));   // the sign draws nothing
}

TEST(CDigitalClockTest, ShowsTheTimeFromTheFirstSetterAfterTheFirstPaint)
{
    QWidget bar;
    bar.resize(160, 40);
    CRibbonClock element(1227, 120);
    element.SetTime(1, 2, 3);   // no window yet: nothing happens
    auto* host = static_cast<CRibbonClockCtrl*>(element.CreateEdit(&bar));
    host->setGeometry(10, 5, 120, 20);
    CDigitalClock& clock = host->Clock();
    element.SetTime(8, 8, 8);   // before the first paint: not drawn
    EXPECT_FALSE(clock.HasPicture());
    bar.show();
    QTest::qWait(10);
    ASSERT_TRUE(clock.HasPicture());
    EXPECT_EQ(clock.Margin(), int(clock.height() * 0.1));
    const QImage blank = clock.grab().toImage();
    // The time set before the first paint left no trace: the centre still has the background
    // colour.
    EXPECT_EQ(QColor(blank.pixel(clock.width() / 2, clock.height() / 2)), QColor(191, 219, 255));
    element.SetTime(9, 5, 7);
    QTest::qWait(10);
    // Six digits and two separators, each s wide, with three gaps make 8 * s + 3 * gap. For a
    // clock of 120 x 20 the margin is 2, s is 8 and x0 is (120 - 64 - 15) / 2 = 20, so the second
    // digit starts at 33.
    const int s = clock.DigitSize(), gap = 5, x0 = clock.Origin();
    EXPECT_EQ(s, (clock.height() - 2 * clock.Margin()) / 2);
    EXPECT_EQ(x0, (clock.width() - 8 * s - 3 * gap) / 2);
    // 0 and 7 leave the middle segment dark while 9 and 5 light it, so these samples tell the
    // digits of 09:05:07 apart.
    EXPECT_FALSE(MiddleLit(clock, x0));                  // 0
    EXPECT_TRUE(MiddleLit(clock, x0 + s + gap));         // 9
    EXPECT_FALSE(MiddleLit(clock, x0 + 3 * s + gap));    // 0
    EXPECT_TRUE(MiddleLit(clock, x0 + 4 * s + 2 * gap)); // 5
    EXPECT_FALSE(MiddleLit(clock, x0 + 7 * s + 3 * gap)); // 7
    EXPECT_TRUE(SaveScreen(&bar, QStringLiteral("CDigitalClock")));
    EXPECT_EQ(host->contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST(CDigitalClockTest, PictureKeepsTheSizeOfTheFirstPaint)
{
    CDigitalClock clock;
    clock.resize(100, 30);
    clock.show();
    QTest::qWait(10);
    clock.SetTime(12, 34, 56);
    const int margin = clock.Margin();
    // Doubling the height would give a margin of 6 and digits of 24 if the picture were measured
    // again; it keeps 3 and 12 from the height of 30.
    clock.resize(200, 60);
    clock.SetTime(12, 34, 56);
    QTest::qWait(10);
    EXPECT_EQ(clock.Margin(), margin);
    EXPECT_EQ(clock.DigitSize(), (30 - 2 * margin) / 2);
}

TEST(CMFCRibbonDateTimeTest, StoredValueAndPicker)
{
    QWidget bar;
    CMFCRibbonDateTime element(1167, 150);
    // Until the edit is created the element holds the epoch; creating it stores the current time.
    EXPECT_EQ(element.GetTime().toSecsSinceEpoch(), 0);
    auto* host = static_cast<CMFCRibbonDateTimeCtrl*>(element.CreateEdit(&bar));
    host->setGeometry(5, 5, 150, 24);
    // Two seconds of slack, because the clock moves on between creation and this check.
    EXPECT_LE(qAbs(element.GetTime().secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(host->Picker().displayFormat(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    EXPECT_EQ(host->Picker().dateTime(), element.GetTime());
    const QDateTime stored(QDate(2026, 12, 16), QTime(9, 30, 0));
    element.SetTime(stored);
    EXPECT_EQ(element.GetTime(), stored);
    EXPECT_EQ(host->Picker().dateTime(), stored) << "the picker shows the value stored";
    EXPECT_EQ(host->Picker().text(), QStringLiteral("2026:12:16 09:30:00"));
    const QDateTime picked(QDate(2026, 4, 2), QTime(9, 0, 0));
    // The other direction: a change made in the picker reaches the element without a call to
    // SetTime.
    host->Picker().setDateTime(picked);
    EXPECT_EQ(element.GetTime(), picked);
    EXPECT_EQ(host->contextMenuPolicy(), Qt::PreventContextMenu);
    bar.resize(170, 40);
    bar.show();
    EXPECT_TRUE(SaveScreen(&bar, QStringLiteral("CMFCRibbonDateTime")));
}

} // namespace
