#pragma once
// A property sheet: its pages side by side with a page list in the Outlook-bar look (a column of
// page icons with their labels on the left), and the OK, Cancel and Apply buttons below. OK and
// Apply hand every page that has been shown its values; Cancel hands nothing.
#include <QDialog>
#include <QList>
#include <QPixmap>

class CMFCPropertyPage;
class QListWidget;
class QPushButton;
class QStackedWidget;

class CMFCPropertySheet : public QDialog {
    Q_OBJECT
public:
    enum { IDOK = 1, IDCANCEL = 2, ID_APPLY_NOW = 0x3021 };

    explicit CMFCPropertySheet(QWidget* parent = nullptr);

    // Pages in the order added; the sheet shows them but does not own them.
    void AddPage(CMFCPropertyPage* page);
    // Width of the page list in pixels.
    void SetNavigationWidth(int width);
    // Page icons: an image strip of cells imageWidth pixels wide, one cell per page in page order;
    // pixels of the transparent colour show the list's background.
    void SetIconsList(const QPixmap& strip, int imageWidth, QColor transparent);

    int GetPageCount() const { return int(m_pages.size()); }
    CMFCPropertyPage* GetPage(int index) const { return m_pages.value(index); }
    CMFCPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    void SetActivePage(int index);

    // The buttons' handlers; Apply is enabled while a page is modified.
    bool OnApplyNow();
    void OnOKButton();
    void OnCancelButton();

protected:
    // Runs once, before the sheet is first shown.
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    // Every shown page takes its values; false (that page shown) when one refuses.
    bool ApplyPages(bool ok);
    void UpdateApplyButton();
    void ApplyIcons();

    QList<CMFCPropertyPage*> m_pages;
    QListWidget* m_pNavigation;
    QStackedWidget* m_pStack;
    QPushButton* m_pApply;
    QPixmap m_icons;
    int m_nIconWidth = 0;
    bool m_bInitialized = false;
};
