// An input is a sequence of frames: one byte picks the opcode (even: 132, odd: one of the server's
// fax messages, which name a file sent before in parts by its hash: arrivals (142), approval
// results (154, 155), the history (158, 159, 164, 176 to 181), the fax hall (167 to 169), the end
// of an approval (174), orders (187)), a uint16 gives the body length, the body follows. Headers
// and parts, valid or not, in any order, go to the receiver; the messages claim what arrived.
// After each input every file of the user lies in a receive folder and no other file has
// appeared in the data folder; received files are then removed so the disk stays small.
#include "COPFaxFile.h"
#include "CServer.h"
#include "FuzzProcess.h"
#include "FuzzUser.h"
#include "CommonPaths.h"
#include "DaoSettings.h"
#include "Linkwork.h"
#include "OpEntries.h"
#include "Packet.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QSettings>

#include <cstdlib>
#include <cstring>

namespace {

const uint8_t kMessages[] = {142, 154, 155, 158, 159, 164, 167, 168, 169, 174, 176, 177, 178, 179, 180, 181, 187};

QString g_home;
QSet<QString> g_before;

QSet<QString> AllFiles()
{
    QSet<QString> files;
    QDirIterator it(g_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.insert(it.next());
    return files;
}

void CheckAndClean()
{
    const QStringList receive = {GetReceiveFilePath(CServer::GetUserInfo(), true),
                                 GetReceiveFilePath(CServer::GetUserInfo(), false)};
    for (const QString& file : AllFiles()) {
        if (g_before.contains(file))
            continue;
        if (!file.startsWith(receive[0]) && !file.startsWith(receive[1]))
            std::abort();
        if (file.mid(file.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('/')))
            std::abort();
        QFile::remove(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_home = StartFuzzProcess(argc, argv);
    // A small cap keeps announced sizes from filling the disk.
    QSettings(DaoSettings::SettingsFile(), QSettings::IniFormat).setValue(QStringLiteral("Transfer/MaxFileSize"), 65536);
    LogOnFuzzUser();
    g_before = AllFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t opcode = (data[at] & 1) ? kMessages[(data[at] >> 1) % sizeof kMessages] : 132;
        const size_t length = std::min<size_t>(data[at + 1] | (size_t(data[at + 2]) << 8), size - at - 3);
        at += 3;
        Packet packet(opcode, static_cast<unsigned int>(length), 0xF3, false);
        if (length)
            std::memcpy(packet.pBuffer, data + at, length);
        at += length;
        if (PacketHandler handler = FindPacketHandler(opcode))
            handler(&packet);
    }
    COPFaxFile::FreeFaxFile();
    CheckAndClean();
    return 0;
}
