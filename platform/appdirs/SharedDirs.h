#pragma once
// Folders that an installation makes for every account to read: the printer's settings folder,
// CUPS's folders of the backend and the PPD.
#include <QString>
#include <QStringList>

// Makes every missing folder along path, shallowest first, with mode 0755 whatever the process's
// mask (set-up tools run as root, often with a narrow mask, and the folders' readers are other
// accounts). Folders already there are left as they are. False, with the folder and the system's
// reason in reason when given, when one cannot be made or a part of the path is no folder. The
// folders this call made, in the order made, are appended to made when given (also those made
// before a failure).
bool CreateSharedDirs(const QString& path, QString* reason = nullptr, QStringList* made = nullptr);
