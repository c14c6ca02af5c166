/*
 * Builds the pop-up from a fixed template and refits it to the text of each alert. The constructor
 * runs OnInitDialog, which records the template heights that ShowAlert later measures against.
 * ShowAlert sizes the label and window, then leaves the fade and timing to CAlertDialog. A click
 * on the link or the close button ends in OnAlertClicked, which hides the pop-up and posts a
 * message to the parent.
 */
#include "CDlgAlert.h"

#include "DialogTemplate.h"
#include "SkinBitmap.h"
#include "WidgetWnd.h"

#include <QLabel>

namespace {
constexpr int kPictureBitmap = 177;
constexpr int kPictureSize = 32;
constexpr int kFadeInMs = 1500;
constexpr int kShownMs = 5000;
constexpr int kOpacity = 204;
} // namespace

const DialogTemplate& CDlgAlert::Template()
{
    static const DialogTemplate tmpl{
        IDD, 185, 71, 0, "MS Shell Dlg", 9,
        {
            {IDC_PICTURE, DlgKind::Picture, 0, 8, 10, 21, 20},
            {IDC_TITLE, DlgKind::Static, 0, 36, 8, 130, 10},
            {IDC_DETAIL, DlgKind::Static, 0, 36, 20, 130, 10},
            {IDC_TEXT, DlgKind::Static, 0, 36, 34, 142, 28},
            {2, DlgKind::PushButton, 0, 170, 3, 12, 11, 0, "×"},
        },
    };
    return tmpl;
}

CDlgAlert::CDlgAlert(QWidget* parent) : CAlertDialog(Template(), parent)
{
    setObjectName(QStringLiteral("CDlgAlert"));
    connect(this, &CAlertDialog::LinkClicked, this, &CDlgAlert::OnAlertClicked);
    connect(this, &CAlertDialog::CloseClicked, this, &CDlgAlert::OnAlertClicked);
    OnInitDialog();
}

void CDlgAlert::OnInitDialog()
{
    SetLink(IDC_TEXT);
    m_nBaseHeight = height();
    if (auto* text = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT))) {
        text->setWordWrap(true);
        m_nBaseTextHeight = text->height();
    }
    if (auto* title = qobject_cast<QLabel*>(GetDlgItem(IDC_TITLE))) {
        QFont bold = title->font();
        bold.setWeight(QFont::Bold);
        title->setFont(bold);
        title->clear();
    }
    if (auto* detail = qobject_cast<QLabel*>(GetDlgItem(IDC_DETAIL)))
        detail->clear();
    if (auto* picture = qobject_cast<QLabel*>(GetDlgItem(IDC_PICTURE))) {
        // Keeps the proportions: a 64 by 48 bitmap would become 32 by 24, not a stretched square.
        picture->setPixmap(LoadSkinBitmap(kPictureBitmap)
                               .scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->update();
    }
}

void CDlgAlert::ShowAlert(const QString& text)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT));
    if (!label)
        return;
    // The old text is painted away at once; setText alone would leave it on screen until the next
    // paint event.
    label->clear();
    label->repaint();
    label->setText(text);
    // Growth is counted from the template heights, not the current ones, so a short text after a
    // long one shrinks the pop-up again. With a base of 40 and a text needing 65, label and window
    // each gain 25; a text needing 20 gains 0.
    const int extra = qMax(0, label->heightForWidth(label->width()) - m_nBaseTextHeight);
    label->resize(label->width(), m_nBaseTextHeight + extra);
    resize(width(), m_nBaseHeight + extra);
    CAlertDialog::ShowAlert(kFadeInMs, kShownMs, kOpacity);
}

QString CDlgAlert::Text() const
{
    const auto* label = qobject_cast<QLabel*>(GetDlgItem(IDC_TEXT));
    return label ? label->text() : QString();
}

void CDlgAlert::OnAlertClicked()
{
    HideAlert();
    // Without a parent the click only hides the pop-up.
    if (QWidget* owner = parentWidget())
        PostMessage(WidgetWnd(owner), WM_ALERT_CLICKED);
}

void CDlgAlert::OnStyleChanged()
{
    // The labels take the new colours; the link is made again in the new link colour.
    SetLink(IDC_TEXT);
    for (int id : {IDC_TITLE, IDC_DETAIL, IDC_TEXT})
        if (QWidget* label = GetDlgItem(id))
            label->update();
}
