#pragma once

#include "CFrameBase.h"

#include <QPointer>

#include <memory>

class CFrameDocTemplate;

// A dialog's placeholder control that holds a complete document frame (document, frame, view):
// the frame is made over the control's rectangle and lives as long as this object, which the
// dialog keeps as a member.
class CFrameCtrl
{
public:
    CFrameCtrl();
    ~CFrameCtrl();
    CFrameCtrl(const CFrameCtrl&) = delete;
    CFrameCtrl& operator=(const CFrameCtrl&) = delete;

    // Takes the dialog's control nID as the place of a new frame of the classes given and opens
    // an empty document in it; false when the control is missing or no document could be made.
    bool CreateFrame(QWidget* pParent, int nID, int nIDResource, DocumentClass pDocClass, FrameClass pFrameClass,
                     ViewClass pViewClass, quint32 dwStyle, quint32 dwExStyle);

    CFrameDocTemplate* GetTemplate() const { return m_pTemplate.get(); }
    // The hosted frame; null before it is made or when it could not be.
    CFrameBase* GetFrame() const;

    QWidget* m_pParent = nullptr;

private:
    QPointer<QWidget> m_pWnd;
    std::unique_ptr<CFrameDocTemplate> m_pTemplate;
};
