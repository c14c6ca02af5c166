#include "COPFaxFile.h"

#include "CMFaxFile.h"
#include "CPartFile.h"
#include "CSafeMemFile.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "CodePage.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "DaoSettings.h"
#include "Packet.h"
#include "StoredCipher.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

std::vector<CPartFile*> COPFaxFile::m_arrFaxFile;
std::mutex COPFaxFile::m_Locker;

namespace {

constexpr uint8_t SUB_HEADER = 1;
constexpr uint8_t SUB_PART = 2;
constexpr unsigned int HEADER_BYTES = 23;   // sub-type, hash, size, extension length
constexpr unsigned int PART_HEADER_BYTES = 22;   // sub-type, hash, flag, offset

// What the receiver knows of a file it is receiving, beside the registry (guarded by m_Locker).
struct Transfer {
    unsigned long size = 0;
    std::vector<std::pair<unsigned long, unsigned long>> ranges;   // received [from, to), sorted
    unsigned long received = 0;
    bool complete = false;
};
std::map<const CPartFile*, Transfer> g_transfers;

bool IsSafeExtension(const QString& ext)
{
    if (ext.isEmpty() || ext.size() > 8)
        return false;
    for (const QChar c : ext)
        if (c.unicode() > 0x7F || !c.isLetterOrNumber())
            return false;
    return true;
}

// Under m_Locker: the first file of the hash still being received.
CPartFile* FindReceiving(const unsigned char* hash)
{
    for (CPartFile* file : COPFaxFile::m_arrFaxFile) {
        const auto transfer = g_transfers.find(file);
        if (transfer != g_transfers.end() && !transfer->second.complete && std::memcmp(file->m_Hash, hash, 16) == 0)
            return file;
    }
    return nullptr;
}

// Under m_Locker: the transfer is given up and its file removed from the disk.
void DropTransfer(CPartFile* file)
{
    const QString path = PartFilePath(*file);
    g_transfers.erase(file);
    COPFaxFile::m_arrFaxFile.erase(std::remove(COPFaxFile::m_arrFaxFile.begin(), COPFaxFile::m_arrFaxFile.end(), file),
                                   COPFaxFile::m_arrFaxFile.end());
    delete file;
    QFile::remove(path);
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
    const bool isFax = ext.compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0;
    const QString folder = GetReceiveFilePath(CServer::GetUserInfo(), isFax);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString path = CreateTimeStampFileIn(folder, QLatin1Char('.') + ext);
    std::string multibytePath;
    if (path.isEmpty())
        return;
    auto* file = new CPartFile;
    std::memcpy(file->m_Hash, hash, 16);
    if (!CodePage::toMultiByte(path, CodePage::wireCodePage(), multibytePath)
        || !file->Open(multibytePath, FILE_OP_WRITE) || !file->SetFileLen(static_cast<long>(size))) {
        delete file;
        QFile::remove(path);
        return;
    }
    std::lock_guard<std::mutex> lock(COPFaxFile::m_Locker);
    COPFaxFile::m_arrFaxFile.push_back(file);
    Transfer& transfer = g_transfers[file];
    transfer.size = size;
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
        DropTransfer(file);
        return;
    }
    body.ReadUInt8();   // the last-part flag: the file is complete when every byte has arrived
    const unsigned long offset = body.ReadUInt32();
    const unsigned long length = bodySize - PART_HEADER_BYTES;
    Transfer& transfer = g_transfers[file];
    if (offset > transfer.size || length > transfer.size - offset) {
        DropTransfer(file);
        return;
    }
    const unsigned long end = offset + length;
    auto next = std::lower_bound(transfer.ranges.begin(), transfer.ranges.end(), std::make_pair(offset, end));
    const bool overlapsNext = next != transfer.ranges.end() && next->first < end;
    const bool overlapsPrevious = next != transfer.ranges.begin() && std::prev(next)->second > offset;
    if (length > 0 && (overlapsNext || overlapsPrevious)) {
        DropTransfer(file);
        return;
    }
    if (length > 0) {
        if (!file->WritePacket(static_cast<long>(offset), static_cast<long>(length), bytes + PART_HEADER_BYTES)) {
            DropTransfer(file);
            return;
        }
        transfer.ranges.insert(next, std::make_pair(offset, end));
        transfer.received += length;
    }
    if (transfer.received != transfer.size)
        return;
    transfer.complete = true;
    file->Close();
    const QString path = PartFilePath(*file);
    const QString ext = GetFileExt(GetFileName(path)).toLower();
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff") || ext == QLatin1String("wav"))
        EncryptFile(path, CServer::GetUserInfo().LoginID);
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
        if (std::memcmp(file->m_Hash, hash, 16) == 0)
            return file;
    return nullptr;
}

void COPFaxFile::FreeOneFaxFile(CPartFile* file)
{
    if (!file)
        return;
    std::lock_guard<std::mutex> lock(m_Locker);
    const auto end = std::remove(m_arrFaxFile.begin(), m_arrFaxFile.end(), file);
    if (end == m_arrFaxFile.end())
        return;
    m_arrFaxFile.erase(end, m_arrFaxFile.end());
    g_transfers.erase(file);
    delete file;
}

void COPFaxFile::FreeFaxFile()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    for (CPartFile* file : m_arrFaxFile)
        delete file;
    m_arrFaxFile.clear();
    g_transfers.clear();
}

QString PartFilePath(const CPartFile& file)
{
    const CWcsMbsConvert path(file.m_strPath.c_str());
    return path.GetWBuf() ? QString::fromUtf16(path.GetWBuf()) : QString();
}
