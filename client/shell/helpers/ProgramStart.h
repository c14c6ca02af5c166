#pragma once
// Starts another program of the system (the update programs, a fresh copy of the client) without
// waiting for it, its arguments passed as a list and never through a shell. Tests put a recorder
// in place of the real start.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// True when the program was started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Replaces the real start (an empty function restores it).
void SetProgramStarter(std::function<bool(const QString& program, const QStringList& arguments)> starter);

// Runs one of the desktop's own tools (xdg-open, xdg-email) that hands a page or a mail to the
// user's program and ends. failed is called when it cannot start or does not end well: with its
// exit code, or with -1 and the system's reason when it did not start or was killed; nothing is
// called when it ends well. It belongs to owner: gone with it, nothing more is said.
void RunDesktopTool(QObject* owner, const QString& program, const QStringList& arguments,
                    std::function<void(int exitCode, const QString& error)> failed);
