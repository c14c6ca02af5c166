#pragma once
// Printers of the tests: each job prints into a PDF file of a folder, "<printer>-<job>.pdf", and
// the jobs are logged in order. "Office Laser" is the default printer.
#include "CPrinterBackend.h"
#include "PdfTools.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>

struct PrintLog {
    QString folder;
    QStringList jobs;
};
inline PrintLog g_print;

class PdfPrinters : public CPrinterBackend {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("Office Laser"), QStringLiteral("Front Desk")}; }
    QString DefaultPrinterName() const override { return QStringLiteral("Office Laser"); }
    bool SelectPrinter(const QString& name, QPrinter& printer) const override
    {
        if (!PrinterNames().contains(name))
            return false;
        g_print.jobs.append(name);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(PdfOf(int(g_print.jobs.size())));
        return true;
    }

    // The file of job (from 1).
    static QString PdfOf(int job)
    {
        return QDir(g_print.folder).filePath(QStringLiteral("%1-%2.pdf").arg(g_print.jobs.value(job - 1)).arg(job));
    }
    static int PageCount(const QString& pdf)
    {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n"))
                                                  .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};
