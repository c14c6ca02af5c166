#pragma once
// Skin bitmaps by resource id, from the program's resources (":/bitmaps/<id>.bmp" or ".png").
#include <QPixmap>
#include <QString>

// The folder of the toolbars' button pictures: by toolbar id, one square place per button in the
// toolbar's order.
inline constexpr char kToolbarBitmaps[] = ":/bitmaps/toolbar";
// The folder of the image editor's ribbon strips, by the ids its ribbon names.
inline constexpr char kImageEditorBitmaps[] = ":/bitmaps/imageeditor";

// The bitmap of that id from the given resource folder (the skin's own when empty); a null
// pixmap when there is none.
QPixmap LoadSkinBitmap(int id, const QString& folder = QString());

// Makes the compiled-in skin resources reachable (a static library must ask for them by name).
void InitSkinResources();
