#pragma once
// The print system, in the module tovifax_print.so: Qt Print Support and the print system's
// libraries under it are loaded with the module at the first print or printer query and kept for
// the rest of the process, so that a start that prints nothing (the log-on dialog) never loads them.
#include "CPrintJob.h"

#include <QString>
#include <QStringList>
#include <memory>

class CPrintSupport {
public:
    virtual ~CPrintSupport() = default;

    // Every printer the user can print to, in the print system's order.
    virtual QStringList PrinterNames() const = 0;
    // The desktop's default printer; empty when there is none.
    virtual QString DefaultPrinterName() const = 0;
    // Whether the print system has a printer of that name.
    virtual bool IsPrinter(const QString& name) const = 0;
    // A job on a new high-resolution printer, set to the default printer.
    virtual std::unique_ptr<CPrintJob> NewJob() const = 0;

    // The module's, loaded by the first call; null when the module cannot be loaded or lacks its
    // entry (ErrorString says why).
    static const CPrintSupport* Get();
    // Why the module could not be had; empty while it is loaded.
    static QString ErrorString();
};
