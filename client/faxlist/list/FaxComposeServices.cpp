/*
 * Keeps one shared set of compose-window callbacks, empty until assigned.
 */
#include "FaxComposeServices.h"

FaxComposeServices& GetFaxComposeServices()
{
    static FaxComposeServices services;
    return services;
}
