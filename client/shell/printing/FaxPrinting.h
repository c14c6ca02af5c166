#pragma once
// Prints a multi-page fax file page by page: each page goes through a BMP file onto the printer's
// page at the paper size its width and resolution give, from the top-left corner of the printable
// area.
#include <QString>

class CPrintJob;

// Prints the pages the job's chosen pages name (every page when it names none). The number of
// pages printed; 0 (nothing printed) when the file is missing, has no pages, the range holds none
// of them, or the printer cannot be opened.
int PrintFaxFile(const QString& file, CPrintJob& job);
