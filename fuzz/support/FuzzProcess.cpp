/*
 * Points TOVIFAX_HOME at a temporary folder before creating the application object.
 */
#include "FuzzProcess.h"

#include "MsgBox.h"

#include <QCoreApplication>
#include <QTemporaryDir>

QString StartFuzzProcess(int* argc, char*** argv)
{
    // Statics are destroyed in reverse order, so the folder outlives app.
    static QTemporaryDir home;
    qputenv("TOVIFAX_HOME", home.path().toUtf8());
    static QCoreApplication app(*argc, *argv);
    MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDOK; });
    return home.path();
}
