#pragma once
// What the approval pane and the reading window's details pane have alike: the fax's sender,
// recipients, copy recipients, subject, remark, approval and seal flows and times in read-only,
// borderless, light blue fields, and its approval history, whose double-clicked row shows the
// step. The pane is never smaller than it was made. Its width is split in halves: the left
// column's values reach to 30 pixels short of the middle, the right column starts at the middle
// and its values 120 pixels further (pixels for the pane's 9-point font). Each pane adds its own
// controls, says which of them stand in the right column and places its history itself.
#include "DialogTemplate.h"
#include "FaxListColumns.h"
#include "Records.h"

#include <QDialog>

#include <vector>

class CAuditListCtrl;

class CFaxDetailsPane : public QDialog {
    Q_OBJECT
public:
    enum {
        IDC_LABEL_SENDER = 1099,
        IDC_LABEL_TARGET = 1100,
        IDC_LABEL_CC = 1101,
        IDC_LABEL_AUDIT = 1102,
        IDC_LABEL_BADGE = 1103,
        IDC_LABEL_TITLE = 1104,
        IDC_LABEL_REMARK = 1105,
        IDC_SENDER = 1106,
        IDC_TARGET = 1107,
        IDC_CC = 1108,
        IDC_TITLE = 1109,
        IDC_REMARK = 1110,
        IDC_AUDIT = 1031,
        IDC_BADGE = 1135,
        IDC_LABEL_SENDTIME = 1164,
        IDC_SENDTIME = 1133,
        IDC_LABEL_CHECKTIME = 1165,
        IDC_CHECKTIME = 1134,
        IDC_LABEL_HISTORY = 1252,
        IDC_HISTORY = 1251,
    };
    // The styles of the label and value fields in a pane's template.
    static constexpr unsigned kLabel = DlgStyle::ReadOnly | DlgStyle::NoBorder | DlgStyle::Right;
    static constexpr unsigned kValue = DlgStyle::ReadOnly | DlgStyle::NoBorder;

    // A pane's own part of the look.
    struct Layout {
        // Light blue besides the details' labels and values.
        std::vector<int> moreColoured;
        // Moved to the middle, and to 120 pixels right of it.
        std::vector<int> rightLabels;
        std::vector<int> rightValues;
        // How the details' labels and values take the focus.
        Qt::FocusPolicy detailsFocus;
    };

    // The history control, for a pane's template.
    static QWidget* CreateAuditList(QWidget* parent);

    CAuditListCtrl* AuditList() const { return m_pAuditList; }
    QString ValueText(int nID) const;
    // The step of the history's first selected row in its dialog; with no row selected the user
    // is asked to select one.
    void OnAuditDblClk();

protected:
    CFaxDetailsPane(const DialogTemplate& tmpl, Layout layout, QWidget* parent);

    // The minimum size (the size as made), the history's columns and the name caches.
    void InitDetails();
    // The record's details in the fields, names looked up in the caches.
    void ShowDetails(const Record_s& rec);
    void SetValue(int nID, const QString& text);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    CAuditListCtrl* m_pAuditList = nullptr;
    FaxListCaches m_caches;

private:
    Layout m_layout;
};
