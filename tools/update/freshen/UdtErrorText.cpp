#include "UdtErrorText.h"

#include "FreshenStringTable.h"
#include "SystemReason.h"

#include <udt/udt.h>

#include <cstring>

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
    QByteArray library = error.getErrorMessage();
    // UDT ends its text with the C library's words for the system's error behind it, in the
    // locale's code page: those are given in the program's own words.
    QString system;
    for (int number = 1; number < 134 && system.isEmpty(); ++number) {
        const QByteArray words = QByteArray(": ") + std::strerror(number);
        if (library.endsWith(words)) {
            library.chop(words.size());
            system = QStringLiteral("：") + SystemReason(number);
        }
    }
    const QString cause = FreshenStringTable().text(OwnSentence(error.getErrorCode())) + QStringLiteral("（")
        + QString::fromLatin1(library).trimmed() + system + QStringLiteral("）");
    return FreshenStringTable().text(id).replace(QLatin1String("%s"), cause);
}
