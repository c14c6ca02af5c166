// Arbitrary bytes as the file of kept requests (requests.kept), as the first log-on of a run finds
// it beside the user's database (CKeptRequests::Read).
//
// What is read names no body over MAX_BODY bytes and keeps every line it cannot read as it stood;
// written back and read again it is what was read, and written again it is the same bytes. A file
// that is not of this kind is refused with a reason. Any read outside a buffer, leak, crash or
// difference is a finding.
#include "CKeptRequests.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzProcess.h"

#include <QFile>

namespace {

QString g_path;

bool Same(const CKeptRequests::Contents& a, const CKeptRequests::Contents& b)
{
    return a.requests == b.requests && a.otherLines == b.otherLines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_path = StartFuzzProcess(argc, argv) + QStringLiteral("/requests.kept");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_path, reinterpret_cast<const char*>(data), qint64(size));
    CKeptRequests::Contents read;
    QString reason;
    if (!CKeptRequests::Read(g_path, read, reason)) {
        check(!reason.isEmpty());
        return 0;
    }
    for (const CKeptRequests::Request& request : read.requests)
        check(request.body.size() <= size_t(CKeptRequests::MAX_BODY));
    for (const QByteArray& line : read.otherLines)
        check(!line.isEmpty() && !line.contains('\n'));

    check(CKeptRequests::Write(g_path, read, reason));
    CKeptRequests::Contents again;
    check(CKeptRequests::Read(g_path, again, reason));
    check(Same(read, again));
    check(CKeptRequests::Encode(again) == CKeptRequests::Encode(read));
    QFile::remove(g_path);
    return 0;
}
