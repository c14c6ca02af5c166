/*
 * Builds a small dialog whose content is fixed once the constructor returns: a banner painted at
 * run time, a version line, two link labels and one button that accepts. The link targets are read
 * from the settings at each construction, so a changed setting shows the next time the dialog is
 * created.
 */
#include "CDlgAbout.h"

#include "EditorHelpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The picture of the box: the program's name on a band, 300 x 60.
QPixmap AboutPicture()
{
    QPixmap picture(300, 60);
    // A new pixmap starts with undefined pixels, so the fill must come before the text is drawn.
    picture.fill(QColor(0x1F, 0x49, 0x7D));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("ToviImage"));
    return picture;
}

} // namespace

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QString::fromUtf8("关于 ToviImage"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(AboutPicture());
    layout->addWidget(picture);
    auto* version = new QLabel(QString::fromUtf8("ToviImage图像编辑版本 %1").arg(QStringLiteral("1.1.1.0314")), this);
    version->setObjectName(QStringLiteral("1227"));
    layout->addWidget(version);
    // The links are the installation's own, kept as settings beside the others.
    const QSettings settings;
    const QString web = settings.value(QStringLiteral("About/WebPage"), QStringLiteral("https://www.tovifax.example/")).toString();
    const QString mail = settings.value(QStringLiteral("About/Mail"), QStringLiteral("support@tovifax.example")).toString();
    // The setting is placed in the markup twice, as the target and as the visible text. It is
    // escaped because a double quote in it would otherwise end the href early.
    auto* webLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()), this);
    webLink->setObjectName(QStringLiteral("1229"));
    // Without this a click would only emit linkActivated, which is not connected here.
    webLink->setOpenExternalLinks(true);
    layout->addWidget(webLink);
    auto* mailLink = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail.toHtmlEscaped()), this);
    mailLink->setObjectName(QStringLiteral("1228"));
    mailLink->setOpenExternalLinks(true);
    layout->addWidget(mailLink);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
