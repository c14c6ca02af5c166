#pragma once
// Faxes the server filed under order numbers, from a CSV list of orders with the pages wanted:
// the list is shown with a check box per order, orders not in the local database are asked of
// the server, and the checked ones are exported as TIFF files into a folder or handed back to be
// sent as a new fax (fax mode) or by mail (mail mode).
#include "CSkinDialog.h"
#include "RecipientText.h"

#include <QStringList>

#include <vector>

class CSortListCtrl;

class CDlgFaxSend : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 217 };
    explicit CDlgFaxSend(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The (order number, pages text) rows of a CSV file, by the headers "申请编号" and "发送页"
    // (in any place among other columns; none when either is missing), one per line that has an
    // order number, with the pages of that line (empty when it has none); false when the file
    // cannot be read as CSV.
    static bool ReadOrderList(const QString& path, std::vector<StringPair>& orders);
    // The numbers of the orders present in neither the fax nor the order table, in order.
    static QStringList FindMissingOrders(const std::vector<StringPair>& orders);

    // Fills the list from the file and asks the server for the missing orders (also for none);
    // message 2157 when the file cannot be read.
    void ImportFile(const QString& path);
    // The checked rows in list order.
    std::vector<StringPair> GetCheckedOrders() const;
    // Writes "<order>.tif" of each checked order into folder; false when nothing was tried
    // (no checked order, or orders missing or unfit for file names, each with its message).
    bool ExportTo(const QString& folder);

    CSortListCtrl* OrderList() const { return m_wndList; }

    // After OK: the checked orders and the mode.
    std::vector<StringPair> m_arrResult;
    bool m_bFaxMode = true;
    bool m_bMailMode = false;

public slots:
    void OnImport();
    void OnExport();
    void OnSendFax();
    void OnSendMail();
    void OnProceed();

protected:
    bool OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Messages 2152 for no checked order and 2153 for missing ones; true when neither applies.
    bool CheckOrders(const std::vector<StringPair>& orders);

    CSortListCtrl* m_wndList;
};
