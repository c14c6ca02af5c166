#pragma once
// Prints a multi-page fax file page by page: each page goes through a BMP file onto the printer's
// page at the paper size its width and resolution give, from the top-left corner of the printable
// area.
#include <QString>

class QPrinter;

// The number of pages printed; 0 (nothing printed) when the file is missing, has no pages, or the
// printer cannot be opened.
int PrintFaxFile(const QString& file, QPrinter& printer);
