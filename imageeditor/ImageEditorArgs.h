#pragma once
// The editor's command line and the values it leaves for the whole process: the fax file named
// by the fax client (/F), the user's log-on id that keys a stored fax (/U), whether the file is
// stored enciphered (/C), the token of the client's preview to name in the save message (/W) and
// the fax as the client names it to the user (/N), its subject or number.
// The working file is what the editor opens and saves: a deciphered copy in the private
// temporary folder for a stored fax, else /F itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

extern QString g_strWorkFile;
extern QString g_strFaxFile;
extern QString g_strUserId;
extern bool g_bEncrypted;
extern int32_t g_nWndToken;
// What the tab and the questions call the working file: display text only, never a path.
extern QString g_strFaxName;
// Set when the working file is a deciphered copy of this process's own, removed at exit.
extern bool g_bWorkCopy;
// Set while the working copy holds a saved edit that could not be enciphered back onto /F; the
// copy is then kept at exit.
extern bool g_bStorePending;
// Why a stored fax has no working copy (the editor then has nothing it can open): empty when it
// has one or needs none.
extern QString g_strWorkCopyFault;
// The stored fax (/F) of the working copy as this editor last knew it (StoredFaxDigest): when it
// was deciphered, or when this editor last enciphered an edit onto it.
extern QByteArray g_storedFaxDigest;

QString GetWorkFilePath();
QString GetFaxFileArg();
QString GetUserId();

// The switches of the arguments, one switch per argument: "/KEY:value" or "-KEY:value" (the key
// in lower case, the value the rest of the argument, without enclosing double quotes) or
// "/KEY", the key being letters or "?". The first value of a key counts; an argument that is no
// switch is passed over.
std::map<QString, QString> ParseImageArgs(const QStringList& arguments);
// The arguments that are no switch: files to open, such as "/home/u/a.png" or "a.png".
QStringList PlainFileArgs(const QStringList& arguments);

// The title of a document of the path: for the working file the fax's name from /N, else the
// fax file's own name (not that of a deciphered copy); for any other file its name.
QString DocumentTitle(const QString& path);

// Reads the switches into the process-wide values; false when the program is to end (the usage
// box was shown). Without F, U and C, nothing is set and the editor starts with no document.
bool CheckImageArgs(const std::map<QString, QString>& args);

// Removes the deciphered working copy, if this process made one and it holds no edit waiting to
// be stored.
void RemoveWorkCopy();
// Deciphers the stored fax anew into a working copy that someone else removed, when the stored
// fax is still what this editor last knew: the copy is then what it was before it went. False
// when it is there, or cannot be had back so.
bool RestoreWorkCopy();

// Restores every process-wide value to empty (tests).
void ResetImageArgs();
