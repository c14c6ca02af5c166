#pragma once
// Chooses a cover page template of the user's table, shown in the preview before it is taken.
// The dialog writes nothing; the page viewer puts the chosen cover in front of the fax.
#include "CTemplateChooser.h"

class CDlgCover : public CTemplateChooser {
    Q_OBJECT
public:
    enum { IDD = 186 };
    explicit CDlgCover(QWidget* parent = nullptr);

    static const DialogTemplate& Template();

    // The chosen cover; 0 until OK succeeds.
    int m_nCoverID = 0;

public slots:
    void OnOK();

protected:
    bool OnInitDialog() override;
    bool ReadTemplates(const QString& column, const QString& pattern, QUERY_TYPE type,
                       std::vector<TemplateRow>& rows) const override;
    bool ReadTemplate(int nID, TemplateRow& row) const override;
    QString TemplateFolder() const override;
};
