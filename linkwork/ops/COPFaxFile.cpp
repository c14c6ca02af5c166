#include "COPFaxFile.h"

#include "CMFaxFile.h"
#include "CPartFile.h"
#include "CServer.h"
#include "CWcsMbsConvert.h"
#include "CommonFiles.h"
#include "StoredCipher.h"

#include <QFile>

#include <algorithm>
#include <cstring>

std::vector<CPartFile*> COPFaxFile::m_arrFaxFile;
std::mutex COPFaxFile::m_Locker;

COPFaxFile::SEND_RESULT COPFaxFile::SendFile(const QString& path, unsigned char* hash, unsigned int group)
{
    if (!IsPathExist(path))
        return SEND_BADFILE;
    const QString ext = GetFileExt(GetFileName(path));
    const QString temp = CreateTimeStampFile(ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    if (temp.isEmpty())
        return SEND_LATER;
    SEND_RESULT result = SEND_BADFILE;
    if (DecryptFileTo(path, temp, CServer::GetUserInfo().LoginID) && CMFaxFile::SendFaxFile(temp, hash, group))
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
    delete file;
}

void COPFaxFile::FreeFaxFile()
{
    std::lock_guard<std::mutex> lock(m_Locker);
    for (CPartFile* file : m_arrFaxFile)
        delete file;
    m_arrFaxFile.clear();
}

QString PartFilePath(const CPartFile& file)
{
    const CWcsMbsConvert path(file.m_strPath.c_str());
    return path.GetWBuf() ? QString::fromUtf16(path.GetWBuf()) : QString();
}
