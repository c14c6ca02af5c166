#include "BenchHome.h"

BenchHome::BenchHome()
{
    qputenv("TOVIFAX_HOME", m_dir.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
