// tovifax_demo_server [Preferences.ini ...]
// A small fax server to try the client against by hand (DemoFaxOffice tells what it answers): it
// listens on 127.0.0.1, serves several clients at once and prints one line per request it handles.
// Users "demo" and "demo2", each with its log-on id as password. In each settings file given (one
// per data folder of a client), the server address and port are set to this server's, so that the
// client's next start connects here. The port is the one the first settings file already names
// for 127.0.0.1 while it is free, so that clients still running from before a restart reconnect by
// themselves; otherwise one the kernel picks (printed at start). Its faxes, their flows and the
// messages waiting for users are kept in "tovifax_demo_server.state" beside the first settings
// file given, and taken up at the next start with that file (DemoFaxOffice); without one, for the
// run only, as its start says. Ends with Ctrl+C.
#include "CheckedSaveFile.h"
#include "DemoFaxOffice.h"
#include "DemoListener.h"
#include "IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace {

const QString kServer = QStringLiteral("Server");
const QString kLoopback = QStringLiteral("127.0.0.1");

QByteArray ReadSettings(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The port the settings file points its client at when that is this machine; 0 when none.
uint16_t PortNamedIn(const QString& path)
{
    const QByteArray settings = ReadSettings(path);
    const std::optional<QString> address = IniText::FindProfileValue(settings, kServer, QStringLiteral("Address"));
    const std::optional<QString> port = IniText::FindProfileValue(settings, kServer, QStringLiteral("TCPPort"));
    if (!address || *address != kLoopback || !port)
        return 0;
    bool ok = false;
    const uint value = port->toUInt(&ok);
    return ok && value <= 65535 ? uint16_t(value) : 0;
}

// Points the client's settings file at this server, keeping its other lines.
bool PointSettingsHere(const QString& path, uint16_t port, QString* reason)
{
    // A fresh data folder is made, as the client would make it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray settings = IniText::PutProfileValues(
        ReadSettings(path), {{kServer, QStringLiteral("Address"), kLoopback}, {kServer, QStringLiteral("TCPPort"), QString::number(port)}});
    return WriteFileWhole(path, settings, reason);
}

} // namespace

int main(int argc, char** argv)
{
    // The seal, cover and template pictures are drawn with fonts, which need a GUI application;
    // no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The office is made once the port and the settings are printed, so that the port stays the
    // first line; the event loop, which hands it the first request, runs after that.
    DemoFaxOffice* office = nullptr;
    DemoListener server([&office](int connection, uint8_t opcode,
                                  const TestFaxServer::Bytes& body) { office->OnFrame(connection, opcode, body); },
                        [&office](int connection) { office->OnDrop(connection); },
                        [&office](int connection) { office->OnWritten(connection); });
    const uint16_t earlier = argc > 1 ? PortNamedIn(QString::fromLocal8Bit(argv[1])) : 0;
    if (!(earlier != 0 && server.Listen(earlier)) && !server.Listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("demo fax server on 127.0.0.1:%u; users \"demo\" (password \"demo\") and \"demo2\" (password \"demo2\"); "
                "seal password \"demo\"\n",
                unsigned(server.Port()));
    for (int arg = 1; arg < argc; ++arg) {
        QString reason;
        if (!PointSettingsHere(QString::fromLocal8Bit(argv[arg]), server.Port(), &reason)) {
            std::fprintf(stderr, "cannot write %s: %s\n", argv[arg], qPrintable(reason));
            return 1;
        }
        std::printf("%s now points the client here\n", argv[arg]);
    }
    // The state goes with the clients it served: beside the first settings file.
    QString statePath;
    if (argc > 1)
        statePath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteDir().filePath(QStringLiteral("tovifax_demo_server.state"));
    std::fflush(stdout);
    DemoFaxOffice demoOffice(
        [&server](int connection, uint8_t opcode, const TestFaxServer::Bytes& body) {
            return server.Send(connection, opcode, body);
        },
        [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        },
        std::chrono::milliseconds(1500), statePath);
    office = &demoOffice;
    return app.exec();
}
