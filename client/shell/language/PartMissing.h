#pragma once
// The one message that tells the user which part of the installation cannot be had (a module
// beside the program, a library of the system), in the user's language, so that a missing part is
// never taken for a wrong password, a damaged file or a refused flow.
#include <QString>

class QWidget;

// The parts the client names (string ids of their descriptions).
enum PartMissingKind : unsigned int {
    PART_CIPHER_MODULE = 40391,   // tovifax_crypto.so beside the program
    PART_IMAGE_LIBRARY = 40392,   // libtiff
    PART_DATABASE_ENGINE = 40393, // SQLCipher
    PART_LIBRARY = 40394,         // any other library
    PART_DOWNLOAD_MODULE = 40395, // tovifax_webget.so beside the program (the update check)
    PART_AUDIO_MODULE = 40396,    // tovifax_audio.so beside the program (voice messages, new-fax sound)
};

// "The installation is incomplete: <part> (<file>) is missing ...".
QString PartMissingText(unsigned int partId, const QString& file);
// Shows that text in a warning box over owner.
void WarnPartMissing(QWidget* owner, unsigned int partId, const QString& file);
// What is wrong with the cipher module when it cannot be had: it is missing, or it is there and
// lacks a function (another build's), named with that function. Empty while it is loaded.
QString CipherModuleFaultText();
// Whether the cipher module can be had; when it cannot, says so in a warning box over owner (a
// password or digest asked for then fails for that reason, not for the text given).
bool CipherModuleOrWarn(QWidget* owner);
// Libraries bound at their first use (platform/lazybind) that cannot be loaded are shown with the
// message above, on the user-interface thread once the work that needed them has failed.
void InstallPartMissingReport();
