#include "CMFCRibbonPanel.h"

#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumnRows = 3;
constexpr QSize kLargeButtonMinimum{56, 40};

// A label as a tool tip: the mnemonic marks dropped, a doubled one kept as one '&'.
QString PlainText(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        plain += text[i];
    }
    return plain;
}
} // namespace

CMFCRibbonPanel::CMFCRibbonPanel(CMFCRibbonCategory* category, const QString& name)
    : QWidget(category)
    , m_pCategory(category)
    , m_strName(name)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 0);
    layout->setSpacing(0);
    m_pRow = new QHBoxLayout;
    m_pRow->setSpacing(2);
    layout->addLayout(m_pRow, 1);
    auto* caption = new QLabel(name, this);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(caption);
}

QToolButton* CMFCRibbonPanel::AddButton(int nID, const QString& text, int nSmallImage, int nLargeImage)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(nID));
    button->setText(text);
    // The icon holds both pictures: the large one shows above the text, the small one beside it
    // once the panel is reduced, and wherever the command is drawn 16 x 16.
    QIcon icon;
    const QPixmap small = m_pCategory->GetSmallImage(nSmallImage);
    const QPixmap large = m_pCategory->GetLargeImage(nLargeImage < 0 ? nSmallImage : nLargeImage);
    if (!small.isNull())
        icon.addPixmap(small);
    if (!large.isNull())
        icon.addPixmap(large);
    button->setIcon(icon);
    button->setIconSize(large.isNull() ? small.size() : large.size());
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(kLargeButtonMinimum);
    Append(button, true);
    m_pCategory->GetBar()->AttachElement(button);
    return button;
}

void CMFCRibbonPanel::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    Append(line, true);
}

QCheckBox* CMFCRibbonPanel::AddCheckBox(int nID, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(nID));
    Append(check, false);
    m_pCategory->GetBar()->AttachElement(check);
    return check;
}

QComboBox* CMFCRibbonPanel::AddComboBox(int nID, int nWidth, bool bHasEditBox)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(nID));
    combo->setEditable(bHasEditBox);
    combo->setFixedWidth(nWidth);
    Append(combo, false);
    m_pCategory->GetBar()->AttachElement(combo);
    return combo;
}

QLabel* CMFCRibbonPanel::AddLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    Append(label, false);
    return label;
}

void CMFCRibbonPanel::Add(QWidget* element, bool bLarge)
{
    element->setParent(this);
    // Fields whose window only hosts a child (date-time, clock) have no height of their own: they
    // get a line of text.
    if (element->sizeHint().height() <= 0 && element->minimumHeight() == 0)
        element->setFixedHeight(fontMetrics().height() + 8);
    Append(element, bLarge);
    m_pCategory->GetBar()->AttachElement(element);
}

void CMFCRibbonPanel::Append(QWidget* element, bool bLarge)
{
    Element added{element, bLarge, Qt::ToolButtonIconOnly, QSize(), element->minimumSize()};
    if (auto* button = qobject_cast<QToolButton*>(element)) {
        added.style = button->toolButtonStyle();
        added.iconSize = button->iconSize();
        // A button reduced to its picture still names its command.
        if (button->toolTip().isEmpty())
            button->setToolTip(PlainText(button->text()));
    }
    m_elements.push_back(added);
    Rebuild();
    m_pCategory->InvalidateArrangement();
}

void CMFCRibbonPanel::SetLevel(Level nLevel)
{
    if (nLevel == m_nLevel)
        return;
    m_nLevel = nLevel;
    Rebuild();
}

void CMFCRibbonPanel::Rebuild()
{
    // The row is emptied (a column's layout goes with its cells, never its widgets) and filled
    // again in the order of adding.
    while (QLayoutItem* item = m_pRow->takeAt(0))
        delete item;
    QGridLayout* column = nullptr;
    int nRows = 0;
    for (const Element& element : m_elements) {
        auto* button = qobject_cast<QToolButton*>(element.widget);
        const bool bReducible = button && !button->text().isEmpty();
        const bool bLarge = element.bLarge && !(bReducible && m_nLevel >= LEVEL_SMALL);
        if (bReducible) {
            if (m_nLevel == LEVEL_ICONS) {
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            } else if (element.bLarge && !bLarge) {
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            } else {
                button->setToolButtonStyle(element.style);
            }
            button->setIconSize(element.bLarge && !bLarge ? m_pCategory->GetSmallImageSize() : element.iconSize);
            button->setMinimumSize(bLarge ? element.minimumSize : QSize(0, 0));
        }
        if (bLarge) {
            // A large element ends the column of small ones before it.
            column = nullptr;
            m_pRow->addWidget(element.widget);
            continue;
        }
        if (!column || nRows == kColumnRows) {
            column = new QGridLayout;
            column->setVerticalSpacing(2);
            m_pRow->addLayout(column);
            nRows = 0;
        }
        column->addWidget(element.widget, nRows++, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The category lays the panels out at once with this size, not after the next event round.
    updateGeometry();
}
