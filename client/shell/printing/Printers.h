#pragma once
// The client's printer helpers: the desktop's default printer, a new print job, a printer chosen
// by name for one job, and the printing of a fax that has just arrived when the user asked for that.
#include <QString>

#include <memory>

class CPrintJob;

// The desktop's default printer; empty when there is none.
QString GetSystemPrinterName();
// A job on a new high-resolution printer from the print module. Null when the module cannot be
// loaded: then nothing prints, as when a printer cannot be opened, and a warning names the module
// and the loader's reason.
std::unique_ptr<CPrintJob> NewPrintJob();
// Sends the job to the installed printer of that name; false, job untouched, for an empty name
// or one that is not installed.
bool GetPrinterDevHandles(const QString& name, CPrintJob& job);
// A fax just received into path: when the logged-on user may keep faxes and prints new faxes
// directly, its pages are printed (deciphered when stored enciphered) on the printer the user
// chose, or on the default printer when that one is gone. The printing runs from the event loop
// after this returns, so the library's message is answered at once.
void AutoPrintReceivedFax(const QString& path);
