/*
 * One instance, made on the first call, serves every caller by reference.
 */
#include "MainFrameServices.h"

MainFrameServices& GetMainFrameServices()
{
    static MainFrameServices services;
    return services;
}
