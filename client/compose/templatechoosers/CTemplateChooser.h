#pragma once
// What the cover and header-footer choosers share: templates of the local table listed by a
// keyword in a chosen column and by kind (all, private, public), and the one selected shown in a
// preview hosted over the dialog's placeholder. Each chooser gives its control ids, texts and
// columns, and reads its own table.
#include "CFrameCtrl.h"
#include "CSkinDialog.h"
#include "Records.h"

#include <QString>

#include <vector>

class CFaxPreview;
class CSortListCtrl;
class QComboBox;
class QLineEdit;

class CTemplateChooser : public CSkinDialog {
    Q_OBJECT
public:
    // One template as the list shows it.
    struct TemplateRow {
        int nID = 0;
        QString strName;
        QString strSubject;
        QString strType;
        QString strRemark;
        QString strPath;
    };

    struct Attribute {
        const char* column;
        unsigned int heading;
    };

    struct ChooserIds {
        int list, attribute, kind, keyword, search, placeholder;
        unsigned int columnHeadings[4];      // name, subject, type, remark
        unsigned int kindAll, kindPrivate, kindPublic;
        Attribute attributes[3];
    };

    CTemplateChooser(const DialogTemplate& tmpl, const ChooserIds& ids, QWidget* parent);

    // "私有" (private) only for the type "2"; every other type is public.
    static bool IsPrivateType(const QString& type);
    // The rows of the kind text: private 1, public 2, anything else all (16).
    static QUERY_TYPE QueryTypeOf(const QString& kindText, const QString& privateText, const QString& publicText);
    // A keyword anywhere in the column: wrapped in '*', or '*' alone (every row) when empty.
    static QString KeywordPattern(const QString& keyword);

    CSortListCtrl* TemplateList() const { return m_wndList; }
    CFaxPreview* PreviewView() const;
    // The path of the template the preview shows last; empty before any.
    const QString& PreviewedPath() const { return m_strPreviewed; }

public slots:
    void OnSearch();
    void OnTemplateChanged();

protected:
    bool OnInitDialog() override;
    // The selected template's id: false unless exactly one row is selected.
    bool SelectedTemplate(int& nID) const;

    virtual bool ReadTemplates(const QString& column, const QString& pattern, QUERY_TYPE type,
                               std::vector<TemplateRow>& rows) const = 0;
    virtual bool ReadTemplate(int nID, TemplateRow& row) const = 0;
    // The user's folder of these templates, with its trailing separator.
    virtual QString TemplateFolder() const = 0;

    CFrameCtrl m_wndPreviewCtrl;

private:
    ChooserIds m_ids;
    CSortListCtrl* m_wndList;
    QComboBox* m_wndAttribute;
    QComboBox* m_wndKind;
    QLineEdit* m_wndKeyword;
    QString m_strPreviewed;
};
