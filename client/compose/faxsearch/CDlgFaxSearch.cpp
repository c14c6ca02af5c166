/*
 * Turns what the user typed into a database condition, lists the records it finds and ends the
 * dialog on the one chosen. OnInitDialog loads the seals, users and contacts that OnSearch later
 * uses to show stored numbers and flows as names. A search runs from Input through BuildQuery to
 * CDBFaxRec, and BuildQuery looks typed names up in the database again rather than in those lists.
 * Each result row carries its record id, which OnView and OnListDblClk pass to ChooseRecord.
 */
#include "CDlgFaxSearch.h"

#include "AppMessageBox.h"
#include "ApprovalFlow.h"
#include "CDBBadge.h"
#include "CDBContact.h"
#include "CDBFaxRec.h"
#include "CDBUser.h"
#include "CSortListCtrl.h"
#include "DateTimeText.h"
#include "DialogBuilder.h"
#include "FaxStateText.h"
#include "RecipientList.h"
#include "RecipientText.h"
#include "UiString.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// The template creates the controls under these ids, and the constructor and Text find them again
// by the same ids and cast them without a check. An id moved to another kind of control in the
// template needs its cast changed too.
enum {
    IDC_LIST = 1288,
    IDC_VIEW = 1289,
    IDC_TITLE = 1290,
    IDC_TARGET = 1291,
    IDC_CC = 1292,
    IDC_APPROVER = 1293,
    IDC_TIME_TO = 1294,
    IDC_SENDER = 1295,
    IDC_SEAL = 1296,
    IDC_TIME_FROM = 1297,
    IDC_REMARK = 1298,
    IDC_STATE = 1299,
    IDC_PAGES = 1300,
    IDC_SEARCH = 1301,
};

enum : unsigned int {
    IDS_TITLE = 1632,
    IDS_CAPTION = 1647,
    IDS_NO_RECORD = 1864,
    IDS_ALWAYS_VALID = 1740,
    IDS_SEARCH = 1481,
    IDS_VIEW = 1482,
};

// Heading texts in column order. OnSearch fills its cells by position, so the twelve entries here
// and the twelve cells there must be kept in the same order: 1861 heads the state and 1860 the
// send time.
constexpr unsigned int kColumns[] = {1852, 1853, 1854, 1855, 1856, 1857, 1858, 1859, 1861, 1860, 1862, 1863};
// The texts offered in the state box, in this order. BuildQuery hands the shown text to
// GetFaxStateCode, so an entry filters the search only if that function knows its text.
constexpr unsigned int kStates[] = {1725, 1726, 1737, 1738, 1730, 1731, 1732, 1733, 1734, 1735};

const char kDateTimeFormat[] = "yyyy-MM-dd HH:mm:ss";

// The list's edges stay 10 pixels inside the right and 40 above the bottom of the client area.
constexpr int kBottomMargin = 30;

// The id must be that of an Edit control in the template, as the cast is not checked.
QString Text(const QWidget* dialog, int id)
{
    return static_cast<const QLineEdit*>(DialogBuilder::Item(dialog, id))->text();
}

// The pattern is passed on as it stands. A caller that wants the text found anywhere in the column
// puts the stars around it first, as BuildQuery does for the remark and the title.
CDBCondition Term(const QString& column, const QString& pattern)
{
    return CDBCondition().Add(column, CDBCondition::Like, pattern);
}

// A number list ("8001|8012:5") holding the number as one of its items.
CDBCondition ListTerm(const QString& column, const QString& number)
{
    return CDBCondition().Add(column, CDBCondition::HasKey, number);
}

} // namespace

// The fields stand in three columns, with labels at x 7, 190 and 373, above the list that takes
// the rest of the height. The list is a Custom control made by CSortListCtrl::New, which is what
// makes the constructor's cast to CSortListCtrl valid.
const DialogTemplate& CDlgFaxSearch::Template()
{
    static const DialogTemplate tmpl{
        IDD, 562, 328, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {1459, DlgKind::Static, 1470, 7, 10, 42, 10},
            {IDC_TITLE, DlgKind::Edit, 0, 50, 8, 130, 12},
            {1460, DlgKind::Static, 1471, 190, 10, 42, 10},
            {IDC_SENDER, DlgKind::Edit, 0, 233, 8, 130, 12},
            {1461, DlgKind::Static, 1472, 373, 10, 42, 10},
            {IDC_TARGET, DlgKind::Edit, 0, 416, 8, 139, 12},
            {1462, DlgKind::Static, 1473, 7, 26, 42, 10},
            {IDC_CC, DlgKind::Edit, 0, 50, 24, 130, 12},
            {1463, DlgKind::Static, 1474, 190, 26, 42, 10},
            {IDC_APPROVER, DlgKind::Edit, 0, 233, 24, 130, 12},
            {1464, DlgKind::Static, 1475, 373, 26, 42, 10},
            {IDC_PAGES, DlgKind::Edit, 0, 416, 24, 139, 12, DlgStyle::Number},
            {1465, DlgKind::Static, 1476, 7, 42, 42, 10},
            {IDC_TIME_FROM, DlgKind::DateTime, 0, 50, 40, 130, 13},
            {1466, DlgKind::Static, 1477, 190, 42, 42, 10},
            {IDC_TIME_TO, DlgKind::DateTime, 0, 233, 40, 130, 13},
            {1467, DlgKind::Static, 1478, 373, 42, 42, 10},
            {IDC_STATE, DlgKind::ComboBox, 0, 416, 40, 139, 13},
            {1468, DlgKind::Static, 1479, 7, 59, 42, 10},
            {IDC_SEAL, DlgKind::ComboBox, 0, 50, 57, 130, 13},
            {1469, DlgKind::Static, 1480, 190, 59, 42, 10},
            {IDC_REMARK, DlgKind::Edit, 0, 233, 57, 130, 12},
            {IDC_SEARCH, DlgKind::DefPushButton, IDS_SEARCH, 416, 56, 64, 15},
            {IDC_VIEW, DlgKind::PushButton, IDS_VIEW, 491, 56, 64, 15},
            {IDC_LIST, DlgKind::Custom, 0, 7, 77, 548, 244, 0, nullptr, CSortListCtrl::New},
        },
    };
    return tmpl;
}

// The base class has built the controls from the template before this body runs, so they can be
// looked up and connected here. Their contents are filled in later, by OnInitDialog.
CDlgFaxSearch::CDlgFaxSearch(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_wndList = static_cast<CSortListCtrl*>(GetDlgItem(IDC_LIST));
    m_wndState = static_cast<QComboBox*>(GetDlgItem(IDC_STATE));
    m_wndSeal = static_cast<QComboBox*>(GetDlgItem(IDC_SEAL));
    m_wndFrom = static_cast<QDateTimeEdit*>(GetDlgItem(IDC_TIME_FROM));
    m_wndTo = static_cast<QDateTimeEdit*>(GetDlgItem(IDC_TIME_TO));
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_SEARCH)), &QPushButton::clicked, this, &CDlgFaxSearch::OnSearch);
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_VIEW)), &QPushButton::clicked, this, &CDlgFaxSearch::OnView);
    connect(m_wndList, &QTreeWidget::itemDoubleClicked, this, &CDlgFaxSearch::OnListDblClk);
    setSizeGripEnabled(true);
}

bool CDlgFaxSearch::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    QStringList headings;
    for (unsigned int heading : kColumns)
        headings << LoadUiString(heading);
    m_wndList->setColumnCount(int(headings.size()));
    m_wndList->setHeaderLabels(headings);
    // Widths start from the headings alone, as there are no rows yet; OnSearch fits them to the
    // texts once it has results.
    for (int i = 0; i < headings.size(); ++i)
        m_wndList->setColumnWidth(i, m_wndList->CalcColumnWidth(headings[i]));
    m_wndList->header()->setDefaultAlignment(Qt::AlignLeft);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The window is never made smaller than it opens.
    setMinimumSize(size());

    CDBBadge::GetBadges(m_arrBadges);
    QStringList seals;
    for (const BadgeList_s& badge : m_arrBadges)
        seals << badge.BadgeName;
    // Sorts the names for the box only: m_arrBadges keeps its own order, and the search goes by
    // the name shown, so no index has to lead from the box back to a seal.
    std::sort(seals.begin(), seals.end());
    m_wndSeal->addItems(seals);
    // Adding items to an empty combo box selects the first one. Without this reset the dialog
    // would open with a seal already filtering the search; the state box is reset for the same
    // reason.
    m_wndSeal->setCurrentIndex(-1);
    CDBUser::GetLocalUsers(m_arrUsers);
    CDBContact::GetContact(m_arrContacts, QUERY_ALL);
    for (unsigned int state : kStates)
        m_wndState->addItem(LoadUiString(state));
    m_wndState->setCurrentIndex(-1);

    const QDate today = QDate::currentDate();
    for (QDateTimeEdit* picker : {m_wndFrom, m_wndTo})
        picker->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    // The default span runs from 1 January of this year at 01:01:01 to the moment the dialog
    // opened. The end does not move on by itself, so a fax sent while the dialog is open is found
    // only after the user sets a later end.
    m_wndFrom->setDateTime(QDateTime(QDate(today.year(), 1, 1), QTime(1, 1, 1)));
    m_wndTo->setDateTime(QDateTime::currentDateTime());
    return true;
}

void CDlgFaxSearch::resizeEvent(QResizeEvent* event)
{
    CSkinDialog::resizeEvent(event);
    SetCtrlRight(width(), IDC_LIST);
    SetCtrlBottom(height() - kBottomMargin, IDC_LIST);
}

CDlgFaxSearch::SearchInput CDlgFaxSearch::Input() const
{
    SearchInput input;
    // The boxes are searched by what they show: text erased from a box no longer filters.
    input.strState = m_wndState->currentText();
    input.timeFrom = m_wndFrom->dateTime();
    input.timeTo = m_wndTo->dateTime();
    input.strRemark = Text(this, IDC_REMARK);
    input.strTitle = Text(this, IDC_TITLE);
    input.strSender = Text(this, IDC_SENDER);
    input.strTarget = Text(this, IDC_TARGET);
    input.strCC = Text(this, IDC_CC);
    input.strPages = Text(this, IDC_PAGES);
    input.strApprover = Text(this, IDC_APPROVER);
    input.strSeal = m_wndSeal->currentText();
    return input;
}

// Appends to both lists without emptying them. Each matching user adds a number and an id, and a
// contact adds a number only if it is not yet listed. Contacts have no user id, so the result can
// be true while userIds is still empty; a caller that needs ids must test them as well.
bool CDlgFaxSearch::FindNumbersByName(const QString& name, QStringList& numbers, std::vector<unsigned int>& userIds)
{
    std::vector<UserInfo_s> users;
    std::vector<ContactInfo_s> contacts;
    CDBUser::GetLocalUsers(users, QStringLiteral("SUserName"), name);
    CDBContact::GetContact(contacts, QStringLiteral("SName"), name, QUERY_ALL);
    for (const UserInfo_s& user : users) {
        numbers << JoinColonPair(user.FaxTel, user.FaxExt);
        userIds.push_back(unsigned(user.SUserID));
    }
    for (const ContactInfo_s& contact : contacts) {
        const QString number = JoinColonPair(contact.FaxTel, contact.FaxExt);
        if (!numbers.contains(number))
            numbers << number;
    }
    return !numbers.isEmpty();
}

bool CDlgFaxSearch::FindSealIdsByName(const QString& name, std::vector<unsigned int>& sealIds)
{
    std::vector<BadgeList_s> badges;
    CDBBadge::GetBadge(badges, name);
    for (const BadgeList_s& badge : badges)
        sealIds.push_back(unsigned(badge.BadgeID));
    return !sealIds.empty();
}

// Approver and seal columns hold flows that name ids, while the other columns hold fax numbers, so
// a typed name is first translated into ids or numbers. The alternatives found are added as one
// group of which a single match is enough. For example, a name shared by users 12 and 30 gives the
// CheckExp patterns *U12* and *U30*.
void CDlgFaxSearch::BuildNameCondition(CDBCondition& condition, std::vector<unsigned int>& approverIds,
                                       std::vector<unsigned int>& sealIds, const QString& column, const QString& text)
{
    if (text.isEmpty())
        return;
    approverIds.clear();
    sealIds.clear();
    std::vector<CDBCondition> terms;
    if (column == QLatin1String("CheckExp") || column == QLatin1String("BadgeExp")) {
        const bool seals = column == QLatin1String("BadgeExp");
        std::vector<unsigned int> ids;
        QStringList unused;
        // The extra test of ids matters for approvers: a name that only contacts bear yields
        // numbers but no user, and must not count as found.
        const bool found = seals ? FindSealIdsByName(text, ids) : FindNumbersByName(text, unused, ids) && !ids.empty();
        if (found) {
            // Any flow term naming the id; longer ids that also match are dropped by the id filter.
            const QLatin1Char letter(seals ? 'B' : 'U');
            for (unsigned int id : ids)
                terms.push_back(Term(column, QStringLiteral("*") + letter + QString::number(id) + QLatin1Char('*')));
            (seals ? sealIds : approverIds) = ids;
        }
    } else {
        // A fax to several numbers stores them as a list: any of them is a match.
        QStringList numbers;
        // Filled because FindNumbersByName needs somewhere to put the ids, then dropped: these
        // columns are matched by number, so no id goes back to the caller.
        std::vector<unsigned int> users;
        if (FindNumbersByName(text, numbers, users))
            for (const QString& number : numbers)
                terms.push_back(ListTerm(column, number));
        else
            terms = {Term(column, text), ListTerm(column, text)};
    }
    // Reached for a flow column when the name led to no id. The typed text then becomes the
    // pattern itself, so the search stays narrowed instead of losing this condition.
    if (terms.empty())
        terms.push_back(Term(column, text));
    condition.AddAnyOf(std::move(terms));
}

// Works from the input alone and touches no control, so it can be called without a dialog. Fields
// left empty add nothing, but the send time condition is part of every query.
CDlgFaxSearch::SearchQuery CDlgFaxSearch::BuildQuery(const SearchInput& input)
{
    SearchQuery query;
    CDBCondition& condition = query.condition;
    // A text that GetFaxStateCode turns into an empty code adds no condition, so the search then
    // covers every state.
    const QString code = input.strState.isEmpty() ? QString() : GetFaxStateCode(input.strState);
    if (!code.isEmpty())
        condition.Add(QStringLiteral("Status"), CDBCondition::Equal, code);
    const QString sendTime = QStringLiteral("SendTime");
    // Both bounds are exclusive; a record without a send time is always found.
    condition.AddAnyOf({CDBCondition()
                            .Add(sendTime, CDBCondition::Greater, FormatDateTime(input.timeFrom))
                            .Add(sendTime, CDBCondition::Less, FormatDateTime(input.timeTo)),
                        CDBCondition().Add(sendTime, CDBCondition::Equal, QString())});
    const auto anywhere = [](const QString& text) { return QLatin1Char('*') + text + QLatin1Char('*'); };
    if (!input.strRemark.isEmpty())
        condition.Add(QStringLiteral("Remark"), CDBCondition::Like, anywhere(input.strRemark));
    if (!input.strTitle.isEmpty())
        condition.Add(QStringLiteral("Title"), CDBCondition::Like, anywhere(input.strTitle));
    BuildNameCondition(condition, query.approverIds, query.sealIds, QStringLiteral("SendNum"), input.strSender);
    BuildNameCondition(condition, query.approverIds, query.sealIds, QStringLiteral("TargetNum"), input.strTarget);
    BuildNameCondition(condition, query.approverIds, query.sealIds, QStringLiteral("CCNum"), input.strCC);
    // An empty text, or a number too large for an int, fails the conversion and leaves the page
    // count out of the search. A typed 0 converts and is searched for as 0 pages.
    bool whole = false;
    const int pages = input.strPages.toInt(&whole);
    if (whole)
        condition.Add(QStringLiteral("PageNum"), CDBCondition::Equal, pages);
    // The flag records that an approver was typed, not that one was found: it is set even if the
    // name led to no id. The seal flag below works the same way.
    if (!input.strApprover.isEmpty()) {
        BuildNameCondition(condition, query.approverIds, query.sealIds, QStringLiteral("CheckExp"), input.strApprover);
        query.byApprovers = true;
    }
    if (!input.strSeal.isEmpty()) {
        BuildNameCondition(condition, query.approverIds, query.sealIds, QStringLiteral("BadgeExp"), input.strSeal);
        query.bySeals = true;
    }
    return query;
}

void CDlgFaxSearch::OnSearch()
{
    const SearchQuery query = BuildQuery(Input());
    std::vector<Record_s> recs;
    // The list is cleared only after the query has succeeded, so a failed search leaves the
    // earlier results on show.
    if (!CDBFaxRec::GetFaxRecByCondition(recs, query.approverIds, query.sealIds, query.condition, query.byApprovers,
                                         query.bySeals))
        return;
    m_wndList->clear();
    for (const Record_s& rec : recs) {
        const int row = m_wndList->InsertItem(m_wndList->GetItemCount(), QString());
        // The id stays attached to the row, and the choosing methods read it from there instead of
        // working it out from the row's position or cells.
        m_wndList->SetItemDataEx(row, rec.RecID);
        // One entry for each heading in kColumns, in the same order. Numbers and flows are shown
        // as names from the lists read when the dialog opened. The state text depends on the
        // folder as well as the status, and a record whose approval does not expire shows a fixed
        // text in place of its check time.
        const QString cells[] = {
            QString::number(row),
            rec.Title,
            NumberListToRecipients(m_arrUsers, m_arrContacts, rec.SendNum),
            NumberListToRecipients(m_arrUsers, m_arrContacts, rec.TargetNum),
            NumberListToRecipients(m_arrUsers, m_arrContacts, rec.CCNum),
            QString::number(rec.PageNum),
            BadgeFlowToDisplay(m_arrBadges, m_arrUsers, rec.BadgeExp),
            AuditFlowToDisplay(m_arrUsers, rec.CheckExp),
            GetFaxStateTextByCode(rec.Status, rec.FolderID),
            rec.SendTime,
            rec.AuditAlwaysEnable ? LoadUiString(IDS_ALWAYS_VALID) : rec.CheckTime,
            rec.Remark,
        };
        for (int column = 0; column < int(std::size(cells)); ++column)
            m_wndList->SetItemText(row, column, cells[column]);
    }
    m_wndList->FitColumnsToTexts();
}

// Reads the record again by its id, since it may have been deleted or moved to another folder
// after the search. If it is gone, the dialog stays open and the members keep their values.
bool CDlgFaxSearch::ChooseRecord(int nRecID)
{
    Record_s rec;
    if (nRecID == 0 || !CDBFaxRec::GetFaxRecByRecID(rec, nRecID))
        return false;
    // Both members are set before accept, so they are ready for whoever acts on the dialog's end.
    m_nRecID = rec.RecID;
    m_nFolderID = rec.FolderID;
    accept();
    return true;
}

void CDlgFaxSearch::OnView()
{
    POSITION pos = m_wndList->GetFirstSelectedItemPosition();
    if (!pos) {
        AppMessageBox(this, IDS_NO_RECORD, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // Takes the first selected row even if several are selected. The result is ignored: on failure
    // the dialog just stays open.
    ChooseRecord(m_wndList->GetItemData(m_wndList->GetNextSelectedItem(pos)));
}

void CDlgFaxSearch::OnListDblClk(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The item is turned into its present row because the list's data is read by row number. An id
    // of -1 stands for no record and is not looked up.
    const int nRecID = m_wndList->GetItemData(m_wndList->indexOfTopLevelItem(item));
    if (nRecID != -1)
        ChooseRecord(nRecID);
}
