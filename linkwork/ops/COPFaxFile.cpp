#include "COPFaxFile.h"

#include "CLinkwork.h"
#include "CMFaxFile.h"
#include "CPartFile.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "CodePage.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DaoSettings.h"
#include "Linkwork.h"
#include "Packet.h"
#include "StoredCipher.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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

using Lost = std::optional<COPFaxFile::LostFile>;

// Whether the main window has been told of a lost file since the last file was stored: a full
// disk loses every file that follows, and one word of it is enough.
bool g_lossTold = false;

// The words of the system's last refusal (errno), for the steps that keep no error of their own.
QString LastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Under m_Locker: a file of the hash could not be stored in folder; the message that names the
// hash will learn it.
COPFaxFile::LostFile Lose(const unsigned char* hash, const QString& folder, const QString& reason)
{
    COPFaxFile::LostFile lost;
    std::memcpy(lost.hash, hash, 16);
    lost.folder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    lost.reason = reason;
    qWarning("A received file could not be stored in %s (%s); it is dropped", qUtf8Printable(lost.folder),
             qUtf8Printable(reason));
    COPFaxFile::m_arrLostFiles.push_back(lost);
    return lost;
}

// Outside m_Locker (the main window may call into the library): the first loss since a file was
// stored is told.
void Tell(const Lost& lost)
{
    const WndHandle mainWnd = CLinkwork::MainWnd();
    if (!lost || g_lossTold || !IsWindow(mainWnd))
        return;
    g_lossTold = true;
    SendMessage(mainWnd, WM_LW_FILENOTSTORED, reinterpret_cast<WParam>(&lost->folder),
                reinterpret_cast<LParam>(&lost->reason));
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
    const bool receiving = EndsWithSuffix(file->m_strPath);
    const QString partial = PartFilePath(*file);
    delete file;
    if (receiving) {
        QFile::remove(partial);
        QFile::remove(TargetOf(partial));
    }
}

// Under m_Locker: a file being received that the disk refused is dropped as lost.
COPFaxFile::LostFile LoseReceiving(CPartFile* file, const QString& reason)
{
    const COPFaxFile::LostFile lost = Lose(file->m_Hash, QFileInfo(PartFilePath(*file)).absolutePath(), reason);
    Release(file);
    return lost;
}

// Under m_Locker: a complete file is (for tif, tiff and wav) enciphered and takes its target's
// place; from then on it can be claimed. A file that cannot be made so is dropped as lost: a plain
// or cut fax must not stay on the disk.
Lost Finish(CPartFile* file)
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
    g_lossTold = false;
    return std::nullopt;
}

// Under m_Locker: the file is received again from its first byte, into the same target.
Lost Restart(CPartFile* file, unsigned long size)
{
    const std::string partial = file->m_strPath;
    if (!file->Open(partial, FILE_OP_WRITE) || !file->SetFileLen(static_cast<long>(size)))
        return LoseReceiving(file, file->ErrorString());
    return std::nullopt;
}

Lost ReceiveHeader(CSafeMemFile& body, unsigned int bodySize)
{
    if (bodySize < HEADER_BYTES)
        return std::nullopt;
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    const unsigned long size = body.ReadUInt32();
    const unsigned int extLength = body.ReadUInt16();
    if (HEADER_BYTES + extLength != bodySize)
        return std::nullopt;
    QString ext;
    body.ReadString(extLength, ext);
    if (!IsSafeExtension(ext) || size > COPFaxFile::MaxReceiveSize())
        return std::nullopt;
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    // The server sends a file again whole when the first transfer was cut off.
    if (CPartFile* file = FindReceiving(hash)) {
        if (Lost lost = Restart(file, size))
            return lost;
        return file->IsComplete() ? Finish(file) : std::nullopt;
    }
    const bool isFax = ext.compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0;
    const QString folder = GetReceiveFilePath(CServer::GetUserInfo(), isFax);
    if (folder.isEmpty())
        return std::nullopt;
    errno = 0;
    if (!QDir().mkpath(folder))
        return Lose(hash, folder, LastSystemError());
    const QString target = CreateTimeStampFileIn(folder, QLatin1Char('.') + ext);
    if (target.isEmpty())
        return Lose(hash, folder, LastSystemError());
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
        return Lose(hash, folder, reason);
    }
    COPFaxFile::m_arrFaxFile.push_back(file);
    return file->IsComplete() ? Finish(file) : std::nullopt;
}

Lost ReceivePart(CSafeMemFile& body, unsigned int bodySize, const char* bytes)
{
    if (bodySize < 17)
        return std::nullopt;
    unsigned char hash[17] = {};
    body.ReadHash16(hash);
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    CPartFile* file = FindReceiving(hash);
    if (!file)
        return std::nullopt;
    if (bodySize < PART_HEADER_BYTES) {
        Release(file);
        return std::nullopt;
    }
    body.ReadUInt8();   // the last-part flag: the file is complete when every byte has arrived
    const unsigned long offset = body.ReadUInt32();
    const unsigned long length = bodySize - PART_HEADER_BYTES;
    const unsigned long size = file->GetFileSize();
    if (offset > size || length > size - offset) {
        Release(file);
        return std::nullopt;
    }
    if (length == 0)
        return std::nullopt;
    // Bytes received twice: the server sends the file again from its start (after a reconnect),
    // so what came before is given up rather than mixed with the new transfer.
    if (file->Overlaps(static_cast<long>(offset), static_cast<long>(length)))
        if (Lost lost = Restart(file, size))
            return lost;
    if (!file->WritePacket(static_cast<long>(offset), static_cast<long>(length), bytes + PART_HEADER_BYTES))
        return LoseReceiving(file, file->ErrorString());
    return file->IsComplete() ? Finish(file) : std::nullopt;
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
        Tell(ReceiveHeader(body, packet->size));
    else if (subType == SUB_PART)
        Tell(ReceivePart(body, packet->size, packet->pBuffer));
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

void COPFaxFile::FreeFaxFile()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    while (!m_arrFaxFile.empty())
        Release(m_arrFaxFile.back());
    m_arrLostFiles.clear();
    g_lossTold = false;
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
    std::set<QString> receiving;
    for (const CPartFile* file : m_arrFaxFile)
        if (!file->IsComplete())
            receiving.insert(PartFilePath(*file));
    const UserInfo_s user = CServer::GetUserInfo();
    for (const bool isFax : {true, false}) {
        const QString folder = GetReceiveFilePath(user, isFax);
        if (folder.isEmpty())
            continue;
        QDirIterator it(folder, {QStringLiteral("*") + QLatin1String(PARTIAL_SUFFIX)}, QDir::Files | QDir::Hidden);
        while (it.hasNext()) {
            const QString partial = it.next();
            if (receiving.count(partial) != 0)
                continue;
            QFile::remove(partial);
            // The target was reserved empty and is filled only when its file is complete.
            const QString target = TargetOf(partial);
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
