/*
 * Runs the search, list and preview that the concrete choosers share. A search turns the combos
 * and the keyword into a query, lets the derived class read the rows, and fills the list with each
 * template's id attached to its row. A change of selection takes that id back, reads the record
 * again through the derived class and opens its file in the embedded preview. OnInitDialog must
 * run before the first search, since it creates the preview frame and fills the combos.
 */
#include "CTemplateChooser.h"

#include "CFaxPreview.h"
#include "CFrameDoc.h"
#include "CFrameDocTemplate.h"
#include "CFrameDocument.h"
#include "CPreViewFrame.h"
#include "CSortListCtrl.h"
#include "CommonFiles.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The embedded preview's frame resource and window style (a visible bordered child).
constexpr int kPreviewResource = 110;
constexpr quint32 kPreviewStyle = 0x50800000;
// One width for each heading, in the same order; they are scaled to the list's font before use.
constexpr int kColumnWidths[] = {80, 120, 100, 400};

} // namespace

// Keeps its own copy of the ids for later use. The casts are unchecked, so the layout passed in
// must hold a control of the right type under each id.
CTemplateChooser::CTemplateChooser(const DialogTemplate& tmpl, const ChooserIds& ids, QWidget* parent)
    : CSkinDialog(tmpl, parent), m_ids(ids)
{
    m_wndList = static_cast<CSortListCtrl*>(GetDlgItem(ids.list));
    m_wndAttribute = static_cast<QComboBox*>(GetDlgItem(ids.attribute));
    m_wndKind = static_cast<QComboBox*>(GetDlgItem(ids.kind));
    m_wndKeyword = static_cast<QLineEdit*>(GetDlgItem(ids.keyword));
    connect(static_cast<QPushButton*>(GetDlgItem(ids.search)), &QPushButton::clicked, this, &CTemplateChooser::OnSearch);
    connect(m_wndList, &QTreeWidget::itemSelectionChanged, this, &CTemplateChooser::OnTemplateChanged);
}

bool CTemplateChooser::IsPrivateType(const QString& type)
{
    return type == QLatin1String("2");
}

// The kind is recognised by its displayed text, so the two texts must be the same UI strings that
// filled the combo. The entry for all kinds matches neither and falls through to QUERY_ALL.
QUERY_TYPE CTemplateChooser::QueryTypeOf(const QString& kindText, const QString& privateText, const QString& publicText)
{
    if (kindText == privateText)
        return QUERY_PRIVATE;
    if (kindText == publicText)
        return QUERY_PUBLIC;
    return QUERY_ALL;
}

// "abc" becomes "*abc*", while an empty keyword gives a single "*".
QString CTemplateChooser::KeywordPattern(const QString& keyword)
{
    return keyword.isEmpty() ? QStringLiteral("*") : QLatin1Char('*') + keyword + QLatin1Char('*');
}

bool CTemplateChooser::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    m_wndPreviewCtrl.CreateFrame(this, m_ids.placeholder, kPreviewResource, &CreateObject<CFrameDoc>,
                                 &CreateObject<CPreViewFrame>, &CreateObject<CFaxPreview>, kPreviewStyle, 0);
    QStringList headings;
    for (unsigned int heading : m_ids.columnHeadings)
        headings << LoadUiString(heading);
    // The columns must exist before their widths are set below.
    m_wndList->setColumnCount(int(headings.size()));
    m_wndList->setHeaderLabels(headings);
    for (int i = 0; i < int(std::size(kColumnWidths)); ++i)
        m_wndList->setColumnWidth(i, FontScaledWidth(kColumnWidths[i], m_wndList->font()));
    m_wndList->header()->setSortIndicatorShown(true);
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (unsigned int kind : {m_ids.kindAll, m_ids.kindPrivate, m_ids.kindPublic})
        m_wndKind->addItem(LoadUiString(kind));
    m_wndKind->setCurrentIndex(0);
    // Each entry shows a translated heading and carries the database column name as its data;
    // OnSearch queries by the data, so translation does not affect the query.
    for (const Attribute& attribute : m_ids.attributes)
        m_wndAttribute->addItem(LoadUiString(attribute.heading), QString::fromLatin1(attribute.column));
    m_wndAttribute->setCurrentIndex(0);
    return true;
}

void CTemplateChooser::OnSearch()
{
    if (m_wndKind->currentIndex() < 0 || m_wndAttribute->currentIndex() < 0)
        return;
    const QUERY_TYPE type
        = QueryTypeOf(m_wndKind->currentText(), LoadUiString(m_ids.kindPrivate), LoadUiString(m_ids.kindPublic));
    const QString column = m_wndAttribute->currentData().toString();
    std::vector<TemplateRow> rows;
    // The rows are read before the list is cleared, so a failed read leaves the previous result on
    // screen.
    if (!ReadTemplates(column, KeywordPattern(m_wndKeyword->text()), type, rows))
        return;
    // Clearing the list and selecting a row would each fire the selection signal. It stays blocked
    // to the end of the method, and the preview is updated by one direct call instead.
    const QSignalBlocker quiet(m_wndList);
    m_wndList->clear();
    for (const TemplateRow& row : rows) {
        const int index = m_wndList->InsertItem(m_wndList->GetItemCount(), row.strName);
        // The id travels with the row, so SelectedTemplate finds the right template whatever
        // position the row has.
        m_wndList->SetItemDataEx(index, row.nID);
        m_wndList->SetItemText(index, 1, row.strSubject);
        m_wndList->SetItemText(index, 2, LoadUiString(IsPrivateType(row.strType) ? m_ids.kindPrivate : m_ids.kindPublic));
        m_wndList->SetItemText(index, 3, row.strRemark);
    }
    m_wndList->FitColumnsToTexts();
    if (m_wndList->GetItemCount() > 0) {
        m_wndList->topLevelItem(0)->setSelected(true);
        OnTemplateChanged();
    }
}

// Leaves nID untouched when it returns false, so callers must test the result before using the id.
bool CTemplateChooser::SelectedTemplate(int& nID) const
{
    const QList<QTreeWidgetItem*> selected = m_wndList->selectedItems();
    if (selected.size() != 1)
        return false;
    nID = m_wndList->GetItemData(m_wndList->indexOfTopLevelItem(selected.front()));
    return true;
}

// Walks from the frame's template to its document and first view. Any missing link, or a view of
// another class, gives nullptr, which callers must expect.
CFaxPreview* CTemplateChooser::PreviewView() const
{
    const CFrameDocTemplate* docTemplate = m_wndPreviewCtrl.GetTemplate();
    const CFrameDocument* document = docTemplate ? docTemplate->GetDocument() : nullptr;
    return document ? qobject_cast<CFaxPreview*>(document->GetFirstView()) : nullptr;
}

// Without exactly one selected row, a positive id and a readable record, the preview and
// PreviewedPath() stay as they were.
void CTemplateChooser::OnTemplateChanged()
{
    int nID = 0;
    TemplateRow row;
    if (!SelectedTemplate(nID) || nID < 1 || !ReadTemplate(nID, row))
        return;
    CFaxPreview* view = PreviewView();
    if (!view)
        return;
    // A name that would lead out of the folder is not opened; the preview shows its empty page.
    m_strPreviewed = IsPlainFileName(row.strPath) ? TemplateFolder() + row.strPath : QString();
    view->OpenFaxFile(m_strPreviewed, 0, true);
}
