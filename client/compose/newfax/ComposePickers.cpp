/*
 * Builds one shared picker entry on first use and returns it.
 */
#include "ComposePickers.h"

ComposePickers& GetComposePickers()
{
    static ComposePickers pickers;
    return pickers;
}
