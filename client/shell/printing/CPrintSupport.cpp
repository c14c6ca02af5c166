/*
 * Loads the print module on first use and hands out its CPrintSupport object. Both static
 * functions go through Module, so either of them can trigger the load.
 */
#include "CPrintSupport.h"

#include "LazyLibrary.h"

namespace {

struct Loaded {
    const CPrintSupport* support = nullptr;
    QString error;
};

// Loaded by the first caller and kept: the module's objects are used until the process ends.
const Loaded& Module()
{
    // Initialised once, so a failed load is remembered as well and not tried again.
    static const Loaded loaded = [] {
        static LazyLibrary module(LazyLibrary::ModuleCandidates(QStringLiteral("tovifax_print.so"),
                                                               QString::fromUtf8(TOVIFAX_PRINT_MODULE)));
        using Entry = const CPrintSupport* (*)();
        Loaded l;
        if (const auto entry = reinterpret_cast<Entry>(module.Resolve("TovifaxPrintSupport")))
            l.support = entry();
        // Covers an entry that returned null as well as one that was not found.
        if (!l.support)
            l.error = module.ErrorString();
        return l;
    }();
    return loaded;
}

} // namespace

const CPrintSupport* CPrintSupport::Get()
{
    return Module().support;
}

QString CPrintSupport::ErrorString()
{
    return Module().error;
}
