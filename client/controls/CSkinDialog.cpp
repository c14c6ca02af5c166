/*
 * Builds a dialog from its template and paints one stretched picture behind the controls. The
 * constructor only creates the controls; the first show event loads the picture and passes each
 * direct child through OnCtlColor, which decides whether that child lets the picture show. Ids of
 * further transparent controls may be added before or after that first show. The layout helpers
 * find their control by id and take no part in the painting.
 */
#include "CSkinDialog.h"
#include "DialogBuilder.h"
#include "SkinBitmap.h"
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {

constexpr int kSkinBackground = 146;

// Labels, pictures and every kind of button are drawn over the dialog's picture.
bool IsStaticOrButton(const QWidget* control)
{
    return qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control) ||
           qobject_cast<const QGroupBox*>(control);
}

// A control of another kind asks for the dialog's colours like a label only when it cannot be
// typed into: a read-only or disabled edit.
bool AsksAsStatic(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isReadOnly() || !edit->isEnabled();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(control))
        return edit->isReadOnly() || !edit->isEnabled();
    if (const auto* edit = qobject_cast<const QTextEdit*>(control))
        return edit->isReadOnly() || !edit->isEnabled();
    return false;
}

void ShowBackgroundThrough(QWidget* control, bool edit)
{
    control->setAutoFillBackground(false);
    if (!edit)
        return;
    // An edit fills itself with its palette's Base colour, so turning off auto fill is not enough
    // and the colours must become transparent too. The viewport of a scrolling edit is a widget of
    // its own and needs the same treatment.
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    control->setPalette(palette);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->setAutoFillBackground(false);
}

} // namespace

CSkinDialog::CSkinDialog(const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent), m_nTemplateId(tmpl.id)
{
    DialogBuilder::Build(this, tmpl);
}

CSkinDialog::~CSkinDialog() = default;

bool CSkinDialog::OnInitDialog()
{
    m_bmpBackground = LoadSkinBitmap(kSkinBackground);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        OnCtlColor(child);
    return true;
}

void CSkinDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialized) {
        // Set before the call, so that an id added inside a derived OnInitDialog is applied at
        // once, even though the base has already gone through the children.
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CSkinDialog::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    OnEraseBkgnd(dc);
}

bool CSkinDialog::OnEraseBkgnd(QPainter& dc)
{
    // Stretched without smoothing: every row of the picture is one colour, so only its colours
    // matter, never its size.
    if (m_bmpBackground.isNull())
        dc.fillRect(rect(), palette().color(QPalette::Window));
    else
        dc.drawPixmap(rect(), m_bmpBackground, m_bmpBackground.rect());
    return true;
}

bool CSkinDialog::OnCtlColor(QWidget* control)
{
    bool ok = false;
    // The object name holds the control's id as decimal text. A name that is not a number can
    // never be listed, but a label or button still passes the test below.
    const int id = control->objectName().toInt(&ok);
    const bool listed = ok && IsTransparentCtrl(id);
    if (IsStaticOrButton(control)) {
        ShowBackgroundThrough(control, false);
        return true;
    }
    // Read-only and disabled are looked at only now, so an edit must already be in that state when
    // the dialog is first shown or its id is added, whichever comes later.
    if (listed && AsksAsStatic(control)) {
        ShowBackgroundThrough(control, true);
        return true;
    }
    return false;
}

void CSkinDialog::AddTransparentCtrl(int id)
{
    m_arrTransparentCtrl.push_back(id);
    // Before the first show the id is only recorded; OnInitDialog applies it later.
    if (m_bInitialized)
        if (QWidget* control = GetDlgItem(id))
            OnCtlColor(control);
}

bool CSkinDialog::IsTransparentCtrl(int id) const
{
    return std::find(m_arrTransparentCtrl.begin(), m_arrTransparentCtrl.end(), id) != m_arrTransparentCtrl.end();
}

QWidget* CSkinDialog::GetDlgItem(int id) const { return DialogBuilder::Item(this, id); }

void CSkinDialog::MoveCtrlTop(int y, int id)
{
    if (QWidget* control = GetDlgItem(id)) {
        control->move(control->x(), y);
        control->update();
    }
}

void CSkinDialog::SetCtrlBottom(int y, int id)
{
    // The top edge stays and only the height changes: y 300 with the control's top at 40 gives a
    // height of 250.
    if (QWidget* control = GetDlgItem(id))
        control->resize(control->width(), (y - 10) - control->y());
}

void CSkinDialog::SetCtrlRight(int x, int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->resize((x - 10) - control->x(), control->height());
}
