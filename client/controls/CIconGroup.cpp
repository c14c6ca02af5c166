/*
 * Collects the numbered images of a group into a list, scaled to one size, and hands them out as
 * icons by position.
 */
#include "CIconGroup.h"
#include "SkinBitmap.h"
#include <QFile>

void CIconGroup::Load(int groupId)
{
    m_entries.clear();
    InitSkinResources();
    // The first missing number ends the group, so an image after a gap is not loaded.
    for (int n = 0;; ++n) {
        const QString path = QStringLiteral(":/bitmaps/%1-%2.png").arg(groupId).arg(n);
        if (!QFile::exists(path))
            break;
        m_entries.push_back(QPixmap(path).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

QIcon CIconGroup::GetIcon(int index) const
{
    return index >= 0 && index < GetCount() ? QIcon(m_entries[size_t(index)]) : QIcon();
}
