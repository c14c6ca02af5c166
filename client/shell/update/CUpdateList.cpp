#include "CUpdateList.h"

#include "AppDirs.h"
#include "CIniFileReader.h"
#include "CUpdateJournal.h"
#include "CommonPaths.h"
#include "LazyLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <tinyxml2.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kHashBlock = 16000;

// One item of the list: its fields' names and texts in file order.
using ListItem = std::vector<std::pair<QByteArray, QString>>;

// The items of the XML list file (the root's child elements, each a run of fields); false when the
// file is no XML with items.
bool ReadListItems(const QString& xmlPath, std::vector<ListItem>& items)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(QFile::encodeName(xmlPath).constData()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || !root->FirstChildElement())
        return false;
    for (const tinyxml2::XMLElement* item = root->FirstChildElement(); item; item = item->NextSiblingElement()) {
        ListItem& fields = items.emplace_back();
        for (const tinyxml2::XMLElement* element = item->FirstChildElement(); element; element = element->NextSiblingElement()) {
            const char* text = element->GetText();
            fields.emplace_back(QByteArray(element->Name()), text ? QString::fromUtf8(text) : QString());
        }
    }
    return true;
}

const char kDownloadModule[] = "tovifax_webget.so";

std::unique_ptr<LazyLibrary>& DownloadModule()
{
    static std::unique_ptr<LazyLibrary> module;
    return module;
}

// The download module's entry point (the module is loaded at the first fetch); null, with the
// loader's reason logged, when it cannot be had.
using WebGet = int (*)(const char* url, const char* path, long long maxBytes, int timeoutMs);
WebGet DownloadFunction()
{
    std::unique_ptr<LazyLibrary>& module = DownloadModule();
    if (!module)
        module = std::make_unique<LazyLibrary>(LazyLibrary::ModuleCandidates(QString::fromLatin1(kDownloadModule)));
    const auto get = reinterpret_cast<WebGet>(module->Resolve("TovifaxWebGet"));
    if (!get)
        qWarning("The update list cannot be downloaded: the download module %s cannot be loaded (%s)", kDownloadModule,
                 qUtf8Printable(module->ErrorString()));
    return get;
}

// The first name that is given (not empty) and not safe; empty when there is none.
QString FirstUnsafe(const QStringList& names, bool (*isSafe)(const QString&))
{
    for (const QString& name : names) {
        if (!name.isEmpty() && !isSafe(name))
            return name;
    }
    return QString();
}

} // namespace

CUpdateList::CUpdateList(const QString& localFolder) : m_strLocalFolder(localFolder) {}

void CUpdateList::SetServerUrl(const QString& serverUrl)
{
    QString server = serverUrl;
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    m_strListUrl = server + QStringLiteral("/ToviFax/Download/Update/update.xml");
    m_strFileBaseUrl = server + QStringLiteral("/ToviFax/Download/update");
}

QString CUpdateList::ServerUrl()
{
    const QString preferences = QDir(AppDirs::dataDir()).filePath(QStringLiteral("Preferences.ini"));
    const QString url = CIniFileReader(preferences).ReadString(QStringLiteral("Update"), QStringLiteral("ServerUrl"), QString()).trimmed();
    return url.isEmpty() ? QStringLiteral("https://update.tovifax.example") : url;
}

QString CUpdateList::ListFilePath()
{
    return GetDataDir() + QStringLiteral("TempUpdate.xml");
}

QString CUpdateList::FileSha1Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    while (!file.atEnd()) {
        const QByteArray block = file.read(kHashBlock);
        if (block.isEmpty() && file.error() != QFile::NoError)
            return QString();
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool CUpdateList::IsSafeRelativeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')) || QDir::isAbsolutePath(name))
        return false;
    const QString clean = QDir::cleanPath(name);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) && clean != QLatin1String(".")
        && !CUpdateJournal::IsOwnName(clean);
}

bool CUpdateList::IsPlainFileName(const QString& name)
{
    // The log-on id rule is the rule of one plain path component.
    if (!IsSafeLoginID(name))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

void CUpdateList::SetDownloadModule(const QStringList& candidates)
{
    // The module already loaded stays loaded: what it handed out may still be in use.
    if (candidates.isEmpty())
        DownloadModule().reset();
    else
        DownloadModule() = std::make_unique<LazyLibrary>(candidates);
}

bool CUpdateList::FetchUpdateList(int timeoutMs)
{
    clear();
    m_hashes.clear();
    m_nTotal = 0;
    m_strMissingPart.clear();
    const WebGet get = DownloadFunction();
    if (!get) {
        m_strMissingPart = QString::fromLatin1(kDownloadModule);
        return false;
    }
    QDir().mkpath(GetDataDir());
    // A list that failed leaves no file behind, so nothing of it can be read.
    if (!get(m_strListUrl.toUtf8().constData(), QFile::encodeName(ListFilePath()).constData(), LIST_LIMIT, timeoutMs))
        return false;
    return ReadList(ListFilePath());
}

bool CUpdateList::ReadList(const QString& xmlPath)
{
    clear();
    m_hashes.clear();
    m_sizes.clear();
    m_refused.clear();
    m_repeated.clear();
    m_nTotal = 0;
    std::vector<ListItem> items;
    if (!ReadListItems(xmlPath, items))
        return false;
    QSet<QString> targets, downloads;
    const auto seen = [this](QSet<QString>& names, const QString& name) {
        if (name.isEmpty())
            return;
        if (names.contains(name)) {
            if (!m_repeated.contains(name))
                m_repeated << name;
        } else {
            names.insert(name);
        }
    };
    for (const ListItem& item : items) {
        QStringList originalNames, newNames;
        QString hashValue;
        qint64 size = 0;
        for (const auto& [name, text] : item) {
            if (name == "OriginalName")
                originalNames << text;
            else if (name == "NewName")
                newNames << text;
            else if (name == "FileSize")
                size = text.trimmed().toLongLong();
            else if (name == "HashValue")
                hashValue = text;
        }
        // Every name the item gives is checked before anything else is done with it, the
        // OriginalNames first, then the NewNames; the first unsafe one names the item left out.
        QString unsafeName = FirstUnsafe(originalNames, IsSafeRelativeName);
        if (unsafeName.isEmpty())
            unsafeName = FirstUnsafe(newNames, IsPlainFileName);
        if (!unsafeName.isEmpty()) {
            m_refused << unsafeName;
            continue;
        }
        const QString originalName = originalNames.value(originalNames.size() - 1);
        const QString newName = newNames.value(newNames.size() - 1);
        // "lib/a", "lib//a" and "./lib/a" are one file.
        seen(targets, originalName.isEmpty() ? QString() : QDir::cleanPath(originalName));
        seen(downloads, newName);
        if (hashValue.isEmpty() || originalName.isEmpty() || newName.isEmpty())
            continue;
        const QString localHash = FileSha1Hex(QDir(m_strLocalFolder).filePath(originalName));
        if (!localHash.isEmpty() && localHash == hashValue)
            continue;
        insert(newName, originalName);
        m_hashes.insert(newName, hashValue);
        m_sizes.insert(newName, size);
        // FileSize only feeds a progress bar: a sum past the range stops at its end instead of wrapping.
        if (qAddOverflow(m_nTotal, size, &m_nTotal))
            m_nTotal = size > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return true;
}

QStringList CUpdateList::NotInPlace() const
{
    QStringList names;
    for (auto entry = cbegin(); entry != cend(); ++entry) {
        if (FileSha1Hex(QDir(m_strLocalFolder).filePath(entry.value())) != m_hashes.value(entry.key()))
            names << entry.value();
    }
    return names;
}
