#include "SkinBitmap.h"
#include <QFile>

QPixmap LoadSkinBitmap(int id, const QString& folder)
{
    // The resources live in the control library; a static library must ask for them by name.
    static const bool registered = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    Q_UNUSED(registered);
    const QString base = (folder.isEmpty() ? QStringLiteral(":/bitmaps") : folder) + QLatin1Char('/') + QString::number(id);
    for (const char* ext : {".bmp", ".png"}) {
        const QString path = base + QLatin1String(ext);
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}
