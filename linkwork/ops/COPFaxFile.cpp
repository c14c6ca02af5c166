#include "COPFaxFile.h"

#include "CPartFile.h"
#include "CWcsMbsConvert.h"

#include <algorithm>
#include <cstring>

std::vector<CPartFile*> COPFaxFile::m_arrFaxFile;
std::mutex COPFaxFile::m_Locker;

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
