#include "CFaxManager.h"

#include "CDBFaxRec.h"
#include "CDBFolder.h"
#include "CDlgDelPage.h"
#include "CFaxPageTool.h"
#include "CheckedSaveFile.h"
#include "CommonFiles.h"
#include "CommonText.h"
#include "CPreferences.h"
#include "CToviFaxCView.h"
#include "CWcsMbsConvert.h"
#include "FaxFolderHost.h"
#include "Linkwork.h"
#include "SaveAsTypes.h"
#include "ShellCipher.h"
#include "SystemReason.h"

#include <QFile>

#include <cstring>

namespace {
// Whether text is "(n)" with n decimal digits.
bool IsCountSuffix(const QString& text)
{
    if (text.size() < 3 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    for (int i = 1; i < text.size() - 1; ++i)
        if (!text[i].isDigit())
            return false;
    return true;
}

// The caption without the count written before. Only a trailing "(n)" is the count: the rest is the
// folder's own name (which may hold parentheses, even "(3)" of its own), or the top folder's
// caption text.
QString CaptionBase(const QString& current, const QString& name)
{
    if (current == name || (current.startsWith(name) && IsCountSuffix(current.mid(name.size()))))
        return name;
    const int open = current.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && IsCountSuffix(current.mid(open)))
        return current.left(open);
    return current;
}
} // namespace

void CFaxManager::RegisterCallbacks()
{
    SetInsertRec(&CFaxManager::InsertRec);
    SetListRemoveRec(&CFaxManager::ListRemoveRec);
    SetUpdateTreeNum(&CFaxManager::UpdateTreeNum);
}

void CFaxManager::InsertRec(const Record_s* rec)
{
    // The folder is read only for a record of the folder shown: the library stores records of
    // every folder through here.
    CToviFaxCView* view = GetMainListView();
    FaxFolderHost* host = GetFaxFolderHost();
    FolderInf_s folder;
    if (!rec || !view || !host || host->GetSelectedFolderID() != rec->FolderID
        || !CDBFolder::GetFolder(rec->FolderID, folder))
        return;
    view->AddRecordRow(*rec, folder.FolderID);
}

void CFaxManager::ListRemoveRec(const Record_s* rec)
{
    CToviFaxCView* view = GetMainListView();
    if (!rec || !view)
        return;
    view->RemoveRecordRow(*rec);
    UpdateTreeNum(rec->FolderID);
}

void CFaxManager::UpdateTreeNum(int folderId)
{
    // Counting reads the whole folder's flags: only when there is a tree to show the count in and
    // the folder exists.
    FolderInf_s folder;
    if (!GetFaxFolderHost() || !CDBFolder::GetFolder(folderId, folder))
        return;
    SetFolderCaption(folder, CountUnread(folderId));
}

int CFaxManager::CountUnread(int folderId)
{
    // The flags alone, as the list is filled: every selection of an unread fax and every record
    // moved recounts a folder, which may hold a hundred thousand faxes.
    std::vector<std::pair<int, QString>> subTypes;
    CDBFaxRec::GetFaxRecColumn(subTypes, folderId, QStringLiteral("SubType"));
    int count = 0;
    for (const auto& subType : subTypes)
        if ((ReadLeadingInt(subType.second) & 1) == 0)
            ++count;
    return count;
}

void CFaxManager::SetFolderCaption(const FolderInf_s& folder, int count)
{
    FaxFolderHost* host = GetFaxFolderHost();
    if (!host)
        return;
    const QString current = host->GetFolderItemText(folder.FolderID);
    if (current.isEmpty())
        return;
    const QString base = CaptionBase(current, folder.FolderName);
    if (count > 0)
        host->SetFolderItem(folder.FolderID, base + QLatin1Char('(') + QString::number(count) + QLatin1Char(')'), true);
    else
        host->SetFolderItem(folder.FolderID, base, false);
}

void CFaxManager::LoadFolders()
{
    std::vector<FolderInf_s> folders;
    CDBFolder::GetFolders(folders);
    // The folders are at hand: each is counted, not read again.
    for (const FolderInf_s& folder : folders)
        SetFolderCaption(folder, CountUnread(folder.FolderID));
}

void CFaxManager::FillList(CToviFaxCView* list, int folderId, bool clear)
{
    if (clear && list)
        list->DeleteAllItems();
    CToviFaxCView* view = GetMainListView();
    if (!view)
        return;
    // A row keeps the record's id and whether it was read (its texts are read when shown): a
    // folder of a hundred thousand records is listed by that one column, not by whole records.
    std::vector<std::pair<int, QString>> subTypes;
    CDBFaxRec::GetFaxRecColumn(subTypes, folderId, QStringLiteral("SubType"));
    view->AddRecordRows(subTypes, folderId);
}

void CFaxManager::UpdateRec(const Record_s* rec)
{
    CToviFaxCView* view = GetMainListView();
    FolderInf_s folder;
    if (!rec || !view || !CDBFolder::GetFolder(rec->FolderID, folder))
        return;
    view->UpdateRecordRow(*rec, folder.FolderID);
}

namespace {
void WriteLine(CheckedSaveFile& file, const QString& text)
{
    CWcsMbsConvert mbs(text);
    const char* bytes = mbs.GetMBuf();
    if (bytes)
        file.write(bytes, qint64(std::strlen(bytes)));
    file.write("\n", 1);
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

bool CFaxManager::ExportRecord(const QString& path, const Record_s& rec, QString* reason)
{
    // Written beside the target and renamed into place once the disk took every byte: a failed
    // export leaves an older file whole.
    CheckedSaveFile file(path);
    const QString lines[] = {
        QStringLiteral("1"), rec.Type, rec.Title, rec.TargetNum, rec.CCNum, rec.CutNum, rec.CopyNum, rec.SendNum,
        rec.PickupTime, rec.HangupTime, BoolText(rec.SendOnTime), rec.SendTime, rec.RecTime,
        QString::number(rec.PageNum), rec.EndTime, rec.CheckExp, rec.BadgeExp, rec.Status,
        QString::asprintf("%f", rec.Cost), QString::number(rec.ResendTime), QString::number(rec.SpaceTime),
        rec.Priority, BoolText(rec.AutoPrint), BoolText(rec.AuditAlwaysEnable), rec.CostTime, rec.CheckTime,
        rec.RecGenDate, rec.Remark, rec.Data, QString::number(rec.SendCh),
    };
    if (file.open()) {
        for (const QString& line : lines)
            WriteLine(file, line);
        QFile stored(rec.StorePath);
        if (!rec.StorePath.isEmpty() && stored.open(QIODevice::ReadOnly)) {
            char block[1024];
            qint64 n = 0;
            while ((n = stored.read(block, sizeof block)) > 0)
                file.write(block, n);
        }
        if (file.commit())
            return true;
    }
    if (reason)
        *reason = FileReason(file.errorString());
    return false;
}

bool CFaxManager::SaveRecordFileAs(const QString& chosenPath, const QString& workingPath, const Record_s& rec,
                                   QString* reason)
{
    const SaveAsType& type = SaveAsTypeOfName(chosenPath);
    // A name of a type the record is not (a recording named .pdf) is never written.
    if (!SaveAsTypeFits(type, IsFaxRecord(rec)))
        return false;
    if (type.writer == SaveAsType::RecordExport)
        return ExportRecord(chosenPath, rec, reason);
    return CopyFileData(chosenPath, workingPath, reason);
}

bool CFaxManager::MakeWorkingCopy(QString& workingPath, const QString& storedPath, const Record_s& rec, bool ask)
{
    // A stored file that is not enciphered does not decipher: it is taken as it is.
    workingPath = DecipherStoredFile(storedPath, QString());
    if (workingPath.isEmpty()) {
        workingPath = CreateTimeStampFile(QString());
        if (workingPath.isEmpty())
            return false;
        // Without the stored file there are no pages to save; the record can still be exported.
        if (!CopyFileData(workingPath, storedPath))
            QFile::remove(workingPath);
    }
    if (!ask || !GetPreferences()->m_nDeleteBeforeSave)
        return true;
    CDlgDelPage dialog(rec.PageNum, true, GetMainListView());
    if (dialog.exec() != QDialog::Accepted || !CFaxPageTool().KeepPages(workingPath, dialog.GetPages())) {
        QFile::remove(workingPath);
        return false;
    }
    return true;
}
