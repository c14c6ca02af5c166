// single_instance_peer <key> [arguments...]
// First process: prints "first", waits for one hand-over, prints it as "received:<text>", exits 0.
// Later process: hands "arguments" over and exits 3 (handed over) or 4 (nobody listening).
#include "CSingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    const QString key = args[1];
    const QString cmdLine = CommandLineText(args.mid(2));
    CSingleInstance instance(key);
    if (!instance.TryAcquire())
        return CSingleInstance::ForwardCommandLine(key, cmdLine) ? 3 : 4;
    if (!instance.Listen())
        return 5;
    QObject::connect(&instance, &CSingleInstance::CommandLineReceived, [&app](const QString& received) {
        std::printf("received:%s\n", received.toUtf8().constData());
        std::fflush(stdout);
        app.quit();
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
