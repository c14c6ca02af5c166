// single_instance_peer <key> [arguments...]
// First process: prints "first", waits for one message, prints it as "received:<text>" or
// "image-saved:<token>", exits 0.
// Later process: hands "arguments" over and exits 3 (handed over) or 4 (nobody listening); with
// the arguments "--image-saved <token>" it tells that a fax was saved instead, as the image editor
// does.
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
    if (args.size() == 4 && args[2] == QLatin1String("--image-saved"))
        return CSingleInstance::NotifyImageSaved(key, args[3].toULongLong()) ? 3 : 4;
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
    QObject::connect(&instance, &CSingleInstance::ImageSaved, [&app](quint64 token) {
        std::printf("image-saved:%llu\n", static_cast<unsigned long long>(token));
        std::fflush(stdout);
        app.quit();
    });
    std::printf("first\n");
    std::fflush(stdout);
    return app.exec();
}
