// Arbitrary bytes as the demo fax server's state file, taken up as the server takes it up at its
// start (DemoOfficeState::Load). A file that is not a whole state is moved aside and leaves the
// state as it was; a state taken up is written again as it was read: its text read once more
// gives the same text. Any read outside a buffer, any leak, crash or difference is a finding.
#include "DemoOfficeState.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

namespace {

QString g_strFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_strFile = folder.filePath(QStringLiteral("tovifax_demo_server.state"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_strFile, reinterpret_cast<const char*>(data), qint64(size));
    // A state of its own before, so that a refused file can be seen to leave it alone.
    DemoOfficeState state;
    state.nextFaxId = 9001;
    state.servedReceive.insert(7);
    const QByteArray before = state.Encode();
    std::string problem;
    QString aside;
    const DemoOfficeState::Read read = state.Load(g_strFile, problem, aside);
    if (read != DemoOfficeState::Read::Taken) {
        check(read == DemoOfficeState::Read::Damaged && !problem.empty());
        check(state.Encode() == before);
        check(!aside.isEmpty() && !QFile::exists(g_strFile) && QFile::remove(aside));
        return 0;
    }
    check(problem.empty());
    const QByteArray text = state.Encode();
    DemoOfficeState again;
    check(again.Decode(text, problem));
    check(again.Encode() == text);
    return 0;
}
