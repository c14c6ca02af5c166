#include "CToviFaxCView.h"

#include "AppMessageBox.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CFaxManager.h"
#include "CFaxPageTool.h"
#include "CMultiLanMenu.h"
#include "CSaveAsDialog.h"
#include "CServer.h"
#include "FaxComposeServices.h"
#include "FaxFolderHost.h"
#include "FaxListMenu.h"
#include "FaxListWindows.h"
#include "FaxPrinting.h"
#include "Linkwork.h"
#include "Printers.h"
#include "SaveAsTypes.h"
#include "ShellFiles.h"
#include "SystemFolders.h"
#include "TreeItemData.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {
CToviFaxCView* g_mainListView = nullptr;
constexpr int ID_FAX_OPEN = 32840;

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_SELECT_RECORD = 1741,
    IDS_PDF_FAILED = 40210,
    IDS_SAVE_AS_FAILED = 40322,
    IDS_PAGES_NOT_STORED = 40412,
};

// The print dialog, or the printer of the user's preferences when printing without asking.
bool ChoosePrinter(QWidget* owner, QPrinter& printer, bool autoPrint)
{
    if (autoPrint) {
        GetPrinterDevHandles(CServer::m_UsrPref.strPrinter, printer);
        return true;
    }
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

CToviFaxCView::PrinterChooser g_printerChooser = ChoosePrinter;
} // namespace

CToviFaxCView* GetMainListView()
{
    return g_mainListView;
}

CToviFaxCView::CToviFaxCView(QWidget* parent)
    : QTableView(parent), m_model(new CFaxListModel(this)), m_commands(*this)
{
    setObjectName(QStringLiteral("CToviFaxCView"));
    setModel(m_model);
    // The selection summary goes with every change of the selection (removing selected rows is
    // one), a refill (which empties the selection without a signal of its own) and a sort (which
    // moves the first selected row).
    const auto forget = [this] { m_selection.reset(); };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, forget);
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forget);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Unread rows are bold: a time or state must fit in the bold font with the cell's margins.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics rowMetrics(bold);
    const int cellMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c) {
        const int textWidth = header->fontMetrics().horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString());
        int width = textWidth * 5 / 3 * FaxColumnWidthFactor(c);
        for (const QString& text : FaxColumnWholeTexts(c))
            width = std::max(width, rowMetrics.horizontalAdvance(text) + cellMargins);
        setColumnWidth(c, width);
    }
    // The last column shown takes the room the others leave.
    header->setStretchLastSection(true);
    connect(header, &QHeaderView::sectionClicked, this, &CToviFaxCView::OnColumnClick);
    // A right click on the heading offers the columns to hide or show, not the list's menu.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const std::unique_ptr<QMenu> menu(CreateColumnMenu(this));
        menu->exec(horizontalHeader()->mapToGlobal(at));
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { OnItemChanged(selected); });
    // The approvers' and seals' names are fitted as rows come into view: filled, added, rewritten,
    // sorted, scrolled to, or their column shown again; once before the next paint, not once per
    // signal (a folder filled row by row would measure the rows in view once per row).
    connect(m_model, &QAbstractItemModel::modelReset, this, &CToviFaxCView::FitFlowColumnsLater);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &CToviFaxCView::FitFlowColumnsLater);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CToviFaxCView::FitFlowColumnsLater);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CToviFaxCView::FitFlowColumnsLater);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CToviFaxCView::FitFlowColumnsLater);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int oldWidth, int) {
        if (oldWidth == 0 && IsFlowColumn(column))
            FitFlowColumnsLater();
    });
    const std::pair<int, QKeySequence> keys[] = {
        {ID_EDIT_SELECTALL, QKeySequence(Qt::CTRL | Qt::Key_A)}, {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C)},      {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {ID_FAX_DELETE, QKeySequence(Qt::Key_Delete)},
    };
    for (const auto& [id, key] : keys) {
        auto* action = new QAction(this);
        action->setObjectName(QString::number(id));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
        addAction(action);
    }
    connect(this, &QAbstractItemView::doubleClicked, this, &CToviFaxCView::OnOpen);
    auto* open = new QAction(this);
    open->setObjectName(QString::number(ID_FAX_OPEN));
    open->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    open->setShortcutContext(Qt::WidgetShortcut);
    addAction(open);
    connect(open, &QAction::triggered, this, [this] { OnCommand(ID_FAX_OPEN); });
    g_mainListView = this;
    m_hWnd = RegisterWidgetWnd(this, [this](unsigned int msg, WParam w, LParam l) { return OnMessage(msg, w, l); });
}

CToviFaxCView::~CToviFaxCView()
{
    if (g_mainListView == this)
        g_mainListView = nullptr;
}

LResult CToviFaxCView::OnMessage(unsigned int msg, WParam wParam, LParam lParam)
{
    switch (msg) {
    case WM_LW_RELOADLISTS:
        OnReloadLists();
        return 0;
    case WM_FAXVIEW_PRINTFILE:
        return OnPrintFile(wParam, lParam);
    default:
        return 0;
    }
}

void CToviFaxCView::AddRecordRow(const Record_s& rec, int folderId)
{
    m_model->AddRecordRow(rec, folderId);
}

void CToviFaxCView::AddRecordRows(const std::vector<std::pair<int, QString>>& subTypes, int folderId)
{
    m_model->AddRecordRows(subTypes, folderId);
}

bool CToviFaxCView::IsFlowColumn(int column)
{
    return column == COL_BADGE || column == COL_AUDIT;
}

void CToviFaxCView::FitFlowColumns()
{
    // The approvers and seals are names: a name cut to its first letters names nobody. Their
    // columns grow to the widest name on screen (never shrink under the user's hand). Only the
    // rows in view are measured: each name is made from the stored flow, and a folder may hold a
    // hundred thousand faxes; the others are measured when they come into view.
    const int first = rowAt(0);
    if (first < 0)
        return;
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    for (int c : {COL_BADGE, COL_AUDIT}) {
        // A hidden column is fitted when it is shown again.
        if (isColumnHidden(c))
            continue;
        int width = columnWidth(c);
        for (int row = first; row <= last; ++row)
            width = std::max(width, sizeHintForIndex(m_model->index(row, c)).width());
        if (width != columnWidth(c))
            setColumnWidth(c, width);
    }
}

void CToviFaxCView::FitFlowColumnsLater()
{
    m_bFitPending = true;
    viewport()->update();
}

void CToviFaxCView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A taller list shows more rows.
    FitFlowColumnsLater();
}

void CToviFaxCView::paintEvent(QPaintEvent* event)
{
    // The widths change before the rows are drawn, so that no name is ever drawn cut.
    if (m_bFitPending) {
        m_bFitPending = false;
        FitFlowColumns();
    }
    QTableView::paintEvent(event);
}

void CToviFaxCView::UpdateRecordRow(const Record_s& rec, int folderId)
{
    m_model->UpdateRecordRow(rec, folderId);
}

void CToviFaxCView::RemoveRecordRow(const Record_s& rec)
{
    m_model->RemoveRecordRow(rec.RecID);
    // The fax the preview shows has left the list (deleted or moved away): its pages go with it.
    if (rec.RecID == 0 || rec.RecID != m_nPreviewRecId)
        return;
    m_nPreviewRecId = 0;
    if (FaxFolderHost* host = GetFaxFolderHost())
        host->ClosePreview();
}

void CToviFaxCView::GetSelectedRecIDs(QVector<int>& recIds) const
{
    recIds.clear();
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        recIds.push_back(m_model->RecIdAt(row.row()));
}

int CToviFaxCView::FindRowByRecID(int recId) const
{
    return m_model->FindRowByRecID(recId);
}

void CToviFaxCView::DeleteAllItems()
{
    m_model->DeleteAllItems();
}

void CToviFaxCView::OnReloadLists()
{
    m_model->ReloadCaches();
    viewport()->update();
}

void CToviFaxCView::OnColumnClick(int column)
{
    if (!GetFaxFolderHost())
        return;
    m_bSortDescending = !m_bSortDescending;
    const Qt::SortOrder order = m_bSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_model->sort(column, order);
    horizontalHeader()->setSortIndicator(column, order);
}

const CToviFaxCView::SelectionSummary& CToviFaxCView::Selection() const
{
    if (!m_selection) {
        SelectionSummary summary;
        const QModelIndexList rows = selectionModel()->selectedRows();
        summary.rows = rows.size();
        const auto first = std::min_element(rows.begin(), rows.end(),
                                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        if (first != rows.end())
            summary.firstRecId = m_model->RecIdAt(first->row());
        m_selection = summary;
    }
    return *m_selection;
}

void CToviFaxCView::OnItemChanged(const QItemSelection& selected)
{
    if (!GetFaxFolderHost() || selected.isEmpty() || Selection().rows != 1)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() != 1 || !selected.contains(rows.front()))
        return;
    ReadRecord(m_model->RecIdAt(rows.front().row()), true);
}

void CToviFaxCView::ReadRecord(int recId, bool showAgain)
{
    FaxFolderHost* host = GetFaxFolderHost();
    if (!host || recId < 1 || !TakeCurrentRecord(recId))
        return;
    const bool shownAlready = !showAgain && recId == m_nPreviewRecId && m_previewResult == FaxPreviewResult::Shown;
    m_nPreviewRecId = recId;
    FaxPreviewResult shown = FaxPreviewResult::Shown;
    const bool notStored = (m_recCurrent.SubType & SUBTYPE_PAGES_NOT_STORED) != 0;
    // A record saved without a fax (a draft of addresses and subject) has nothing to show and
    // nothing lost: the preview is emptied without a word. Neither has a fax whose pages the disk
    // refused when it arrived, but that is said.
    if (host->HasPreview() && (m_recCurrent.StorePath.isEmpty() || notStored))
        host->ClosePreview();
    else if (host->HasPreview() && !shownAlready)
        shown = host->PreviewFax(m_recCurrent.StorePath, m_recCurrent.FaxID);
    if (notStored)
        shown = FaxPreviewResult::NotStored;
    m_previewResult = shown;
    // A part of the installation that is missing is named by its own message; the fax is not
    // damaged, and stays unread until it can be shown. So does a fax without pages or without
    // room for its readable copy; the reason is given each time it is opened.
    if (shown == FaxPreviewResult::PartMissing)
        return;
    if (shown == FaxPreviewResult::NotStored || shown == FaxPreviewResult::NoRoom) {
        if (shown == FaxPreviewResult::NotStored)
            AppMessageBox(this, IDS_PAGES_NOT_STORED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        else
            AppMessageBox(this, NoRoomToShowText(), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
        return;
    }
    if ((m_recCurrent.SubType & 1) == 0) {
        Record_s rec = m_recCurrent;
        CFaxListCommands::MarkRecord(rec, true);
        m_recCurrent.SubType = rec.SubType;
    }
    if (shown == FaxPreviewResult::Unreadable)
        AppMessageBox(this, 1747, 1647, MB_OK | MB_ICONWARNING);
}

bool CToviFaxCView::TakeCurrentRecord(int recId)
{
    Record_s rec;
    if (!CDBFaxRec::GetFaxRecByRecID(rec, recId))
        return false;
    m_recCurrent = rec;
    FolderInf_s folder;
    if (!CDBFolder::GetFolder(rec.FolderID, folder))
        return false;
    if (HostTopFolderOf(folder.FolderID) == SystemFolder::FaxHall && !CServer::Permission.EnableReadHallFax()) {
        AppMessageBox(this, 1744, 1647, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CToviFaxCView::mousePressEvent(QMouseEvent* event)
{
    // A plain click on the row selected alone changes no selection, so it is read here; a click that
    // selects the row reads it through the selection.
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool again = GetFaxFolderHost() && at.isValid() && event->button() == Qt::LeftButton
        && event->modifiers() == Qt::NoModifier && Selection().rows == 1
        && selectionModel()->isRowSelected(at.row(), QModelIndex());
    QTableView::mousePressEvent(event);
    if (again && m_model->IsUnreadAt(at.row()))
        ReadRecord(m_model->RecIdAt(at.row()), false);
}

bool CToviFaxCView::IsOpenEnabled() const
{
    if (Selection().rows != 1)
        return false;
    const bool bDraft = m_recCurrent.RecID == Selection().firstRecId && m_recCurrent.FolderID == SystemFolder::Drafts;
    return bDraft ? bool(GetFaxComposeServices().openFaxNewFrame) : bool(GetFaxListWindows().openReading);
}

void CToviFaxCView::OnOpen()
{
    QVector<int> recIds;
    GetSelectedRecIDs(recIds);
    if (recIds.size() != 1)
        return;
    Record_s rec;
    FolderInf_s folder;
    if (!CDBFaxRec::GetFaxRecByRecID(rec, recIds.front()) || !CDBFolder::GetFolder(rec.FolderID, folder))
        return;
    FaxFolderHost* host = GetFaxFolderHost();
    const QAbstractItemModel* tree = host ? host->FolderTreeModel() : nullptr;
    if (!tree)
        return;
    if (TreeGetTopItemData(TreeFindItemByData(*tree, folder.FolderID)) == SystemFolder::FaxHall)
        return;
    if (folder.FolderID == SystemFolder::Drafts) {
        const FaxComposeServices& compose = GetFaxComposeServices();
        if (compose.openFaxNewFrame)
            compose.openFaxNewFrame(rec, true);
        return;
    }
    // Only voice messages, received and failed received faxes have a sender to answer.
    const bool bCanReply = folder.FolderID == 3 || folder.FolderID == 4 || folder.FolderID == 5;
    const FaxListWindows& windows = GetFaxListWindows();
    if (windows.openReading)
        windows.openReading(rec, bCanReply);
}

void CToviFaxCView::contextMenuEvent(QContextMenuEvent* event)
{
    FaxFolderHost* host = GetFaxFolderHost();
    const QAbstractItemModel* tree = host ? host->FolderTreeModel() : nullptr;
    if (!tree)
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : viewport()->mapToGlobal(QPoint(5, 5));
    const QModelIndex selected = TreeFindItemByData(*tree, host->GetSelectedFolderID());
    QList<int> chain;
    for (QModelIndex item = selected; item.isValid(); item = item.parent())
        chain.push_back(TreeGetItemData(item));
    const int popup = FaxListPopupIndex(chain, TreeGetTopItemData(selected));
    if (popup < 0)
        return;
    CMultiLanMenu menus(this);
    menus.LoadMenu(136);
    QMenu* menu = menus.GetSubMenu(popup);
    if (!menu)
        return;
    UpdateMenuCommands(menu);
    if (QAction* chosen = menu->exec(at))
        OnCommand(chosen->data().toInt());
}

bool CToviFaxCView::IsViewCommandEnabled(int id) const
{
    if (id == ID_FAX_OPEN)
        return IsOpenEnabled();
    if (id == ID_FILE_PRINT)
        return IsFilePrintEnabled();
    if (id == ID_FILE_SAVE_AS)
        return IsSaveAsEnabled();
    return false;
}

bool CToviFaxCView::IsCommandEnabled(int id) const
{
    return CFaxListCommands::CommandIds().contains(id) ? m_commands.IsEnabled(id) : IsViewCommandEnabled(id);
}

void CToviFaxCView::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return;
    if (id == ID_FAX_OPEN)
        OnOpen();
    else if (id == ID_FILE_PRINT)
        OnFilePrint();
    else if (id == ID_FILE_SAVE_AS)
        OnSaveAs();
    else
        m_commands.Run(id);
}

void CToviFaxCView::UpdateMenuCommands(QMenu* menu) const
{
    if (menu)
        UpdateMenuCommands(menu, m_commands.State());
}

void CToviFaxCView::UpdateMenuCommands(QMenu* menu, const FaxListCommandState& state) const
{
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            UpdateMenuCommands(sub, state);
        } else if (!action->isSeparator()) {
            const int id = action->data().toInt();
            action->setEnabled(CFaxListCommands::CommandIds().contains(id) ? CFaxListCommands::IsEnabled(id, state)
                                                                            : IsViewCommandEnabled(id));
        }
    }
}

QMenu* CToviFaxCView::CreateColumnMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    int shown = 0;
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c)
        shown += isColumnHidden(c) ? 0 : 1;
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c) {
        QAction* action = menu->addAction(m_model->headerData(c, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(c));
        action->setEnabled(isColumnHidden(c) || shown > 1);
        connect(action, &QAction::toggled, this, [this, c](bool on) { setColumnHidden(c, !on); });
    }
    return menu;
}

namespace {
// Posts the print message with a copy of the path, which the receiver deletes.
void PostPrintMessage(WndHandle view, const QString& path, bool autoPrint)
{
    auto* copy = new QString(path);
    if (!PostMessage(view, CToviFaxCView::WM_FAXVIEW_PRINTFILE, WParam(copy), autoPrint ? 1 : 0))
        delete copy;
}
} // namespace

void PostPrintFaxFile(const QString& path, bool autoPrint)
{
    if (CToviFaxCView* view = GetMainListView())
        PostPrintMessage(view->Handle(), path, autoPrint);
}

void CToviFaxCView::SetPrinterChooser(PrinterChooser chooser)
{
    g_printerChooser = chooser ? std::move(chooser) : PrinterChooser(ChoosePrinter);
}

bool CToviFaxCView::IsFilePrintEnabled() const
{
    const FaxFolderHost* host = GetFaxFolderHost();
    if (!host || Selection().rows == 0 || Selection().firstRecId != m_recCurrent.RecID || host->PreviewPageCount() < 1)
        return false;
    return CServer::Permission.EnablePrintFax() || m_recCurrent.FolderID != SystemFolder::FaxHall;
}

void CToviFaxCView::OnFilePrint()
{
    const FaxFolderHost* host = GetFaxFolderHost();
    if (!host || !host->HasPreview())
        return;
    const QString path = host->PreviewFilePath();
    if (path.isEmpty())
        return;
    PostPrintMessage(m_hWnd, path, false);
}

LResult CToviFaxCView::OnPrintFile(WParam wParam, LParam lParam)
{
    if (!wParam)
        return 0;
    const std::unique_ptr<QString> path(reinterpret_cast<QString*>(wParam));
    m_strPrintFile = *path;
    m_bAutoPrint = lParam != 0;
    OnPrint();
    return 0;
}

void CToviFaxCView::OnPrint()
{
    if (!IsPathExist(m_strPrintFile) || m_tiffPrint.ReadPages(m_strPrintFile) < 1)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, m_tiffPrint.m_nPageCount);
    if (g_printerChooser(this, printer, m_bAutoPrint))
        PrintFaxFile(m_strPrintFile, printer);
}

bool CToviFaxCView::IsSaveAsEnabled() const
{
    const FaxFolderHost* host = GetFaxFolderHost();
    if (!host || Selection().rows != 1 || !CServer::Permission.EnableFaxSave())
        return false;
    const int selected = host->GetSelectedFolderID();
    const int top = HostTopFolderOf(selected);
    return top != SystemFolder::FaxHall && top != SystemFolder::Outbox && selected != SystemFolder::WaitingForYourApproval;
}

void CToviFaxCView::OnSaveAs()
{
    QVector<int> recIds;
    GetSelectedRecIDs(recIds);
    if (recIds.isEmpty()) {
        AppMessageBox(this, IDS_SELECT_RECORD, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    Record_s rec;
    if (CDBFaxRec::GetFaxRecByRecID(rec, recIds.front()))
        SaveRecordAs(this, rec);
}

void CToviFaxCView::SaveRecordAs(QWidget* owner, const Record_s& rec)
{
    const bool isFax = IsFaxRecord(rec);
    QString working;
    if (!CFaxManager::MakeWorkingCopy(working, rec.StorePath, rec, isFax))
        return;
    CSaveAsDialog dialog(owner, isFax);
    const QString chosen = dialog.exec() == QDialog::Accepted ? dialog.ChosenPath() : QString();
    if (chosen.isEmpty()) {
        QFile::remove(working);
        return;
    }
    // Pages that cannot become a PDF file are no PDF file: nothing is written under the name.
    CFaxPageTool pdf;
    if (SaveAsTypeOfName(chosen).writer == SaveAsType::PdfPages && !pdf.SaveAsPdf(working, working)) {
        QFile::remove(working);
        AppMessageBox(owner, WithReason(IDS_PDF_FAILED, pdf.GetLastError()), LoadUiString(IDS_CAPTION),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    QString reason;
    if (!CFaxManager::SaveRecordFileAs(chosen, working, rec, &reason))
        AppMessageBox(owner, WithReason(IDS_SAVE_AS_FAILED, reason), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    // The working copy is a plain copy of the fax: it goes as soon as it has served.
    QFile::remove(working);
}
