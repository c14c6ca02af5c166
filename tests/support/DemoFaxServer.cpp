// tovifax_demo_server [Preferences.ini ...]
// A small fax server to try the client against by hand (DemoFaxOffice tells what it answers): it
// listens on 127.0.0.1 (a port the kernel picks, printed at start), serves several clients at once
// and prints one line per request it handles. Users "demo" and "demo2", each with its log-on id as
// password. In each settings file given (one per data folder of a client), the server address and
// port are set to this server's, so that the client's next start connects here. Its faxes, their
// flows and the messages waiting for users are kept in "tovifax_demo_server.state" beside the first
// settings file given, and taken up at the next start with that file (DemoFaxOffice); without one,
// for the run only, as its start says. Ends with Ctrl+C.
#include "DemoFaxOffice.h"
#include "DemoListener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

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
    // A fresh data folder is made, as the client would make it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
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
                        [&office](int connection) { office->OnDrop(connection); });
    if (!server.Listen()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::printf("demo fax server on 127.0.0.1:%u; users \"demo\" (password \"demo\") and \"demo2\" (password \"demo2\"); "
                "seal password \"demo\"\n",
                unsigned(server.Port()));
    for (int arg = 1; arg < argc; ++arg) {
        if (!PointSettingsHere(QString::fromLocal8Bit(argv[arg]), server.Port())) {
            std::fprintf(stderr, "cannot write %s\n", argv[arg]);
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
        [&server](int connection, uint8_t opcode, const TestFaxServer::Bytes& body) { server.Send(connection, opcode, body); },
        [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        },
        std::chrono::milliseconds(1500), statePath);
    office = &demoOffice;
    return app.exec();
}
