// What the thread checker's suppressions (cmake/tsan.supp) let through of a function posted to an
// object of another thread through Qt's event queue. Run with "captured": the function reads on
// the other thread the text it captured, which Qt ordered after the posting through futexes the
// checker cannot see; no report may stand. Run with "owned": the function owns an object whose
// destructor, run on the other thread as Qt drops the function, writes a number the main thread
// writes too, with nothing ordering the two; that race is the program's own and must be reported.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int g_total = 0;
// Released on the other thread once the function has run ("captured") or once what it owns is
// gone ("owned"), so that the main thread's access comes after the other thread's with no order
// the checker knows of. A wait that spins would fill the main thread's history, and the checker
// could then no longer name where the posting happened.
QSemaphore g_done;
// Holds the other thread until the posting has returned: Qt drops the function on whichever
// thread lets it go last, and it must be the other one.
QSemaphore g_gate;

struct Tally {
    ~Tally()
    {
        g_total += 1;
        g_done.release();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool owned = argc > 1 && std::strcmp(argv[1], "owned") == 0;
    QThread worker;
    worker.start();
    QObject target;
    target.moveToThread(&worker);
    QMetaObject::invokeMethod(&target, [] { g_gate.acquire(); }, Qt::QueuedConnection);
    if (owned) {
        auto tally = std::make_unique<Tally>();
        QMetaObject::invokeMethod(&target, [tally = std::move(tally)] {}, Qt::QueuedConnection);
        g_gate.release();
        g_done.acquire();
        g_total += 10;
    } else {
        const QString text = QStringLiteral("posted %1").arg(argc);
        QMetaObject::invokeMethod(&target, [text] {
            std::printf("%d\n", int(text.size()));
            g_done.release();
        }, Qt::QueuedConnection);
        g_gate.release();
        g_done.acquire();
    }
    worker.quit();
    worker.wait();
    std::printf("%d\n", g_total);
    return 0;
}
