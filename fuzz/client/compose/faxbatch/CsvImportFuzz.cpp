// Arbitrary bytes as the CSV list of batch processing, read as the import reads it (UTF-8 when
// they are valid UTF-8, else the system's code page). Whatever it gives must come from the file:
// no more orders than lines after the header, no order text spanning a line end. Any read outside
// a buffer, any leak or crash is a finding.
#include "CDlgFaxSend.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzProcess.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

QString g_strFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_strFile = StartFuzzProcess(argc, argv) + QStringLiteral("/orders.csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_strFile, reinterpret_cast<const char*>(data), qint64(size));
    std::vector<StringPair> orders;
    if (!CDlgFaxSend::ReadOrderList(g_strFile, orders)) {
        check(orders.empty());
        return 0;
    }
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    check(orders.size() <= lines);
    for (const StringPair& order : orders)
        check(!order.first.contains(QLatin1Char('\n')) && !order.second.contains(QLatin1Char('\n')));
    return 0;
}
