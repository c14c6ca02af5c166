#include "HandedUploads.h"

#include "CClientSocket.h"
#include "CDBFaxRec.h"
#include "CKeptWrites.h"
#include "CLinkwork.h"
#include "COPLoadOldFax.h"
#include "COPSTime.h"
#include "COutbox.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "FaxRecordMoves.h"

#include <QDateTime>

#include <set>
#include <string>
#include <vector>

namespace {

// The faxes the history was asked for, the connection it was asked on, and which answer to the
// server time request on it comes after all of that history (0: none asked).
std::set<int> g_asked;
uint64_t g_connection = 0;
uint64_t g_answer = 0;

// The days the fax may have reached the server on: from the day its file was made (its name is
// time-stamped) or the day it was to be sent, whichever came first, to today. A day on each side
// covers a server clock set apart from this one.
void Widen(const Record_s& row, QDate& first, QDate& last)
{
    const QDate made = QDate::fromString(GetFileName(row.StorePath).left(8), QStringLiteral("yyyyMMdd"));
    const QDate planned = QDateTime::fromString(row.SendTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
    for (const QDate& day : {made, planned}) {
        if (!day.isValid())
            continue;
        if (day < first)
            first = day;
        if (day > last)
            last = day;
    }
}

std::string Bound(const QDate& day, const QTime& time)
{
    return QDateTime(day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// The history has all come: what it did not bring the server does not have.
void Settle()
{
    const std::set<int> asked = std::move(g_asked);
    g_asked.clear();
    g_connection = 0;
    g_answer = 0;
    for (const int recId : asked) {
        Record_s row;
        bool read = true;
        if (!CDBFaxRec::GetFaxRecByRecID(row, recId, &read)) {
            if (!read)
                qWarning("Fax record %d, handed to the server, cannot be read: the next log-on asks again", recId);
            continue;
        }
        // The server's word came meanwhile, or the outbox's frames are still on their way.
        if (!COutbox::AwaitsWord(row) || (row.SubType & COutbox::UPLOAD_FLAG) != 0)
            continue;
        qWarning("Fax record %d was handed to the server, which does not have it: filed as not sent", recId);
        RefileRecord(row, 20, QStringLiteral("14"), true, FaxRecChange().ClearSubTypeBits(SUBTYPE_HANDED));
        CKeptWrites::TellNotReceived(row);
    }
}

} // namespace

void HandedUploads::AskServer()
{
    g_asked.clear();
    g_connection = 0;
    g_answer = 0;
    // An upload the last connection carried is settled first: written whole, the fax is handed and
    // the history asked now tells what became of it; dropped, it is queued again. Left for the
    // outbox's next tick, a fax still flagged when the history's end comes would stay handed until
    // the log-on after.
    COutbox::SettlePending();
    std::vector<Record_s> rows;
    CDBFaxRec::GetFaxRecUnSend(rows);
    const QDate today = QDate::currentDate();
    QDate first = today;
    QDate last = today;
    for (const Record_s& row : rows) {
        if (row.RecType != 1 || !COutbox::AwaitsWord(row))
            continue;
        g_asked.insert(row.RecID);
        Widen(row, first, last);
    }
    if (g_asked.empty())
        return;
    std::string from = Bound(first.addDays(-1), QTime(0, 0));
    std::string to = Bound(last.addDays(1), QTime(23, 59, 59));
    COPLoadOldFax::SendReq(from, to, unsigned(CServer::GetUserInfo().SUserID));
    g_connection = CLinkwork::Connection().ConnectionUp();
    g_answer = COPSTime::SendReqTime();
}

void HandedUploads::ServerTimeCame()
{
    const uint64_t answer = COPSTime::AnswerCame();
    if (g_answer == 0 || answer == 0)
        return;
    if (CLinkwork::Connection().ConnectionUp() != g_connection) {
        // The history was asked on a connection that ended: the next log-on asks again.
        g_asked.clear();
        g_connection = 0;
        g_answer = 0;
        return;
    }
    if (answer == g_answer)
        Settle();
}

void HandedUploads::HandingAgain(int recId)
{
    g_asked.erase(recId);
}
