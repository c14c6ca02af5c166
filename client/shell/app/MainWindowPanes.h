#pragma once
// The panes of the main window that show the user's faxes: the folder bar with the main folder
// tree, the fax list and the page preview. They are made through the main window's services when
// the window builds its panes; once all three exist they serve the list and the record callbacks
// as their folder host. Selecting a folder fills the list with its faxes and sets the list's
// columns for that folder.
#include "CFaxBar.h"
#include "CFaxPreviewFrame.h"
#include "CToviFaxCView.h"
#include "FaxFolderHost.h"
#include "WndMessages.h"

#include <QObject>
#include <QPointer>

class MainWindowPanes : public QObject, public FaxFolderHost {
    Q_OBJECT
public:
    // Fills the main window's pane services; the panes come when the window is made.
    MainWindowPanes();
    // Stops serving as the folder host and empties the services it filled.
    ~MainWindowPanes() override;

    // Serves as the folder host, and the list as the library's main view, once the window made all
    // three panes; false when one is missing.
    bool Attach();
    void Detach();

    CFaxBar* FaxBar() const { return m_pFaxBar; }
    CToviFaxCView* ListView() const { return m_pListView; }
    CFaxPreviewFrame* PreviewFrame() const { return m_pPreview; }

    // The tree's selection moved: the list shows the selected folder's faxes, with the columns of
    // that folder, and the preview is emptied.
    void OnRefreshFolderList();

    int GetSelectedFolderID() const override;
    QString GetFolderItemText(int folderId) const override;
    void SetFolderItem(int folderId, const QString& caption, bool bold) override;
    const QAbstractItemModel* FolderTreeModel() const override;
    bool HasPreview() const override;
    FaxPreviewResult PreviewFax(const QString& storePath, int faxId) override;
    void ClosePreview() override;
    bool PreviewShowsAudio() const override;
    void ShowRecord(int folderId, int recId) override;
    QString PreviewFilePath() const override;
    int PreviewPageCount() const override;

private:
    QPointer<CFaxBar> m_pFaxBar;
    QPointer<CToviFaxCView> m_pListView;
    QPointer<CFaxPreviewFrame> m_pPreview;
    WndHandle m_hListView = 0;
    bool m_bAttached = false;
};
