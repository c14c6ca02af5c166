#include "SkinBitmap.h"
#include <QFile>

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
    for (const char* ext : {".bmp", ".png"}) {
        const QString path = base + QLatin1String(ext);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}
