#pragma once
// What the two flow builders share: an expression editor that knows the listed users' items, a
// keyword search over one attribute of the local users who hold the builder's permission, the
// operator buttons, adding the selected row as an item, and OK only for a well-formed flow.
// Each builder gives its control ids, its columns, its search, its rows and its check.
#include "CSkinDialog.h"
#include "Records.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CDBCondition;
class CEditEx;
class CReportList;
class QComboBox;

class CFlowBuilderDialog : public CSkinDialog {
    Q_OBJECT
public:
    // The builder's own ids of its controls and messages.
    struct Ids {
        int editor, keyword, attribute, search, list;
        int opAnd, opOr, opOpen, opClose, opNext, add;
        unsigned int noRowText, manyRowsText, badFlowText;
        int permission;   // the item of a user's permission list that makes him eligible
    };
    // The rest of a builder's template: its dialog and title, the ids of its labels, its texts,
    // the kind of its list, and controls of its own placed after the list.
    struct Layout {
        unsigned int dialog, title;
        int group, keywordLabel, attributeLabel;
        unsigned int groupText, keywordText, attributeText, searchText, andText, orText, addText, okText, cancelText;
        QWidget* (*createList)(QWidget* parent);
        std::vector<DlgItem> own;
    };
    // A list column: the TCLocalUser column its attribute searches, and its header text.
    struct ColumnDesc {
        QString column;
        unsigned int header;
    };

    CFlowBuilderDialog(const DialogTemplate& tmpl, const Ids& ids, QWidget* parent);

    // The template both builders have: the expression in its group, the search row above the
    // list, and the operator, add, OK and cancel buttons under it.
    static DialogTemplate MakeTemplate(const Ids& ids, const Layout& layout);

    // The flow in display form: set before the modal run, read after OK.
    QString m_strExpression;
    // The search keyword (edit of the keyword).
    QString m_strKeyword;

    const std::vector<UserInfo_s>& FoundUsers() const { return m_vecUsers; }

    // The search pattern of a keyword: any text holding it, every text for an empty keyword.
    static QString KeywordPattern(const QString& keyword);

public slots:
    void OnSearch();
    void OnAdd();
    void OnOK();

protected:
    bool OnInitDialog() override;
    // Members from the controls (true) or to them (false).
    void UpdateData(bool fromControls);
    void AppendToken(const QString& token);

    // The columns in order, and their list columns made.
    virtual std::vector<ColumnDesc> MakeColumns() = 0;
    // The eligible users whose column matches the pattern; false when the read failed.
    virtual bool SearchUsers(const QString& column, const QString& pattern, const CDBCondition& eligible,
                             std::vector<UserInfo_s>& users) = 0;
    // The list emptied and filled with one row per found user.
    virtual void FillList() = 0;
    // The items the editor knows of the found users.
    virtual QStringList MakeWords() const = 0;
    // The item a row adds.
    virtual QString RowItem(int row) const = 0;
    // Whether the expression is a flow the builder returns, checked against every local user.
    virtual bool CheckExpression(const std::vector<UserInfo_s>& users) const = 0;

    CReportList* List() const { return m_pList; }
    // The list's columns, one per descriptor: its header left-aligned and width(header) wide.
    void InsertColumns(const std::vector<ColumnDesc>& columns, const std::function<int(const QString&)>& width);
    // The search column selected in the attribute box.
    QString SelectedColumn() const;

    std::vector<UserInfo_s> m_vecUsers;

private:
    Ids m_ids;
    std::vector<ColumnDesc> m_arrColumns;
    CEditEx* m_pEditor;
    CReportList* m_pList;
    QComboBox* m_pAttribute;
};
