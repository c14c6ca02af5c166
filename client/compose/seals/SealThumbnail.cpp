/*
 * Turns seal pictures into list icons: a seal file is first extracted to a picture, which then
 * takes the same path as a plain picture file, and a failure on either path ends in a null icon.
 */
#include "SealThumbnail.h"

#include "CxImage.h"
#include "ShellCipher.h"

#include <QBitmap>
#include <QFile>
#include <QListWidget>
#include <QPixmap>

QIcon MakeSealThumbnail(const QString& picturePath)
{
    CxImage picture;
    if (picturePath.isEmpty() || !picture.Load(picturePath))
        return QIcon();
    QPixmap thumbnail = QPixmap::fromImage(picture.MakeBitmap().scaled(kSealThumbnailSize, kSealThumbnailSize,
                                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // The mask is made after scaling so that it has the thumbnail's size. Only pure white turns
    // transparent; edge pixels that smoothing blended to near-white stay opaque.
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
    // The icon holds its own pixels by now, so the extracted picture goes whether it loaded or
    // not.
    QFile::remove(picture);
    return icon;
}

QWidget* NewSealIconList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kSealThumbnailSize, kSealThumbnailSize));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setWrapping(true);
    list->setFlow(QListView::LeftToRight);
    list->setSpacing(4);
    return list;
}
