#pragma once
// The desktop's printers behind a small interface: the program asks the print system (CUPS
// through Qt Print Support); tests put in its place a fake that prints into PDF files. Printing
// picks its printer for each job: the desktop's default printer is only read, never changed.
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

class CPrinterBackend {
public:
    virtual ~CPrinterBackend() = default;

    // Every printer the user can print to, in the print system's order.
    virtual QStringList PrinterNames() const = 0;
    // The desktop's default printer; empty when there is none.
    virtual QString DefaultPrinterName() const = 0;
    // Points printer at the installed printer of that name; false, printer untouched, when there
    // is no such printer.
    virtual bool SelectPrinter(const QString& name, QPrinter& printer) const = 0;

    // The backend in use.
    static const CPrinterBackend& Get();
    // Replaces it (tests); null restores the print system's.
    static void SetBackend(std::unique_ptr<CPrinterBackend> backend);
};
