#pragma once
// The window of one document among the main frame's tabs; it owns the document and its view,
// shows the print preview in the view's place, and asks the save question before it closes.
#include <QMdiSubWindow>

class CToviImageDoc;
class CToviImageView;
class QPrinter;
class QPrintPreviewWidget;
class QStackedWidget;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes doc over.
    explicit CChildFrame(CToviImageDoc* doc, QWidget* parent = nullptr);

    CToviImageDoc* GetDocument() const { return m_pDoc; }
    CToviImageView* GetView() const { return m_pView; }

    // Shows the print preview of the view's printing on printer in place of the view; false
    // (nothing shown) when there is nothing to print or the printer cannot be used.
    bool ShowPrintPreview(QPrinter& printer);
    void ClosePrintPreview();
    bool IsPreviewShown() const { return m_pPreview != nullptr; }
    QPrintPreviewWidget* PrintPreview() const { return m_pPreview; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateTitle();

    CToviImageDoc* m_pDoc;
    CToviImageView* m_pView;
    QStackedWidget* m_pStack;
    QPrintPreviewWidget* m_pPreview = nullptr;
};
