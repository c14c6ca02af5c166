#include "Printers.h"

#include "CPrintSupport.h"
#include "CPrinterBackend.h"
#include "CServer.h"
#include "FaxPrinting.h"
#include "ShellCipher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

QString GetSystemPrinterName()
{
    return CPrinterBackend::Get().DefaultPrinterName();
}

std::unique_ptr<CPrintJob> NewPrintJob()
{
    const CPrintSupport* support = CPrintSupport::Get();
    if (!support) {
        qWarning("Printing failed: the print module cannot be loaded (%s)", qUtf8Printable(CPrintSupport::ErrorString()));
        return nullptr;
    }
    return support->NewJob();
}

bool GetPrinterDevHandles(const QString& name, CPrintJob& job)
{
    return !name.isEmpty() && CPrinterBackend::Get().SelectPrinter(name, job);
}

void AutoPrintReceivedFax(const QString& path)
{
    if (!CServer::Permission.EnableFaxSave() || CServer::m_UsrPref.bPrintDir == 0)
        return;
    // Stored faxes are enciphered with the user's log-on id; one that does not decipher is printed
    // as it is. The deciphered copy lives in the private temporary folder until it is printed.
    const QString copy = DecipherStoredFile(path, QString());
    const bool bCopy = !copy.isEmpty();
    const QString file = bCopy ? copy : path;
    const QString printerName = CServer::m_UsrPref.strPrinter;
    QTimer::singleShot(0, QCoreApplication::instance(), [file, bCopy, printerName] {
        const std::unique_ptr<CPrintJob> job = NewPrintJob();
        if (job && (GetPrinterDevHandles(printerName, *job) || GetPrinterDevHandles(GetSystemPrinterName(), *job)))
            PrintFaxFile(file, *job);
        if (bCopy)
            QFile::remove(file);
    });
}
