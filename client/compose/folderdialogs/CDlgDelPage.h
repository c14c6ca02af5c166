#pragma once
// The pages of a fax with a check box each: which to keep (save mode, every page ticked at
// first) or which to delete (delete mode, none ticked). After OK: the ticked page numbers,
// 1-based and ascending; after cancel the list stays empty.
#include "CPageCheckList.h"
#include "CSkinDialog.h"

#include <vector>

class QAbstractButton;

class CDlgDelPage : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 184 };
    CDlgDelPage(int pageCount, bool saveMode, QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The numbers of the ticked rows (row + 1) in row order.
    std::vector<int> GetCheckedPages() const;
    const std::vector<int>& GetPages() const { return m_arrPages; }

    CPageCheckList* PageList() const { return m_list; }

protected:
    bool OnInitDialog() override;

public slots:
    void OnSelectAll();
    void OnOK();

private:
    int m_nPageCount;
    bool m_bSaveMode;
    std::vector<int> m_arrPages;
    CPageCheckList* m_list;
    QAbstractButton* m_checkAll;
};
