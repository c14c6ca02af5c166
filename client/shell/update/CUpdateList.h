#pragma once
// Which program files the update web server offers newer copies of: the server's update list is
// downloaded, every listed file compared with the installed one by its SHA-1 digest, and the
// files to fetch collected as NewName -> OriginalName. Nothing is downloaded but the list, and
// nothing downloaded is ever run: the update program does the fetching after the client exits.
#include <QMap>
#include <QString>
#include <QStringList>

class CUpdateList : public QMap<QString, QString> {
public:
    // The longest list taken (the update program's bound too): a list is a few lines a file.
    static constexpr qint64 LIST_LIMIT = 1 << 20;

    // localFolder holds the installed files (the program folder).
    explicit CUpdateList(const QString& localFolder);

    void SetListUrl(const QString& url) { m_strListUrl = url; }
    void SetFileBaseUrl(const QString& url) { m_strFileBaseUrl = url; }
    // The list at "<server>/ToviFax/Download/Update/update.xml", the files under
    // "<server>/ToviFax/Download/update"; slashes at the end of the server's address are dropped.
    void SetServerUrl(const QString& serverUrl);
    const QString& GetListUrl() const { return m_strListUrl; }
    const QString& GetFileBaseUrl() const { return m_strFileBaseUrl; }
    // Sum of the FileSize values of the listed entries.
    qint64 GetTotal() const { return m_nTotal; }
    // The listed SHA-1 (HashValue) of the new content of the file fetched as newName.
    QString HashValue(const QString& newName) const { return m_hashes.value(newName); }
    // The listed FileSize of the file fetched as newName: the size of its new content.
    qint64 FileSize(const QString& newName) const { return m_sizes.value(newName); }
    // The names of the entries left out because a name was unsafe (the OriginalName that leaves
    // the program folder, or the NewName that is no plain file name), in list order.
    const QStringList& RefusedNames() const { return m_refused; }
    // The names that more than one entry gives, in list order: a target (an OriginalName, however
    // spelled) or a downloaded file (a NewName). Such a list is damaged: which of its entries
    // stands cannot be told, and only one of them can be in place after an update.
    const QStringList& RepeatedNames() const { return m_repeated; }
    // The OriginalNames of the entries taken whose file in the local folder does not now have the
    // listed content (missing, or another digest), in name order of their NewNames.
    QStringList NotInPlace() const;

    // Downloads the list into ListFilePath (waiting at most timeoutMs, the window's events served
    // meanwhile, at most LIST_LIMIT bytes) and reads it; false when the download or the list fails.
    bool FetchUpdateList(int timeoutMs = 30000);
    // After a failed FetchUpdateList: the file name of the part of the installation that could
    // not be loaded (the download module), which was logged with the loader's reason; empty when
    // the failure was another.
    const QString& MissingPart() const { return m_strMissingPart; }
    // Where the download module is looked for from now on; empty: beside the program (and where
    // the build put it). Tests name another place.
    static void SetDownloadModule(const QStringList& candidates);
    // Reads a downloaded list; false for a file that is no XML or has no items.
    bool ReadList(const QString& xmlPath);

    // [Update] ServerUrl of the data folder's Preferences.ini: the one update web server that the
    // update check and the update program both ask ("https://update.tovifax.example" when unset).
    static QString ServerUrl();
    // "TempUpdate.xml" in the data folder.
    static QString ListFilePath();
    // Lower-case hexadecimal SHA-1 of a file's bytes; empty when it cannot be read.
    static QString FileSha1Hex(const QString& path);
    // Whether a name from the list is a plain relative path that stays inside the local folder and
    // is not one that an update's journal keeps for itself there.
    static bool IsSafeRelativeName(const QString& name);
    // Whether a NewName is one plain file name, which a download may take in the data folder.
    static bool IsPlainFileName(const QString& name);

private:
    QString m_strLocalFolder;
    QString m_strListUrl;
    QString m_strFileBaseUrl;
    qint64 m_nTotal = 0;
    QMap<QString, QString> m_hashes;
    QMap<QString, qint64> m_sizes;
    QStringList m_refused;
    QStringList m_repeated;
    QString m_strMissingPart;
};
