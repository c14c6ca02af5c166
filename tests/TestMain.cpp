// Every test runs against its own empty folders, so no test sees another's files nor touches the
// user's real ones, and with a Qt application object, so that event loops, timers and sockets
// work. Widget tests get a QApplication (under the offscreen platform), the others a core
// application.
#include "TestState.h"

#include "FullDisk.h"
#include "LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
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

namespace {

std::vector<std::function<void()>>& Resets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

// Fresh folders before each test; after it, the process-wide state reset and the folders removed.
class TestFolders : public ::testing::EmptyTestEventListener {
public:
    // Also run once before the program's first test, so that nothing done outside a test (test
    // discovery, static objects) reaches the user's folders either.
    bool Make()
    {
        m_root = std::make_unique<QTemporaryDir>();
        if (!m_root->isValid())
            return false;
        const QString root = m_root->path();
        struct Folder {
            const char* variable;
            const char* name;
        };
        for (const Folder& folder : {Folder{"TOVIFAX_HOME", "home"}, Folder{"XDG_CONFIG_HOME", "config"},
                                     Folder{"XDG_RUNTIME_DIR", "runtime"}, Folder{"XDG_CACHE_HOME", "cache"},
                                     Folder{"XDG_DATA_HOME", "data"}, Folder{"TOVIFAX_SYSCONFDIR", "sysconf"}}) {
            const QString path = root + QLatin1Char('/') + QLatin1String(folder.name);
            if (!QDir().mkpath(path)
                || !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
                return false;
            qputenv(folder.variable, QFile::encodeName(path));
        }
        // The settings' user folder is read from the environment only once per process.
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, root + QStringLiteral("/config"));
        return true;
    }

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        if (!Make())
            ADD_FAILURE() << "the test's own folders cannot be made";
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (const std::function<void()>& reset : Resets())
            reset();
        m_root.reset();
    }

    std::unique_ptr<QTemporaryDir> m_root;
};

} // namespace

void AddTestStateReset(std::function<void()> reset)
{
    Resets().push_back(std::move(reset));
}

int main(int argc, char** argv)
{
    // Before any thread exists: a full disk's filesystem is mounted in this process alone.
    EnterPrivateMounts();
    auto* folders = new TestFolders;
    if (!folders->Make())
        return 2;
    // Test discovery at build time runs the program outside CTest's environment, so widget tests
    // pick the display-less platform themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    // A test program has no modules beside it: it takes the build's (a test that wants none
    // names another folder itself).
    LazyLibrary::SetModuleFolder(QStringLiteral(TOVIFAX_BUILT_MODULES));
    ::testing::InitGoogleTest(&argc, argv);
    // gtest owns the listener from here.
    ::testing::UnitTest::GetInstance()->listeners().Append(folders);
    return RUN_ALL_TESTS();
}
