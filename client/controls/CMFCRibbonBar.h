#pragma once
// The command ribbon of the program's top-level windows: an application button at the left, a tab
// row of categories and, under it, the active category's panels. Every element carries its command
// id as objectName, and every user action on one is reported once by Command(id); the owner
// enables, checks and fills elements by id.
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <vector>

class CMFCRibbonCategory;
class QAction;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

class CMFCRibbonBar : public QWidget {
    Q_OBJECT
public:
    enum { ID_RIBBON = 59398 };

    explicit CMFCRibbonBar(QWidget* parent = nullptr);

    // The application button (image scaled to size); its menu exists once asked for.
    QToolButton* SetApplicationButton(int nID, const QPixmap& image, const QString& text, const QSize& size);
    QMenu* GetApplicationMenu();
    // An item of the application menu; choosing it reports its id.
    QAction* AddApplicationMenuItem(int nID, const QString& text, const QIcon& icon = QIcon());

    // A category with its image strips: square images side by side, small and large.
    CMFCRibbonCategory* AddCategory(const QString& name, const QPixmap& smallImages, const QPixmap& largeImages,
                                    int nSmallSize = 16, int nLargeSize = 32);
    int GetCategoryCount() const { return int(m_categories.size()); }
    CMFCRibbonCategory* GetCategory(int nIndex) const;
    void SetActiveCategory(CMFCRibbonCategory* category);
    CMFCRibbonCategory* GetActiveCategory() const;

    // A small button at the right end of the tab row.
    QToolButton* AddToTabs(int nID, const QString& text, const QIcon& icon);

    // The element of that id (in any category), or null.
    QWidget* FindByID(int nID) const;
    // Enables or checks the element of that id; false when there is none (or it cannot be checked).
    bool SetElementEnabled(int nID, bool bEnable);
    bool SetElementChecked(int nID, bool bCheck);

    // Connects the element's user action to Command(its id); the ribbon's own parts call it.
    void AttachElement(QWidget* element);

signals:
    void Command(int nID);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* m_pTopRow = nullptr;
    QHBoxLayout* m_pTabRow = nullptr;
    QToolButton* m_pAppButton = nullptr;
    QMenu* m_pAppMenu = nullptr;
    QTabBar* m_pTabs = nullptr;
    QStackedWidget* m_pPages = nullptr;
    std::vector<CMFCRibbonCategory*> m_categories;
};
