#pragma once
// The module that holds the desktop's voice and notification players, loaded on the first request
// and kept for the rest of the process, so that a start that plays nothing never loads Qt
// Multimedia and the sound libraries under it.
#include <QStringList>
#include <QtGlobal>

class CAudioModule
{
public:
    // The module's function of that name, loading the module first; null when the module cannot
    // be loaded (reported once, see LazyLibrary::SetMissingReport) or has no such function.
    static QFunctionPointer Resolve(const char* symbol);
    // Where the module is looked for, in order: beside the program, then the build's own copy.
    static QStringList Candidates();
};
