// single_instance_peer <folder> [arguments...]
// Starts as the client does on the data folder. First process: prints "first", waits for one
// message, prints it as "received:<text>" or "image-saved:<token>", exits 0.
// Later process: hands "arguments" over and exits 3 (handed over) or 4 (nobody answered); told
// that the first is ending, it waits until the first has given the lock up and goes on as the
// first (exits 7 when the lock cannot be taken at all). With the arguments "--image-saved <token>"
// it tells that a fax was saved instead, as the image editor does.
// single_instance_peer --hold <folder>
// First process that holds every command line back (as while its user logs on): prints "first"
// and runs until it is killed.
// single_instance_peer --churn <folder> <rounds> <marker>
// Tries to take the lock rounds times; each time it gets it, it makes the file marker (which must
// not exist: nobody else may hold the lock meanwhile), holds the lock a moment, removes the
// marker and gives the lock up. Prints "held:<times>" and exits 0, or exits 6 when the marker
// was there, that is when two processes held the lock at once.
#include "CSingleInstance.h"
#include "CommandLineOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

int Churn(const QString& folder, int rounds, const QByteArray& marker)
{
    int held = 0;
    for (int round = 0; round < rounds; ++round) {
        CSingleInstance instance(folder);
        if (!instance.TryAcquire())
            continue;
        ++held;
        const int fd = ::open(marker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::printf("two holders\n");
            return 6;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        ::unlink(marker.constData());
        instance.Release();
    }
    std::printf("held:%d\n", held);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--churn"))
        return Churn(args[2], args[3].toInt(), QFile::encodeName(args[4]));
    if (args.size() == 3 && args[1] == QLatin1String("--hold")) {
        CSingleInstance held(args[2]);
        held.Hold();
        if (!held.TryAcquire() || !held.Listen())
            return 5;
        std::printf("first\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (args.size() < 2)
        return 2;
    const QString folder = args[1];
    // As the client makes it: files named from this start's own folder.
    const QString cmdLine = CommandLineText(AbsoluteFileArguments(args.mid(2), QDir::currentPath()));
    if (args.size() == 4 && args[2] == QLatin1String("--image-saved"))
        return CSingleInstance::NotifyImageSaved(folder, args[3].toULongLong()) ? 3 : 4;
    CSingleInstance instance(folder);
    switch (instance.StartOrHandOver(cmdLine)) {
    case CSingleInstance::Start::First:
        break;
    case CSingleInstance::Start::HandedOver:
        return 3;
    case CSingleInstance::Start::Unanswered:
        return 4;
    case CSingleInstance::Start::NoLock:
        return 7;
    }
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
