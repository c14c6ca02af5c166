#include "CommonPaths.h"

#include "CommonFiles.h"

#include "AppDirs.h"
#include "PrivateDir.h"

#include <QDir>
#include <QFileInfo>

QString GetModuleDir()
{
    return AppDirs::programDir();
}

QString GetDataDir()
{
    return AppDirs::dataDir() + QStringLiteral("/Data/");
}

QString GetAdvDir()
{
    return GetDataDir() + QStringLiteral("Advertisement/");
}

QString GetTempDir()
{
    QString temp = QDir::tempPath();
    while (temp.size() > 1 && temp.endsWith(QLatin1Char('/')))
        temp.chop(1);
    return temp;
}

QString GetPrivateTempDir(QString* failed, QString* reason)
{
    const QString data = AppDirs::dataDir();
    const QString dir = data + QStringLiteral("/Temp");
    QString folder = dir, why;
    if (!data.isEmpty() && MakeDirPath(data, folder, why) && CreatePrivateDir(dir, &why))
        return dir;
    if (failed)
        *failed = folder;
    if (reason)
        *reason = why;
    return QString();
}

namespace {

QString& UsersDataFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void SetUsersDataFolder(const QString& folder)
{
    UsersDataFolder() = folder;
}

QString GetUsersDir()
{
    const QString& folder = UsersDataFolder();
    if (folder.isEmpty())
        return AppDirs::dataDir() + QStringLiteral("/Users/");
    // The setting ends with a separator; one typed into the file by hand may not.
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("Users/");
}

namespace {

bool EqualsIgnoringLatinCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); i++) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name of the user's folder: the log-on id, or the name of an existing folder that differs
// from it only in the case of the Latin letters, since the user table takes "Alice" and "alice"
// for one user (and so did the file system the data came from). A folder of exactly that name
// comes first; among several others, the first in name order.
QString UserFolderName(const QString& loginId)
{
    const QString usersDir = GetUsersDir();
    if (QFileInfo(usersDir + loginId).isDir())
        return loginId;
    const QStringList names = QDir(usersDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        if (EqualsIgnoringLatinCase(name, loginId))
            return name;
    return loginId;
}

// Every folder of a user is below the user folder: none for a log-on id that cannot name one.
QString InUserDir(const UserInfo_s& user, const QString& sub)
{
    const QString userDir = GetUserDir(user);
    return userDir.isEmpty() ? QString() : userDir + sub;
}

} // namespace

QString GetUserDir(const UserInfo_s& user)
{
    if (!IsSafeLoginID(user.LoginID))
        return QString();
    return GetUsersDir() + UserFolderName(user.LoginID) + QLatin1Char('/');
}

QString GetReceiveFilePath(const UserInfo_s& user, bool isFax)
{
    return InUserDir(user, isFax ? QStringLiteral("Fax/Receive/") : QStringLiteral("Record/Receive/"));
}

QString GetSendFilePath(const UserInfo_s& user, bool isFax)
{
    return InUserDir(user, isFax ? QStringLiteral("Fax/Send/") : QStringLiteral("Record/Send/"));
}

QString GetUserBadgesDir(const UserInfo_s& user)
{
    return InUserDir(user, QStringLiteral("Badges/"));
}

QString GetUserFootersDir(const UserInfo_s& user)
{
    return InUserDir(user, QStringLiteral("Footers/"));
}

QString GetUserCoversDir(const UserInfo_s& user)
{
    return InUserDir(user, QStringLiteral("Covers/"));
}

bool IsSafeLoginID(const QString& loginId)
{
    return IsPlainFileName(loginId);
}
