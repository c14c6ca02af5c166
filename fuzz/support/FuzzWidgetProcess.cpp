#include "FuzzWidgetProcess.h"

#include "MsgBox.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {

int g_shownBoxes = 0;

} // namespace

// The system's font configuration library keeps a cache of its own that it never frees; it is
// made once, while the first window is laid out, and is no finding of the code fuzzed here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

QString StartWidgetFuzzProcess(int* argc, char*** argv)
{
    static QTemporaryDir home;
    qputenv("TOVIFAX_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) {
        ++g_shownBoxes;
        return IDOK;
    });
    return home.path();
}

int TakeShownBoxes()
{
    const int shown = g_shownBoxes;
    g_shownBoxes = 0;
    return shown;
}
