/*
 * Builds the about box in two stages. The constructor has CSkinDialog create the controls from the
 * static template, then finds the link labels and connects the OK button; OnInitDialog later fills
 * in the texts from the string table, so the version text is empty until it has run. Painting
 * covers the whole client area with the pattern.
 */
#include "CDlgAbout.h"

#include "MainFrameRules.h"
#include "MsgBox.h"
#include "SkinBitmap.h"
#include "UiString.h"

#include <QBrush>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

enum {
    IDC_VERSION = 1228,
    IDC_LINK_MAIL = 1229,
    IDC_LINK_WEB = 1230,
    IDC_SERVICE1 = 1310,
    IDC_SERVICE2 = 1313,
    IDC_LABEL_MAIL = 1231,
    IDC_LABEL_WEB = 1232,
};

constexpr int kPatternBitmap = 233;
// The program's emblem, as on the reading window's application button.
constexpr int kLogoBitmap = 119;


// A link that opens its address in the desktop's browser or mail program.
void SetLink(QLabel* label, const QString& text, const QString& address)
{
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    // Both parts are escaped since the label parses them as HTML: an ampersand in the address
    // becomes an entity, and a quote cannot end the href early.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
}

// The logo beside the texts, at its own size in the middle of its place.
QWidget* CreateLogo(QWidget* parent)
{
    auto* logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(LoadSkinBitmap(kLogoBitmap));
    logo->setAlignment(Qt::AlignCenter);
    return logo;
}

} // namespace

const DialogTemplate& CDlgAbout::Template()
{
    // The link rows begin at 80, right of the labels that end at 78, and end at 226 like the
    // full-width rows: 80 + 146 = 48 + 178.
    static const DialogTemplate tmpl{
        IDD, 236, 118, 1619, "MS Shell Dlg", 9,
        {
            {IDC_STATIC, DlgKind::Custom, 0, 10, 10, 30, 30, 0, nullptr, CreateLogo},
            {IDC_VERSION, DlgKind::Static, 0, 48, 12, 178, 10},
            {IDC_LABEL_WEB, DlgKind::Static, 0, 48, 30, 30, 10, 0, "网站:"},
            {IDC_LINK_WEB, DlgKind::Static, 0, 80, 30, 146, 10},
            {IDC_LABEL_MAIL, DlgKind::Static, 0, 48, 44, 30, 10, 0, "邮件:"},
            {IDC_LINK_MAIL, DlgKind::Static, 0, 80, 44, 146, 10},
            {IDC_SERVICE1, DlgKind::Static, 0, 48, 62, 178, 10},
            {IDC_SERVICE2, DlgKind::Static, 0, 48, 76, 178, 10},
            {IDOK, DlgKind::DefPushButton, 0, 172, 96, 50, 15},
        },
    };
    return tmpl;
}

CDlgAbout::CDlgAbout(QWidget* parent) : CSkinDialog(Template(), parent), m_bmpPattern(LoadSkinBitmap(kPatternBitmap))
{
    // The casts are unchecked: these ids must stay Static rows in the template and IDOK a push
    // button, or the pointers are of the wrong type.
    m_linkWeb = static_cast<QLabel*>(GetDlgItem(IDC_LINK_WEB));
    m_linkMail = static_cast<QLabel*>(GetDlgItem(IDC_LINK_MAIL));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &QDialog::accept);
}

bool CDlgAbout::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    SetLink(m_linkWeb, LoadUiString(1879), LoadUiString(1961));
    SetLink(m_linkMail, LoadUiString(1880), LoadUiString(1962));
    m_strVersion = FillUiText(LoadUiString(1878), {QString::fromLatin1(kProductVersion)});
    static_cast<QLabel*>(GetDlgItem(IDC_VERSION))->setText(m_strVersion);
    setWindowTitle(LoadUiString(1619));
    static_cast<QLabel*>(GetDlgItem(IDC_SERVICE1))->setText(LoadUiString(1311));
    static_cast<QLabel*>(GetDlgItem(IDC_SERVICE2))->setText(LoadUiString(1315));
    static_cast<QPushButton*>(GetDlgItem(IDOK))->setText(LoadUiString(1390));
    return true;
}

void CDlgAbout::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // A pixmap brush tiles from the widget's origin, so the pattern fills the box at any size.
    dc.fillRect(rect(), QBrush(m_bmpPattern));
}
