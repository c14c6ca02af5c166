/*
 * Lets the InOrder template warn without its header including the database messages.
 */
#include "CChangeRun.h"

#include "DatabaseRefusal.h"

void CChangeRun::TellRefusal(QWidget* owner)
{
    WarnChangeRefused(owner);
}
