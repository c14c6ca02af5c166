#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>

class CFrameBase;
class CFrameDocTemplate;
class CFrameDocument;

// Styles of a hosted frame's window.
constexpr quint32 WS_CHILD = 0x40000000;
constexpr quint32 WS_VISIBLE = 0x10000000;
constexpr quint32 WS_BORDER = 0x00800000;

// How a hosted frame's document, frame and view are made (what each class's run-time class gives).
using DocumentClass = std::function<CFrameDocument*()>;
using FrameClass = std::function<CFrameBase*()>;
using ViewClass = std::function<QWidget*()>;
template <class T>
T* CreateObject()
{
    return new T;
}

// What a frame needs to make its view: the view's class, the document it shows and the template.
struct CFrameCreateContext
{
    ViewClass m_pNewViewClass;
    CFrameDocument* m_pCurrentDoc = nullptr;
    CFrameDocTemplate* m_pNewDocTemplate = nullptr;
};

// A document frame that lives inside another window (a dialog) instead of on the desktop.
class CFrameBase : public QMainWindow
{
    Q_OBJECT
public:
    CFrameBase();

    // Creates the frame as a child of the parent in the rectangle (parent's coordinates), titled
    // by the resource's string when there is one, with its view; true on success.
    virtual bool LoadFrameIn(int nIDResource, quint32 dwStyle, const QRect& rect, QWidget* pParentWnd,
                             quint32 dwExStyle, CFrameCreateContext* pContext);

    QWidget* GetActiveView() const { return m_pActiveView; }
    int GetHelpID() const { return m_nIDHelp; }

protected:
    // Creation after the window exists: makes the view; a derived frame adds its bars. False fails
    // the creation.
    virtual bool OnCreate(CFrameCreateContext* pContext);
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_pActiveView;
    int m_nIDHelp = 0;
    bool m_bBorder = false;
};
