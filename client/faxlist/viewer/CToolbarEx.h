#pragma once

#include <QString>
#include <QToolBar>

#include <functional>
#include <initializer_list>
#include <map>

class QAction;
class QLineEdit;

// Every page toolbar is titled "传真阅览" and has its page box in place of its tenth item.
constexpr unsigned int kPageBarTitle = 1978;
constexpr int kPageBoxIndex = 9;
constexpr int kPageBoxWidth = 60;

// The page toolbar of the preview frames: the viewer's buttons by command id, each showing its
// picture and tipped from its string, and one button turned into the page box, which shows
// "page/count" and takes a page number. A button or the box's Enter key reports its command to
// the frame.
class CToolbarEx : public QToolBar
{
    Q_OBJECT
public:
    CToolbarEx(const QString& title, int nID, QWidget* parent);

    // Adds the buttons in order, 0 a separator; every button starts disabled. The pictures are
    // the toolbar's bitmap of that id, one square place per button in the same order.
    void LoadToolBar(int nResourceID, std::initializer_list<int> buttons);
    // Turns the button at the index into the page box carrying the command id, of that width;
    // its Enter key is sent to the owner as that command.
    bool CreatePageBox(QWidget* pOwner, int nIndex, int nID, int nWidth);
    void SetPageText(const QString& text);
    QString GetPageText() const;
    // What the page box shows for the viewer's page index and page count.
    static QString PageCounterText(int nCurPage, int nPageCount);

    // Puts the widget in the button's place; the button goes.
    void ReplaceButton(QAction* button, QWidget* widget);

    QLineEdit* PageBox() const { return m_wndPageBox; }
    QAction* Action(int nID) const;
    // Enables every button and the page box as the frame's viewer allows now.
    void UpdateCmdUI(const std::function<bool(int nID)>& isEnabled);

signals:
    void Command(int nID);

private:
    QLineEdit* m_wndPageBox = nullptr;
    QWidget* m_pOwner = nullptr;
    int m_nPageBoxID = 0;
    std::map<int, QAction*> m_actions;
};
