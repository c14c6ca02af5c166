// The demo server as started by hand: the port it takes and what it writes into the settings files
// it is given, so that a client started before a restart finds it again.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace {

class DemoProgramTest : public ::testing::Test {
protected:
    // Starts the server on the settings files and returns the port its first line names (0 when
    // it did not start).
    uint16_t Start(const QStringList& settings)
    {
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::SeparateChannels);
        m_server->start(QStringLiteral(DEMO_SERVER_PROGRAM), settings);
        if (!m_server->waitForStarted(30000))
            return 0;
        QByteArray out;
        while (!out.contains('\n') && m_server->waitForReadyRead(30000))
            out += m_server->readAllStandardOutput();
        const QByteArray prefix = "demo fax server on 127.0.0.1:";
        if (!out.startsWith(prefix))
            return 0;
        // The settings lines follow the port line; wait for the last of them.
        const QByteArray last = QFile::encodeName(settings.last()) + " now points the client here\n";
        while (!out.contains(last) && m_server->waitForReadyRead(30000))
            out += m_server->readAllStandardOutput();
        return uint16_t(out.mid(prefix.size(), out.indexOf(';') - prefix.size()).toUInt());
    }

    void Stop()
    {
        m_server->kill();
        m_server->waitForFinished(30000);
    }

    void TearDown() override
    {
        if (m_server)
            Stop();
    }

    void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
};

TEST_F(DemoProgramTest, StartedAgainItListensOnThePortTheClientsWerePointedAt)
{
    const QString first = m_dir.filePath(QStringLiteral("tf1/Preferences.ini"));
    const QString second = m_dir.filePath(QStringLiteral("tf2/Preferences.ini"));
    const uint16_t port = Start({first, second});
    ASSERT_NE(port, 0);
    const QByteArray pointed = "[Server]\nAddress=127.0.0.1\nTCPPort=" + QByteArray::number(port) + "\n";
    EXPECT_EQ(Read(first), pointed);
    EXPECT_EQ(Read(second), pointed);

    Stop();
    EXPECT_EQ(Start({first, second}), port);
    EXPECT_EQ(Read(first), pointed);
}

TEST_F(DemoProgramTest, ThePortIsTakenAgainOnlyWhenItIsFreeAndNamesThisMachine)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const QByteArray held = QByteArray::number(holder.serverPort());
    const QString settings = m_dir.filePath(QStringLiteral("Preferences.ini"));

    // The port named is busy: another one, and the file's other lines and keys stay as they stood.
    Write(settings, "[Options]\r\nLanguage=2\r\n[Server]\r\nAddress=127.0.0.1\r\nTCPPort=" + held + "\r\nUDPPort=9\r\n");
    uint16_t port = Start({settings});
    ASSERT_NE(port, 0);
    EXPECT_NE(QByteArray::number(port), held);
    EXPECT_EQ(Read(settings), "[Options]\nLanguage=2\n[Server]\nAddress=127.0.0.1\nTCPPort=" + QByteArray::number(port) + "\nUDPPort=9\n");
    Stop();

    // The port is free but the file named another machine: not taken from it.
    holder.close();
    Write(settings, "[Server]\nAddress=10.0.0.5\nTCPPort=" + held + "\n");
    port = Start({settings});
    ASSERT_NE(port, 0);
    EXPECT_NE(QByteArray::number(port), held);
    EXPECT_EQ(Read(settings), "[Server]\nAddress=127.0.0.1\nTCPPort=" + QByteArray::number(port) + "\n");
}

} // namespace
