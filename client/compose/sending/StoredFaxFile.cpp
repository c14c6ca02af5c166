/*
 * Copies a fax or voice file into the user's send folder: a fresh name is reserved, a .part file
 * beside it is filled and enciphered, and a rename moves it over the reserved one. A failure after
 * the name is taken removes both files. The caller's isAudio and the new path are set only once
 * everything succeeded.
 */
#include "StoredFaxFile.h"

#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CServer.h"
#include "FaxMail.h"
#include "StoredCipher.h"
#include "SystemReason.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool StoreFaxFile(const QString& source, QString& stored, bool& isAudio, QString* reason)
{
    stored.clear();
    if (source.isEmpty())
        return true;
    QString why;
    // Must be called right after the failing call, before another one can overwrite errno.
    const auto systemReason = [] { return SystemReason(errno); };
    const auto refuse = [&why, reason] {
        if (reason)
            *reason = why;
        return false;
    };
    const bool audio = IsWaveAudioFile(source);
    const UserInfo_s user = CServer::GetUserInfo();
    QString folder = GetSendFilePath(user, !audio);
    if (folder.isEmpty())
        return refuse();
    CreateDirs(folder);
    // The fresh name is taken first, so no other file can get it; the plain bytes live only in
    // the file beside it, which takes the name once enciphered.
    const QString target = CreateTimeStampFileIn(folder, audio ? QStringLiteral(".wav") : QStringLiteral(".tif"));
    if (target.isEmpty()) {
        why = systemReason();
        return refuse();
    }
    const QString part = target + QStringLiteral(".part");
    // The chain stops at the first failure, so the file is limited to its owner before it is
    // enciphered.
    bool done = CopyFileData(part, source, &why)
                && QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                && EncryptFile(part, user.LoginID, &why);
    // The reserved file already exists, and std::rename replaces it on POSIX, where QFile::rename
    // would refuse.
    if (done && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        why = systemReason();
        done = false;
    }
    if (!done) {
        QFile::remove(part);
        QFile::remove(target);
        return refuse();
    }
    isAudio = audio;
    stored = target;
    return true;
}
