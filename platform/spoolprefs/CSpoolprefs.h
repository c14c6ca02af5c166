#pragma once
// The settings of one virtual printer, kept as "<printer>.conf" (INI form) in the installation's
// system configuration folder: $TOVIFAX_SYSCONFDIR when set (tests, a private installation), else
// the folder fixed when the program was built. The setters collect the values; Save() writes
// them beside the file and renames it into place only once the disk took every byte, so a reader
// sees the old settings or the new ones whole.
#include "CheckedSettings.h"

#include <QString>

class CSpoolprefs {
public:
    explicit CSpoolprefs(const QString& printerName);

    // The folder the settings files are in, no '/' at the end.
    static QString SettingsFolder();
    QString FileName() const { return m_settings.filePath(); }

    // Writes what the setters changed, making the settings folder (0755) when it is missing, as on
    // a machine where the printer was never set up; the file gets mode 0644, since the backend and
    // every user's client read it. False, the file as it was and the reason in reason when given,
    // when it could not be written.
    bool Save(QString* reason = nullptr);

    // 1 fine (196 lines per inch), 0 standard (98).
    void SetResolution(int resolution) { m_settings.setValue(QStringLiteral("Resolution"), resolution); }
    // 0 A4.
    void SetPageMode(int mode) { m_settings.setValue(QStringLiteral("PageMode"), mode); }
    // 1 one multi-page TIFF for each job.
    void SetSaveMode(int mode) { m_settings.setValue(QStringLiteral("SaveMode"), mode); }
    // The folder under which each user's printed faxes arrive, in a folder named after the user.
    void SetImageFilePath(const QString& path) { m_settings.setValue(QStringLiteral("ImageFilePath"), path); }
    void SetRunNotifyPrograme(bool run) { m_settings.setValue(QStringLiteral("RunNotifyProgram"), run); }
    void SetNotifyAppPath(const QString& path) { m_settings.setValue(QStringLiteral("NotifyAppPath"), path); }
    void SetAutoOpenMode(bool open) { m_settings.setValue(QStringLiteral("AutoOpen"), open); }

    // What the file holds: fine unless it says 0; an empty folder when it names none.
    int GetResolution() const { return m_settings.value(QStringLiteral("Resolution"), 1).toInt(); }
    QString GetImageFilePath() const { return m_settings.value(QStringLiteral("ImageFilePath")).toString(); }

private:
    CheckedSettings m_settings;
};
