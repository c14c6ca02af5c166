#pragma once
// Base of the custom-drawn controls: every paint goes through one off-screen picture copied to
// the screen at once; with flag 0x1 that picture persists so children can take their background
// from it, with 0x2 the parent paints the background under the control first, with 0x4 the
// control tracks hovering. Every live control is listed so that a change of the skin's base
// colour repaints them all.
#include "SkinColor.h"
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPainter;

// Skin messages, numbered as the controls have always numbered them.
constexpr unsigned int WM_COLORWND_PICK = 0x7E8;
constexpr unsigned int WM_SKIN_COLORCHANGED = 0x7E9;
constexpr unsigned int WM_SKIN_DRAWPARENTBK = 0x7EA;
// Notification codes of the controls' owners.
constexpr int BN_CLICKED = 0;
constexpr int SB_THUMBTRACK = 5;

class CBaseWnd : public QWidget {
    Q_OBJECT
public:
    enum : quint32 {
        FlagBackBuffer = 0x1,
        FlagParentBackground = 0x2,
        FlagHover = 0x4,
    };

    explicit CBaseWnd(QWidget* parent = nullptr);
    ~CBaseWnd() override;

    // Places the control in the parent with that id (its objectName is the decimal id); the
    // parent becomes the notify window when none is set.
    bool Create(QWidget* parent, const QRect& rect, int id);
    int GetDlgCtrlID() const { return m_nID; }

    CBaseWnd& ModifyWndFlags(quint32 remove, quint32 add);
    quint32 GetWndFlags() const { return m_dwFlags; }
    void SetNotifyWnd(QWidget* window) { m_pNotifyWnd = window; }
    QWidget* GetNotifyWnd() const { return m_pNotifyWnd; }
    bool IsHovered() const { return m_bHovered; }
    bool IsPressed() const { return m_bPressed; }
    const QPixmap* BackBuffer() const { return m_backBuffer.isNull() ? nullptr : &m_backBuffer; }

    virtual void Redraw();
    // Paints the background under a child (given in the child's own coordinates) from the back
    // buffer, as this control looked at its last paint; nothing without a back buffer.
    virtual int OnDrawParentBk(QWidget* child, QPainter& dc, const QRect& childRect);

    QPixmap LoadBitmapRes(int id) const;
    // Folder of the resources the controls load their bitmaps from (the skin's own by default).
    static void SetSkinResourceInstance(const QString& folder);
    // With flag 0 stores the base colour in the profile and repaints every control; otherwise
    // does nothing.
    static void SetSkinBaseColor(int flag, COLORREF color);
    static void BroadcastSkinColorChanged(unsigned int code, quintptr wParam = 0, qintptr lParam = 0);

signals:
    // The owner's notifications, sent only while a notify window is set.
    void Command(int id, int code);
    void HScroll(int code, int pos);

protected:
    virtual void DrawWnd(QPainter& dc);
    virtual void OnMouseLeave();
    void EnsureBackBuffer();

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

    QString m_strClassName;
    QString m_strResourceFolder;   // empty: the skin's folder

private:
    QPixmap m_backBuffer;
    quint32 m_dwFlags = 0;
    QPointer<QWidget> m_pNotifyWnd;
    bool m_bHovered = false;
    bool m_bPressed = false;
    int m_nID = 0;
};
