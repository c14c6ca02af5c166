#pragma once
// The client's settings in Preferences.ini in the data folder: each setting bound to a member and
// to "Section.Key", read once when the object is made and written back, every one of them, at the
// end: by the main window's end while it still stands (WriteAll, told there), else when the
// object is destroyed; nothing reaches the file in between. A write the disk refuses leaves the
// old file whole and is told in a message box with the reason; what was told not saved is not
// written later behind the user's back.
#include "CINIRW.h"
#include "LanguageTable.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CPreferences {
public:
    struct Item {
        QString m_strKey;             // "Section.Key"; a key without '.' is neither read nor written
        int* m_pInt = nullptr;        // exactly one of the two is set
        QString* m_pString = nullptr;
    };

    // Preferences.ini in the data folder, languages from the folder beside the program.
    CPreferences();
    // The given file and languages folder (tests).
    CPreferences(const QString& iniPath, const QString& languagesDir);
    virtual ~CPreferences();
    CPreferences(const CPreferences&) = delete;
    CPreferences& operator=(const CPreferences&) = delete;

    void AddInt(const QString& key, int* member, int def);
    void AddString(const QString& key, QString* member, const QString& def);
    void ReadAll();
    // Every item in one rewrite of the file; false, the old file whole and reason saying why, when
    // the disk refused it. The destruction after it writes only when a setting changed since.
    bool WriteAll(QString* reason = nullptr);
    // What the user is told when the file was not written, for the reason given.
    QString NotWrittenText(const QString& reason) const;

    LANGID GetLanguage() const { return LANGID(m_nLanguage & 0xFFFF); }
    void SetLanguage(LANGID language) { m_nLanguage = int(language); }

    const QString& PathName() const { return m_ini.PathName(); }

    int m_nRWLogin = 0;
    int m_nRunStartup = 0;
    int m_nSavePassword = 0;
    int m_nCloseMode = 0;
    int m_nTrayMinimise = 0;
    int m_nViewScroll = 0;
    int m_nLanguage = 0;
    int m_nDeleteBeforeSave = 0;
    QString m_strServerAddress;
    int m_nServerPort = 0;
    int m_nUpdatePort = 0;
    QString m_strDBFolder;

private:
    void Init(const QString& iniPath, const QString& languagesDir);
    std::vector<CINIRW::Value> Values() const;

    CINIRW m_ini;
    std::vector<std::unique_ptr<Item>> m_lstItems;
    // The values the last WriteAll wrote or was refused; empty before the first.
    QStringList m_lastWritten;
    bool m_bWritten = false;
};

// The fax server the client connects to until the user enters another.
extern const char* const kDefaultServerAddress;
constexpr int kDefaultServerPort = 61188;
constexpr int kDefaultUpdatePort = 61189;

// The one settings object of the program, made (and the file read) on the first call.
CPreferences* GetPreferences();
// Destroys it, which writes the file; nothing when it was never made.
void DeletePreferences();
