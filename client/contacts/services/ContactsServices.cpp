/*
 * Holds the client's single ContactsServices, created with empty entries on first use; all callers
 * share it by reference.
 */
#include "ContactsServices.h"

ContactsServices& GetContactsServices()
{
    static ContactsServices services;
    return services;
}
