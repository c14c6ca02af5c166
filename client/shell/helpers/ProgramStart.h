#pragma once
// Starts another program of the system (the update programs, a fresh copy of the client) without
// waiting for it, its arguments passed as a list and never through a shell. Tests put a recorder
// in place of the real start.
#include <QString>
#include <QStringList>
#include <functional>

// True when the program was started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Replaces the real start (an empty function restores it).
void SetProgramStarter(std::function<bool(const QString& program, const QStringList& arguments)> starter);
