// The first byte picks a handler (a list reply, a marker push, a replaced picture, channels,
// settings, advertisements, a fax to approve, a sent fax's id, state and end, a cancel, faxes
// leaving the hall, approval entries), the rest is its body. Before each input two files wait in
// the part-file registry under the hashes 16 x 0x00 and 16 x 0x41, so bodies can claim them, and
// the user holds three faxes the server's answers name: record 1 (fax 1001, waiting to be sent,
// with a seal expression), record 2 (fax 1002, being sent) and record 3 (fax 1003, in the hall).
// After each input nothing may have appeared outside the user's folders and the advertisement
// folder.
#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "COPFaxFile.h"
#include "CPartFile.h"
#include "CServer.h"
#include "FuzzProcess.h"
#include "FuzzUser.h"
#include "CommonPaths.h"
#include "Linkwork.h"
#include "OpEntries.h"
#include "Packet.h"
#include "WndMessages.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

// New opcodes go at the end, so that the first byte of a seed keeps picking its handler.
const uint8_t kOpcodes[] = {135, 136, 137, 138, 139, 149, 151, 152, 153, 160, 173, 182, 183,
                            185, 186, 188, 189, 190, 192, 143, 144, 145, 148, 156, 170, 172};

QString g_home;
// What may exist directly in the data folder, in its Data folder and in the user's folder.
QSet<QString> g_allowedTop;
QSet<QString> g_allowedData;
QSet<QString> g_allowedUser;

QSet<QString> Entries(const QString& folder)
{
    const QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return QSet<QString>(list.begin(), list.end());
}

void RegisterPartFile(uint8_t tag)
{
    const QString path = GetReceiveFilePath(CServer::GetUserInfo(), true) + QStringLiteral("part%1.tif").arg(tag);
    auto* file = new CPartFile;
    file->Open(QFile::encodeName(path).toStdString(), FILE_OP_WRITE);
    file->SetFileLen(4);
    file->WritePacket(0, 4, "data");
    file->Close();
    std::memset(file->m_Hash, tag, 16);
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    COPFaxFile::m_arrFaxFile.push_back(file);
}

Record_s HeldFax(int faxId, int folderId, const char* status)
{
    Record_s record;
    record.FaxID = faxId;
    record.FolderID = folderId;
    record.Type = QStringLiteral("01");
    record.Status = QString::fromLatin1(status);
    record.TargetNum = QStringLiteral("100|101");
    record.CCNum = QStringLiteral("102");
    return record;
}

// The same three records under the same ids before every input, whatever the last one moved,
// changed or deleted, and none of the records the last one added.
void PlaceHeldFaxes()
{
    {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        if (!CClientDBManager::Execute("DELETE FROM TCFaxRecord;")
            || !CClientDBManager::Execute("DELETE FROM sqlite_sequence WHERE name = 'TCFaxRecord';"))
            std::abort();
    }
    Record_s waiting = HeldFax(1001, 8, "00");
    waiting.SealExp = QStringLiteral("U1B2");
    Record_s sending = HeldFax(1002, 9, "01");
    Record_s hall = HeldFax(1003, 6, "06");
    if (CDBFaxRec::AddFaxRec(waiting) != 1 || CDBFaxRec::AddFaxRec(sending) != 2 || CDBFaxRec::AddFaxRec(hall) != 3)
        std::abort();
}

// Files land only in the folders of the user and in the advertisement folder.
void CheckNothingEscaped()
{
    if (!g_allowedTop.contains(Entries(g_home)) || Entries(GetUsersDir()).size() != 1
        || !g_allowedData.contains(Entries(GetDataDir()))
        || !g_allowedUser.contains(Entries(GetUserDir(CServer::GetUserInfo()))))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_home = StartFuzzProcess(argc, argv);
    LogOnFuzzUser();
    QDir().mkpath(GetAdvDir());
    // Channel states are stored only while a main window is registered.
    SetMainWnd(RegisterMsgTarget(nullptr, [](unsigned int, WParam, LParam) -> LResult { return 0; }));
    SetMainViewWnd(RegisterMsgTarget(nullptr, [](unsigned int, WParam, LParam) -> LResult { return 0; }));
    g_allowedTop = Entries(g_home);
    g_allowedData = Entries(GetDataDir());
    g_allowedUser = Entries(GetUserDir(CServer::GetUserInfo()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t opcode = kOpcodes[data[0] % sizeof kOpcodes];
    COPFaxFile::FreeFaxFile();
    RegisterPartFile(0x00);
    RegisterPartFile(0x41);
    PlaceHeldFaxes();

    Packet packet(opcode, static_cast<unsigned int>(size - 1), 0xF3, false);
    if (size > 1)
        std::memcpy(packet.pBuffer, data + 1, size - 1);
    if (PacketHandler handler = FindPacketHandler(opcode))
        handler(&packet);
    CheckNothingEscaped();
    return 0;
}
