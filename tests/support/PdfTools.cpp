/*
 * Runs command-line PDF tools and returns their output as text, and paints sample PDFs with Qt.
 * The page count is parsed from that text, so a tool that fails to start ends as -1.
 */
#include "PdfTools.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Blocks for up to 60 seconds; a tool that cannot start leaves an empty string for the caller.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& path)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n"))
                                          .match(RunTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool WriteTextPdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font = painter.font();
    // At 300 dots per inch, 150 pixels make letters half an inch high.
    font.setPixelSize(150);
    painter.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        // The writer starts on its first page, so three pages take only two newPage calls.
        if (page > 1 && !writer.newPage())
            return false;
        painter.drawText(200, 600, QStringLiteral("Page %1").arg(page));
        painter.fillRect(200, 800, 1800, 60, Qt::black);
    }
    return painter.end();
}
