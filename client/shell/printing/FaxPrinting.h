#pragma once
// Prints a multi-page fax file page by page: each page goes through a BMP file onto the printer's
// page at the paper size its width and resolution give, from the top-left corner of the printable
// area.
#include <QString>

class QPrinter;

// Prints the pages the printer's page range chooses (every page when it chooses none). The number
// of pages printed; 0 (nothing printed) when the file is missing, has no pages, the range holds
// none of them, or the printer cannot be opened.
int PrintFaxFile(const QString& file, QPrinter& printer);
