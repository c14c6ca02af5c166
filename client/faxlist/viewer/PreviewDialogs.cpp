/*
 * Keeps the one shared set of dialog entries, empty at first.
 */
#include "PreviewDialogs.h"

PreviewDialogs& GetPreviewDialogs()
{
    static PreviewDialogs dialogs;
    return dialogs;
}
