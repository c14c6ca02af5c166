#pragma once
// The state of every fax channel of the server, one row per channel of the local channel table,
// kept current while the dialog is shown. Rows are found again by the table's RecordID and are
// never removed: a channel gone from the table keeps its last row.
#include "CSkinDialog.h"

#include <vector>

struct ChStatus_s;
class CSortListCtrl;

class CDlgChStatus : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 224 };
    explicit CDlgChStatus(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // Refills the list from the channel table; without force only while the dialog is shown.
    void RefreshChannels(bool bForce);
    // Writes each state into the row of its RecordID, appending rows for new ids, in order (so
    // of two states of one id the second stays).
    void ShowChannels(const std::vector<ChStatus_s>& states);
    // The first row whose item data is the record id; -1 when none.
    int FindRow(int nRecordID) const;
    // The six cells of a channel's row.
    static QStringList RowTexts(const ChStatus_s& status);

    CSortListCtrl* ChannelList() const { return m_wndList; }

protected:
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

private:
    CSortListCtrl* m_wndList;
};
