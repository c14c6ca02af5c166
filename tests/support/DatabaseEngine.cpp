#include "DatabaseEngine.h"

#include <dlfcn.h>

void* DatabaseEngineSymbol(const char* name)
{
    void* engine = dlopen(TOVIFAX_SQLCIPHER_SONAME, RTLD_NOW | RTLD_NOLOAD);
    if (!engine)
        return nullptr;
    void* symbol = dlsym(engine, name);
    dlclose(engine);   // the library's own reference keeps it loaded
    return symbol;
}
