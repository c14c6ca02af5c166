#include "CUpdateList.h"

#include "AppDirs.h"
#include "CIniFileReader.h"
#include "CommonPaths.h"
#include "LazyLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <tinyxml2.h>

#include <limits>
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

// The body at url, fetched by the download module (loaded at the first fetch); false when the
// module cannot be had, the address is no web address or the server did not answer with success.
bool WebGet(const QString& url, int timeoutMs, QByteArray& body)
{
    using Body = void (*)(void*, const char*, long long);
    using Get = int (*)(const char*, int, Body, void*);
    static LazyLibrary module(LazyLibrary::ModuleCandidates(QStringLiteral("tovifax_webget.so")));
    const auto get = reinterpret_cast<Get>(module.Resolve("TovifaxWebGet"));
    if (!get)
        return false;
    const Body take = [](void* context, const char* bytes, long long size) {
        *static_cast<QByteArray*>(context) = QByteArray(bytes, qsizetype(size));
    };
    body.clear();
    return get(url.toUtf8().constData(), timeoutMs, take, &body) != 0;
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
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../")) && clean != QLatin1String(".");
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

bool CUpdateList::FetchUpdateList(int timeoutMs)
{
    clear();
    m_hashes.clear();
    m_nTotal = 0;
    QByteArray body;
    if (!WebGet(m_strListUrl, timeoutMs, body))
        return false;
    QDir().mkpath(GetDataDir());
    QSaveFile file(ListFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        return false;
    return ReadList(ListFilePath());
}

bool CUpdateList::ReadList(const QString& xmlPath)
{
    clear();
    m_hashes.clear();
    m_sizes.clear();
    m_refused.clear();
    m_nTotal = 0;
    std::vector<ListItem> items;
    if (!ReadListItems(xmlPath, items))
        return false;
    for (const ListItem& item : items) {
        QString originalName, newName, hashValue, localHash, unsafeName;
        qint64 size = 0;
        for (const auto& [name, text] : item) {
            if (name == "OriginalName") {
                originalName = text;
                // A name that leaves the program folder is never compared, so never fetched.
                if (IsSafeRelativeName(originalName)) {
                    localHash = FileSha1Hex(QDir(m_strLocalFolder).filePath(originalName));
                    unsafeName.clear();
                } else {
                    unsafeName = originalName;
                    originalName.clear();
                    localHash.clear();
                }
            } else if (name == "NewName") {
                newName = text;
            } else if (name == "FileSize") {
                size = text.trimmed().toLongLong();
            } else if (name == "HashValue") {
                hashValue = text;
            }
        }
        if (hashValue.isEmpty())
            continue;
        if (unsafeName.isEmpty() && !newName.isEmpty() && !IsPlainFileName(newName))
            unsafeName = newName;
        if (!unsafeName.isEmpty()) {
            m_refused << unsafeName;
            continue;
        }
        if (originalName.isEmpty() || newName.isEmpty())
            continue;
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
