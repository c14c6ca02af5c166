// Presetter: writes the default settings of the virtual printer "ToviPrinter".
//   Presetter -M <mode> -P <notification program> -S <image folder>
// in any order; mode 0 gives fine pages, mode 1 standard ones. Without a mode of 0 or 1 and both
// paths nothing is written. A relative image folder is taken from the folder Presetter runs in:
// the printer's backend, which runs elsewhere, is only ever given an absolute one. It prints
// nothing and ends with 0, as the set-up that runs it expects, unless the settings file could not
// be written (or the folder it runs in cannot be told): then the old file stays, the reason goes
// to the standard error and it ends with 1.
#include "CSpoolprefs.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char kPrinterName[] = "ToviPrinter";

struct Switches {
    int mode = -1;
    QString notifyProgram; // -P
    QString imageFolder;   // -S
};

Switches ParseSwitches(int argc, char** argv)
{
    Switches switches;
    // A switch takes the next argument as its value; the last one given counts. Anything else, and
    // a switch with nothing after it, is passed over.
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc)
            break;
        if (std::strcmp(argv[i], "-M") == 0) {
            // A mode that is no decimal number is no mode: nothing gets written.
            bool ok = false;
            const int mode = QString::fromLatin1(argv[++i]).toInt(&ok);
            switches.mode = ok ? mode : -1;
        } else if (std::strcmp(argv[i], "-P") == 0) {
            switches.notifyProgram = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "-S") == 0) {
            switches.imageFolder = QString::fromLocal8Bit(argv[++i]);
        }
    }
    return switches;
}

bool ApplyPrinterDefaults(int resolution, const QString& imageFolder, const QString& notifyProgram)
{
    CSpoolprefs prefs(QString::fromLatin1(kPrinterName));
    prefs.SetResolution(resolution);
    prefs.SetPageMode(0);
    prefs.SetSaveMode(1);
    prefs.SetImageFilePath(imageFolder);
    prefs.SetRunNotifyPrograme(true);
    prefs.SetNotifyAppPath(notifyProgram);
    prefs.SetAutoOpenMode(false);
    QString reason;
    if (prefs.Save(&reason))
        return true;
    std::fprintf(stderr, "Presetter: the printer's settings cannot be written to %s: %s\n",
                 qUtf8Printable(prefs.FileName()), qUtf8Printable(reason));
    return false;
}

// The image folder as the backend needs it: absolute, a relative one taken from the folder this
// runs in. False, with the system's reason, when that folder cannot be told (it was removed).
bool MakeAbsolute(QString& folder, QString& reason)
{
    if (QDir::isAbsolutePath(folder))
        return true;
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    folder = QDir::cleanPath(QFile::decodeName(here) + QLatin1Char('/') + folder);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Switches switches = ParseSwitches(argc, argv);
    if ((switches.mode != 0 && switches.mode != 1) || switches.notifyProgram.isEmpty()
        || switches.imageFolder.isEmpty())
        return 0;
    QString reason;
    if (!MakeAbsolute(switches.imageFolder, reason)) {
        std::fprintf(stderr, "Presetter: the image folder %s is relative, and the folder it is relative to cannot be told: %s\n",
                     qUtf8Printable(switches.imageFolder), qUtf8Printable(reason));
        return 1;
    }
    // Mode 0 is the fine preset (resolution 1), mode 1 the standard one (resolution 0).
    return ApplyPrinterDefaults(switches.mode == 0 ? 1 : 0, switches.imageFolder, switches.notifyProgram) ? 0 : 1;
}
