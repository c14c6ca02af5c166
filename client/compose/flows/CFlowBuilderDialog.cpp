/*
 * Runs a dialog in which a flow expression is put together from tokens and user items, with the
 * parts that differ left to virtual methods. Opening makes the columns, shows the members in the
 * controls, runs the first search and gives the editor its words. Searching replaces m_vecUsers,
 * from which the derived list is filled. Buttons and added rows extend m_strExpression between two
 * UpdateData calls, one to fetch what was typed and one to show the result. OK closes the dialog
 * once CheckExpression accepts the text.
 */
#include "CFlowBuilderDialog.h"

#include "AppMessageBox.h"
#include "CDBCondition.h"
#include "CDBUser.h"
#include "CEditEx.h"
#include "CReportList.h"
#include "UiString.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

enum : unsigned int { IDS_CAPTION = 1647 };

} // namespace

CFlowBuilderDialog::CFlowBuilderDialog(const DialogTemplate& tmpl, const Ids& ids, QWidget* parent)
    : CSkinDialog(tmpl, parent), m_ids(ids)
{
    // The casts are unchecked, so the template handed in must create exactly these widget types
    // under these ids.
    m_pEditor = static_cast<CEditEx*>(GetDlgItem(ids.editor));
    m_pList = static_cast<CReportList*>(GetDlgItem(ids.list));
    m_pAttribute = static_cast<QComboBox*>(GetDlgItem(ids.attribute));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    const std::pair<int, char16_t> operators[] = {
        {ids.opAnd, u'&'}, {ids.opOr, u'|'}, {ids.opOpen, u'('}, {ids.opClose, u')'}, {ids.opNext, u'\u2192'},
    };
    for (const auto& [id, ch] : operators) {
        const QString token{QChar(ch)};
        // The token is captured by value because the handler runs long after the loop variable is
        // gone.
        connect(button(id), &QPushButton::clicked, this, [this, token] { AppendToken(token); });
    }
    connect(button(ids.search), &QPushButton::clicked, this, &CFlowBuilderDialog::OnSearch);
    connect(button(ids.add), &QPushButton::clicked, this, &CFlowBuilderDialog::OnAdd);
    connect(button(IDOK), &QPushButton::clicked, this, &CFlowBuilderDialog::OnOK);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
}

// Static, so that a builder can make its template before the base constructor, which takes it as
// an argument, runs. The right edges line up at 393: list 7 + 386, Cancel 343 + 50.
DialogTemplate CFlowBuilderDialog::MakeTemplate(const Ids& ids, const Layout& layout)
{
    std::vector<DlgItem> items = {
        {layout.group, DlgKind::GroupBox, layout.groupText, 7, 4, 386, 66},
        {ids.editor, DlgKind::Custom, 0, 14, 16, 372, 48, 0, nullptr, &CEditEx::New},
        {layout.keywordLabel, DlgKind::Static, layout.keywordText, 7, 80, 36, 10},
        {ids.keyword, DlgKind::Edit, 0, 44, 78, 110, 14},
        {layout.attributeLabel, DlgKind::Static, layout.attributeText, 162, 80, 30, 10},
        {ids.attribute, DlgKind::ComboDropList, 0, 194, 78, 90, 14},
        {ids.search, DlgKind::DefPushButton, layout.searchText, 292, 77, 50, 15},
        {ids.list, DlgKind::Custom, 0, 7, 98, 386, 136, 0, nullptr, layout.createList},
    };
    // The builder's own controls come after the list and before the operator row in the item
    // order.
    items.insert(items.end(), layout.own.begin(), layout.own.end());
    items.insert(items.end(), {
        {ids.opAnd, DlgKind::PushButton, layout.andText, 7, 241, 28, 14},
        {ids.opOr, DlgKind::PushButton, layout.orText, 38, 241, 28, 14},
        {ids.opOpen, DlgKind::PushButton, 0, 69, 241, 28, 14, 0, "("},
        {ids.opClose, DlgKind::PushButton, 0, 100, 241, 28, 14, 0, ")"},
        {ids.opNext, DlgKind::PushButton, 0, 131, 241, 28, 14, 0, "\u2192"},
        {ids.add, DlgKind::PushButton, layout.addText, 180, 241, 50, 14},
        {IDOK, DlgKind::PushButton, layout.okText, 289, 241, 50, 14},
        {IDCANCEL, DlgKind::PushButton, layout.cancelText, 343, 241, 50, 14},
    });
    return {layout.dialog, 400, 262, layout.title, "MS Shell Dlg", 9, std::move(items)};
}

bool CFlowBuilderDialog::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_pList->setAllColumnsShowFocus(true);
    // The columns are made here and not in the constructor, where a pure virtual method of the
    // derived class cannot be reached.
    m_arrColumns = MakeColumns();
    for (const ColumnDesc& column : m_arrColumns)
        m_pAttribute->addItem(LoadUiString(column.header));
    m_pAttribute->setCurrentIndex(0);
    // Must precede OnSearch, which starts by reading the controls: a flow set by the caller would
    // otherwise be overwritten by the empty editor.
    UpdateData(false);
    OnSearch();
    // Follows the search because the words come from the users it found. Later searches do not
    // change the list.
    m_pEditor->SetWordList(std::make_unique<QStringList>(MakeWords()));
    return true;
}

void CFlowBuilderDialog::UpdateData(bool fromControls)
{
    auto* keyword = static_cast<QLineEdit*>(GetDlgItem(m_ids.keyword));
    if (fromControls) {
        m_strExpression = m_pEditor->text();
        m_strKeyword = keyword->text();
        return;
    }
    if (m_pEditor->text() != m_strExpression) {
        // After new text the caret goes to the end, so typing continues behind the token just
        // added.
        m_pEditor->setText(m_strExpression);
        m_pEditor->moveCursor(QTextCursor::End);
    }
    keyword->setText(m_strKeyword);
}

// Adds at the end of the text, not at the caret. With "A " in the editor, the token "&" gives "A &
// ".
void CFlowBuilderDialog::AppendToken(const QString& token)
{
    UpdateData(true);
    m_strExpression += token + QLatin1Char(' ');
    UpdateData(false);
}

void CFlowBuilderDialog::InsertColumns(const std::vector<ColumnDesc>& columns,
                                       const std::function<int(const QString&)>& width)
{
    QStringList headers;
    for (const ColumnDesc& column : columns)
        headers << LoadUiString(column.header);
    // The sections must exist before they can be resized below.
    m_pList->setColumnCount(int(headers.size()));
    m_pList->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i) {
        m_pList->headerItem()->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        m_pList->header()->resizeSection(i, width(headers[i]));
    }
}

QString CFlowBuilderDialog::KeywordPattern(const QString& keyword)
{
    // "12" becomes "*12*".
    return keyword.isEmpty() ? QStringLiteral("*") : QLatin1Char('*') + keyword + QLatin1Char('*');
}

QString CFlowBuilderDialog::SelectedColumn() const
{
    const int index = m_pAttribute->currentIndex();
    // Box entries and m_arrColumns share one order, so the index serves both. With nothing
    // selected the index is -1 and the column name is empty.
    return index >= 0 && index < int(m_arrColumns.size()) ? m_arrColumns[size_t(index)].column : QString();
}

void CFlowBuilderDialog::OnSearch()
{
    UpdateData(true);
    // Only users holding the builder's permission as a whole item of their list: 13 must not
    // let 113 or 130 through.
    CDBCondition eligible;
    eligible.Add(QStringLiteral("Permission"), CDBCondition::HasKey, QString::number(m_ids.permission));
    std::vector<UserInfo_s> users;
    // A failed read leaves the previous users and rows as they were.
    if (!SearchUsers(SelectedColumn(), KeywordPattern(m_strKeyword), eligible, users))
        return;
    // The users must be in place before FillList, which makes the rows from them.
    m_vecUsers = std::move(users);
    FillList();
    // The columns were sized for their headings; a longer name or number widens its column.
    m_pList->FitColumnsToTexts();
}

void CFlowBuilderDialog::OnAdd()
{
    UpdateData(true);
    const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
    if (selected.isEmpty()) {
        AppMessageBox(this, m_ids.noRowText, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    if (selected.size() > 1) {
        AppMessageBox(this, m_ids.manyRowsText, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    m_strExpression += RowItem(m_pList->indexOfTopLevelItem(selected.front())) + QLatin1Char(' ');
    UpdateData(false);
}

void CFlowBuilderDialog::OnOK()
{
    UpdateData(true);
    std::vector<UserInfo_s> users;
    // The check gets all local users, read anew, and not m_vecUsers: the flow may name users whom
    // the latest search did not list.
    CDBUser::GetLocalUsers(users);
    if (!CheckExpression(users)) {
        AppMessageBox(this, m_ids.badFlowText, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}
