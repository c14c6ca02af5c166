// tovifax_demo_server [Preferences.ini]
// The test fax server as a program to try the client against by hand: it listens on 127.0.0.1
// (a port the kernel picks, printed at start) and logs on the demo user "demo" with the password
// "demo"; another user is unknown, another password wrong. The first receive request (141) of a
// user is answered with three received faxes of one, two and three pages, each file sent in parts
// before its record; the user has them then, so a later request brings nothing. With a settings file
// given, its server address and port are set to this server's, so that the client's next start
// connects here. Ends with Ctrl+C.
#include "FaxPages.h"
#include "TestAccountMessages.h"
#include "TestFaxFiles.h"
#include "TestFaxServer.h"
#include "TestTagRecord.h"
#include "TestWireReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace {

const char* const kUser = "demo";
const char* const kPassword = "demo";

// The demo user's record with that password digest.
TestTagRecord DemoUser(const std::string& digest)
{
    return TestTagRecord()
        .Int(48, 1)
        .Text(49, kUser)
        .Text(50, digest)
        .Text(51, "Demo")
        .Text(54, "01088888888")
        .Text(59, "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29|30")
        .Int(76, 1);
}

TestFaxServer::Bytes LoginReply(const std::string& user, const std::string& digest)
{
    const std::string expected =
        QCryptographicHash::hash(QByteArray(kPassword), QCryptographicHash::Md5).toHex().toStdString();
    TestFaxServer::Bytes body;
    TestFaxServer::PutUInt32(body, 0x03070000);
    if (user != kUser) {
        body.push_back(2);
        return body;
    }
    if (digest != expected) {
        body.push_back(3);
        return body;
    }
    body.push_back(0);
    DemoUser(expected).AppendTo(body);
    TestFaxServer::PutUInt32(body, 0x03070000);
    return body;
}

// One received fax of `number` pages: its TIFF file as a header and 2,048-byte parts, then the
// record naming it.
void SendFax(TestFaxServer& server, int number)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fax.tif"));
    std::vector<QImage> pages;
    for (int page = 0; page < number; ++page)
        pages.push_back(FaxPages::MakePage(1728, 1100, number * 10 + page));
    if (!FaxPages::WriteTiff(path, pages))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const TestFaxServer::Bytes content(bytes.begin(), bytes.end());
    const TestFaxServer::Bytes hash = TestFaxFiles::Md5(content);

    server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(content.size()), "tif"));
    for (size_t offset = 0; offset < content.size(); offset += 2048) {
        const size_t size = std::min<size_t>(2048, content.size() - offset);
        const TestFaxServer::Bytes part(content.begin() + long(offset), content.begin() + long(offset + size));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, offset + size == content.size(), uint32_t(offset), part));
    }
    TestFaxServer::Bytes arrival = hash;
    // Plain ASCII: the client reads wire text in the code page of its locale, and ASCII reads the
    // same in every one of them (UTF-8 Chinese read as code page 936 or 1252 is garbled).
    const std::string title = "Demo fax " + std::to_string(number);
    const std::string day = "2026-01-0" + std::to_string(number);
    TestTagRecord()
        .Int(2, uint64_t(100 + number))
        .Text(4, "01")
        .Text(6, title)
        .Text(13, "0106666888" + std::to_string(number))
        .Text(17, day + " 09:28:40")   // sent
        .Text(18, day + " 09:30:00")   // received
        .Int(20, uint64_t(number))
        .Text(24, "06")
        .AppendTo(arrival);
    server.SendFrame(142, arrival);
}

// Points the client's settings file at this server, keeping its other lines.
bool PointSettingsHere(const QString& path, uint16_t port)
{
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    in.close();
    QStringList out;
    bool inServer = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            inServer = trimmed.compare(QLatin1String("[Server]"), Qt::CaseInsensitive) == 0;
        if (inServer)
            continue;
        if (!line.isEmpty())
            out.append(line);
    }
    out << QStringLiteral("[Server]") << QStringLiteral("Address=127.0.0.1") << QStringLiteral("TCPPort=%1").arg(port);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestFaxServer server;
    // The users (by id) whose faxes went out: a server hands each waiting fax over once.
    std::set<uint32_t> served;
    server.SetFrameHook([&served](TestFaxServer& s, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 141) {
            TestWireReader reader(frame.body);
            const uint32_t userId = reader.U32();
            if (!served.insert(userId).second) {
                std::printf("receive request of user %u: nothing new\n", unsigned(userId));
            } else {
                for (int number = 1; number <= 3; ++number)
                    SendFax(s, number);
                std::printf("receive request of user %u: three faxes sent\n", unsigned(userId));
            }
            std::fflush(stdout);
            return;
        }
        // Account changes are confirmed with what was sent; a registration of the demo user's name
        // is refused as taken.
        if (frame.opcode == 133) {
            const auto record = TestAccountMessages::DecodeUserRequest(frame.body);
            s.SendFrame(133, record ? TestAccountMessages::UserReply(0, &*record) : TestAccountMessages::UserReply(5, nullptr));
            std::printf("user information change: %s\n", record ? "confirmed" : "refused");
            std::fflush(stdout);
            return;
        }
        if (frame.opcode == 134) {
            const auto request = TestAccountMessages::DecodePasswordRequest(frame.body);
            const TestTagRecord user = DemoUser(request ? request->digest : std::string());
            s.SendFrame(134, request ? TestAccountMessages::UserReply(0, &user) : TestAccountMessages::UserReply(6, nullptr));
            std::printf("password change: %s (this run only)\n", request ? "confirmed" : "refused");
            std::fflush(stdout);
            return;
        }
        if (frame.opcode == 162) {
            const auto record = TestAccountMessages::DecodeUserRequest(frame.body);
            const TestTagRecord::Tag* name = record ? record->Find(49) : nullptr;
            const bool taken = !name || name->text == kUser;
            s.SendFrame(162, TestAccountMessages::RegisterReply(taken ? 9 : 0));
            std::printf("registration: %s\n", taken ? "refused" : "confirmed");
            std::fflush(stdout);
            return;
        }
        if (frame.opcode != 129)
            return;
        TestWireReader reader(frame.body);
        reader.Tag();      // client version
        reader.U16();      // count
        const std::string user = reader.String();
        const std::string digest = reader.String();
        s.SendFrame(130, LoginReply(user, digest));
        std::printf("log-on of \"%s\": %s\n", user.c_str(), user == kUser ? "answered" : "unknown user");
        std::fflush(stdout);
    });
    std::printf("test fax server on 127.0.0.1:%u; user \"%s\", password \"%s\"\n", unsigned(server.Port()), kUser,
                kPassword);
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        if (!PointSettingsHere(path, server.Port())) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        std::printf("%s now points the client here\n", argv[1]);
    }
    std::fflush(stdout);
    return app.exec();
}
