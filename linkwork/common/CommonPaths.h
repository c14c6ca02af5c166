#pragma once
// Where the library keeps its files. Read-only program files are beside the program; everything
// the library writes lives in the data folder (AppDirs::dataDir: $TOVIFAX_HOME, ...), one folder
// per user named after the log-on id. GetModuleDir and GetTempDir have no '/' at the end, every
// other folder does. These only build paths; the user's tree is created with the database.
#include "Records.h"

#include <QString>

QString GetModuleDir();                                   // the program folder
QString GetDataDir();                                     // <data>/Data/
QString GetAdvDir();                                      // <data>/Data/Advertisement/
QString GetTempDir();                                     // the system temporary folder
// The user's private temporary folder <data>/Temp (mode 0700, made when missing), no '/' at the
// end. Deciphered copies of faxes and seal pictures live only here. Empty when the folder cannot
// be made private (it exists as something else or belongs to another account) or a folder above
// it cannot be made: failed, when given, then names that folder and reason the system's words.
QString GetPrivateTempDir(QString* failed = nullptr, QString* reason = nullptr);
QString GetUsersDir();                                    // <data>/Users/, or <users folder>/Users/
// The folder the users' folders lie under, from the client's data folder setting as start-up read
// it: GetUsersDir becomes that folder followed by "Users/". Empty (the default) keeps <data>/Users/.
// Set once at start-up, before any user folder is asked for.
void SetUsersDataFolder(const QString& folder);
// The user folder is the existing one whose name equals the log-on id ignoring the case of the
// Latin letters ("Alice" and "alice" are one user), else <data>/Users/<LoginID>/. Every user
// folder function gives an empty text for a log-on id that IsSafeLoginID refuses.
QString GetUserDir(const UserInfo_s& user);               // <data>/Users/<LoginID>/
QString GetReceiveFilePath(const UserInfo_s& user, bool isFax); // user folder + Fax|Record/Receive/
QString GetSendFilePath(const UserInfo_s& user, bool isFax);    // user folder + Fax|Record/Send/
QString GetUserBadgesDir(const UserInfo_s& user);         // user folder + Badges/
QString GetUserFootersDir(const UserInfo_s& user);        // user folder + Footers/
QString GetUserCoversDir(const UserInfo_s& user);         // user folder + Covers/

// Whether a log-on id can name a user folder: one plain path component (not empty, not "." or
// "..", no '/', '\\' or NUL, at most 255 bytes in UTF-8). The id comes from the user and from the
// server, so it is checked before any user folder is made from it.
bool IsSafeLoginID(const QString& loginId);
