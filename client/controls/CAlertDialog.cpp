/*
 * Shows a frameless pop-up that slides up into the lower right corner of the work area, stays for
 * a time and fades away. ShowAlert() starts the slide and fade-in, their end starts m_shownTimer,
 * and its timeout starts the fade-out that finally hides the window. m_animation refers to the
 * running step, so that StopAnimation() can break this chain before a new show or a hide. Clicks
 * on the close button and on link labels only emit signals.
 */
#include "CAlertDialog.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kCloseButton = 2;
// How far the pop-up keeps from the work area's edges.
constexpr int kEdgeGap = 2;
} // namespace

CAlertDialog::CAlertDialog(const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_style(std::make_unique<CAlertStyle>())
    , m_shownTimer(new QTimer(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    DialogBuilder::Build(this, tmpl);
    m_shownTimer->setSingleShot(true);
    // The fade-out sets no start value, so it begins at the opacity the window has then, and takes
    // as long as the last fade-in.
    connect(m_shownTimer, &QTimer::timeout, this, [this] {
        auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
        fade->setDuration(m_nFadeMs);
        fade->setEndValue(0.0);
        connect(fade, &QAbstractAnimation::finished, this, &QWidget::hide);
        m_animation = fade;
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
    if (auto* close = qobject_cast<QPushButton*>(GetDlgItem(kCloseButton)))
        connect(close, &QPushButton::clicked, this, [this] { emit CloseClicked(kCloseButton); });
    ApplyStyle();
}

CAlertDialog::~CAlertDialog() = default;

QWidget* CAlertDialog::GetDlgItem(int id) const
{
    return DialogBuilder::Item(this, id);
}

// A null style is ignored, which keeps the one made in the constructor; painting and the link
// colours use m_style without a test.
void CAlertDialog::SetStyle(std::unique_ptr<CAlertStyle> style)
{
    if (!style)
        return;
    m_style = std::move(style);
    ApplyStyle();
    OnStyleChanged();
    update();
}

// Only the text colours travel by palette; paintEvent() reads the background and border colours
// from m_style directly.
void CAlertDialog::ApplyStyle()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_style->text);
    palette.setColor(QPalette::Link, m_style->link);
    setPalette(palette);
}

void CAlertDialog::SetLink(int id)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(id));
    if (!label)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, m_style->link);
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    // Marks the label with its id, which eventFilter() reads back to tell which link was clicked.
    label->setProperty("alertLink", id);
    label->installEventFilter(this);
}

bool CAlertDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QVariant id = watched->property("alertLink");
        if (id.isValid()) {
            emit LinkClicked(id.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// stop() does not emit finished, so a broken-off animation neither starts the timer nor hides the
// window.
void CAlertDialog::StopAnimation()
{
    m_shownTimer->stop();
    if (m_animation)
        m_animation->stop();
}

void CAlertDialog::ShowAlert(int fadeInMs, int shownMs, int opacity)
{
    StopAnimation();
    m_nFadeMs = fadeInMs;
    QScreen* screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // QRect::right() is the last pixel inside, hence the + 1. In an 800 x 600 area a 200 x 100
    // pop-up gets x = 799 - 200 - 2 + 1 = 598 and y = 498, leaving two free pixels at each edge.
    const QPoint shown(work.right() - width() - kEdgeGap + 1, work.bottom() - height() - kEdgeGap + 1);
    const QPoint below(shown.x(), work.bottom() + 1);
    // Made transparent and moved below the work area before show(), so it does not flash at its
    // old place.
    setWindowOpacity(0.0);
    move(below);
    show();
    auto* group = new QParallelAnimationGroup(this);
    auto* slide = new QPropertyAnimation(this, "pos", group);
    slide->setDuration(fadeInMs);
    slide->setStartValue(below);
    slide->setEndValue(shown);
    auto* fade = new QPropertyAnimation(this, "windowOpacity", group);
    fade->setDuration(fadeInMs);
    fade->setStartValue(0.0);
    // Maps 0 to 255 onto 0.0 to 1.0; an opacity of 300 is cut to 255 and gives 1.0.
    fade->setEndValue(qBound(0, opacity, 255) / 255.0);
    group->addAnimation(slide);
    group->addAnimation(fade);
    // shownMs counts from the end of the fade-in, not from the call.
    connect(group, &QAbstractAnimation::finished, this, [this, shownMs] { m_shownTimer->start(shownMs); });
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void CAlertDialog::HideAlert()
{
    StopAnimation();
    hide();
}

void CAlertDialog::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, m_style->backgroundTop);
    fill.setColorAt(1, m_style->backgroundBottom);
    dc.fillRect(rect(), fill);
    dc.setPen(m_style->border);
    // The outline is drawn one pixel beyond the given size, so without the -1 its right and bottom
    // lines would fall outside the window.
    dc.drawRect(rect().adjusted(0, 0, -1, -1));
}
