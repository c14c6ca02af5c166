/*
 * Edits a text and its format for the view's text box and tells the view when to take them over.
 * The control handlers write their change to m_format, restyle the edit field through ApplyFont
 * and then call Preview, which reaches the view only while the preview box is ticked. The text and
 * the colour are not part of that flow: they are read from their controls when asked for. OK and
 * Cancel both just hide the dialog, so Open can load it again.
 */
#include "CDlgText.h"

#include "BgrColor.h"
#include "CMFCRibbonColorButton.h"
#include "CMainFrame.h"
#include "CTextEditCtrl.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorHelpers.h"
#include "MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QPushButton>

CDlgText::CDlgText(CToviImageView* view) : QDialog(view), m_pView(view)
{
    setObjectName(QStringLiteral("156"));
    setWindowTitle(QString::fromUtf8("文本属性"));
    auto* layout = new QGridLayout(this);
    m_pEdit = new CTextEditCtrl(this);
    layout->addWidget(m_pEdit, 0, 0, 1, 6);
    m_pFace = new QFontComboBox(this);
    m_pFace->setObjectName(QStringLiteral("1039"));
    m_pFace->setEditable(false);
    m_pFace->setCurrentFont(QFont(m_format.face));
    layout->addWidget(m_pFace, 1, 0, 1, 2);
    m_pSize = new QComboBox(this);
    m_pSize->setObjectName(QStringLiteral("1007"));
    m_pSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 48, 60, 72})
        m_pSize->addItem(QString::number(size));
    m_pSize->setCurrentText(QStringLiteral("20"));
    layout->addWidget(m_pSize, 1, 2);
    const CMainFrame* frame = CMainFrame::Instance();
    // With no main frame the text starts black, since 0 is black in this colour order.
    const uint32_t fore = frame ? frame->GetForeColor() : 0;
    m_pColor = new CMFCRibbonColorButton(1001, QString::fromUtf8("颜色"),
                                         QColor(RgbOfColor(fore)), this);
    m_pColor->EnableAutomaticButton(QString::fromUtf8("自动"), Qt::black);
    m_pColor->SetColumns(6);
    m_pColor->EnableOtherButton(QString::fromUtf8("其他..."), QString::fromUtf8("其他..."));
    m_pColor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(m_pColor, 1, 3);
    m_pEdit->SetTextColor(fore);
    m_pBold = new QCheckBox(QString::fromUtf8("粗体"), this);
    m_pBold->setObjectName(QStringLiteral("32796"));
    m_pItalic = new QCheckBox(QString::fromUtf8("倾斜"), this);
    m_pItalic->setObjectName(QStringLiteral("32791"));
    m_pUnderline = new QCheckBox(QString::fromUtf8("下划线"), this);
    m_pUnderline->setObjectName(QStringLiteral("32794"));
    layout->addWidget(m_pBold, 2, 0);
    layout->addWidget(m_pItalic, 2, 1);
    layout->addWidget(m_pUnderline, 2, 2);
    m_pPreview = new QCheckBox(QString::fromUtf8("预览"), this);
    m_pPreview->setObjectName(QStringLiteral("1002"));
    layout->addWidget(m_pPreview, 2, 3);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    layout->addWidget(buttons, 3, 0, 1, 6);
    connect(ok, &QPushButton::clicked, this, &CDlgText::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CDlgText::OnCancel);
    connect(m_pEdit, &CTextEditCtrl::Cancelled, this, &CDlgText::OnCancel);
    // The style boxes use clicked, which setChecked does not emit. SetData can therefore tick them
    // without OnStyle flipping the flags it has just loaded.
    connect(m_pBold, &QCheckBox::clicked, this, [this] { OnStyle(TextFormat::Bold); });
    connect(m_pItalic, &QCheckBox::clicked, this, [this] { OnStyle(TextFormat::Italic); });
    connect(m_pUnderline, &QCheckBox::clicked, this, [this] { OnStyle(TextFormat::Underline); });
    connect(m_pEdit, &QPlainTextEdit::textChanged, this, &CDlgText::Preview);
    // Ticking the box applies the current state at once; unticking it calls nothing, so the view
    // keeps what it was last given.
    connect(m_pPreview, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked && m_pView)
            m_pView->OnApplyText();
    });
    connect(m_pColor, &CMFCRibbonColorButton::ColorChosen, this, [this] {
        const uint32_t color = GetColor();
        if (CMainFrame* main = CMainFrame::Instance())
            main->SetColor(0, color);
        m_pEdit->SetTextColor(color);
        Preview();
    });
    connect(m_pFace, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        // The stored name is cut to 31 characters, so a family name of 40 loses its last nine.
        m_format.face = font.family().left(31);
        ApplyFont();
        Preview();
    });
    // textActivated follows the user's choice and not setCurrentText, so writing a size back from
    // code does not run the handler again.
    connect(m_pSize, &QComboBox::textActivated, this, &CDlgText::OnSizeChosen);
    ApplyFont();
    resize(520, 260);
}

QString CDlgText::GetText() const
{
    return m_pEdit->toPlainText();
}

uint32_t CDlgText::GetColor() const
{
    return ColorOfRgb(m_pColor->GetColor().rgb());
}

void CDlgText::SetData(const TextFormat& format, const QString& text)
{
    m_format = format;
    // Unblocked, setPlainText would run Preview while the other controls still show the old
    // format, and setCurrentFont could overwrite m_format.face with the family the box settled on.
    const QSignalBlocker blockEdit(m_pEdit), blockFace(m_pFace);
    m_pEdit->setPlainText(text);
    m_pFace->setCurrentFont(QFont(format.face));
    m_pSize->setCurrentText(QString::number(format.height));
    m_pBold->setChecked(format.flags & TextFormat::Bold);
    m_pItalic->setChecked(format.flags & TextFormat::Italic);
    m_pUnderline->setChecked(format.flags & TextFormat::Underline);
    ApplyFont();
}

void CDlgText::Open(const TextFormat& format, const QString& text)
{
    SetData(format, text);
    show();
    raise();
    activateWindow();
    m_pEdit->setFocus(Qt::OtherFocusReason);
    // setPlainText leaves the cursor at the start; moving it lets typing continue after the
    // existing text.
    m_pEdit->moveCursor(QTextCursor::End);
}

void CDlgText::ApplyFont()
{
    m_pEdit->setFont(CreateTextFont(m_format));
}

void CDlgText::Preview()
{
    if (m_pView && m_pPreview->isChecked())
        m_pView->OnApplyText();
}

void CDlgText::OnStyle(uint32_t flag)
{
    // The flag is flipped, not set from the check box, so the two must agree beforehand: Bold and
    // Italic flipped by Bold leaves Italic. A direct call changes the format but not the tick.
    m_format.flags ^= flag;
    ApplyFont();
    Preview();
}

void CDlgText::OnSizeChosen(const QString& text)
{
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // Text such as "12.5" or "abc" fails the conversion and is treated like a size out of range:
    // the box goes back to the last accepted height and the format stays as it was.
    if (!ok || size < TextFormat::kMinHeight || size > TextFormat::kMaxHeight) {
        EditorMessageBox(this, MB_ICONWARNING, QString::fromUtf8("字体的大小必须在1到1638之间。"), QString::fromUtf8("提示"));
        m_pSize->setCurrentText(QString::number(m_format.height));
        return;
    }
    m_format.height = size;
    ApplyFont();
    Preview();
}

void CDlgText::OnOK()
{
    // Applies whether or not the preview is ticked, as without it the view has not been told of
    // the edits.
    if (m_pView)
        m_pView->OnApplyText();
    hide();
}

void CDlgText::OnCancel()
{
    // Cancelling ends the view's tool instead of applying. The edited text and format stay in the
    // dialog until Open loads others.
    if (m_pView)
        m_pView->EndTool();
    hide();
}
