#include "SealPassPhrase.h"

#include <QByteArray>
#include <QtGlobal>

std::string SealFilePassPhrase()
{
    const QByteArray configured = qgetenv("TOVIFAX_SEAL_PASSPHRASE");
    if (!configured.isEmpty())
        return configured.toStdString();
    return "sealfile";
}
