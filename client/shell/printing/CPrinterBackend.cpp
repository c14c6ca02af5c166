/*
 * Sends printer queries to the print system unless another backend has been installed. Get and
 * SetBackend share the single pointer held in Backend(), which is filled at first use and refilled
 * when null is passed.
 */
#include "CPrinterBackend.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PrintSystemBackend : public CPrinterBackend {
public:
    QStringList PrinterNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString DefaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
    bool SelectPrinter(const QString& name, QPrinter& printer) const override
    {
        if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
            return false;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
        return true;
    }
};

std::unique_ptr<CPrinterBackend>& Backend()
{
    static std::unique_ptr<CPrinterBackend> backend = std::make_unique<PrintSystemBackend>();
    return backend;
}

} // namespace

const CPrinterBackend& CPrinterBackend::Get()
{
    return *Backend();
}

void CPrinterBackend::SetBackend(std::unique_ptr<CPrinterBackend> backend)
{
    // The assignment destroys the previous backend, so a reference taken from Get before this call
    // must not be used after it.
    Backend() = backend ? std::move(backend) : std::make_unique<PrintSystemBackend>();
}
