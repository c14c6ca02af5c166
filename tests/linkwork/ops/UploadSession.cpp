// One run of a program that drives the library as the client does: it logs on to the server on
// 127.0.0.1 at the given port, lets the outbox upload what is queued, waits until the database has
// refused the cleared upload flag of the given record (the disk filled under the upload), and ends
// with the client's own shut-down of the library. What the library kept in memory ends with it.
// Given a folder, it waits as well until the server's answers about the fax, refused alike, have
// put the record, as read, in that folder with the server's id (folder 0: until the record, its
// deletion kept, is read nowhere). Given "run" instead, it only runs, as a client does, until it is
// killed (or 20 seconds have passed).
//
//   tovifax_test_upload_session <port> <log-on id> <record id> [<folder> | run]
//
// Exit code 0 once it ended so; 2 when that moment did not come within 20 seconds.
#include "CDBFaxRec.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "Linkwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4 && arguments.size() != 5)
        return 1;
    const int port = arguments[1].toInt();
    const QString loginId = arguments[2];
    const int recId = arguments[3].toInt();
    const bool untilKilled = arguments.size() == 5 && arguments[4] == QLatin1String("run");
    const int folder = arguments.size() == 5 && !untilKilled ? arguments[4].toInt() : -1;

    InitLinkwork();
    CreateConnect(u"127.0.0.1", port);
    StartSendProc();
    int result = 2;
    bool asked = false;
    bool sending = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!asked && IsConnected())
            asked = LogIn(reinterpret_cast<const char16_t*>(loginId.utf16()), u"secret") == 1;
        if (!sending && CServer::m_bLogin) {
            StartSending();
            sending = true;
        }
        Record_s kept, stored;
        const bool read = CDBFaxRec::GetFaxRecByRecID(kept, recId);
        const bool there = folder == 0 ? !read
                                       : read && !(kept.SubType & 4) && (folder < 0 || (kept.FolderID == folder && kept.FaxID != 0));
        if (sending && !untilKilled && there && CDBFaxRec::GetStoredFaxRec(stored, recId) && (stored.SubType & 4)) {
            result = 0;
            QCoreApplication::quit();
        }
        if (clock.elapsed() > 20000)
            QCoreApplication::quit();
    });
    poll.start(20);
    QCoreApplication::exec();

    // As the client ends: the session's traffic, then the files in transit and the library.
    CloseSession();
    COPFaxFile::FreeFaxFile();
    UnInitLinkwork();
    return result;
}
