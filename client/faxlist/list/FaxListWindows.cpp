/*
 * Holds the one shared table of window callbacks, created empty on first use.
 */
#include "FaxListWindows.h"

FaxListWindows& GetFaxListWindows()
{
    static FaxListWindows windows;
    return windows;
}
