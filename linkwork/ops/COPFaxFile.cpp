#include "COPFaxFile.h"

#include "CDBAdv.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CMFaxFile.h"
#include "CodePage.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CPartFile.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "DaoSettings.h"
#include "Packet.h"
#include "StoredCipher.h"
#include "SystemReason.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

std::vector<CPartFile*> COPFaxFile::m_arrFaxFile;
std::vector<COPFaxFile::LostFile> COPFaxFile::m_arrLostFiles;
std::mutex COPFaxFile::m_Locker;

namespace {

constexpr uint8_t SUB_HEADER = 1;
constexpr uint8_t SUB_PART = 2;
constexpr unsigned int HEADER_BYTES = 23;   // sub-type, hash, size, extension length
constexpr unsigned int PART_HEADER_BYTES = 22;   // sub-type, hash, flag, offset

// While a file is received its bytes go to a file beside its target under this suffix, which no
// received file's name ends in (an extension is letters and digits only): the target holds
// nothing until the file is complete and, for the kinds below, enciphered, and what a crash
// leaves behind can be told from a received file.
const char PARTIAL_SUFFIX[] = ".~part";

// The requests whose answer brings files of no fax, and the opcode of that answer.
struct ListAnswer {
    uint8_t request;
    uint8_t answer;
};
constexpr ListAnswer kListAnswers[] = {{137, 137}, {182, 182}, {183, 183}, {161, 149}};

// Under m_Locker: how many answers of each such opcode are awaited, and the registered files that
// arrived while one was.
std::map<uint8_t, int> g_awaited;
std::set<const CPartFile*> g_listFiles;

// Under m_Locker: whether a file that begins to arrive now belongs to an awaited list answer.
bool ListAnswerAwaited()
{
    return std::any_of(g_awaited.begin(), g_awaited.end(), [](const auto& awaited) { return awaited.second > 0; });
}

// The words of the system's last refusal (errno), for the steps that keep no error of their own.
QString LastSystemError()
{
    return SystemReason(errno);
}

// Under m_Locker: a file of the hash could not be stored in folder; the message that names the
// hash will learn it, and the user is told of the fax it files.
void Lose(const unsigned char* hash, const QString& folder, const QString& reason, bool ofList)
{
    COPFaxFile::LostFile lost;
    std::memcpy(lost.hash, hash, 16);
    lost.folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    lost.reason = reason;
    lost.ofList = ofList;
    qWarning("A received file could not be stored in %s (%s); it is dropped", qUtf8Printable(lost.folder),
             qUtf8Printable(reason));
    COPFaxFile::m_arrLostFiles.push_back(lost);
}

bool IsSafeExtension(const QString& ext)
{
    if (ext.isEmpty() || ext.size() > 8)
        return false;
    for (const QChar c : ext)
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    return true;
}

bool EndsWithSuffix(const std::string& path)
{
    const size_t n = sizeof PARTIAL_SUFFIX - 1;
    return path.size() > n && path.compare(path.size() - n, n, PARTIAL_SUFFIX) == 0;
}

// Under m_Locker: the first file of the hash still being received.
CPartFile* FindReceiving(const unsigned char* hash)
{
    for (CPartFile* file : COPFaxFile::m_arrFaxFile)
        if (!file->IsComplete() && std::memcmp(file->m_Hash, hash, 16) == 0)
            return file;
    return nullptr;
}

// The target of a file being received, from the path of its partial bytes.
QString TargetOf(const QString& partial)
{
    return partial.left(partial.size() - int(sizeof PARTIAL_SUFFIX - 1));
}

// Under m_Locker: the file leaves the registry. One not finished (still under its partial name)
// takes its partial bytes and its reserved target with it; a finished one stays on the disk for
// the record that named it.
void Release(CPartFile* file)
{
    auto& files = COPFaxFile::m_arrFaxFile;
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    g_listFiles.erase(file);
    const bool receiving = EndsWithSuffix(file->m_strPath);
    const QString partial = PartFilePath(*file);
    delete file;
    if (receiving) {
        QFile::remove(partial);
        QFile::remove(TargetOf(partial));
    }
}

// Under m_Locker: a file being received that the disk refused is dropped as lost.
void LoseReceiving(CPartFile* file, const QString& reason)
{
    Lose(file->m_Hash, QFileInfo(PartFilePath(*file)).absolutePath(), reason, g_listFiles.count(file) != 0);
    Release(file);
}

// Under m_Locker: a complete file is (for tif, tiff and wav) enciphered and takes its target's
// place; from then on it can be claimed. A file that cannot be made so is dropped as lost: a plain
// or cut fax must not stay on the disk.
void Finish(CPartFile* file)
{
    if (!file->Close())
        return LoseReceiving(file, file->ErrorString());
    const QString partial = PartFilePath(*file);
    const QString target = TargetOf(partial);
    const QString ext = GetFileExt(GetFileName(target)).toLower();
    const bool secret = ext == QLatin1String("tif") || ext == QLatin1String("tiff") || ext == QLatin1String("wav");
    errno = 0;
    if ((secret && file->GetFileSize() > 0 && !EncryptFile(partial, CServer::GetUserInfo().LoginID))
        || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        return LoseReceiving(file, LastSystemError());
    file->m_strPath.resize(file->m_strPath.size() - (sizeof PARTIAL_SUFFIX - 1));
}

// Under m_Locker: the file is received again from its first byte, into the same target. False
// when the disk refused it: the file is lost.
bool Restart(CPartFile* file, unsigned long size)
{
    const std::string partial = file->m_strPath;
    if (file->Open(partial, FILE_OP_WRITE) && file->SetFileLen(static_cast<long>(size)))
        return true;
    LoseReceiving(file, file->ErrorString());
    return false;
}

void ReceiveHeader(CSafeMemFile& body, unsigned int bodySize)
{
    if (bodySize < HEADER_BYTES)
        return;
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    const unsigned long size = body.ReadUInt32();
    const unsigned int extLength = body.ReadUInt16();
    if (HEADER_BYTES + extLength != bodySize)
        return;
    QString ext;
    body.ReadString(extLength, ext);
    if (!IsSafeExtension(ext) || size > COPFaxFile::MaxReceiveSize())
        return;
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    // The server sends a file again whole when the first transfer was cut off.
    if (CPartFile* file = FindReceiving(hash)) {
        if (Restart(file, size) && file->IsComplete())
            Finish(file);
        return;
    }
    const bool isFax = ext.compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0;
    const QString folder = GetReceiveFilePath(CServer::GetUserInfo(), isFax);
    if (folder.isEmpty())
        return;
    errno = 0;
    const bool ofList = ListAnswerAwaited();
    if (!QDir().mkpath(folder))
        return Lose(hash, folder, LastSystemError(), ofList);
    const QString target = CreateTimeStampFileIn(folder, QLatin1Char('.') + ext);
    if (target.isEmpty())
        return Lose(hash, folder, LastSystemError(), ofList);
    const QString partial = target + QLatin1String(PARTIAL_SUFFIX);
    std::string multibytePath;
    auto* file = new CPartFile;
    std::memcpy(file->m_Hash, hash, 16);
    if (!CodePage::toMultiByte(partial, CodePage::wireCodePage(), multibytePath)
        || !file->Open(multibytePath, FILE_OP_WRITE) || !file->SetFileLen(static_cast<long>(size))) {
        const QString reason = file->ErrorString();
        delete file;
        QFile::remove(partial);
        QFile::remove(target);
        return Lose(hash, folder, reason, ofList);
    }
    COPFaxFile::m_arrFaxFile.push_back(file);
    if (ofList)
        g_listFiles.insert(file);
    if (file->IsComplete())
        Finish(file);
}

void ReceivePart(CSafeMemFile& body, unsigned int bodySize, const char* bytes)
{
    if (bodySize < 17)
        return;
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    CPartFile* file = FindReceiving(hash);
    if (!file)
        return;
    if (bodySize < PART_HEADER_BYTES) {
        Release(file);
        return;
    }
    body.ReadUInt8();   // the last-part flag: the file is complete when every byte has arrived
    const unsigned long offset = body.ReadUInt32();
    const unsigned long length = bodySize - PART_HEADER_BYTES;
    const unsigned long size = file->GetFileSize();
    if (offset > size || length > size - offset) {
        Release(file);
        return;
    }
    if (length == 0)
        return;
    // Bytes received twice: the server sends the file again from its start (after a reconnect),
    // so what came before is given up rather than mixed with the new transfer.
    if (file->Overlaps(static_cast<long>(offset), static_cast<long>(length)) && !Restart(file, size))
        return;
    if (!file->WritePacket(static_cast<long>(offset), static_cast<long>(length), bytes + PART_HEADER_BYTES))
        return LoseReceiving(file, file->ErrorString());
    if (file->IsComplete())
        Finish(file);
}

// The file names the records of the open database give the receive folders (their tables keep
// bare names): fax records, orders and advertisements. False when the database cannot say.
bool ReadNamedFiles(std::set<QString>& names)
{
    bool ok = false;
    std::vector<Record_s> records;
    CDBFaxRec::GetFaxRecs(records, &ok);
    if (!ok)
        return false;
    std::vector<Record_s> orders;
    CDBFaxOrder::GetFaxRecs(orders, &ok);
    if (!ok)
        return false;
    records.insert(records.end(), orders.begin(), orders.end());
    for (const Record_s& record : records)
        if (!record.StorePath.isEmpty())
            names.insert(GetFileName(record.StorePath));
    std::vector<AdvInf_s> advs;
    if (!CDBAdv::GetAdvs(advs))
        return false;
    for (const AdvInf_s& adv : advs)
        if (!adv.Content.isEmpty())
            names.insert(GetFileName(adv.Content));
    return true;
}

} // namespace

unsigned long COPFaxFile::MaxReceiveSize()
{
    constexpr unsigned long kDefault = 100ul * 1024 * 1024;
    QSettings settings(DaoSettings::SettingsFile(), QSettings::IniFormat);
    bool ok = false;
    const qulonglong configured = settings.value(QStringLiteral("Transfer/MaxFileSize")).toULongLong(&ok);
    return ok && configured > 0 && configured <= 0xFFFFFFFFull ? static_cast<unsigned long>(configured) : kDefault;
}

void COPFaxFile::ReceiveFile(Packet* packet)
{
    if (!packet || packet->size < 1)
        return;
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    const uint8_t subType = body.ReadUInt8();
    if (subType == SUB_HEADER)
        ReceiveHeader(body, packet->size);
    else if (subType == SUB_PART)
        ReceivePart(body, packet->size, packet->pBuffer);
}

COPFaxFile::SEND_RESULT COPFaxFile::SendFile(const QString& path, unsigned char* hash, unsigned int group)
{
    if (!IsPathExist(path))
        return SEND_BADFILE;
    const QString ext = GetFileExt(GetFileName(path));
    const QString temp = CreateTimeStampFile(ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    if (temp.isEmpty())
        return SEND_LATER;
    // Only the stored file's own fault fails the fax; trouble with the plain copy or with memory
    // passes, and the fax waits for it.
    DecryptFault fault = DecryptFault::None;
    SEND_RESULT result = SEND_LATER;
    if (!DecryptFileTo(path, temp, CServer::GetUserInfo().LoginID, &fault))
        result = fault == DecryptFault::Source ? SEND_BADFILE : SEND_LATER;
    else if (CMFaxFile::SendFaxFile(temp, hash, group))
        result = SEND_QUEUED;
    // Every packet holds its own copy of the bytes: the plain copy is not needed any more.
    QFile::remove(temp);
    return result;
}

CPartFile* COPFaxFile::FindPartFile(const unsigned char* hash)
{
    if (!hash)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Locker);
    for (CPartFile* file : m_arrFaxFile)
        if (file->IsComplete() && std::memcmp(file->m_Hash, hash, 16) == 0)
            return file;
    return nullptr;
}

void COPFaxFile::FreeOneFaxFile(CPartFile* file)
{
    if (!file)
        return;
    std::lock_guard<std::mutex> lock(m_Locker);
    if (std::find(m_arrFaxFile.begin(), m_arrFaxFile.end(), file) != m_arrFaxFile.end())
        Release(file);
}

void COPFaxFile::DiscardOneFaxFile(CPartFile* file)
{
    if (!file)
        return;
    std::lock_guard<std::mutex> lock(m_Locker);
    if (std::find(m_arrFaxFile.begin(), m_arrFaxFile.end(), file) == m_arrFaxFile.end())
        return;
    const QString path = PartFilePath(*file);
    const bool complete = !EndsWithSuffix(file->m_strPath);
    Release(file);
    if (complete)
        QFile::remove(path);
}

bool COPFaxFile::ReceptionCutOff()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    return std::any_of(m_arrFaxFile.begin(), m_arrFaxFile.end(),
                       [](const CPartFile* file) { return g_listFiles.count(file) == 0; })
           || std::any_of(m_arrLostFiles.begin(), m_arrLostFiles.end(), [](const LostFile& lost) { return !lost.ofList; });
}

void COPFaxFile::AnswerAwaited(uint8_t request)
{
    std::lock_guard<std::mutex> lock(m_Locker);
    for (const ListAnswer& list : kListAnswers)
        if (list.request == request)
            ++g_awaited[list.answer];
}

void COPFaxFile::AnswerCame(uint8_t answer)
{
    std::lock_guard<std::mutex> lock(m_Locker);
    const auto awaited = g_awaited.find(answer);
    if (awaited != g_awaited.end() && awaited->second > 0)
        --awaited->second;
}

void COPFaxFile::ForgetAwaitedAnswers()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    g_awaited.clear();
}

void COPFaxFile::FreeFaxFile()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    while (!m_arrFaxFile.empty())
        Release(m_arrFaxFile.back());
    m_arrLostFiles.clear();
    g_awaited.clear();
}

bool COPFaxFile::TakeLostFile(const unsigned char* hash, LostFile& lost)
{
    if (!hash)
        return false;
    std::lock_guard<std::mutex> lock(m_Locker);
    const auto found = std::find_if(m_arrLostFiles.begin(), m_arrLostFiles.end(),
                                    [hash](const LostFile& file) { return std::memcmp(file.hash, hash, 16) == 0; });
    if (found == m_arrLostFiles.end())
        return false;
    lost = *found;
    m_arrLostFiles.erase(found);
    return true;
}

void COPFaxFile::RemoveLeftPartFiles()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    std::set<QString> registered;
    for (const CPartFile* file : m_arrFaxFile)
        registered.insert(PartFilePath(*file));
    std::set<QString> named;
    const bool namesRead = ReadNamedFiles(named);
    const UserInfo_s user = CServer::GetUserInfo();
    for (const bool isFax : {true, false}) {
        const QString folder = GetReceiveFilePath(user, isFax);
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString path = it.next();
            if (registered.count(path) != 0)
                continue;
            if (!path.endsWith(QLatin1String(PARTIAL_SUFFIX))) {
                // A name reserved for a transfer still under way waits for its bytes.
                if (namesRead && named.count(it.fileName()) == 0 && registered.count(path + PARTIAL_SUFFIX) == 0)
                    QFile::remove(path);
                continue;
            }
            QFile::remove(path);
            // The target was reserved empty and is filled only when its file is complete.
            const QString target = TargetOf(path);
            if (QFileInfo(target).size() == 0)
                QFile::remove(target);
        }
    }
}

QString PartFilePath(const CPartFile& file)
{
    const CWcsMbsConvert path(file.m_strPath.c_str());
    return path.GetWBuf() ? QString::fromUtf16(path.GetWBuf()) : QString();
}
