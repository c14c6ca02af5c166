#pragma once
// A program folder of its own for each Updater test, with the publisher's key made at run time
// and pinned read-only in it, and the update web server on loopback that publishes signed lists
// and the compressed files they name.
#include "TestHttpServer.h"
#include "UpdateSigner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class UpdaterFixture : public ::testing::Test {
protected:
    struct ListEntry {
        QByteArray original;
        QByteArray newName;
        QByteArray hash;
        qint64 size = 0;
    };

    void SetUp() override;

    QString Program(const char* name) const { return m_programDir.filePath(QLatin1String(name)); }
    void WriteProgramFile(const char* name, const QByteArray& content);
    // The file's bytes, or "<missing>".
    QByteArray ProgramFile(const char* name) const;
    // The list and its signature on the server.
    void Publish(const QByteArray& xml, const QByteArray& privateKey);
    void Offer(const QByteArray& newName, const QByteArray& body, TestHttpServer::Route route = {});
    // Downloads left in the data folder.
    QStringList Downloads() const;
    // The files asked for, each once, in name order (a web client may send a request again on a
    // new connection when the server closed the first one).
    QList<QByteArray> FileRequests() const;

    static QByteArray Sha1(const QByteArray& content);
    // One zlib stream (RFC 1950) of the content.
    static QByteArray Deflated(const QByteArray& content);
    static QByteArray ListXml(const std::vector<ListEntry>& entries);

    QTemporaryDir m_programDir;
    UpdateSigner::KeyPair m_keys;
    TestHttpServer m_server{404, "no such file"};
};
