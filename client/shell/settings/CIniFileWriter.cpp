/*
 * Passes each write to a CINIRW bound to the path at construction, so two calls are two separate
 * file rewrites.
 */
#include "CIniFileWriter.h"

CIniFileWriter::CIniFileWriter(const QString& fileName)
{
    m_ini.SetPathName(fileName);
}

bool CIniFileWriter::WriteString(const QString& section, const QString& key, const QString& value)
{
    return m_ini.WriteString(section, key, value);
}

bool CIniFileWriter::WriteInteger(const QString& section, const QString& key, int value)
{
    return m_ini.WriteInt(section, key, value, 10);
}
