#include "CommonPaths.h"

#include "AppDirs.h"

#include <QDir>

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

QString GetUsersDir()
{
    return AppDirs::dataDir() + QStringLiteral("/Users/");
}

QString GetUserDir(const UserInfo_s& user)
{
    return GetUsersDir() + user.LoginID + QLatin1Char('/');
}

QString GetReceiveFilePath(const UserInfo_s& user, bool isFax)
{
    return GetUserDir(user) + (isFax ? QStringLiteral("Fax/Receive/") : QStringLiteral("Record/Receive/"));
}

QString GetSendFilePath(const UserInfo_s& user, bool isFax)
{
    return GetUserDir(user) + (isFax ? QStringLiteral("Fax/Send/") : QStringLiteral("Record/Send/"));
}

QString GetUserBadgesDir(const UserInfo_s& user)
{
    return GetUserDir(user) + QStringLiteral("Badges/");
}

QString GetUserFootersDir(const UserInfo_s& user)
{
    return GetUserDir(user) + QStringLiteral("Footers/");
}

QString GetUserCoversDir(const UserInfo_s& user)
{
    return GetUserDir(user) + QStringLiteral("Covers/");
}

bool IsSafeLoginID(const QString& loginId)
{
    if (loginId.isEmpty() || loginId == QLatin1String(".") || loginId == QLatin1String(".."))
        return false;
    for (const QChar c : loginId)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0)
            return false;
    return loginId.toUtf8().size() <= 255;
}
