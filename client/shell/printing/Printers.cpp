#include "Printers.h"

#include "CPrinterBackend.h"
#include "CServer.h"
#include "FaxPrinting.h"
#include "ShellCipher.h"

#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QTimer>

QString GetSystemPrinterName()
{
    return CPrinterBackend::Get().DefaultPrinterName();
}

bool GetPrinterDevHandles(const QString& name, QPrinter& printer)
{
    return !name.isEmpty() && CPrinterBackend::Get().SelectPrinter(name, printer);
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
        QPrinter printer(QPrinter::HighResolution);
        if (GetPrinterDevHandles(printerName, printer) || GetPrinterDevHandles(GetSystemPrinterName(), printer))
            PrintFaxFile(file, printer);
        if (bCopy)
            QFile::remove(file);
    });
}
