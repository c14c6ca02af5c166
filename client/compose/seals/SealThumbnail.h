#pragma once
// The 128 x 128 pictures by which the seal lists show seals: the whole picture stretched into the
// square, its white showing the list's background.
#include <QIcon>
#include <QString>

class QWidget;

inline constexpr int kSealThumbnailSize = 128;

// The thumbnail of a picture file; null when the file does not load as a picture.
QIcon MakeSealThumbnail(const QString& picturePath);
// The thumbnail of a seal file's picture, taken out into the private temporary folder and removed
// again at once; null when the seal file cannot be read.
QIcon MakeSealFileThumbnail(const QString& sealFile);
// A list that shows its items as thumbnails, several selectable at once (the seal lists).
QWidget* NewSealIconList(QWidget* parent);
