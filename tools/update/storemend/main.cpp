// Storemend: started by Freshen after an update has been unpacked, before the client starts again.
// It prints nothing unless a user's database cannot be migrated, and ends with 0 either way: a
// failing database is migrated again by the client when that user logs on.
#include "QtTranslations.h"
#include "StoremendRun.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallQtTranslations();
    StoremendRun::MigrateAll(StoremendRun::UsersFolder(), stderr);
    return 0;
}
