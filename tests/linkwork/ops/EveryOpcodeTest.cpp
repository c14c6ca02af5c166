/*
 * Sends the client a sample body for each opcode from 127 to 193 and checks that the connection
 * stays and, for a body cut short, that nothing stored changes. SampleFor builds the bodies from
 * the small byte helpers, Deliver hands them to the client, and Snapshot turns the stored state
 * into one text that can be compared before and after. The dispatch table has a test of its own
 * that needs no fixture. The samples name the faxes put in place by SetUp, so ids changed in one
 * place must be changed in the other.
 */
#include "FaxTrafficFixture.h"

#include "CClientDBManager.h"
#include "CDBFaxRec.h"
#include "CDaoRecordset.h"
#include "CommonPaths.h"
#include "OpEntries.h"
#include "TestFaxFiles.h"
#include "TestFaxMessages.h"

#include <QDirIterator>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace TestFaxMessages;

// Every opcode the server may send, with a logged-on user, a main window and the record
// callbacks registered, and some stored faxes that a bad message could touch.
class EveryOpcodeTest : public FaxTrafficFixture {
protected:
    // The base SetUp opens the database, so it has to run before the first AddFax. The ids return
    // in the samples: 156 names 902, 170 names 900 and 901, and 172 and 173 name 901, which makes
    // those bodies meet a stored row.
    void SetUp() override
    {
        FaxTrafficFixture::SetUp();
        CServer::m_bLogin = true;
        AddFax(6, 900, "06");    // in the hall
        AddFax(11, 901, "09");   // waiting for the user's approval
        AddFax(9, 902, "01");    // being sent
        // Fax id 0 stands for a fax the server has given no id yet.
        AddFax(8, 0, "00");      // waiting to send
    }

    // Writes the row straight to the table and returns its RecID. No file is made for held.tif.
    // The two numbers of TargetNum are the ones FaxRecord reports on.
    int AddFax(int folder, int faxId, const char* status)
    {
        Record_s record;
        record.FolderID = folder;
        record.FaxID = faxId;
        record.Status = QString::fromLatin1(status);
        record.Type = QStringLiteral("01");
        record.TargetNum = QStringLiteral("111|222");
        record.StorePath = QStringLiteral("held.tif");
        return CDBFaxRec::AddFaxRec(record);
    }

    // What the client keeps: every row of every table, the markers the server's pushes set, and
    // the files in the user's folders and the advertisement folder.
    std::string Snapshot()
    {
        std::string out;
        // The names are read to the end before any table is opened, so this function never has two
        // recordsets open at once.
        std::vector<QString> tables;
        {
            CClientDBManager::Lock();
            CDaoRecordset rs(&CClientDBManager::m_DB);
            // Asking SQLite for its tables brings a newly added table into the comparison without
            // a change here.
            rs.Open("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;");
            for (; !rs.IsEOF(); rs.MoveNext())
                tables.push_back(rs.GetFieldText(0));
            CClientDBManager::UnLock();
        }
        for (const QString& table : tables) {
            CClientDBManager::Lock();
            CDaoRecordset rs(&CClientDBManager::m_DB);
            // The rowid order makes two snapshots of the same rows equal. A table created WITHOUT
            // ROWID has no such column and would need another order.
            const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid;";
            rs.Open(sql.constData());
            out += table.toStdString() + ":\n";
            for (; !rs.IsEOF(); rs.MoveNext()) {
                // Values may hold the separator themselves, as in 111|222, so the text serves for
                // comparing and cannot be split back into fields.
                for (int i = 0; i < rs.GetFieldCount(); ++i)
                    out += rs.GetFieldText(i).toStdString() + "|";
                out += "\n";
            }
            CClientDBManager::UnLock();
        }
        // The markers are read from the preferences in memory, so a change shows even when no
        // table has it.
        out += "sync " + CServer::m_UsrPref.strDBSyncData.toStdString() + "\n";
        out += "hall " + CServer::m_UsrPref.strFaxHallUpdate.toStdString() + "\n";
        for (const QString& dir : {GetUserDir(User()), GetAdvDir()}) {
            QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            // QDirIterator promises no order; the set sorts the lines so that the same files give
            // the same text.
            std::set<std::string> files;
            while (it.hasNext()) {
                it.next();
                // A file counts by its path and size, not by its bytes.
                files.insert(it.filePath().toStdString() + " " + std::to_string(it.fileInfo().size()));
            }
            for (const std::string& file : files)
                out += file + "\n";
        }
        return out;
    }
};

// Sixteen equal bytes, the length of a file hash. Different tags keep the samples from naming each
// other's files.
Bytes Hash(uint8_t tag)
{
    return Bytes(16, tag);
}

// Joins the parts in order and adds nothing between them: Cat({U8(0), U32(1)}) is five bytes.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes U8(uint8_t v)
{
    return {v};
}

Bytes U16(uint16_t v)
{
    Bytes b;
    TestFaxServer::PutUInt16(b, v);
    return b;
}

Bytes U32(uint32_t v)
{
    Bytes b;
    TestFaxServer::PutUInt32(b, v);
    return b;
}

Bytes Str(const std::string& text)
{
    Bytes b;
    TestFaxServer::PutString(b, text);
    return b;
}

// A fax record naming fax 901 (the one waiting for approval) and local record 2.
Bytes FaxRecord(const std::string& status = "10")
{
    // Tag 32 lists the numbers reached and tag 33 those that failed, so the two recipients of the
    // stored faxes are split into one of each.
    return TestTagRecord().Int(2, 901).Int(3, 2).Text(4, "01").Text(6, "subject").Text(9, "111|222")
        .Text(24, status).Text(32, "111").Text(33, "222").Encode();
}

// The whole body must not be empty, or the test of cut bodies would skip every cut and check
// nothing for that opcode.
struct Sample {
    Bytes minimal;   // the least the opcode's body can be
    Bytes whole;     // a body with everything in it, cut short for the truncated cases
};

// The bodies as the server sends them (docs/protocol.md). Opcodes the client ignores get a few
// bytes of anything.
Sample SampleFor(uint8_t opcode)
{
    // The list answers (135 to 138, 151 to 153, 182, 183 and 190) start with this byte, before
    // their first count.
    const Bytes status0 = U8(0);
    switch (opcode) {
    case 130: {
        TestTagRecord user;
        user.Int(48, 5).Text(49, "someone").Text(59, "1|2");
        Bytes body = Cat({U32(0x03070000), U8(0)});
        user.AppendTo(body);
        // An answer to the log-on a connect sent again: a refusal would end the log-on by design
        // (the client socket's tests), so the minimal body is an acceptance without a record.
        return {Cat({U32(0), U8(0)}), Cat({body, U32(0x205)})};
    }
    case 132:
        // The whole body announces four bytes under another hash than the minimal one, so it does
        // not meet the file announced before it.
        return {TestFaxFiles::HeaderBody(Hash(0xA1), 0, "tif"), TestFaxFiles::HeaderBody(Hash(0xA2), 4, "tif")};
    case 135:
        // Two counted lists, first records and then ids. The least is the status and two zero
        // counts, nine bytes; in the whole body the id list names the record just sent, 77.
        return {Cat({status0, U32(0), U32(0)}),
                Cat({status0, U32(1), TestTagRecord().Int(80, 77).Text(81, "Contact").Encode(), U32(1), U32(77)})};
    case 136:
        return {Cat({status0, U32(0)}),
                Cat({status0, U32(1), TestTagRecord().Int(48, 66).Text(49, "other").Encode()})};
    case 137:
        // As 135, but a hash stands before the record; 182 and 183 have the same form.
        return {Cat({status0, U32(0), U32(0)}),
                Cat({status0, U32(1), Hash(0xA3), TestTagRecord().Int(112, 7).Text(113, "seal").Text(114, "s.png").Encode(),
                     U32(1), U32(7)})};
    case 138:
        return {Cat({status0, U32(0)}), Cat({status0, U32(1), TestTagRecord().Int(128, 3).Text(130, "Org").Encode()})};
    case 139:
    case 192:
        return {Str(""), Str("marker-text")};
    case 142:
    case 143:
    case 187:
        return {Cat({Hash(0xA4), U16(0)}), Cat({Hash(0xA4), FaxRecord("06")})};
    case 144:
        // The local record id comes first, then the fax id the server gave it.
        return {Cat({U32(0), U32(0)}), Cat({U32(3), U32(777)})};
    case 145:
        // The least is the id alone, without the state and the time that follow it in the whole
        // body.
        return {U32(0), Cat({U32(3), Str("01"), Str("2026-12-14 10:00:00")})};
    case 148:
        return {U16(0), FaxRecord("13")};
    case 149:
        return {Cat({Hash(0xA5), Str(""), U16(0)}),
                Cat({Hash(0xA5), Str("a.gif"), TestTagRecord().Int(250, 4).Int(251, 0).Text(252, "a.gif").Encode()})};
    case 151:
        return {Cat({status0, U32(0), U32(0)}),
                Cat({status0, U32(1), TestTagRecord().Int(176, 9).Text(177, "5551234").Encode(), U32(1), U32(9)})};
    case 152:
        return {Cat({status0, U32(0)}),
                Cat({status0, U32(1), TestTagRecord().Int(192, 1).Text(193, "010").Text(194, "Beijing").Encode()})};
    case 153:
        return {Cat({status0, U32(0)}), Cat({status0, U32(1), TestTagRecord().Int(208, 1).Text(209, "0086").Encode()})};
    case 154:
    case 155:
    case 158:
    case 159:
    case 164:
    case 167:
    case 168:
    case 169:
    case 174:
    case 176:
    case 177:
    case 178:
    case 179:
    case 180:
    case 181:
        // Opcode 169 brings faxes for the hall, which files received states such as 06 but not
        // every state, so its sample needs a status of its own.
        return {Cat({Hash(0xA6), U16(0)}), Cat({Hash(0xA6), FaxRecord(opcode == 169 ? "06" : "11")})};
    case 156:
        return {U32(0), U32(902)};
    case 160:
        return {U16(0), Cat({U16(2), U16(4), U16(5)})};
    case 165:
        return {Cat({U32(0), U32(0)}), Cat({U32(1000), U32(0)})};
    case 170:
        // Fax 900 lies in the hall and 901 outside it, so the list holds one of each kind.
        return {U16(0), Cat({U16(2), U32(900), U32(901)})};
    case 172:
        return {U16(0), Cat({U16(1), TestTagRecord().Int(144, 901).Int(145, 5).Int(146, 7).Text(155, "").Encode()})};
    case 173:
        return {Cat({U32(0), Hash(0)}), Cat({U32(901), Hash(0xA7)})};
    case 182:
        return {Cat({status0, U32(0), U32(0)}),
                Cat({status0, U32(1), Hash(0xA8), TestTagRecord().Int(234, 2).Text(235, "f").Text(237, "f.tif").Encode(),
                     U32(1), U32(2)})};
    case 183:
        return {Cat({status0, U32(0), U32(0)}),
                Cat({status0, U32(1), Hash(0xA9), TestTagRecord().Int(224, 2).Text(225, "c").Text(227, "c.tif").Encode(),
                     U32(1), U32(2)})};
    case 185:
        return {U16(0), TestTagRecord().Int(245, 5).Text(246, "100").Int(247, 3).Encode()};
    case 186:
        return {U16(0), Cat({U16(1), TestTagRecord().Text(17, "C1").Int(18, 1).Text(19, "line").Encode()})};
    case 188:
        return {U16(0), TestTagRecord().Int(33, 1).Int(34, 0).Int(35, 0).Encode()};
    case 189:
        return {U16(0), Cat({U16(1), TestTagRecord().Int(32, 1).Int(33, 1).Text(35, "C1").Text(36, "idle").Encode()})};
    case 190:
        return {Cat({status0, U32(0)}),
                Cat({status0, U32(1), TestTagRecord().Int(1, 12).Int(2, 0).Text(3, "p").Text(4, "prop").Encode()})};
    default:
        // Ignored, handed to the main window (133, 134, 162, 175) or read without a body (184).
        return {{}, {1, 2, 3, 4, 5, 6, 7, 8}};
    }
}

} // namespace

TEST(DispatchTable, EveryOpcodeTheServerSendsHasItsHandlerAndNoOtherOneHas)
{
    // The connection answers 130, 133, 134, 162, 165 and 175 itself; the client ignores the rest.
    const std::set<int> ignored = {128, 129, 130, 131, 133, 134, 140, 141, 146, 147, 150,
                                   157, 161, 162, 163, 165, 166, 171, 175, 191};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(opcode);
        // There are 65 opcodes from 128 to 192 and 20 of them are in the set, which leaves 45 that
        // must have a handler.
        const bool handled = opcode >= 128 && opcode <= 192 && ignored.count(opcode) == 0;
        EXPECT_EQ(FindPacketHandler(uint8_t(opcode)) != nullptr, handled);
    }
}

TEST_F(EveryOpcodeTest, EveryOpcodeTakesAMinimalBodyAndABodyCutShortChangesNothingStored)
{
    // 127 and 193 lie just outside the server's range and get the default sample.
    for (int opcode = 127; opcode <= 193; ++opcode) {
        SCOPED_TRACE(opcode);
        const Sample sample = SampleFor(uint8_t(opcode));
        Deliver(uint8_t(opcode), sample.minimal);
        ASSERT_EQ(IsConnected(), 1);
        // Taken after the minimal body, which is complete and may change what is stored; only the
        // cut bodies are held to changing nothing.
        const std::string before = Snapshot();
        // The set drops equal cuts. An eight-byte body is cut to 0, 1, 4 and 7 bytes, a four-byte
        // one to 0, 1, 2 and 3.
        std::set<size_t> cuts = {0, 1, sample.whole.size() / 2, sample.whole.size() - 1};
        // Seventeen bytes end one byte after a leading hash, inside the record that follows it.
        if (sample.whole.size() > 17)
            cuts.insert(17);
        for (size_t cut : cuts) {
            // A cut as long as the body would be the whole message, which is allowed to change
            // things.
            if (cut >= sample.whole.size())
                continue;
            SCOPED_TRACE("cut to " + std::to_string(cut));
            Deliver(uint8_t(opcode), Bytes(sample.whole.begin(), sample.whole.begin() + long(cut)));
            EXPECT_EQ(Snapshot(), before);
        }
        ASSERT_EQ(IsConnected(), 1);
    }
}

TEST_F(EveryOpcodeTest, EveryWholeSampleIsTakenWithoutHarm)
{
    // The whole bodies are what the server sends: each is handled and the connection stays.
    for (int opcode = 127; opcode <= 193; ++opcode) {
        SCOPED_TRACE(opcode);
        // The database is not reset between opcodes, so each body meets what the earlier ones
        // left. That is why only the connection is checked here.
        Deliver(uint8_t(opcode), SampleFor(uint8_t(opcode)).whole);
        ASSERT_EQ(IsConnected(), 1);
    }
}
