#pragma once
// Mailing faxes through the user's own mail program (xdg-email with the files attached: the user
// completes and sends the message there) and telling voice recordings from fax pages.
#include <QString>
#include <QStringList>

class QWidget;

// Starts the mail program with a new message of subject and the files attached; false when there
// is no file, no owner window, or the program cannot be started (StartProgram, which tests
// replace). Nothing is reported afterwards.
bool SendFaxMailAsync(QWidget* owner, const QStringList& files, const QString& subject);

// Whether MediaInfo reports the file as a Wave recording. MediaInfo is loaded when first needed
// and kept; when it cannot be loaded the answer is false and the next call tries again.
bool IsWaveAudioFile(const QString& path);
