// The contact form over a real user database: its checks in order with their messages and focus,
// what it writes, and its read-only use.
#include "CDBContact.h"
#include "CDlgContact.h"
#include "FieldFaultCases.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "MsgBox.h"
#include "TestAddressBook.h"
#include "UiString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives CDlgContact through its own widgets, then reads the outcome back through CDBContact. The
// helpers find each control by its numeric id, which is its object name. They are a template over
// the fixture, so the same ones serve the ordinary address book and the one whose disk can be
// filled. The message boxes shown pile up in boxes, which a test clears before a step so that a
// comparison sees only that step's boxes. The first test calls CheckContactFields directly,
// without a form.
template <class Base>
class ContactDialog : public Base {
protected:
    static QLineEdit* EditOf(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    static QComboBox* ComboOf(QWidget* dialog, int id) { return dialog->findChild<QComboBox*>(QString::number(id)); }
    static void ClickOk(QWidget* dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::number(IDOK)), Qt::LeftButton);
    }
};
using ContactDialogTest = ContactDialog<AddressBookTest>;
using ContactDialogFullDiskTest = ContactDialog<AddressBookFullDiskTest>;

TEST_F(ContactDialogTest, ChecksRunInOrderAndStopAtTheFirstFault)
{
    ContactInfo_s good;
    good.SName = u"张三"_qs;
    good.FaxTel = u"01088886666"_qs;
    // A name and a fax number are the least that passes; messageId 0 means no fault was found.
    EXPECT_EQ(CheckContactFields(good).messageId, 0u);
    good.SSection = u"010"_qs;
    good.MobileTel = u"13900000000"_qs;
    good.OfficeTel = u"88886667"_qs;
    good.OfficeExt = u"12"_qs;
    good.FaxExt = u"34"_qs;
    good.Email = u"zhang.san@example.com"_qs;
    good.MSN = u"zs@live.cn"_qs;
    EXPECT_EQ(CheckContactFields(good).messageId, 0u);

    // Each row gives a field, a bad value for it, the message expected and the control that takes
    // the focus. The rows stand in the order of the checks, so they must move if the checks do. An
    // empty fax number is a fault, while the other numbers may be empty; the fax extension's
    // single space is not empty and not a digit either.
    const FieldFaultCase<ContactInfo_s> cases[] = {
        {&ContactInfo_s::SName, QString(21, u'名'), 1811, 1037},
        {&ContactInfo_s::SSection, u"0 10"_qs, 1818, 1055},
        {&ContactInfo_s::MobileTel, u"139x"_qs, 1814, 1041},
        {&ContactInfo_s::OfficeTel, u"8888 6667"_qs, 1812, 1052},
        {&ContactInfo_s::FaxTel, QString(), 1816, 1050},
        {&ContactInfo_s::OfficeExt, u"1a"_qs, 1813, 1040},
        {&ContactInfo_s::FaxExt, u" "_qs, 1817, 1051},
        {&ContactInfo_s::Email, u"zhang"_qs, 1815, 1042},
        {&ContactInfo_s::MSN, u"zs@"_qs, 1819, 1043},
    };
    ExpectFaultsInOrder(good, cases, CheckContactFields);
    ContactInfo_s noName = good;
    // Both ends of the name's range: no characters give 1811, the same message as 21 characters,
    // and 20 characters pass.
    noName.SName.clear();
    EXPECT_EQ(CheckContactFields(noName).messageId, 1811u);
    noName.SName = QString(20, u'名');
    EXPECT_EQ(CheckContactFields(noName).messageId, 0u);
}

TEST_F(ContactDialogTest, NewContactIsWrittenAsPrivateAndRefusalsKeepTheForm)
{
    // The id -1 opens the form for a contact that does not exist yet.
    CDlgContact dialog(-1, true, true);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), LoadUiString(1629));
    EXPECT_EQ(ComboOf(&dialog, 1159)->count(), 32);
    // No province is preselected, which is why the stored region is empty at the end of this test.
    EXPECT_EQ(ComboOf(&dialog, 1159)->currentIndex(), -1);
    SaveScreen(&dialog, u"CDlgContact"_qs);
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // One character over the limit. The fax number is still empty too, yet only the name's message
    // comes, because the checks stop at the first fault.
    EditOf(&dialog, 1037)->setText(QString(21, u'名'));
    ClickOk(&dialog);
    EXPECT_EQ(boxes, QStringList{Box(1811)});
    EXPECT_EQ(boxes.first().count(u"20"_qs), 1) << "%d is 20";
    EXPECT_EQ(dialog.focusWidget(), EditOf(&dialog, 1037));
    EXPECT_TRUE(dialog.isVisible());

    boxes.clear();
    EditOf(&dialog, 1037)->setText(u"李四"_qs);
    ClickOk(&dialog);
    EXPECT_EQ(boxes, QStringList{Box(1816)}) << "an empty fax number is refused";
    EXPECT_EQ(dialog.focusWidget(), EditOf(&dialog, 1050));

    boxes.clear();
    EditOf(&dialog, 1050)->setText(u"01088886666"_qs);
    EditOf(&dialog, 1052)->setText(u"8888 6667"_qs);
    ClickOk(&dialog);
    EXPECT_EQ(boxes, QStringList{Box(1812)});
    EXPECT_EQ(dialog.focusWidget(), EditOf(&dialog, 1052));

    boxes.clear();
    // The office number may be empty, so clearing it is enough for the same open form to be
    // accepted.
    EditOf(&dialog, 1052)->clear();
    ClickOk(&dialog);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ContactInfo_s stored;
    // The id is read after OK, when the form holds that of the new row in place of -1.
    ASSERT_TRUE(CDBContact::GetContact(stored, dialog.GetContactID(), true));
    EXPECT_GT(dialog.GetContactID(), 0);
    EXPECT_EQ(stored.SName, u"李四"_qs);
    EXPECT_EQ(stored.FaxTel, u"01088886666"_qs);
    EXPECT_EQ(stored.Private, 1);
    EXPECT_TRUE(stored.Province.isEmpty());
    EXPECT_TRUE(stored.City.isEmpty());
}

TEST_F(ContactDialogTest, EditingShowsTheRegionAndWritesTheChoice)
{
    ContactInfo_s contact;
    contact.SName = u"王五"_qs;
    contact.FaxTel = u"02812345678"_qs;
    contact.Province = u"四川省"_qs;
    contact.City = u"成都市"_qs;
    contact.Private = 1;
    // Stored without the form, so what the form shows can only come from the database.
    const int id = CDBContact::AddContact(contact);

    CDlgContact dialog(id, true, true);
    dialog.show();
    QComboBox* province = ComboOf(&dialog, 1159);
    QComboBox* city = ComboOf(&dialog, 1160);
    EXPECT_EQ(province->currentText(), u"四川省"_qs);
    EXPECT_EQ(city->currentText(), u"成都市"_qs);
    EXPECT_EQ(EditOf(&dialog, 1037)->text(), u"王五"_qs);

    // Another province empties the cities and refills them; no city is chosen.
    province->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it to get the cities refilled.
    emit province->activated(0);
    EXPECT_EQ(city->count(), 1);
    EXPECT_EQ(city->currentIndex(), -1);
    // The new province has one city, of the same name, and it still has to be picked: the refill
    // leaves the index at -1.
    city->setCurrentIndex(0);
    EditOf(&dialog, 1042)->setText(u"ww@example.com"_qs);
    ClickOk(&dialog);
    EXPECT_TRUE(boxes.isEmpty());
    // The id stays the same, so the existing contact was changed and no second one added.
    EXPECT_EQ(dialog.GetContactID(), id);
    ContactInfo_s stored;
    ASSERT_TRUE(CDBContact::GetContact(stored, id, true));
    EXPECT_EQ(stored.Province, u"北京市"_qs);
    EXPECT_EQ(stored.City, u"北京市"_qs);
    EXPECT_EQ(stored.Email, u"ww@example.com"_qs);

    // A province not in the table shows nothing selected and no cities.
    stored.Province = u"火星"_qs;
    // Written straight to the database, since the form's list does not offer this province.
    CDBContact::ModiContact(stored);
    CDlgContact again(id, true, true);
    again.show();
    EXPECT_EQ(ComboOf(&again, 1159)->currentIndex(), -1);
    EXPECT_EQ(ComboOf(&again, 1160)->count(), 0);
}

TEST_F(ContactDialogTest, ReadOnlyUseDisablesEveryBoxAndOk)
{
    const int id = AddContact(u"赵六"_qs, u"8001"_qs, u"12"_qs);
    CDlgContact dialog(id, false, true);
    dialog.show();
    for (int box : {1037, 1038, 1039, 1048, 1049, 1050, 1051, 1052, 1040, 1041, 1042, 1043, 1047, 1045, 1044, 1055,
                    1159, 1160, int(IDOK)}) {
        // Looked up as plain QWidget because the ids cover edits, combo boxes and a button.
        QWidget* control = dialog.findChild<QWidget*>(QString::number(box));
        ASSERT_NE(control, nullptr) << box;
        EXPECT_FALSE(control->isEnabled()) << box;
    }
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QString::number(IDCANCEL))->isEnabled());
    EXPECT_EQ(EditOf(&dialog, 1051)->text(), u"12"_qs);
    SaveScreen(&dialog, u"CDlgContact-readonly"_qs);

    // A contact that cannot be read leaves the form empty; its OK stops at the name.
    CDlgContact missing(9999, true, true);
    missing.show();
    EXPECT_TRUE(EditOf(&missing, 1037)->text().isEmpty());
    ClickOk(&missing);
    EXPECT_EQ(boxes, QStringList{Box(1811)});
}

// The database refuses a new contact and a change for want of space: the form says so, with the
// reason on a line below, and stays open with what was typed; nothing is stored or changed.
TEST_F(ContactDialogFullDiskTest, ARefusedWriteNamesItsReasonAndKeepsTheForm)
{
    const int kept = AddContact(u"王五"_qs, u"8001"_qs, QString());
    // The contact to be changed has to be stored before this, as no write succeeds on the full
    // disk.
    ASSERT_TRUE(disk->Fill());
    // The id -1 takes the path that adds and the kept id the one that changes; each has its own
    // message.
    for (const auto& [id, message] : {std::pair{-1, 1820u}, std::pair{kept, 1821u}}) {
        SCOPED_TRACE(message);
        boxes.clear();
        CDlgContact dialog(id, true, true);
        dialog.show();
        EditOf(&dialog, 1037)->setText(u"李四"_qs);
        EditOf(&dialog, 1050)->setText(u"01088886666"_qs);
        // Both required fields are valid, so the click gets past the checks and reaches the
        // database.
        ClickOk(&dialog);
        EXPECT_EQ(boxes, QStringList{Refused(message)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(EditOf(&dialog, 1037)->text(), u"李四"_qs);
    }
    std::vector<ContactInfo_s> stored;
    ASSERT_TRUE(CDBContact::GetContact(stored, QUERY_ALL));
    // One record under its old name shows both things: the add left no row, and the change did not
    // replace 王五 with 李四.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].SName, u"王五"_qs);
}

} // namespace
