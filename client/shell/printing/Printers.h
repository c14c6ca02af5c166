#pragma once
// The client's printer helpers: the desktop's default printer, a printer chosen by name for one
// print job, and the printing of a fax that has just arrived when the user asked for that.
#include <QString>

class QPrinter;

// The desktop's default printer; empty when there is none.
QString GetSystemPrinterName();
// Points printer at the installed printer of that name for the next job; false, printer
// untouched, for an empty name or one that is not installed.
bool GetPrinterDevHandles(const QString& name, QPrinter& printer);
// A fax just received into path: when the logged-on user may keep faxes and prints new faxes
// directly, its pages are printed (deciphered when stored enciphered) on the printer the user
// chose, or on the default printer when that one is gone. The printing runs from the event loop
// after this returns, so the library's message is answered at once.
void AutoPrintReceivedFax(const QString& path);
