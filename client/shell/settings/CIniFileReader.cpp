/*
 * Passes each read to a CINIRW bound to the path at construction, so a changed file shows at the
 * next read.
 */
#include "CIniFileReader.h"

CIniFileReader::CIniFileReader(const QString& fileName)
{
    m_ini.SetPathName(fileName);
}

QString CIniFileReader::ReadString(const QString& section, const QString& key, const QString& def) const
{
    return m_ini.GetString(section, key, def).left(kMaxText);
}

int CIniFileReader::ReadInteger(const QString& section, const QString& key, int def) const
{
    return m_ini.GetInt(section, key, def, 10);
}
