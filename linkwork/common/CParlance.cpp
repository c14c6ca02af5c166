/*
 * Fetches user-interface texts by id and keeps no state itself.
 */
#include "CParlance.h"

#include "LinkworkStringTable.h"

QString CParlance::GetResString(unsigned int id)
{
    return LinkworkStringTable().text(id);
}
