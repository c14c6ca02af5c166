#pragma once
// One print job's printer, made by the print module (CPrintSupport), so that code which prints
// needs no Qt Print Support of its own: it paints on the printer as a page device and asks the
// module for what only the printer knows. The job's printer lives as long as the job.
#include <QPageRanges>

class QPagedPaintDevice;
class QPrinter;
class QString;
class QWidget;

class CPrintJob {
public:
    virtual ~CPrintJob() = default;

    // The printer itself, for code built with Qt Print Support (the module, tests).
    virtual QPrinter& Printer() = 0;
    // The printer as the device to paint the pages on.
    virtual QPagedPaintDevice& Device() = 0;
    // The printer's dots per inch.
    virtual int Resolution() const = 0;
    // The pages the user chose in the print dialog; empty when every page prints.
    virtual QPageRanges ChosenPages() const = 0;
    // The pages the print dialog offers.
    virtual void SetFromTo(int from, int to) = 0;
    // Sends the job to the print system's printer of that name.
    virtual void UseInstalledPrinter(const QString& name) = 0;
    // The print dialog over owner, where the user picks the printer and pages; false when cancelled.
    virtual bool Ask(QWidget* owner) = 0;
};
