#pragma once

// Settings kept in an INI file QSettings reads (QSettings::IniFormat), written whole through
// CheckedSaveFile: a write the disk refuses leaves the old file as it was and says why, where
// QSettings would put a cut file in its place and report nothing.
//
// Keys are paths as QSettings takes them ("Software/ToviFaxC/UserInfo/<name>/UsrAccount"). The
// file is read when the object is made; changes are kept until sync(), which reads the file
// again and writes it with only the changed keys changed, so keys another program wrote in
// between stay.

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class CheckedSettings
{
public:
    explicit CheckedSettings(const QString& path);

    const QString& filePath() const { return m_path; }

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // The groups directly under group ("" for the top) that hold keys, in the order of their names.
    QStringList childGroups(const QString& group) const;
    void setValue(const QString& key, const QVariant& value);
    // Removes the key and every key under it.
    void remove(const QString& key);

    // The rights the file gets at each sync(). Unset, a new file gets the usual ones and one
    // that exists keeps its own.
    void setFilePermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    // Writes the changes. True when there were none or the file now holds them. False, with the
    // file as it was and the reason in reason when given, when the disk refused the write or the
    // file there could not be read (writing then would lose its keys).
    bool sync(QString* reason = nullptr);

private:
    struct Change
    {
        QString key;
        bool removal;
        QByteArray text;  // the value as it stands in the file
    };

    static void Apply(QMap<QString, QByteArray>& values, const Change& change);

    QString m_path;
    QMap<QString, QByteArray> m_values;
    QList<Change> m_changes;
    QFileDevice::Permissions m_permissions;
};
