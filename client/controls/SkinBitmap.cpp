#include "SkinBitmap.h"
#include <QFile>
#include <QImageReader>

void InitSkinResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    Q_UNUSED(registered);
}

QPixmap LoadSkinBitmap(int id, const QString& folder)
{
    InitSkinResources();
    const QString base = (folder.isEmpty() ? QStringLiteral(":/bitmaps") : folder) + QLatin1Char('/') + QString::number(id);
    for (const char* format : {"bmp", "png"}) {
        const QString path = base + QLatin1Char('.') + QLatin1String(format);
        if (QFile::exists(path)) {
            // Read by the format its name gives: left to guess, Qt would load every image plugin
            // (and the codec libraries under them) to ask each whether it reads the file.
            QImageReader reader(path, format);
            reader.setAutoDetectImageFormat(false);
            return QPixmap::fromImage(reader.read());
        }
    }
    return QPixmap();
}
