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
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
}

QToolButton* CMFCRibbonPanel::AddButton(int nID, const QString& text, int nSmallImage, int nLargeImage)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(nID));
    button->setText(text);
    // The icon holds both pictures: the ribbon shows the large one above the text, the small one
    // serves wherever the command is drawn 16 x 16.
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
    AddLarge(button);
    m_pCategory->GetBar()->AttachElement(button);
    return button;
}

void CMFCRibbonPanel::AddSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    AddLarge(line);
}

QCheckBox* CMFCRibbonPanel::AddCheckBox(int nID, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(nID));
    AddSmall(check);
    m_pCategory->GetBar()->AttachElement(check);
    return check;
}

QComboBox* CMFCRibbonPanel::AddComboBox(int nID, int nWidth, bool bHasEditBox)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(nID));
    combo->setEditable(bHasEditBox);
    combo->setFixedWidth(nWidth);
    AddSmall(combo);
    m_pCategory->GetBar()->AttachElement(combo);
    return combo;
}

QLabel* CMFCRibbonPanel::AddLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    AddSmall(label);
    return label;
}

void CMFCRibbonPanel::Add(QWidget* element, bool bLarge)
{
    element->setParent(this);
    // Fields whose window only hosts a child (date-time, clock) have no height of their own: they
    // get a line of text.
    if (element->sizeHint().height() <= 0 && element->minimumHeight() == 0)
        element->setFixedHeight(fontMetrics().height() + 8);
    if (bLarge)
        AddLarge(element);
    else
        AddSmall(element);
    m_pCategory->GetBar()->AttachElement(element);
}

void CMFCRibbonPanel::AddLarge(QWidget* element)
{
    // A large element ends the column of small ones before it.
    m_pColumn = nullptr;
    m_pRow->addWidget(element);
}

void CMFCRibbonPanel::AddSmall(QWidget* element)
{
    if (!m_pColumn || m_nColumnRows == kColumnRows) {
        m_pColumn = new QGridLayout;
        m_pColumn->setVerticalSpacing(2);
        m_pRow->addLayout(m_pColumn);
        m_nColumnRows = 0;
    }
    m_pColumn->addWidget(element, m_nColumnRows++, 0, Qt::AlignLeft | Qt::AlignVCenter);
}
