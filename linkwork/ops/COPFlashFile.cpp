#include "COPFlashFile.h"

#include "CClientDBManager.h"
#include "CDBAdv.h"
#include "CLinkwork.h"
#include "CMAdv.h"
#include "CMFaxFile.h"
#include "COPFaxFile.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "ListReply.h"
#include "OpQueue.h"
#include "Packet.h"
#include "TagCodec.h"

#include <QDir>
#include <QFile>

#include <set>
#include <vector>

void COPFlashFile::SendFetchList()
{
    QueueRequest(160);
}

void COPFlashFile::FetchFlash(unsigned int id)
{
    CSafeMemFile body(512);
    body.WriteUInt16(static_cast<unsigned short>(id));
    QueueRequest(161, body);
}

void COPFlashFile::ReceiveFlashList(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    // Without its count a list names nothing, and must not delete everything held.
    if (!ListReply::HasBytes(body, 2))
        return;
    const unsigned int count = body.ReadUInt16();
    std::set<int> listed;
    for (unsigned int n = 0; n < count; ++n) {
        // A list cut short still asks for what it names, but deletes nothing.
        if (!ListReply::HasBytes(body, 2))
            return;
        const int id = body.ReadUInt16();
        listed.insert(id);
        AdvInf_s held;
        if (!CDBAdv::GetAdvByRecID(id, held) || !IsPathExist(held.Content))
            FetchFlash(static_cast<unsigned int>(id));
    }
    std::vector<AdvInf_s> advs;
    CDBAdv::GetAdvs(advs);
    for (const AdvInf_s& adv : advs) {
        if (listed.count(adv.ID) != 0)
            continue;
        // The file goes only with its row: a row the database keeps still names it, and the next
        // list deletes both.
        AdvInf_s row;
        if (CDBAdv::GetAdvByRecID(adv.ID, row) && CDBAdv::DelAdv(adv.ID))
            QFile::remove(row.Content);
    }
}

void COPFlashFile::ReceiveFile(Packet* packet)
{
    if (!packet)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    body.ReadString(); // the server's name of the file: the file keeps the name it arrived under
    if (!TagCodec::Fits(body))
        return;
    AdvInf_s received;
    CMAdv::ReadAudit(body, received);
    CPartFile* file = COPFaxFile::FindPartFile(hash);
    if (!file)
        return;

    const QString source = PartFilePath(*file);
    const QString name = GetFileName(source);
    const QString folder = GetAdvDir();
    QDir().mkpath(folder);
    const QString target = folder + name;
    const bool copied = IsPlainFileName(name) && ReplaceFileData(target, source);
    // The table keeps the bare file name, which is the copy's in the advertisement folder.
    AdvInf_s stored;
    const bool held = CDBAdv::GetAdvByRecID(received.ID, stored);
    const QString heldFile = stored.Content;
    bool written = false;
    if (held) {
        stored.Content = source;
        written = CDBAdv::ModiAdv(stored);
    } else {
        received.Content = source;
        written = CDBAdv::AddAdv(received);
    }
    COPFaxFile::FreeOneFaxFile(file);
    if (!written) {
        // No row names the copy: it goes, and so does the file a row held names, which the server
        // has replaced: the next list asks for the advertisement again (its row is missing, or
        // names a file the folder lacks).
        qWarning("The advertisement %d was not stored: %s", received.ID,
                 qUtf8Printable(CClientDBManager::LastErrorText()));
        if (copied)
            QFile::remove(target);
        if (held)
            QFile::remove(heldFile);
        return;
    }
    if (copied)
        QFile::remove(source);

    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (IsWindow(mainWnd))
        SendMessage(mainWnd, WM_LW_ADVFILE, reinterpret_cast<WParam>(&target), static_cast<LParam>(received.Type));
}

void COPFlashFile::SendFile(const QString& path)
{
    if (!IsPathExist(path))
        return;
    unsigned char hash[17] = {};
    if (!CMFaxFile::SendFaxFile(path, hash))
        return;
    CSafeMemFile body(512);
    body.WriteHash16(hash);
    QueueRequest(149, body);
}
