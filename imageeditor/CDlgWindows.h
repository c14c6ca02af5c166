#pragma once
// The windows dialog of the main frame: the open document windows (the tabs) in a list, with
// buttons to activate the chosen one, or to save or close the chosen ones.
#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

class CDlgWindows : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWindows(QMdiArea* mdi, QWidget* parent = nullptr);

    QListWidget* List() const { return m_pList; }

    // The buttons' actions on the chosen windows; activating also ends the dialog.
    void OnActivate();
    void OnSave();
    void OnCloseWindows();

private:
    void FillList();
    void UpdateButtons();
    QList<QMdiSubWindow*> Chosen() const;

    QMdiArea* m_pMdi;
    QListWidget* m_pList;
    QPushButton* m_pActivate;
    QPushButton* m_pSave;
    QPushButton* m_pClose;
    // The windows in the order of the list's rows; a closed one becomes null.
    QList<QPointer<QMdiSubWindow>> m_windows;
};
