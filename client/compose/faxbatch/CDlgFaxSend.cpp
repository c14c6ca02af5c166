#include "CDlgFaxSend.h"

#include "AppMessageBox.h"
#include "CCsvReader.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CFaxListCommands.h"
#include "COPFaxOrder.h"
#include "CSortListCtrl.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "SkinFonts.h"
#include "UiString.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>

namespace {

enum {
    IDC_ORDERS = 2134,
    IDC_IMPORT = 2135,
    IDC_EXPORT = 2154,
    IDC_SEND_FAX = 2155,
    IDC_SEND_MAIL = 2156,
};

enum : unsigned int {
    IDS_TITLE = 2145,
    IDS_CAPTION = 1647,
    IDS_NO_ORDERS = 2152,
    IDS_MISSING = 2153,
    IDS_IMPORT_FAILED = 2157,
};

struct Column {
    unsigned int heading;
    int width;
};
constexpr Column kColumns[] = {{2138, 50}, {2139, 130}, {2140, 70}};

const char kOrderHeader[] = "申请编号";
const char kPagesHeader[] = "发送页";

// Order numbers compare ignoring the case of the Latin letters only, as the tables compare them.
QString OrderKey(const QString& orderNum)
{
    QString key = orderNum;
    for (QChar& c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

// The numbers, each on a line of its own, in the message's text.
QString NumberLines(const QStringList& numbers)
{
    QString lines;
    for (const QString& number : numbers)
        lines += number + QLatin1Char('\n');
    return lines;
}

} // namespace

const DialogTemplate& CDlgFaxSend::Template()
{
    static const DialogTemplate tmpl{
        IDD, 261, 201, IDS_TITLE, "MS Shell Dlg", 9,
        {
            {IDC_ORDERS, DlgKind::Custom, 0, 7, 7, 188, 187, 0, nullptr, CSortListCtrl::New},
            {IDC_IMPORT, DlgKind::PushButton, 2149, 202, 7, 52, 16},
            {IDC_EXPORT, DlgKind::PushButton, 2158, 202, 27, 52, 16},
            {IDC_SEND_FAX, DlgKind::PushButton, 2148, 202, 47, 52, 16},
            {IDC_SEND_MAIL, DlgKind::PushButton, 2147, 202, 67, 52, 16},
            {IDCANCEL, DlgKind::PushButton, 2151, 202, 178, 52, 16},
        },
    };
    return tmpl;
}

CDlgFaxSend::CDlgFaxSend(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_wndList = static_cast<CSortListCtrl*>(GetDlgItem(IDC_ORDERS));
    const auto button = [this](int id) { return static_cast<QPushButton*>(GetDlgItem(id)); };
    connect(button(IDC_IMPORT), &QPushButton::clicked, this, &CDlgFaxSend::OnImport);
    connect(button(IDC_EXPORT), &QPushButton::clicked, this, &CDlgFaxSend::OnExport);
    connect(button(IDC_SEND_FAX), &QPushButton::clicked, this, &CDlgFaxSend::OnSendFax);
    connect(button(IDC_SEND_MAIL), &QPushButton::clicked, this, &CDlgFaxSend::OnSendMail);
    connect(button(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // Enter is the dialog's own, never a press of the focused button.
    for (int id : {int(IDC_IMPORT), int(IDC_EXPORT), int(IDC_SEND_FAX), int(IDC_SEND_MAIL), int(IDCANCEL)})
        button(id)->setAutoDefault(false);
}

bool CDlgFaxSend::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    QStringList headings;
    for (const Column& column : kColumns)
        headings << LoadUiString(column.heading);
    m_wndList->setColumnCount(int(headings.size()));
    m_wndList->setHeaderLabels(headings);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        m_wndList->setColumnWidth(i, FontScaledWidth(kColumns[i].width, m_wndList->font()));
    m_wndList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndList->m_bCheckBoxMode = true;
    setWindowTitle(LoadUiString(IDS_TITLE));
    return true;
}

bool CDlgFaxSend::ReadOrderList(const QString& path, std::vector<StringPair>& orders)
{
    CCsvReader reader(path);
    if (!reader.Load())
        return false;
    orders.clear();
    const int numberAt = reader.ColumnIndex(QString::fromUtf8(kOrderHeader));
    const int pagesAt = reader.ColumnIndex(QString::fromUtf8(kPagesHeader));
    if (numberAt < 0 || pagesAt < 0)
        return true;
    // Row by row, so that a line's pages stay with its order: a short line has no pages, it
    // never takes the next line's. A line without an order number names nothing to find.
    for (const QStringList& row : reader.Rows()) {
        const QString number = row.value(numberAt);
        if (!number.isEmpty())
            orders.emplace_back(number, row.value(pagesAt));
    }
    return true;
}

QStringList CDlgFaxSend::FindMissingOrders(const std::vector<StringPair>& orders)
{
    // The filed numbers are read once, not looked up order by order: a list holds thousands.
    QStringList filed, ordered;
    CDBFaxRec::GetOrderNums(filed);
    CDBFaxOrder::GetOrderNums(ordered);
    QSet<QString> present;
    for (const QString& orderNum : filed + ordered)
        present.insert(OrderKey(orderNum));
    QStringList missing;
    for (const StringPair& order : orders)
        if (order.first.isEmpty() || !present.contains(OrderKey(order.first)))
            missing << order.first;
    return missing;
}

void CDlgFaxSend::OnImport()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        ImportFile(path);
}

void CDlgFaxSend::ImportFile(const QString& path)
{
    std::vector<StringPair> orders;
    if (!ReadOrderList(path, orders)) {
        AppMessageBox(this, IDS_IMPORT_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    m_wndList->clear();
    for (const StringPair& order : orders) {
        const int row = m_wndList->InsertItem(m_wndList->GetItemCount(), QString::number(m_wndList->GetItemCount() + 1));
        m_wndList->SetTicked(row, true);
        m_wndList->SetItemText(row, 1, order.first);
        m_wndList->SetItemText(row, 2, order.second);
    }
    const QStringList missing = FindMissingOrders(orders);
    // The server answers later, into the order table; an empty request is sent as well.
    COPFaxOrder::SendReceiveReq(std::vector<QString>(missing.begin(), missing.end()));
}

std::vector<StringPair> CDlgFaxSend::GetCheckedOrders() const
{
    std::vector<StringPair> orders;
    for (int row = 0; row < m_wndList->GetItemCount(); ++row)
        if (m_wndList->topLevelItem(row)->checkState(0) == Qt::Checked)
            orders.emplace_back(m_wndList->GetItemText(row, 1), m_wndList->GetItemText(row, 2));
    return orders;
}

bool CDlgFaxSend::CheckOrders(const std::vector<StringPair>& orders)
{
    if (orders.empty()) {
        AppMessageBox(this, IDS_NO_ORDERS, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QStringList missing = FindMissingOrders(orders);
    if (!missing.isEmpty()) {
        AppMessageBox(this, FillUiText(LoadUiString(IDS_MISSING), {NumberLines(missing)}), LoadUiString(IDS_CAPTION),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CDlgFaxSend::keyPressEvent(QKeyEvent* event)
{
    // Enter proceeds in the mode chosen last (fax at first).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnProceed();
        return;
    }
    CSkinDialog::keyPressEvent(event);
}

void CDlgFaxSend::OnSendFax()
{
    m_bFaxMode = true;
    m_bMailMode = false;
    OnProceed();
}

void CDlgFaxSend::OnSendMail()
{
    m_bFaxMode = false;
    m_bMailMode = true;
    OnProceed();
}

void CDlgFaxSend::OnProceed()
{
    const std::vector<StringPair> orders = GetCheckedOrders();
    if (!CheckOrders(orders))
        return;
    m_arrResult = orders;
    accept();
}

void CDlgFaxSend::OnExport()
{
    if (!CheckOrders(GetCheckedOrders()))
        return;
    const QString folder = QFileDialog::getExistingDirectory(this);
    if (!folder.isEmpty())
        ExportTo(folder);
}

bool CDlgFaxSend::ExportTo(const QString& folder)
{
    const std::vector<StringPair> orders = GetCheckedOrders();
    if (!CheckOrders(orders))
        return false;
    if (CFaxListCommands::RefuseUnsafeOrders(this, orders))
        return false;
    const QDir target(folder);
    QStringList failed;
    QHash<QString, int> times;
    for (const StringPair& file : CFaxListCommands::ProcessBatch(orders, failed)) {
        // An order listed again is another row with its own pages: it gets a file of its own
        // beside the first, "<order>(2).tif" and so on, which no order number can name.
        const int time = ++times[file.first];
        const QString name = time == 1 ? file.first + QStringLiteral(".tif")
                                       : QStringLiteral("%1(%2).tif").arg(file.first).arg(time);
        // The pages were cut in a private copy, which now replaces the target whole.
        if (!ReplaceFileData(target.filePath(name), file.second))
            failed << file.first;
        QFile::remove(file.second);
    }
    CFaxListCommands::ReportOrdersWithoutPages(this, failed);
    return true;
}
