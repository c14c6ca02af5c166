#pragma once
// The client's options "/F:" (a file to fax), "/S:" (its subject) and "/N:" (the recipient's
// number), and "/?" or "/help" for the usage text. The values of the last command line that
// carried them wait here for the next new fax.
#include "CCmdLineParser.h"

#include <QString>

class QWidget;

// Shows the usage text (string 2159) when help is asked; takes each of F, S and N that has a
// value. True only when all three had values and no help was asked. owner owns the usage box.
bool CheckCommandLineOptions(const CCmdLineParser& parser, QWidget* owner = nullptr);

QString GetCmdOptionFile();
QString GetCmdOptionSubject();
QString GetCmdOptionNumber();
