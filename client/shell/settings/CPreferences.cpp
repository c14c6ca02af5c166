#include "CPreferences.h"

#include "AppDirs.h"
#include "AppMessageBox.h"
#include "ShellFiles.h"
#include "SystemReason.h"
#include "UiString.h"

#include <QDir>

const char* const kDefaultServerAddress = "127.0.0.1";

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_SETTINGS_NOT_SAVED = 40400;

CPreferences* g_pPreferencesObject = nullptr;

// A port read from a file edited by hand: anything a socket cannot use gives the default.
void KeepPortUsable(int& port, int def)
{
    if (port < 1 || port > 65535)
        port = def;
}

// "Section.Key" into its two parts; false for a name without '.', which is neither read nor written.
bool SplitItemKey(const QString& name, QString& section, QString& key)
{
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    section = name.left(dot);
    key = name.mid(dot + 1);
    return true;
}

QStringList TextsOf(const std::vector<CINIRW::Value>& values)
{
    QStringList texts;
    for (const CINIRW::Value& value : values)
        texts << value.value;
    return texts;
}

} // namespace

CPreferences::CPreferences()
{
    Init(QDir(AppDirs::dataDir()).filePath(QStringLiteral("Preferences.ini")),
         GetLanguagesDir());
}

CPreferences::CPreferences(const QString& iniPath, const QString& languagesDir)
{
    Init(iniPath, languagesDir);
}

void CPreferences::Init(const QString& iniPath, const QString& languagesDir)
{
    m_ini.SetPathName(iniPath);
    AddInt(QStringLiteral("General.RWLogin"), &m_nRWLogin, 1);
    AddInt(QStringLiteral("General.RunStartup"), &m_nRunStartup, 0);
    AddInt(QStringLiteral("General.SavePassword"), &m_nSavePassword, 0);
    AddInt(QStringLiteral("General.CloseMode"), &m_nCloseMode, 0);
    AddInt(QStringLiteral("General.TrayMinimise"), &m_nTrayMinimise, 1);
    AddInt(QStringLiteral("General.ViewScroll"), &m_nViewScroll, 1);
    AddInt(QStringLiteral("General.Language"), &m_nLanguage, 0);
    AddInt(QStringLiteral("General.DeleteBeforeSave"), &m_nDeleteBeforeSave, 1);
    AddString(QStringLiteral("Fax.DBFolder"), &m_strDBFolder, QString());
    // The server the user entered in the server settings is kept for the next start.
    AddString(QStringLiteral("Server.Address"), &m_strServerAddress, QLatin1String(kDefaultServerAddress));
    AddInt(QStringLiteral("Server.TCPPort"), &m_nServerPort, kDefaultServerPort);
    AddInt(QStringLiteral("Server.UDPPort"), &m_nUpdatePort, kDefaultUpdatePort);
    ReadAll();
    if (m_strServerAddress.trimmed().isEmpty())
        m_strServerAddress = QLatin1String(kDefaultServerAddress);
    KeepPortUsable(m_nServerPort, kDefaultServerPort);
    KeepPortUsable(m_nUpdatePort, kDefaultUpdatePort);

    LANGID language = GetLanguage();
    SelectStartupLanguage(languagesDir, false, language);
    SetLanguage(language);
}

CPreferences::~CPreferences()
{
    // The settings changed in this run reach the file only at exit: losing them is told. What the
    // main window's end wrote, or told not written, is not written again.
    if (m_bWritten && TextsOf(Values()) == m_lastWritten)
        return;
    QString reason;
    if (!WriteAll(&reason))
        AppMessageBox(nullptr, NotWrittenText(reason), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
}

QString CPreferences::NotWrittenText(const QString& reason) const
{
    return LoadUiString(IDS_SETTINGS_NOT_SAVED).arg(PathName(), FileReason(reason));
}

void CPreferences::AddInt(const QString& key, int* member, int def)
{
    auto item = std::make_unique<Item>();
    item->m_strKey = key;
    item->m_pInt = member;
    *member = def;
    m_lstItems.push_back(std::move(item));
}

void CPreferences::AddString(const QString& key, QString* member, const QString& def)
{
    auto item = std::make_unique<Item>();
    item->m_strKey = key;
    item->m_pString = member;
    *member = def;
    m_lstItems.push_back(std::move(item));
}

void CPreferences::ReadAll()
{
    QString section, key;
    for (const auto& item : m_lstItems) {
        if (!SplitItemKey(item->m_strKey, section, key))
            continue;
        if (item->m_pInt)
            *item->m_pInt = m_ini.GetInt(section, key, *item->m_pInt, 10);
        else
            *item->m_pString = m_ini.GetString(section, key, *item->m_pString);
    }
}

std::vector<CINIRW::Value> CPreferences::Values() const
{
    std::vector<CINIRW::Value> values;
    QString section, key;
    for (const auto& item : m_lstItems) {
        if (!SplitItemKey(item->m_strKey, section, key))
            continue;
        values.push_back({section, key, item->m_pInt ? CINIRW::FormatInt(*item->m_pInt, 10) : *item->m_pString});
    }
    return values;
}

bool CPreferences::WriteAll(QString* reason)
{
    // One rewrite of the file with every key: a write the disk refuses leaves the old file whole
    // instead of a file cut after the keys written so far.
    const std::vector<CINIRW::Value> values = Values();
    m_lastWritten = TextsOf(values);
    m_bWritten = true;
    return m_ini.WriteStrings(values, reason);
}

CPreferences* GetPreferences()
{
    if (!g_pPreferencesObject)
        g_pPreferencesObject = new CPreferences();
    return g_pPreferencesObject;
}

void DeletePreferences()
{
    delete g_pPreferencesObject;
    g_pPreferencesObject = nullptr;
}
