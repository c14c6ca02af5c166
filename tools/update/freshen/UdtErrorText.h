#pragma once
// A message of Freshen's string table whose %s stands for what went wrong in UDT: the system's own
// sentence for UDT's last error, followed by UDT's English text in brackets (it names the cause
// more closely, but is never shown alone).
#include <QString>

QString UdtErrorMessage(unsigned int id);
