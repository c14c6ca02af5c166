#include "UdtErrorText.h"

#include "FreshenStringTable.h"

#include <udt/udt.h>

namespace {

// UDT's codes are its error class times 1000 plus the case.
unsigned int OwnSentence(int code)
{
    if (code == CUDTException::ETIMEOUT)
        return 125;
    switch (code / 1000) {
    case 1:
        return 121;
    case 2:
        return 122;
    case 3:
        return 123;
    case 4:
        return 124;
    default:
        return 126;
    }
}

} // namespace

QString UdtErrorMessage(unsigned int id)
{
    CUDTException& error = UDT::getlasterror();
    const QString library = QString::fromLocal8Bit(error.getErrorMessage());
    const QString cause = FreshenStringTable().text(OwnSentence(error.getErrorCode())) + QStringLiteral("（") + library + QStringLiteral("）");
    return FreshenStringTable().text(id).replace(QLatin1String("%s"), cause);
}
