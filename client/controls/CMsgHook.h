#pragma once
// Ends an in-cell edit at the right moment. While an editor is registered, the application's
// events are watched: Enter or Esc inside the editor, the focus leaving it, or a click, wheel or
// context menu anywhere else sends WM_CELLEDIT_END to the editor's owner, unless a drop-down part
// of the editor (a combo box's list, a date picker's calendar) is open.
#include <QEvent>
#include <QObject>
#include <QPointer>

class QWidget;

// wParam 1 accepts the edit, 0 cancels it.
constexpr unsigned int WM_CELLEDIT_END = 0x400 + 10;

// WM_CELLEDIT_END as the owner receives it.
class CellEditEndEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + WM_CELLEDIT_END);
    explicit CellEditEndEvent(int accept) : QEvent(kType), m_nAccept(accept) {}
    int Accept() const { return m_nAccept; }

private:
    int m_nAccept;
};

class CMsgHook {
public:
    CMsgHook();
    virtual ~CMsgHook();

    // False when either widget is missing; otherwise replaces this object's registration.
    bool Attach(QWidget* editor, QWidget* owner);
    // False when nothing is registered.
    bool Detach();
    bool IsAttached() const { return m_hWndEditor != nullptr; }

    // Whether the widget is the registered editor or lies inside it.
    static CMsgHook* FindRegistration(QWidget* widget);
    // Whether a combo box list or a calendar of the editor is open.
    static bool IsDroppedDown(QWidget* editor);

private:
    friend class CMsgHookFilter;
    void SendEnd(int accept);

    QPointer<QWidget> m_hWndEditor;
    QPointer<QWidget> m_hWndOwner;
};
