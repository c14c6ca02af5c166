#pragma once
// The window of one document among the main frame's tabs; it owns the document and its view and
// asks the save question before it closes.
#include <QMdiSubWindow>

class CToviImageDoc;
class CToviImageView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes doc over.
    explicit CChildFrame(CToviImageDoc* doc, QWidget* parent = nullptr);

    CToviImageDoc* GetDocument() const { return m_pDoc; }
    CToviImageView* GetView() const { return m_pView; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateTitle();

    CToviImageDoc* m_pDoc;
    CToviImageView* m_pView;
};
