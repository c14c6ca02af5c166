// Every test process runs against its own empty data folder, so no test sees another's files,
// and with a Qt application object, so that event loops, timers and sockets work. Widget tests
// get a QApplication (under the offscreen platform), the others a core application.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef TOVIFAX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer. Its image conversions, scaling and painting of pages this
// size run on Qt's own thread pool, and its network and file-dialog helpers on threads of their
// own, all handing work over through futex-based locks that ThreadSanitizer cannot see; the
// memory those threads allocate, copy and free would be reported as races between Qt's own
// threads. Only accesses made by instrumented code (ours) are judged.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("TOVIFAX_HOME", home.path().toUtf8());
    // Test discovery at build time runs the program outside CTest's environment, so widget tests
    // pick the display-less platform themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
