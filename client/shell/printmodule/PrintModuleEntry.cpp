// What the print module offers the program (found by name, see CPrintSupport): the print
// system's printers and print jobs on Qt Print Support, which is loaded with this module.
#include "CPrintSupport.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PrinterJob : public CPrintJob {
public:
    QPrinter& Printer() override { return m_printer; }
    QPagedPaintDevice& Device() override { return m_printer; }
    int Resolution() const override { return m_printer.resolution(); }
    QPageRanges ChosenPages() const override
    {
        return m_printer.printRange() == QPrinter::PageRange ? m_printer.pageRanges() : QPageRanges();
    }
    void SetFromTo(int from, int to) override { m_printer.setFromTo(from, to); }
    void UseInstalledPrinter(const QString& name) override
    {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(name);
    }
    bool Ask(QWidget* owner) override
    {
        QPrintDialog dialog(&m_printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }

private:
    QPrinter m_printer{QPrinter::HighResolution};
};

class PrintSystem : public CPrintSupport {
public:
    QStringList PrinterNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString DefaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
    bool IsPrinter(const QString& name) const override { return !QPrinterInfo::printerInfo(name).isNull(); }
    std::unique_ptr<CPrintJob> NewJob() const override { return std::make_unique<PrinterJob>(); }
};

} // namespace

extern "C" {

// The module's print system, made at the first call and kept until the process ends.
Q_DECL_EXPORT const CPrintSupport* TovifaxPrintSupport()
{
    static const PrintSystem system;
    return &system;
}

} // extern "C"
