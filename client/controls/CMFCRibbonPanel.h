#pragma once
// A group of elements of a ribbon category with its name under them. Large buttons stand side by
// side; the small elements (check boxes, combo boxes, labels, fields) fill columns of three rows.
#include <QWidget>

class CMFCRibbonCategory;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CMFCRibbonPanel : public QWidget {
    Q_OBJECT
public:
    CMFCRibbonPanel(CMFCRibbonCategory* category, const QString& name);

    // A large button with the category's images of those indexes (nLargeImage -1: the small index).
    QToolButton* AddButton(int nID, const QString& text, int nSmallImage, int nLargeImage = -1);
    void AddSeparator();
    QCheckBox* AddCheckBox(int nID, const QString& text);
    // A combo box nWidth pixels wide; without an edit box the user only chooses.
    QComboBox* AddComboBox(int nID, int nWidth, bool bHasEditBox);
    QLabel* AddLabel(const QString& text);
    // Any other element (date-time and clock fields, galleries, colour buttons): a small one joins
    // the columns of three, a large one stands beside the buttons.
    void Add(QWidget* element, bool bLarge = false);

    QString GetName() const { return m_strName; }

private:
    void AddLarge(QWidget* element);
    void AddSmall(QWidget* element);

    CMFCRibbonCategory* m_pCategory;
    QString m_strName;
    QHBoxLayout* m_pRow;
    QGridLayout* m_pColumn = nullptr;
    int m_nColumnRows = 0;
};
