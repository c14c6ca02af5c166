#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class CFrameDocTemplate;

// The document of a frame hosted in a dialog: it knows its template and the views that show it.
class CFrameDocument : public QObject
{
    Q_OBJECT
public:
    CFrameDocument() = default;

    // Makes the document new and empty; false refuses it.
    virtual bool OnNewDocument();

    void AddView(QWidget* pView);
    QWidget* GetFirstView() const;
    CFrameDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CFrameDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

private:
    CFrameDocTemplate* m_pDocTemplate = nullptr;
    std::vector<QPointer<QWidget>> m_views;
};
