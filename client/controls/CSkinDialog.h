#pragma once
// Base of every dialog: the skin's gradient (bitmap 146) stretched over the client area, labels,
// check boxes, radio buttons and group boxes drawn over it without a background of their own, and
// three layout operations for resizable dialogs. The template is built by DialogBuilder in the
// constructor, so a derived constructor already finds its controls by id.
#include "DialogTemplate.h"
#include <QDialog>
#include <QPixmap>
#include <vector>

class QPainter;

class CSkinDialog : public QDialog {
    Q_OBJECT
public:
    explicit CSkinDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    ~CSkinDialog() override;

    unsigned int TemplateId() const { return m_nTemplateId; }

    // A control of another kind that also shows the background (for example a read-only edit).
    void AddTransparentCtrl(int id);
    bool IsTransparentCtrl(int id) const;

    // Layout operations for size handlers; a missing control makes them do nothing.
    // Top edge of the control to client y, size kept.
    void MoveCtrlTop(int y, int id);
    // Bottom edge of the control 10 pixels above client y.
    void SetCtrlBottom(int y, int id);
    // Right edge of the control 10 pixels left of client x.
    void SetCtrlRight(int x, int id);

    QWidget* GetDlgItem(int id) const;
    // Whether the dialog has been shown, and so set up (OnInitDialog has run).
    bool IsInitialized() const { return m_bInitialized; }

protected:
    // Runs once, just before the dialog is first shown; a derived dialog calls the base first.
    virtual bool OnInitDialog();
    bool OnEraseBkgnd(QPainter& dc);
    // Whether the control shows the background through; makes it so when it does.
    bool OnCtlColor(QWidget* control);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QPixmap m_bmpBackground;

private:
    unsigned int m_nTemplateId;
    std::vector<int> m_arrTransparentCtrl;
    bool m_bInitialized = false;
};
