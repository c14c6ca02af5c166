#include "Printers.h"

#include "CPrinterBackend.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "FaxPrinting.h"
#include "StoredCipher.h"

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
    QString file = path;
    bool bCopy = false;
    const QString copy = CreateTimeStampFile(QString());
    if (!copy.isEmpty() && DecryptFileTo(path, copy, CServer::GetUserInfo().LoginID)) {
        file = copy;
        bCopy = true;
    } else if (!copy.isEmpty()) {
        QFile::remove(copy);
    }
    const QString printerName = CServer::m_UsrPref.strPrinter;
    QTimer::singleShot(0, QCoreApplication::instance(), [file, bCopy, printerName] {
        QPrinter printer(QPrinter::HighResolution);
        if (GetPrinterDevHandles(printerName, printer) || GetPrinterDevHandles(GetSystemPrinterName(), printer))
            PrintFaxFile(file, printer);
        if (bCopy)
            QFile::remove(file);
    });
}
