/*
 * Shows the logged-on user's stored account and sends the changed parts back to the server.
 * OnInitDialog() fills the controls and splits the copy receivers into m_arrReceiveCC, which the
 * picker edits and OK joins again. OK sends a complete record through m_route and stays disabled
 * until OnUserInfoReply() or OnRequestLost() ends the wait. An accepted reply passes through
 * SettleReply(), which stores the account and tells the main window; ForwardReply() calls it
 * directly when the asking dialog no longer takes the reply.
 */
#include "CDlgUserInfo.h"

#include "AccountReply.h"
#include "AppMessageBox.h"
#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBUser.h"
#include "CDlgChangePW.h"
#include "CDlgSelUsr.h"
#include "CLinkwork.h"
#include "CServer.h"
#include "CTransCheckBox.h"
#include "CommonText.h"
#include "DialogBuilder.h"
#include "Linkwork.h"
#include "MsgBox.h"
#include "NotConnected.h"
#include "Packet.h"
#include "PersonalFields.h"
#include "RecipientList.h"
#include "RegionCombos.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace PersonalFieldIds;

namespace {

// The ids this dialog uses beyond the shared ones of PersonalFieldIds, which the personal fields
// are read and checked by.
enum {
    IDC_EDIT_LOGINID = 1056,
    IDC_EDIT_ORG = 1060,
    IDC_EDIT_POSITION = 1061,
    IDC_EDIT_FAX = 1062,
    IDC_EDIT_FAXEXT = 1063,
    IDC_EDIT_BADGES = 1072,
    IDC_COMBO_RECEIVECC = 1073,
    IDC_EDIT_CHANNEL = 1074,
    IDC_EDIT_APPROVER = 1075,
    IDC_BUTTON_CHANGEPW = 1138,
    IDC_EDIT_SENDCC = 1250,
    IDC_BUTTON_RECEIVECC = 1308,
};

// Written into the record and asked for in IsWaiting(); the two must stay the same opcode.
constexpr unsigned char OP_USERINFO = 133;
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_INFO_CAPTION = 1648;
constexpr unsigned int IDS_FAILED = 1774;
constexpr unsigned int IDS_CHANGED = 1775;
constexpr unsigned int IDS_NOT_SENT = 40622;
constexpr unsigned int IDS_UNANSWERED = 40626;
// Opens the copy combo and its button to the user; box 1142 shows the same permission.
constexpr int kPermissionReceiveCC = 29;
// The main window's message to show the logged-on user again.
constexpr unsigned int WM_MAINFRAME_USERINFO_CHANGED = 0x869;

// Ties one box to its caption and to the number that is cast to USER_PERMISSION when its state is
// read.
struct PermissionBox {
    int id;
    unsigned int textId;  // 0: none (the box is hidden)
    int permission;
};
// The order of the rows is the order on screen, as LayOutPermissionBoxes() hands out its cells in
// this sequence. Box 1152 has no caption: it is created hidden and takes no cell, yet gets its
// state like the others.
const PermissionBox kPermissionBoxes[] = {
    {1156, 1593, 1},  {1140, 1594, 2},  {1153, 1595, 3},  {1154, 1596, 4},  {1155, 1608, 19}, {1142, 1614, 29},
    {1143, 1607, 18}, {1144, 1599, 8},  {1145, 1597, 9},  {1146, 1606, 17}, {1147, 1598, 11}, {1148, 1609, 20},
    {1158, 1610, 21}, {1149, 1604, 13}, {1150, 1605, 14}, {1151, 1600, 22}, {1152, 0, 16},    {1282, 1611, 23},
    {1283, 1612, 24}, {1284, 1613, 25}, {1280, 1601, 26}, {1281, 1602, 27}, {1285, 1603, 28}, {2132, 2133, 30},
};

// The cast is unchecked, so only ids of single-line edits may be passed; the remark is a
// QPlainTextEdit and is reached separately.
QLineEdit* Edit(const CSkinDialog* dialog, int id)
{
    return static_cast<QLineEdit*>(dialog->GetDlgItem(id));
}

// Builds the list in code because the permission rows are generated from kPermissionBoxes. They
// start with an empty rectangle, disabled, and hidden when they have no caption.
std::vector<DlgItem> TemplateItems()
{
    std::vector<DlgItem> items = {
        {1556, DlgKind::GroupBox, 1581, 5, 2, 398, 118},
        {1543, DlgKind::Static, 1567, 12, 14, 50, 10},
        {IDC_EDIT_LOGINID, DlgKind::Edit, 0, 64, 12, 126, 12, DlgStyle::Disabled},
        {1544, DlgKind::Static, 1568, 204, 14, 50, 10},
        {IDC_EDIT_NAME, DlgKind::Edit, 0, 256, 12, 140, 12},
        {1545, DlgKind::Static, 1569, 12, 28, 50, 10},
        {IDC_EDIT_OFFICETEL, DlgKind::Edit, 0, 64, 26, 126, 12},
        {1546, DlgKind::Static, 1570, 204, 28, 50, 10},
        {IDC_EDIT_OFFICEEXT, DlgKind::Edit, 0, 256, 26, 140, 12},
        {1547, DlgKind::Static, 1571, 12, 42, 50, 10},
        {IDC_EDIT_FAX, DlgKind::Edit, 0, 64, 40, 126, 12, DlgStyle::Disabled},
        {1548, DlgKind::Static, 1572, 204, 42, 50, 10},
        {IDC_EDIT_FAXEXT, DlgKind::Edit, 0, 256, 40, 140, 12, DlgStyle::Disabled},
        {1549, DlgKind::Static, 1573, 12, 56, 50, 10},
        {IDC_EDIT_MOBILE, DlgKind::Edit, 0, 64, 54, 126, 12},
        {1550, DlgKind::Static, 1574, 204, 56, 50, 10},
        {IDC_EDIT_MSN, DlgKind::Edit, 0, 256, 54, 140, 12},
        {1551, DlgKind::Static, 1575, 12, 70, 50, 10},
        {IDC_EDIT_QQ, DlgKind::Edit, 0, 64, 68, 126, 12},
        {1552, DlgKind::Static, 1576, 204, 70, 50, 10},
        {IDC_EDIT_EMAIL, DlgKind::Edit, 0, 256, 68, 140, 12},
        {IDC_CHECK_FAXTOMAIL, DlgKind::Custom, 1577, 12, 84, 178, 11, 0, nullptr, CTransCheckBox::New},
        {1555, DlgKind::Static, 1580, 204, 84, 50, 10},
        {IDC_EDIT_SECTION, DlgKind::Edit, 0, 256, 82, 140, 12},
        {1553, DlgKind::Static, 1578, 12, 100, 50, 10},
        {IDC_COMBO_PROVINCE, DlgKind::ComboDropList, 0, 64, 98, 126, 12},
        {1554, DlgKind::Static, 1579, 204, 100, 50, 10},
        {IDC_COMBO_CITY, DlgKind::ComboDropList, 0, 256, 98, 140, 12},
        {1557, DlgKind::GroupBox, 1582, 5, 122, 398, 98},
        {1558, DlgKind::Static, 1583, 12, 134, 50, 10},
        {IDC_EDIT_APPROVER, DlgKind::Edit, 0, 64, 132, 126, 12, DlgStyle::Disabled},
        {1559, DlgKind::Static, 1584, 204, 134, 50, 10},
        {IDC_EDIT_BADGES, DlgKind::Edit, 0, 256, 132, 140, 12, DlgStyle::Disabled},
        {1560, DlgKind::Static, 1585, 12, 148, 50, 10},
        {IDC_COMBO_RECEIVECC, DlgKind::ComboDropList, 0, 64, 146, 94, 12},
        {IDC_BUTTON_RECEIVECC, DlgKind::PushButton, 1586, 160, 145, 30, 14},
        {1561, DlgKind::Static, 1587, 204, 148, 50, 10},
        {IDC_EDIT_SENDCC, DlgKind::Edit, 0, 256, 146, 140, 12, DlgStyle::Disabled},
        {1562, DlgKind::Static, 1588, 12, 162, 50, 10},
        {IDC_EDIT_CHANNEL, DlgKind::Edit, 0, 64, 160, 126, 12, DlgStyle::Disabled | DlgStyle::Number},
        {1563, DlgKind::Static, 1589, 204, 162, 50, 10},
        {IDC_EDIT_ORG, DlgKind::Edit, 0, 256, 160, 140, 12, DlgStyle::Disabled},
        {1564, DlgKind::Static, 1590, 12, 176, 50, 10},
        {IDC_EDIT_POSITION, DlgKind::Edit, 0, 64, 174, 126, 12, DlgStyle::Disabled},
        {1565, DlgKind::Static, 1591, 204, 176, 50, 10},
        {IDC_EDIT_REMARK, DlgKind::Edit, 0, 256, 174, 140, 40, DlgStyle::Multiline},
        {1566, DlgKind::GroupBox, 1592, 5, 222, 398, 70},
    };
    // The permission boxes are placed by LayOutPermissionBoxes, once their texts are measured.
    for (const PermissionBox& box : kPermissionBoxes)
        items.push_back({box.id, DlgKind::Custom, box.textId, 0, 0, 0, 0,
                         DlgStyle::Disabled | (box.textId ? 0u : unsigned(DlgStyle::Hidden)), nullptr,
                         CTransCheckBox::New});
    items.push_back({IDOK, DlgKind::DefPushButton, 1539, 240, 294, 50, 14});
    items.push_back({IDC_BUTTON_CHANGEPW, DlgKind::PushButton, 2025, 296, 294, 50, 14});
    items.push_back({IDCANCEL, DlgKind::PushButton, 1540, 352, 294, 50, 14});
    return items;
}

// The permission boxes in four columns, row by row, in dialog units; a box whose text needs more
// than its cell takes two cells (on the next row when its row has only one left), so that its
// text is neither cut nor runs into the next box.
void LayOutPermissionBoxes(const CSkinDialog* dialog)
{
    // In dialog units. The 23 captioned boxes, one cell each, fill six rows from 232 to 292, which
    // is where their group box ends (222 + 70).
    constexpr int kColumns = 4, kLeft = 10, kTop = 232, kPitchX = 98, kPitchY = 10, kWidth = 96, kHeight = 10;
    // The cell is converted to pixels with the dialog's font, since the size hints it is compared
    // with are in pixels too.
    const int cellWidth = DialogBuilder::MapDialogRect(dialog->font(), QRect(0, 0, kWidth, kHeight)).width();
    // Counts cells row by row: slot % 4 is the column and slot / 4 the row, so slot 6 is the third
    // cell of the second row.
    int slot = 0;
    for (const PermissionBox& box : kPermissionBoxes) {
        QWidget* widget = dialog->GetDlgItem(box.id);
        if (!box.textId || !widget)
            continue;
        const int span = widget->sizeHint().width() > cellWidth ? 2 : 1;
        // A double box must not be split over two rows. At slot 3 with span 2, 3 + 2 exceeds 4, so
        // slot moves on to 4, the start of the next row, and the last cell stays empty.
        if (slot % kColumns + span > kColumns)
            slot += kColumns - slot % kColumns;
        // A second cell adds one pitch, which includes the gap between the two. Slot 5 with span 2
        // gives x = 10 + 98 = 108, y = 232 + 10 = 242 and a width of 96 + 98 = 194.
        const QRect units(kLeft + kPitchX * (slot % kColumns), kTop + kPitchY * (slot / kColumns),
                          kWidth + kPitchX * (span - 1), kHeight);
        widget->setGeometry(DialogBuilder::MapDialogRect(dialog->font(), units));
        slot += span;
    }
}

} // namespace

// TemplateItems() runs once, on the first call; later dialogs share the same template.
const DialogTemplate& CDlgUserInfo::Template()
{
    static const DialogTemplate tmpl{IDD, 408, 312, 1642, "MS Shell Dlg", 9, TemplateItems()};
    return tmpl;
}

// The route's handlers capture this, and m_route is a member, so they serve this one dialog. The
// base class has to come first: it creates the controls that the body looks up.
CDlgUserInfo::CDlgUserInfo(QWidget* parent)
    : CSkinDialog(Template(), parent),
      m_route(this, WM_DLG_USERINFOREPLY, [this](const Packet* reply) { OnUserInfoReply(reply); },
              [this](int, bool unanswered) { OnRequestLost(unanswered); })
{
    m_comboProvince = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_PROVINCE));
    m_comboCity = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_CITY));
    m_comboReceiveCC = static_cast<QComboBox*>(GetDlgItem(IDC_COMBO_RECEIVECC));
    m_checkFaxToMail = static_cast<CTransCheckBox*>(GetDlgItem(IDC_CHECK_FAXTOMAIL));
    // Runs here because it measures the boxes, which needs them to exist with their captions and
    // the dialog's font.
    LayOutPermissionBoxes(this);
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDOK), &QPushButton::clicked, this, &CDlgUserInfo::OnBnClickedOk);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(button(IDC_BUTTON_RECEIVECC), &QPushButton::clicked, this, &CDlgUserInfo::OnSelectReceiveCc);
    connect(button(IDC_BUTTON_CHANGEPW), &QPushButton::clicked, this, &CDlgUserInfo::OnChangePassword);
    // activated reports only the user's choice, so the region set by OnInitDialog() is not
    // refilled by this slot.
    connect(m_comboProvince, qOverload<int>(&QComboBox::activated), this, &CDlgUserInfo::OnProvinceSelChange);
}

// An open dialog settles the reply itself in OnUserInfoReply(). Only when Answer() returns false
// is it settled here, without a message, so that one reply is not stored twice. A missing reply or
// asker ends the call with nothing done.
void CDlgUserInfo::ForwardReply(const Packet* reply, WndHandle asker)
{
    if (reply && asker && !FormReplyRoute::Answer(asker, WM_DLG_USERINFOREPLY, reply))
        SettleReply(*reply);
}

// Static, so that a reply can be settled when no dialog is left. A refusal returns before the
// store and leaves the account as it was.
bool CDlgUserInfo::SettleReply(const Packet& reply)
{
    const AccountReply answer = ReadAccountReply(reply, {5});
    if (!answer.accepted)
        return false;
    // The store comes before the message, so that the main window finds the new account when it
    // refreshes its panes.
    StoreAccountUser(answer.user);
    // The main window, while there is one, shows the new name and numbers in its panes.
    SendMessage(CLinkwork::MainWnd(), WM_MAINFRAME_USERINFO_CHANGED, 0, 0);
    return true;
}

// Works on one copy of the account taken at the start, so that all controls show the same state of
// it.
bool CDlgUserInfo::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const UserInfo_s user = CServer::GetUserInfo();
    FillProvinceCombo(m_comboProvince);
    // Needs the provinces in the combo already, as it shows the stored names in the two combos.
    ShowRegion(m_comboProvince, m_comboCity, user.Province, user.City);

    QString badges;
    // Without badge ids the badge table is not read and the edit stays empty. Otherwise the ids
    // are turned into names for display only; OK does not read this edit.
    if (!user.BadgeList.isEmpty()) {
        std::vector<BadgeList_s> seals;
        CDBBadge::GetBadges(seals);
        QStringList names;
        BadgeIdsToNames(user.BadgeList, seals, names);
        badges = JoinWithBar(names);
    }
    // Pairs for single-line edits only, since Edit() casts each of them to QLineEdit.
    const std::pair<int, QString> texts[] = {
        {IDC_EDIT_LOGINID, user.LoginID},     {IDC_EDIT_NAME, user.SUserName},
        {IDC_EDIT_POSITION, user.SPosition},  {IDC_EDIT_FAX, user.FaxTel},
        {IDC_EDIT_FAXEXT, user.FaxExt},       {IDC_EDIT_OFFICETEL, user.OfficeTel},
        {IDC_EDIT_OFFICEEXT, user.OfficeExt}, {IDC_EDIT_MOBILE, user.MobileTel},
        {IDC_EDIT_EMAIL, user.Email},         {IDC_EDIT_MSN, user.MSN},
        {IDC_EDIT_QQ, user.QQ},               {IDC_EDIT_BADGES, badges},
        {IDC_EDIT_SENDCC, user.SendCC},       {IDC_EDIT_CHANNEL, QString::number(user.PersonalChannel)},
        {IDC_EDIT_APPROVER, user.CheckExp},   {IDC_EDIT_SECTION, user.SSection},
    };
    for (const auto& [id, text] : texts)
        Edit(this, id)->setText(text);
    static_cast<QPlainTextEdit*>(GetDlgItem(IDC_EDIT_REMARK))->setPlainText(user.Remark);

    // The boxes show flags; none of them reacts to a click.
    m_checkFaxToMail->setEnabled(user.FaxToEMail);
    m_checkFaxToMail->SetCheck(user.FaxToEMail ? 1 : 0);
    for (const PermissionBox& box : kPermissionBoxes)
        static_cast<CTransCheckBox*>(GetDlgItem(box.id))
            ->SetCheck(CServer::Permission.HasPerm(USER_PERMISSION(box.permission)) ? 1 : 0);

    // Must come before FillReceiveCcCombo(), which reads the list. "5550100:12|5550101" becomes
    // two entries; OnBnClickedOk() joins them with the bar again.
    SplitString(user.CC, m_arrReceiveCC, QLatin1Char('|'), false);
    FillReceiveCcCombo();
    // Without the permission the list can be neither opened nor edited here, but it stays in
    // m_arrReceiveCC and goes back unchanged with the next save.
    if (!CServer::Permission.HasPerm(USER_PERMISSION(kPermissionReceiveCC))) {
        m_comboReceiveCC->setEnabled(false);
        GetDlgItem(IDC_BUTTON_RECEIVECC)->setEnabled(false);
    }
    return true;
}

// The combo is for display: it shows recipients made from the numbers, while m_arrReceiveCC keeps
// the numbers that are sent. As the combo is sorted and the list is not, an index in one does not
// point to the same entry in the other.
void CDlgUserInfo::FillReceiveCcCombo()
{
    m_comboReceiveCC->clear();
    std::vector<UserInfo_s> users;
    CDBUser::GetLocalUsers(users);
    // Each entry is converted by itself, and the semicolons that separate recipients are taken
    // out, since every combo row holds a single entry.
    for (const QString& entry : m_arrReceiveCC)
        m_comboReceiveCC->addItem(NumberListToRecipients(users, {}, entry).remove(QLatin1Char(';')));
    m_comboReceiveCC->model()->sort(0);
    // An empty list gets index -1, no selection; otherwise the first row after sorting is shown.
    m_comboReceiveCC->setCurrentIndex(m_comboReceiveCC->count() > 0 ? 0 : -1);
}

void CDlgUserInfo::OnProvinceSelChange()
{
    RefillCityCombo(m_comboProvince, m_comboCity);
}

// The picker works on its own copy of the list, so Cancel changes nothing. After OK the new list
// is shown here but reaches the server only when this dialog is saved.
void CDlgUserInfo::OnSelectReceiveCc()
{
    CDlgSelUsr picker;
    picker.m_arrReceiveCC = m_arrReceiveCC;
    if (picker.exec() == QDialog::Rejected)
        return;
    m_arrReceiveCC = picker.m_arrReceiveCC;
    FillReceiveCcCombo();
}

// Reads the account at the click and not from the time the dialog opened. The password dialog does
// its work by itself; its result is not used.
void CDlgUserInfo::OnChangePassword()
{
    const UserInfo_s user = CServer::GetUserInfo();
    CDlgChangePW dialog(user.SUserID, user.SPassWord);
    dialog.exec();
}

void CDlgUserInfo::SetWaiting(bool waiting)
{
    // One change at a time: its answer, or the end of its connection, lets the user go on.
    GetDlgItem(IDOK)->setEnabled(!waiting);
}

void CDlgUserInfo::OnBnClickedOk()
{
    // The disabled OK button is not enough as a guard, because this is a public slot that can be
    // called without it.
    if (m_route.IsWaiting(OP_USERINFO))
        return;
    if (!CanAskServerOrWarn(this))
        return;
    PersonalFields fields;
    fields.Read(*this);
    // The first fault stops the save; its focusId names the control to correct.
    const FieldFault fault = fields.Check(1767);
    if (fault.messageId != 0) {
        RefuseField(this, fault.messageId, GetDlgItem(fault.focusId));
        return;
    }
    // Starting from the stored account sends back unchanged what the form only shows, such as fax
    // number, badges and position. The personal fields and the copy list are then laid over it, so
    // this copy must come first.
    UserInfo_s user = CServer::GetUserInfo();
    fields.WriteTo(user);
    user.CC = JoinWithBar(m_arrReceiveCC);
    // The fields keep what was typed: should the connection end before the answer, the user
    // saves it again as it stands.
    m_route.Ask(MakeUserRecord(user, OP_USERINFO).get());
    SetWaiting(true);
}

// Ends the wait at once and leaves the message to a queued call, which Qt drops when the dialog is
// destroyed before it runs.
void CDlgUserInfo::OnRequestLost(bool unanswered)
{
    SetWaiting(false);
    // Dropped before it left, nothing was saved; once it left, the server may have saved it.
    const unsigned int text = unanswered ? IDS_UNANSWERED : IDS_NOT_SENT;
    // Said once the connection's own handling is over: the message box runs an event loop.
    QMetaObject::invokeMethod(
        this, [this, text] { AppMessageBox(this, text, IDS_CAPTION, MB_OK | MB_ICONWARNING); }, Qt::QueuedConnection);
}

void CDlgUserInfo::OnUserInfoReply(const Packet* reply)
{
    if (!reply)
        return;
    // Accepted or refused, the request is over, so OK is enabled before a message box holds up the
    // code.
    SetWaiting(false);
    // A refusal leaves the typed texts for another try. A success does not close the dialog
    // either; the user can go on editing.
    if (!SettleReply(*reply)) {
        AppMessageBox(this, IDS_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    AppMessageBox(this, IDS_CHANGED, IDS_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
}
