#pragma once
// A list of file paths, each shown by a name, under a caption with a small button bar: standard
// buttons to add (through the file dialog), delete and move entries, buttons of the owner's own
// that send their command to it, and, while an entry is edited, a browse button that picks its
// path with the file dialog. A list that notifies selections tells its owner to preview the
// selected file.
#include "WndMessages.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QToolButton;

class CToolBarList : public QWidget {
    Q_OBJECT
public:
    enum StandardButton : unsigned {
        BTN_NEW = 0x1,
        BTN_DELETE = 0x2,
        BTN_UP = 0x4,
        BTN_DOWN = 0x8,
    };

    explicit CToolBarList(QWidget* parent = nullptr);

    // The window that receives the commands of the owner's buttons and the preview request.
    void SetOwnerWnd(WndHandle owner) { m_hOwner = owner; }
    void SetCaption(const QString& caption);
    void SetStandardButtons(unsigned buttons);
    // A button of the owner's: its picture, tool tip and the command it sends (its objectName).
    void AddButton(const QPixmap& image, const QString& toolTip, int nID);
    void EnableBrowseButton(bool bEnable);

    int GetCount() const;
    // An entry's path; the name it shows (the path's file name unless given), with the path, or
    // the tip given (the document a working file was made from), as its tooltip.
    QString GetItemText(int nIndex) const;
    QString GetItemName(int nIndex) const;
    void SetItemText(int nIndex, const QString& text, const QString& name = QString(), const QString& tip = QString());
    int AddItem(const QString& text, const QString& name = QString(), const QString& tip = QString());
    bool RemoveItem(int nIndex);
    // The current entry, -1 when none.
    int GetSelItem() const;
    void SelectItem(int nIndex);
    QListWidget* List() const { return m_pList; }

    bool m_bNotifySelection = false;

protected:
    virtual void OnClickButton(int nID);
    virtual void OnSelectionChanged();
    virtual void OnBrowse();

private:
    QToolButton* AddBarButton(const QString& name, const QIcon& icon, const QString& toolTip);
    void OnNew();
    void OnDelete();
    void Move(int nStep);
    void UpdateBrowse();

    WndHandle m_hOwner = 0;
    QLabel* m_pCaption;
    QHBoxLayout* m_pBar;
    QListWidget* m_pList;
    QToolButton* m_pBrowse = nullptr;
    bool m_bBrowse = false;
};
