#pragma once

#include <QString>
#include <QStringList>

// Standard output of one of the PDF tools (pdfinfo, pdfimages) run on a file the test wrote.
QString RunTool(const QString& program, const QStringList& arguments);
// The page count pdfinfo gives for the file; -1 when it gives none.
int PdfPages(const QString& path);
