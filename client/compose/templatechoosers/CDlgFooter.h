#pragma once
// Chooses a header-and-footer template of the user's table and the pages of the fax it goes on
// (all pages, or the ticked ones). The dialog only chooses; the page viewer stamps it.
#include "CPageCheckList.h"
#include "CTemplateChooser.h"

#include <vector>

class QAbstractButton;

class CDlgFooter : public CTemplateChooser {
    Q_OBJECT
public:
    enum { IDD = 185 };
    CDlgFooter(int nPageCount, QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The pages chosen: 1 to the page count with all pages, else the ticked rows' numbers.
    std::vector<int> ChosenPages() const;

    int m_nFooterID = 0;
    std::vector<int> m_vecPages;

    CPageCheckList* PageList() const { return m_wndPages; }

public slots:
    void OnAllPages();
    void OnChosenPages();
    void OnOK();

protected:
    bool OnInitDialog() override;
    bool ReadTemplates(const QString& column, const QString& pattern, QUERY_TYPE type,
                       std::vector<TemplateRow>& rows) const override;
    bool ReadTemplate(int nID, TemplateRow& row) const override;
    QString TemplateFolder() const override;

private:
    int m_nPageCount;
    bool m_bAllPages = true;
    CPageCheckList* m_wndPages;
    QAbstractButton* m_wndAll;
    QAbstractButton* m_wndChosen;
};
