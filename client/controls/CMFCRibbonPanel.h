#pragma once
// A group of elements of a ribbon category with its name under them. Large buttons stand side by
// side; the small elements (check boxes, combo boxes, labels, fields) fill columns of three rows.
// When its category is too narrow the panel is reduced a level at a time rather than cutting
// text: its large buttons turn small (picture beside the text, joining the columns of three),
// and only then its small buttons show their pictures alone.
#include <QSize>
#include <QWidget>

#include <vector>

class CMFCRibbonCategory;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

class CMFCRibbonPanel : public QWidget {
    Q_OBJECT
public:
    enum Level { LEVEL_LARGE, LEVEL_SMALL, LEVEL_ICONS, LEVEL_COUNT };

    CMFCRibbonPanel(CMFCRibbonCategory* category, const QString& name);

    // A large button with the category's images of those indexes (nLargeImage -1: the small index).
    QToolButton* AddButton(int nID, const QString& text, int nSmallImage, int nLargeImage = -1);
    void AddSeparator();
    QCheckBox* AddCheckBox(int nID, const QString& text);
    // A combo box nWidth pixels wide; without an edit box the user only chooses.
    QComboBox* AddComboBox(int nID, int nWidth, bool bHasEditBox);
    QLabel* AddLabel(const QString& text);
    // Any other element (date-time and clock fields, galleries, colour buttons): a small one joins
    // the columns of three, a large one stands beside the buttons. A large button with a text
    // (gallery, colour button) is reduced like the panel's own buttons.
    void Add(QWidget* element, bool bLarge = false);

    QString GetName() const { return m_strName; }
    Level GetLevel() const { return m_nLevel; }
    // Lays the elements out for the level; the category chooses it by the room it has.
    void SetLevel(Level nLevel);

private:
    // An element as it was added: large or small, and a button's own look to return to.
    struct Element {
        QWidget* widget;
        bool bLarge;
        Qt::ToolButtonStyle style;
        QSize iconSize;
        QSize minimumSize;
    };

    void Append(QWidget* element, bool bLarge);
    void Rebuild();

    CMFCRibbonCategory* m_pCategory;
    QString m_strName;
    QHBoxLayout* m_pRow;
    std::vector<Element> m_elements;
    Level m_nLevel = LEVEL_LARGE;
};
