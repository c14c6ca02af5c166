// Updater: the client starts it from its own folder while it exits after the online update; it
// starts nothing itself.
#include "CUpdaterDlg.h"
#include "CommonPaths.h"
#include "QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslations();
    CUpdaterDlg dialog(GetModuleDir());
    dialog.exec();
    return 0;
}
