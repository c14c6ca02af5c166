/*
 * Joins a temporary program folder to a local web server, so that a test can run an update against
 * both and inspect what it left. SetUp has to run first, since it makes the key pair whose private
 * half tests pass to Publish. Sha1 and ListXml build the list, Deflated makes the bodies for
 * Offer, and ProgramFile, Downloads and FileRequests show the outcome.
 */
#include "UpdaterFixture.h"

#include "CommonPaths.h"
#include "UpdateSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

void UpdaterFixture::SetUp()
{
    ASSERT_TRUE(m_programDir.isValid());
    m_keys = UpdateSigner::GenerateKeyPair();
    ASSERT_TRUE(UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(m_programDir.path()), m_keys.publicKey, true));
}

void UpdaterFixture::WriteProgramFile(const char* name, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(Program(name)).absolutePath());
    QFile file(Program(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray UpdaterFixture::ProgramFile(const char* name) const
{
    QFile file(Program(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void UpdaterFixture::Publish(const QByteArray& xml, const QByteArray& privateKey)
{
    m_server.SetRoute("/ToviFax/Download/Update/update.xml", {200, xml});
    m_server.SetRoute("/ToviFax/Download/Update/update.xml.sig", {200, UpdateSigner::MakeTrailer(xml, privateKey)});
}

void UpdaterFixture::Offer(const QByteArray& newName, const QByteArray& body, TestHttpServer::Route route)
{
    route.body = body;
    m_server.SetRoute("/ToviFax/Download/update/" + newName, route);
}

QStringList UpdaterFixture::Downloads() const
{
    // The filter matches the text anywhere in a name, so a leftover job.zip counts as well as
    // tool.z.
    return QDir(GetDataDir()).entryList(QDir::Files).filter(QStringLiteral(".z"));
}

QList<QByteArray> UpdaterFixture::FileRequests() const
{
    QList<QByteArray> files;
    // The prefix is 25 characters long, so "/ToviFax/Download/update/tool.z" gives "tool.z".
    for (const QByteArray& path : m_server.Paths())
        if (path.startsWith("/ToviFax/Download/update/") && !files.contains(path.mid(25)))
            files << path.mid(25);
    std::sort(files.begin(), files.end());
    return files;
}

QByteArray UpdaterFixture::Sha1(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
}

QByteArray UpdaterFixture::Deflated(const QByteArray& content)
{
    // qCompress puts a four-byte length before the zlib stream; mid(4) drops it.
    return qCompress(content).mid(4);
}

QByteArray UpdaterFixture::ListXml(const std::vector<ListEntry>& entries)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<UpdateList>\n";
    // Texts go in unescaped, so a name holding & or < would break the XML.
    for (const ListEntry& e : entries)
        xml += "  <File><OriginalName>" + e.original + "</OriginalName><NewName>" + e.newName + "</NewName><FileSize>" +
               QByteArray::number(e.size) + "</FileSize><HashValue>" + e.hash + "</HashValue><Version>2</Version></File>\n";
    return xml + "</UpdateList>\n";
}
