#pragma once
// The client's options "/F:" (a file to fax), "/S:" (its subject) and "/N:" (the recipient's
// number), and "/?" or "/help" for the usage text. The values of the last command line that
// carried them wait here for the next new fax.
#include "CCmdLineParser.h"

#include <QString>
#include <QStringList>

class QWidget;

// Shows the usage text (string 2159) when help is asked; takes each of F, S and N that has a
// value. True only when all three had values and no help was asked. owner owns the usage box.
bool CheckCommandLineOptions(const CCmdLineParser& parser, QWidget* owner = nullptr);

// The program's arguments with each file they name made absolute against folder, the folder of
// the start that named them: the value of "/F:" (with the arguments its value runs on into) and
// every argument that is no switch and no part of an option's value (a list of files). A running
// client takes what a later start hands over in its own folder, so a relative name would name
// another file there, or none. Option values other than F (a subject of several words) stay as
// they are.
QStringList AbsoluteFileArguments(const QStringList& arguments, const QString& folder);

// Whether a word of a command line (one name as SplitFileList gives it) is one of the client's
// options: "/F:", "/S:", "/N:" (or with '-', in either case) with or without a value, "/?" or
// "/help". A command line with one is read as options; any other is a list of files.
bool IsClientOption(const QString& word);

QString GetCmdOptionFile();
QString GetCmdOptionSubject();
QString GetCmdOptionNumber();
