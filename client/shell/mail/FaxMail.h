#pragma once
// Mailing faxes through the user's own mail program (xdg-email with the files attached: the user
// completes and sends the message there) and telling voice recordings from fax pages.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Starts the mail program (xdg-email) with a new message of subject (none when it is empty) and
// the files attached, and returns at once; false, and nothing started, when there is no file or no
// owner window. When the program cannot be started or ends in failure (xdg-email finds no mail
// program, for one), failed runs (the caller removes the files made only for the mail) and the
// user is told (message 40211, owned by owner). xdg-email is stopped when the owner goes first; a
// mail program it started keeps running.
bool SendFaxMailAsync(QWidget* owner, const QStringList& files, const QString& subject,
                      std::function<void()> failed = {});

// Whether MediaInfo reports the file as a Wave recording. MediaInfo is loaded when first needed
// and kept; when it cannot be loaded the answer is false and the next call tries again.
bool IsWaveAudioFile(const QString& path);
