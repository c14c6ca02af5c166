// One run of a program that drives the library as the client does: it logs on to the server on
// 127.0.0.1 at the given port, lets the outbox upload what is queued, waits until the record, as
// read, has its upload flag cleared while the database keeps a refused change of it (the disk
// filled under the upload or the server's answers), and ends with the client's own shut-down of the
// library. What the library kept in memory ends with it. Given a folder, it waits as well until
// the server's answers about the fax have put the record, as read, in that folder with the
// server's id. Given "hold" last, it does not end at that moment: it writes "kept" on its standard
// output and runs on until it is killed, as a crash ends a client. Given "run" instead, it only
// runs, as a client does, until it is killed.
//
//   tovifax_test_upload_session <port> <log-on id> <record id> [<folder> [hold] | run]
//
// Exit code 0 once it ended so. It waits for that moment as long as it takes: the test that runs
// it decides how long is too long, and kills it then.
#include "CDBFaxRec.h"
#include "CKeptStore.h"
#include "COPFaxFile.h"
#include "CServer.h"
#include "Linkwork.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4 || arguments.size() > 6)
        return 1;
    const int port = arguments[1].toInt();
    const QString loginId = arguments[2];
    const int recId = arguments[3].toInt();
    const bool untilKilled = arguments.size() == 5 && arguments[4] == QLatin1String("run");
    const int folder = arguments.size() >= 5 && !untilKilled ? arguments[4].toInt() : -1;
    const bool hold = arguments.size() == 6 && arguments[5] == QLatin1String("hold");

    InitLinkwork();
    CreateConnect(u"127.0.0.1", port);
    StartSendProc();
    int result = 2;
    bool asked = false;
    bool sending = false;
    bool held = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!asked && IsConnected())
            asked = LogIn(reinterpret_cast<const char16_t*>(loginId.utf16()), u"secret") == 1;
        if (!sending && CServer::m_bLogin) {
            StartSending();
            sending = true;
        }
        if (held || !sending || untilKilled)
            return;
        Record_s read;
        const bool there = CDBFaxRec::GetFaxRecByRecID(read, recId) && !(read.SubType & 4)
            && (folder < 0 || (read.FolderID == folder && read.FaxID != 0));
        if (!there || CKeptStore::Changes().count(recId) == 0)
            return;
        if (hold) {
            held = true;
            std::fputs("kept\n", stdout);
            std::fflush(stdout);
            return;
        }
        result = 0;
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
