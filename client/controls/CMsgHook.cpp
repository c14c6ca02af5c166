/*
 * Keeps a table from editor to hook and watches the application's events through a single filter
 * shared by the hooks. Attach and Detach edit the table; the filter finds the hook for a widget by
 * walking up its parents and reports the end of an edit through SendEnd. SendEnd delivers the
 * event to the owner before it returns and does not itself remove the registration.
 */
#include "CMsgHook.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QAbstractItemView>
#include <QHash>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

QHash<QWidget*, CMsgHook*>& Registrations()
{
    static QHash<QWidget*, CMsgHook*> map;
    return map;
}

int& LiveHooks()
{
    static int count = 0;
    return count;
}

} // namespace

// The one watcher of the user-interface thread, installed while any hook object lives.
class CMsgHookFilter : public QObject {
public:
    CMsgHookFilter()
    {
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &CMsgHookFilter::OnFocusChanged);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Objects that are not widgets, such as native window objects, see input too; they have no
        // place in the parent walk and pass through.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            CMsgHook* hook = CMsgHook::FindRegistration(widget);
            // While a list or calendar is open the key belongs to it, so it is passed on and the
            // edit goes on.
            if (!hook || CMsgHook::IsDroppedDown(hook->m_hWndEditor))
                return false;
            // Taken here, so that the dialog around the list neither closes nor presses its
            // default button.
            hook->SendEnd(key == Qt::Key_Escape ? 0 : 1);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // The click is only observed: open edits are accepted first, then the widget under the
            // mouse still gets its event.
            if (!CMsgHook::FindRegistration(widget))
                EndAllOpenEdits();
            return false;
        default:
            return false;
        }
    }

private:
    void OnFocusChanged(QWidget* old, QWidget*)
    {
        CMsgHook* hook = old ? CMsgHook::FindRegistration(old) : nullptr;
        if (!hook)
            return;
        // Decided once the change has settled: an editor being destroyed loses the focus before
        // its registration ends, and that must store nothing.
        QPointer<QWidget> editor = hook->m_hWndEditor;
        // The hook may be gone when the timer fires, so its address is looked up in the table
        // before it is dereferenced. The editor comparison drops the call if the hook has since
        // moved to another editor.
        QTimer::singleShot(0, this, [hook, editor] {
            if (!editor || !Registrations().values().contains(hook) || hook->m_hWndEditor != editor)
                return;
            if (CMsgHook::IsDroppedDown(editor))
                return;
            QWidget* now = QApplication::focusWidget();
            // Focus moving between parts of one editor, such as a combo box and its line edit,
            // finds the same hook and ends nothing.
            if (!now || CMsgHook::FindRegistration(now) != hook)
                hook->SendEnd(1);
        });
    }

    static void EndAllOpenEdits()
    {
        // A copy is walked because an owner may detach or destroy hooks while handling the event;
        // each hook is looked up again before use for the same reason.
        const QList<CMsgHook*> hooks = Registrations().values();
        for (CMsgHook* hook : hooks)
            if (Registrations().values().contains(hook) && hook->m_hWndEditor && !CMsgHook::IsDroppedDown(hook->m_hWndEditor))
                hook->SendEnd(1);
    }
};

namespace {
CMsgHookFilter*& Filter()
{
    static CMsgHookFilter* filter = nullptr;
    return filter;
}
} // namespace

CMsgHook::CMsgHook()
{
    // The first hook creates the filter, which needs the application object to exist already.
    if (LiveHooks()++ == 0)
        Filter() = new CMsgHookFilter;
}

CMsgHook::~CMsgHook()
{
    Detach();
    if (--LiveHooks() == 0) {
        delete Filter();
        Filter() = nullptr;
    }
}

bool CMsgHook::Attach(QWidget* editor, QWidget* owner)
{
    if (!editor || !owner)
        return false;
    // Each hook serves one editor at a time, so the earlier registration goes first; a call with a
    // missing widget has returned by now and leaves it untouched.
    Detach();
    m_hWndEditor = editor;
    m_hWndOwner = owner;
    Registrations().insert(editor, this);
    // A destroyed editor ends its registration without a word to the owner.
    QObject::connect(editor, &QObject::destroyed, editor, [editor] {
        if (CMsgHook* hook = Registrations().value(editor))
            hook->Detach();
    });
    return true;
}

bool CMsgHook::Detach()
{
    // The search goes by hook, not by editor: when the editor is being destroyed, its guarded
    // pointer is already null and could not serve as the key.
    const auto it = std::find_if(Registrations().begin(), Registrations().end(), [this](CMsgHook* h) { return h == this; });
    if (it == Registrations().end())
        return false;
    Registrations().erase(it);
    m_hWndEditor = nullptr;
    m_hWndOwner = nullptr;
    return true;
}

CMsgHook* CMsgHook::FindRegistration(QWidget* widget)
{
    // The nearest registered ancestor wins, and the widget itself is tried first.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (CMsgHook* hook = Registrations().value(w))
            return hook;
    return nullptr;
}

bool CMsgHook::IsDroppedDown(QWidget* editor)
{
    if (!editor)
        return false;
    // findChildren leaves out the widget it is called on, so an editor that is itself a combo box
    // is added separately.
    QList<QComboBox*> combos = editor->findChildren<QComboBox*>();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combos << combo;
    for (QComboBox* combo : combos)
        if (combo->view() && combo->view()->isVisible())
            return true;
    QList<QDateTimeEdit*> pickers = editor->findChildren<QDateTimeEdit*>();
    if (auto* picker = qobject_cast<QDateTimeEdit*>(editor))
        pickers << picker;
    for (QDateTimeEdit* picker : pickers)
        if (picker->calendarPopup() && picker->calendarWidget() && picker->calendarWidget()->isVisible())
            return true;
    return false;
}

void CMsgHook::SendEnd(int accept)
{
    if (QWidget* owner = m_hWndOwner) {
        CellEditEndEvent end(accept);
        // The owner's handler may destroy this hook, so no member is touched after the call.
        QCoreApplication::sendEvent(owner, &end);
    }
}
