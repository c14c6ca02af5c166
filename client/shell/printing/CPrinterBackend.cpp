#include "CPrinterBackend.h"

#include "CPrintSupport.h"

namespace {

// The print system as the print module sees it; no printer at all when the module cannot be had.
class PrintSystemBackend : public CPrinterBackend {
public:
    QStringList PrinterNames() const override
    {
        const CPrintSupport* support = CPrintSupport::Get();
        return support ? support->PrinterNames() : QStringList();
    }
    QString DefaultPrinterName() const override
    {
        const CPrintSupport* support = CPrintSupport::Get();
        return support ? support->DefaultPrinterName() : QString();
    }
    bool SelectPrinter(const QString& name, CPrintJob& job) const override
    {
        const CPrintSupport* support = CPrintSupport::Get();
        if (name.isEmpty() || !support || !support->IsPrinter(name))
            return false;
        job.UseInstalledPrinter(name);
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
    Backend() = backend ? std::move(backend) : std::make_unique<PrintSystemBackend>();
}
