#pragma once

#include <QString>
#include <QStringList>

// Standard output of one of the PDF tools (pdfinfo, pdfimages) run on a file the test wrote.
QString RunTool(const QString& program, const QStringList& arguments);
// The page count pdfinfo gives for the file; -1 when it gives none.
int PdfPages(const QString& path);
// Writes a PDF of the given number of A4 pages, each with "Page <n>" in large letters, through
// Qt's PDF writer (needs the GUI application object); false when it cannot be written.
bool WriteTextPdf(const QString& path, int pages);
