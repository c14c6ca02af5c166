#pragma once
// A user database filled through the library's tables: a user folder (and one below it) under
// the inbox, and faxes in several folders, read and unread. The main window is stood in for by a
// folder host that keeps captions by folder name over a small tree model.
#include "CClientDBManager.h"
#include "CDBBlack.h"
#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CServer.h"
#include "CToviFaxCView.h"
#include "FaxFolderHost.h"
#include "MsgBox.h"
#include "TreeItemData.h"

#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <map>
#include <vector>

class FakeFolderHost : public FaxFolderHost {
public:
    int selected = 0;
    bool hasPreview = true;
    bool previewAudio = false;
    FaxPreviewResult previewResult = FaxPreviewResult::Shown;
    std::map<QString, QString> captions;
    std::map<QString, bool> bold;
    std::vector<QString> previewed;
    int previewClosed = 0;
    std::vector<std::pair<int, int>> shown;   // (folder, record) of each ShowRecord
    QString previewFile;
    int previewPages = 0;
    QStandardItemModel tree;

    static QString NameOf(int folderId)
    {
        FolderInf_s f;
        return CDBFolder::GetFolder(folderId, f) ? f.FolderName : QString();
    }

    // A tree item per folder, under its parent's item, with the folder's name as caption.
    void BuildTree()
    {
        tree.clear();
        auto* root = new QStandardItem(QStringLiteral("user"));
        root->setData(0, TreeItemDataRole);
        tree.appendRow(root);
        std::vector<FolderInf_s> folders;
        CDBFolder::GetFolders(folders);
        std::map<int, QStandardItem*> items;
        for (int pass = 0; pass < 4; ++pass)
            for (const FolderInf_s& f : folders) {
                if (items.count(f.FolderID))
                    continue;
                QStandardItem* parent = f.ParentID == 0 ? root : (items.count(f.ParentID) ? items[f.ParentID] : nullptr);
                if (!parent)
                    continue;
                auto* item = new QStandardItem(f.FolderName);
                item->setData(f.FolderID, TreeItemDataRole);
                parent->appendRow(item);
                items[f.FolderID] = item;
                captions[f.FolderName] = f.FolderName;
            }
    }

    int GetSelectedFolderID() const override { return selected; }
    // Captions are kept by folder name, as the tests name folders.
    QString GetFolderItemText(int folderId) const override
    {
        auto it = captions.find(NameOf(folderId));
        return it == captions.end() ? QString() : it->second;
    }
    void SetFolderItem(int folderId, const QString& caption, bool b) override
    {
        captions[NameOf(folderId)] = caption;
        bold[NameOf(folderId)] = b;
    }
    const QAbstractItemModel* FolderTreeModel() const override { return &tree; }
    bool HasPreview() const override { return hasPreview; }
    FaxPreviewResult PreviewFax(const QString& storePath, int) override
    {
        previewed.push_back(storePath);
        return previewResult;
    }
    void ClosePreview() override { ++previewClosed; }
    bool PreviewShowsAudio() const override { return previewAudio; }
    void ShowRecord(int folderId, int recId) override { shown.emplace_back(folderId, recId); }
    QString PreviewFilePath() const override { return previewFile; }
    int PreviewPageCount() const override { return previewPages; }
};

// Selects the rows of the records in one step (several rows selected at once mark nothing read).
inline void SelectRecordRows(CToviFaxCView& view, std::initializer_list<int> recIds)
{
    QItemSelection rows;
    for (int recId : recIds) {
        const QModelIndex index = view.Model()->index(view.FindRowByRecID(recId), 0);
        rows.select(index, index);
    }
    view.selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class FaxListFixture : public ::testing::Test {
protected:
    FakeFolderHost host;
    int userFolder = 0;
    int subFolder = 0;
    std::vector<QString> boxes;
    // The answer every message box gets (IDYES answers a question with yes).
    int answer = IDOK;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QString::fromLatin1(info->name()).left(100)));
        FolderInf_s f;
        f.FolderID = int(CDBFolder::GetMaxFolderID()) + 1;
        f.ParentID = 1;
        f.FolderName = QStringLiteral("A(B)");
        userFolder = int(CDBFolder::AddFolder(f));
        ASSERT_GT(userFolder, 100);
        FolderInf_s sub;
        sub.FolderID = userFolder + 1;
        sub.ParentID = userFolder;
        sub.FolderName = QStringLiteral("Clients");
        subFolder = int(CDBFolder::AddFolder(sub));
        ASSERT_GT(subFolder, userFolder);
        host.BuildTree();
        SetFaxFolderHost(&host);
        CServer::Permission.ParsePerm(QStringLiteral("18"));
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes.push_back(text);
            return answer;
        });
    }

    void TearDown() override
    {
        SetFaxFolderHost(nullptr);
        MsgBox::setHandler({});
        CServer::Permission.ParsePerm(QString());
        CClientDBManager::Disconnect();
    }

    static int AddFax(int folderId, bool read, const QString& title, int pages = 1,
                      const QString& sendTime = QStringLiteral("2026-01-01 08:00:00"))
    {
        Record_s rec;
        rec.FolderID = folderId;
        rec.SubType = read ? 1 : 0;
        rec.Title = title;
        rec.PageNum = pages;
        rec.SendTime = sendTime;
        rec.Status = QStringLiteral("04");
        rec.StorePath = title + QStringLiteral(".tif");
        rec.FaxID = 1000 + pages;
        return CDBFaxRec::AddFaxRec(rec);
    }

    static QString FolderName(int folderId)
    {
        FolderInf_s f;
        CDBFolder::GetFolder(folderId, f);
        return f.FolderName;
    }
};
