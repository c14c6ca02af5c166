#pragma once
// The 16 x 16 images of one group icon of the program's resources (":/bitmaps/<group>-<n>.png",
// n from 0 without gaps), in group order.
#include <QIcon>
#include <QPixmap>
#include <vector>

class CIconGroup {
public:
    // A missing group leaves the group empty.
    void Load(int groupId);
    int GetCount() const { return int(m_entries.size()); }
    // The image at index as an icon; a null icon for an index out of range.
    QIcon GetIcon(int index) const;

private:
    std::vector<QPixmap> m_entries;
};
