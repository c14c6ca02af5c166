#include "StoremendRun.h"

#include "CDaoDatabase.h"
#include "CDaoException.h"
#include "CIniFileReader.h"
#include "CommonPaths.h"
#include "DaoSettings.h"
#include "DBSchema.h"
#include "StoremendStringTable.h"
#include "SystemReason.h"
#include "UpdateSettings.h"

#include <QDir>
#include <QFileInfo>

namespace StoremendRun {

namespace {

constexpr unsigned int kCannotMigrate = 101;

// One user's file: all four passes or none of them.
bool MigrateFile(const QString& path, const QByteArray& password, std::FILE* errors)
{
    CDaoDatabase db;
    try {
        db.Open(path, password);
        db.BeginTrans();
        DBSchema::RunMigrations(db);
        db.CommitTrans();
        db.Close();
        return true;
    } catch (const CDaoException& e) {
        // The engine's refusal in the user's words follows the sentence, in brackets.
        const QString line = StoremendStringTable().text(kCannotMigrate).replace(QLatin1String("%s"), QDir::toNativeSeparators(path))
            + QStringLiteral("（") + DatabaseReason(e.m_nRetCode, e.m_nSystemError) + QStringLiteral("）");
        std::fprintf(errors, "%s\n", qUtf8Printable(line));
        try {
            if (db.IsOpen())
                db.Rollback();
        } catch (const CDaoException&) {
            // the engine has rolled back already
        }
        db.Close();
        return false;
    }
}

} // namespace

QString UsersFolder()
{
    // The client's own rule (its settings' data folder, else the data folder), from the same key.
    SetUsersDataFolder(CIniFileReader(UpdateSettings::PreferencesPath()).ReadString(QStringLiteral("Fax"), QStringLiteral("DBFolder"), QString()));
    return GetUsersDir();
}

int MigrateAll(const QString& usersFolder, std::FILE* errors)
{
    const QByteArray password = DaoSettings::DatabasePassword();
    int failed = 0;
    const QStringList users = QDir(usersFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& user : users) {
        const QString path = QDir(usersFolder).filePath(user + QStringLiteral("/user.kq"));
        if (!QFileInfo(path).isFile())
            continue;
        if (!MigrateFile(path, password, errors))
            failed++;
    }
    return failed;
}

} // namespace StoremendRun
