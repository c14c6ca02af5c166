// Arbitrary bytes as the settings file of the LibreOffice profile the conversion agent keeps
// (IsSafeOfficeSettings decides whether the profile is used again or made afresh). The agent's own
// file is safe; a file read twice gets the same answer; and a file taken as safe is no longer safe
// once an item that lets macros run stands first inside its root element, where LibreOffice reads
// it. Any crash, leak or difference is a finding.
#include "FuzzCheck.h"
#include "OfficeSecurity.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <cstdint>

namespace {

const QByteArray kWeakening = "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                              "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>0</value></prop></item>";

// Where the root element's start tag ends, in bytes; -1 when that is not known as such (the text
// before it is not plain ASCII, so that characters and bytes could differ).
qsizetype EndOfRootStart(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const qsizetype end = qsizetype(reader.characterOffset());
        if (end > xml.size())
            return -1;
        for (qsizetype i = 0; i < end; ++i)
            if (uchar(xml[i]) < 0x09 || uchar(xml[i]) > 0x7e)
                return -1;
        return end;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ownIsSafe = IsSafeOfficeSettings(OfficeSettings());
    check(ownIsSafe);
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool safe = IsSafeOfficeSettings(xml);
    check(IsSafeOfficeSettings(xml) == safe);
    if (!safe)
        return 0;
    const qsizetype at = EndOfRootStart(xml);
    if (at < 0 || xml.at(at - 1) != '>' || (at >= 2 && xml.at(at - 2) == '/'))
        return 0;
    QByteArray weakened = xml;
    weakened.insert(at, kWeakening);
    check(!IsSafeOfficeSettings(weakened));
    return 0;
}
