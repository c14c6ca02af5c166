#include "BenchHome.h"

#include "LazyLibrary.h"

BenchHome::BenchHome()
{
    qputenv("TOVIFAX_HOME", m_dir.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Run from the build tree: the program's modules are in the build's module folder.
    LazyLibrary::SetModuleFolder(QStringLiteral(TOVIFAX_BUILT_MODULES));
}
