#include "StoredFaxFile.h"

#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "FaxMail.h"
#include "StoredCipher.h"

#include <QFile>

#include <cstdio>

bool StoreFaxFile(const QString& source, QString& stored, bool& isAudio)
{
    stored.clear();
    if (source.isEmpty())
        return true;
    const bool audio = IsWaveAudioFile(source);
    const UserInfo_s user = CServer::GetUserInfo();
    QString folder = GetSendFilePath(user, !audio);
    if (folder.isEmpty())
        return false;
    CreateDirs(folder);
    // The fresh name is taken first, so no other file can get it; the plain bytes live only in
    // the file beside it, which takes the name once enciphered.
    const QString target = CreateTimeStampFileIn(folder, audio ? QStringLiteral(".wav") : QStringLiteral(".tif"));
    if (target.isEmpty())
        return false;
    const QString part = target + QStringLiteral(".part");
    const bool done = CopyFileData(part, source)
                      && QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                      && EncryptFile(part, user.LoginID)
                      && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
    if (!done) {
        QFile::remove(part);
        QFile::remove(target);
        return false;
    }
    isAudio = audio;
    stored = target;
    return true;
}
