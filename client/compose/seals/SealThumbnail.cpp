#include "SealThumbnail.h"

#include "CxImage.h"
#include "ShellCipher.h"

#include <QBitmap>
#include <QFile>
#include <QPixmap>

QIcon MakeSealThumbnail(const QString& picturePath)
{
    CxImage picture;
    if (picturePath.isEmpty() || !picture.Load(picturePath))
        return QIcon();
    QPixmap thumbnail = QPixmap::fromImage(picture.MakeBitmap().scaled(kSealThumbnailSize, kSealThumbnailSize,
                                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    thumbnail.setMask(thumbnail.createMaskFromColor(Qt::white));
    return QIcon(thumbnail);
}

QIcon MakeSealFileThumbnail(const QString& sealFile)
{
    QString password;
    const QString picture = ExtractBadgeImage(sealFile, password);
    if (picture.isEmpty())
        return QIcon();
    const QIcon icon = MakeSealThumbnail(picture);
    QFile::remove(picture);
    return icon;
}
