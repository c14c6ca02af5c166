#pragma once
// The security settings of the LibreOffice profiles the document conversion agent uses: the
// settings file the agent writes into a profile of its own, and the check that a kept profile's
// settings file still holds exactly those settings (a file LibreOffice reads from the user's
// cache folder, which anything running as the user may have changed).
#include <QByteArray>

// The profile's settings file as the agent writes it: no macro a document brings along ever runs.
QByteArray OfficeSettings();

// Whether a settings file's security settings, read as LibreOffice reads them, are exactly those
// of OfficeSettings(); false for anything that is not plainly such a file.
bool IsSafeOfficeSettings(const QByteArray& xml);
