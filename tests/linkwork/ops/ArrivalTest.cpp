#include "FaxTrafficFixture.h"

#include "CDBFaxOrder.h"
#include "COPReceiveFax.h"
#include "CPartFile.h"
#include "Packet.h"
#include "CommonFiles.h"
#include "CParlance.h"
#include "AppDirs.h"
#include "FileSizeLimit.h"
#include "FullDisk.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <set>

namespace {

using TestFaxFiles::HeaderBody;
using TestFaxFiles::PartBody;

class ArrivalTest : public FaxTrafficFixture {
protected:
    // The header and the parts (cut at the given offsets) of a file, parts in the given order.
    void Push(const Bytes& hash, const std::string& ext, const Bytes& content, const std::vector<uint32_t>& cuts,
              const std::vector<size_t>& order)
    {
        server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), ext));
        std::vector<uint32_t> starts = {0};
        starts.insert(starts.end(), cuts.begin(), cuts.end());
        for (size_t index : order) {
            const uint32_t from = starts[index];
            const uint32_t to = index + 1 < starts.size() ? starts[index + 1] : uint32_t(content.size());
            const Bytes bytes(content.begin() + from, content.begin() + to);
            server.SendFrame(132, PartBody(hash, index + 1 == starts.size(), from, bytes));
        }
    }

    static Bytes Arrived(const Bytes& hash, const TestTagRecord& record)
    {
        Bytes body = hash;
        record.AppendTo(body);
        return body;
    }

    static TestTagRecord FaxRecord(const std::string& status, const std::string& type, const std::string& sender = "",
                                   uint32_t faxId = 500)
    {
        TestTagRecord record;
        record.Int(2, faxId).Int(3, 60).Text(4, type).Text(6, "Invoice").Text(13, sender).Text(24, status)
            .Text(17, "2026-03-0" + std::to_string(faxId % 10) + " 09:15:00");
        return record;
    }

    // A small disk of its own under the user's folder (the database and the receive folders),
    // which the test fills when it chooses. The database is opened again on it.
    std::unique_ptr<FullDisk> DiskUnderTheUser()
    {
        CClientDBManager::Disconnect();
        const QString folder = GetUserDir(User());
        auto disk = std::make_unique<FullDisk>(folder, 4 * 1024 * 1024);
        EXPECT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        OpenUserDB();
        return disk;
    }

    static std::set<QString> AllFiles()
    {
        std::set<QString> files;
        QDirIterator it(AppDirs::dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
        return files;
    }

    std::vector<Record_s> Folder(int folder)
    {
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecs(records, folder);
        return records;
    }

    void CloseWhileAsking(int endsAfter);
};

} // namespace

TEST_F(ArrivalTest, AFaxInPartsOutOfOrderEndsEncipheredInItsFolderAndIsAnnouncedAndPrinted)
{
    const Bytes content = Content(5000, 3);
    const Bytes hash = TestFaxFiles::Md5(content);
    // Parts of 1,000, 2,500 and 1,500 bytes; the last one (flagged) comes first, and one frame
    // arrives split across reads.
    Push(hash, "tif", content, {1000, 3500}, {2, 0});
    const Bytes middle(content.begin() + 1000, content.begin() + 3500);
    server.SendSplit(TestFaxServer::EncodeFrame(132, PartBody(hash, false, 1000, middle)), {7, 900});
    Deliver(142, Arrived(hash, FaxRecord("06", "01")));

    const std::vector<Record_s> received = Folder(4);
    ASSERT_EQ(received.size(), 1u);
    const Record_s& fax = received[0];
    EXPECT_EQ(fax.Status, "06");
    EXPECT_EQ(fax.RecType, 0);
    EXPECT_TRUE(fax.StorePath.startsWith(GetReceiveFilePath(User(), true)));
    EXPECT_TRUE(fax.StorePath.endsWith(".tif"));
    EXPECT_NE(ReadBytes(fax.StorePath), AsQByteArray(content));   // enciphered on the disk
    EXPECT_EQ(Deciphered(fax.StorePath), AsQByteArray(content));
    const std::string id = std::to_string(fax.RecID);
    EXPECT_EQ(calls, (std::vector<std::string>{"tree 4", "insert " + id + " 4 06"}));
    EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(1974)}));
    EXPECT_EQ(printed, (std::vector<QString>{fax.StorePath}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, 3);
    EXPECT_EQ(notices[0].data.FaxID, 500);
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());   // released; the file stays
}

TEST_F(ArrivalTest, AVoiceMessageEndsUnderRecordReceiveAndIsNeverPrinted)
{
    const Bytes content = Content(3000, 4);
    const Bytes hash = TestFaxFiles::Md5(content);
    Push(hash, "WAV", content, {2048}, {0, 1});
    Deliver(142, Arrived(hash, FaxRecord("06", "02")));
    const std::vector<Record_s> voice = Folder(3);
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_TRUE(voice[0].StorePath.startsWith(GetReceiveFilePath(User(), false)));
    EXPECT_EQ(Deciphered(voice[0].StorePath), AsQByteArray(content));
    EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(1975)}));
    EXPECT_TRUE(printed.empty());

    // Another kind of file stays plain.
    const Bytes pdf = Content(100, 5);
    Push(Bytes(16, 0x55), "pdf", pdf, {}, {0});
    Deliver(142, Arrived(Bytes(16, 0x55), FaxRecord("00", "01", "", 501)));
    ASSERT_EQ(Folder(4).size(), 1u);
    EXPECT_EQ(ReadBytes(Folder(4)[0].StorePath), AsQByteArray(pdf));
}

TEST_F(ArrivalTest, RecordsAreFiledByStateAndKind)
{
    struct Case {
        std::string status, type;
        int folder;
        const char* stored;
        int notice;   // 0: none
    };
    const Case cases[] = {
        {"00", "01", 4, "06", 0}, {"01", "01", 4, "06", 0}, {"13", "01", 4, "06", 0}, {"14", "01", 4, "06", 0},
        {"13", "02", 4, "06", 0}, {"06", "01", 4, "06", 3}, {"06", "02", 3, "06", 3},
        {"07", "01", 5, "07", 4}, {"07", "02", 3, "07", 4}, {"09", "01", 0, "09", 0},
    };
    uint32_t faxId = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + "/" + c.type);
        notices.clear();
        Deliver(142, Arrived(Bytes(16, 1), FaxRecord(c.status, c.type, "", ++faxId)));
        std::vector<Record_s> all;
        CDBFaxRec::GetFaxRecs(all);
        ASSERT_FALSE(all.empty());
        const Record_s& last = all.back();
        EXPECT_EQ(last.FolderID, c.folder);
        EXPECT_EQ(last.Status, c.stored);
        EXPECT_TRUE(last.StorePath.isEmpty());   // no file under that hash
        EXPECT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice && !notices.empty()) {
            EXPECT_EQ(notices[0].code, c.notice);
        }
    }
    // Nothing to print without a file.
    EXPECT_TRUE(printed.empty());
}

// A received fax is one fax in the voice, received and failed folders: its arrival takes the place
// of the record held of it in any of them; a record of it elsewhere (the outbox, the sent faxes) is
// another fax of the user's and stays.
TEST_F(ArrivalTest, AnArrivalTakesThePlaceOfTheRecordHeldOfTheSameFaxInTheReceivedFoldersOnly)
{
    struct Case {
        const char* name;
        int heldFolder;
        const char* heldStatus;
        std::vector<int> folders;   // where the fax's records end, in table order
    };
    const Case cases[] = {
        {"held as failed", 5, "07", {4}},
        {"held as a voice message", 3, "06", {4}},
        {"held as received", 4, "06", {4}},
        {"held in the outbox", 8, "00", {8, 4}},
        {"held while being sent", 9, "01", {9, 4}},
        {"held as sent", 19, "13", {19, 4}},
    };
    uint32_t faxId = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++faxId;
        Record_s held;
        held.FolderID = c.heldFolder;
        held.FaxID = int(faxId);
        held.Type = QStringLiteral("01");
        held.Status = QString::fromLatin1(c.heldStatus);
        const int heldId = CDBFaxRec::AddFaxRec(held);
        ASSERT_GT(heldId, 0);
        Deliver(142, Arrived(Bytes(16, 1), FaxRecord("06", "01", "", faxId)));
        std::vector<Record_s> records;
        CDBFaxRec::GetFaxRecByFaxID(records, int(faxId));
        std::vector<int> folders;
        for (const Record_s& stored : records)
            folders.push_back(stored.FolderID);
        EXPECT_EQ(folders, c.folders);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].RecID, heldId);   // the held record, in its folder or in its place
        EXPECT_EQ(records.back().Status, "06");
    }
}

// The disk fills between a fax's file and its record: the server counts the fax as delivered, the
// database refuses its record. The main window is told of it (sender, time, not stored) at every
// such fax, the file no record names is removed, nothing is shown, announced or printed; once
// there is room again faxes are stored as before.
TEST_F(ArrivalTest, AFaxWhoseRecordTheFullDiskRefusesIsToldEveryTimeAndLeavesNoFile)
{
    const std::unique_ptr<FullDisk> disk = DiskUnderTheUser();
    ASSERT_TRUE(disk->Mounted());
    CServer::m_UsrPref.bPrintInner = 1;
    const QString folder = GetReceiveFilePath(User(), true);
    std::vector<std::string> expected;
    for (uint32_t faxId : {501u, 502u, 503u}) {
        SCOPED_TRACE(faxId);
        const bool full = faxId != 503;
        const Bytes content = Content(3000, uint8_t(faxId));
        const Bytes hash = TestFaxFiles::Md5(content);
        // Room for the file; none left for its record.
        disk->Free();
        Push(hash, "tif", content, {}, {0});
        Deliver(131, {});   // an ignored opcode: every frame before it has been handled
        ASSERT_EQ(CountFiles(folder), 1);
        if (full)
            ASSERT_TRUE(disk->Fill());
        Deliver(142, Arrived(hash, FaxRecord("06", "01", "5550123", faxId)));
        if (full)
            expected.push_back(std::to_string(faxId) + " 5550123 2026-03-0" + std::to_string(faxId % 10)
                               + " 09:15:00 not stored");
        EXPECT_EQ(notKept, expected);
        EXPECT_EQ(CountFiles(folder), full ? 0 : 1);
        EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    }
    const std::vector<Record_s> received = Folder(4);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].FaxID, 503);
    EXPECT_EQ(Deciphered(received[0].StorePath), AsQByteArray(Content(3000, uint8_t(503))));
    EXPECT_EQ(statusTexts, (std::vector<QString>{CParlance::GetResString(1974)}));
    EXPECT_EQ(printed, (std::vector<QString>{received[0].StorePath}));
    CClientDBManager::Disconnect();
}

// The disk fills while the last part of a fax waits in the file's buffer: its last flush writes
// what fits and is refused. The record, stored once there is room, is listed without pages, and the main window
// is told with the folder and the system's own words, not "Unknown error".
TEST_F(ArrivalTest, AFileRefusedAtItsLastFlushIsListedWithoutPagesAndToldWithTheSystemsWords)
{
    const std::unique_ptr<FullDisk> disk = DiskUnderTheUser();
    ASSERT_TRUE(disk->Mounted());
    const QString folder = GetReceiveFilePath(User(), true);
    const Bytes content = Content(6000, 77);
    const Bytes hash = TestFaxFiles::Md5(content);
    server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
    Deliver(131, {});
    // Room for a part of the bytes: the flush writes what fits, then is refused.
    ASSERT_TRUE(disk->Fill());
    disk->Free(4096);
    server.SendFrame(132, PartBody(hash, true, 0, content));
    Deliver(131, {});
    disk->Free();
    Deliver(142, Arrived(hash, FaxRecord("06", "01", "5550123", 504)));
    const std::vector<Record_s> received = Folder(4);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].SubType, SUBTYPE_PAGES_NOT_STORED);
    EXPECT_TRUE(received[0].StorePath.isEmpty());
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder));
    EXPECT_EQ(notKept, (std::vector<std::string>{"504 5550123 2026-03-04 09:15:00 listed in " + where.toStdString()
                                                 + ": 设备上没有空间"}));
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(CountFiles(folder), 0);
    CClientDBManager::Disconnect();
}

// A fax in several parts meets a full disk, before each part in turn, with no room left or with a
// block of it (which takes part of a part): whichever part and step the disk refuses, the fax is
// listed without pages and told with the folder and the system's own words, never "Unknown
// error", and none of its bytes stay behind.
TEST_F(ArrivalTest, AFaxInSeveralPartsOnAFullDiskIsToldWithTheSystemsWordsWhicheverPartMeetsIt)
{
    struct Case {
        uint32_t partSize;
        int parts;
        qint64 room;   // bytes given back after the disk filled
        int fills;     // the disk fills before part 0, 1, ... up to this one
    };
    // Parts that fit the disk's blocks, and parts that straddle them; the rest of the fax never
    // fits in the room.
    const Case cases[] = {{2048, 5, 0, 5}, {3000, 8, 4096, 6}};
    const std::unique_ptr<FullDisk> disk = DiskUnderTheUser();
    ASSERT_TRUE(disk->Mounted());
    const QString folder = GetReceiveFilePath(User(), true);
    const std::string where = QDir::toNativeSeparators(QDir::cleanPath(folder)).toStdString();
    uint32_t faxId = 700;
    for (const Case& c : cases) {
        for (int fillAt = 0; fillAt < c.fills; ++fillAt) {
            SCOPED_TRACE(std::to_string(c.partSize) + " bytes a part, full before part " + std::to_string(fillAt));
            disk->Free();
            notKept.clear();
            ++faxId;
            const Bytes content = Content(c.partSize * uint32_t(c.parts) - 100, uint8_t(faxId));
            const Bytes hash = TestFaxFiles::Md5(content);
            server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
            for (int n = 0; n < c.parts; ++n) {
                if (n == fillAt) {
                    Deliver(131, {});   // every part before has been handled
                    ASSERT_TRUE(disk->Fill());
                    disk->Free(c.room);
                }
                const uint32_t from = uint32_t(n) * c.partSize;
                const uint32_t to = std::min(uint32_t(content.size()), from + c.partSize);
                server.SendFrame(132, PartBody(hash, n + 1 == c.parts, from,
                                               Bytes(content.begin() + from, content.begin() + to)));
            }
            Deliver(131, {});
            disk->Free();
            Deliver(142, Arrived(hash, FaxRecord("06", "01", "5550123", faxId)));
            EXPECT_EQ(notKept, (std::vector<std::string>{std::to_string(faxId) + " 5550123 2026-03-0"
                                                         + std::to_string(faxId % 10) + " 09:15:00 listed in "
                                                         + where + ": 设备上没有空间"}));
            const std::vector<Record_s> received = Folder(4);
            ASSERT_FALSE(received.empty());
            EXPECT_EQ(received.back().FaxID, int(faxId));
            EXPECT_EQ(received.back().SubType, SUBTYPE_PAGES_NOT_STORED);
            EXPECT_EQ(CountFiles(folder), 0);
            EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
        }
    }
    EXPECT_TRUE(statusTexts.empty());
    CClientDBManager::Disconnect();
}

TEST_F(ArrivalTest, PagesTheDiskRefusesLeaveTheFaxListedAsNotStoredUnannouncedAndEachOneTold)
{
    struct Case {
        const char* name;
        size_t size;
        uint64_t limit;   // no file of the process may grow beyond it while the file arrives
    };
    // Below the fax's size its name cannot be reserved; between its size and that of its cipher
    // text (twice as long) the cipher cannot be written.
    const Case cases[] = {{"the reservation", 3000, 1000}, {"the cipher", 10000, 12000}};
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(GetReceiveFilePath(User(), true)));
    uint8_t seed = 40;
    int storedFiles = 0;
    uint32_t faxId = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notKept.clear();
        statusTexts.clear();
        printed.clear();
        std::vector<std::string> expected;
        // One stored, two lost in a row, one stored, one lost again.
        for (const bool stores : {true, false, false, true, false}) {
            const Bytes content = Content(c.size, ++seed);
            const Bytes hash = TestFaxFiles::Md5(content);
            ++faxId;
            {
                std::optional<FileSizeLimit> limit;
                if (!stores) {
                    limit.emplace(c.limit);
                    ASSERT_TRUE(limit->Active());
                }
                Push(hash, "tif", content, {2048}, {0, 1});
                Deliver(131, {});   // an ignored opcode: every frame before it has been handled
            }
            Deliver(142, Arrived(hash, FaxRecord("06", "01", "", faxId)));
            const std::vector<Record_s> received = Folder(4);
            ASSERT_FALSE(received.empty());
            const Record_s& fax = received.back();
            EXPECT_EQ(fax.SubType, stores ? 0 : 8) << "unread, and marked when lost (bit 3, stored as 8)";
            EXPECT_EQ(fax.StorePath.isEmpty(), !stores);
            storedFiles += stores ? 1 : 0;
            if (!stores)
                expected.push_back(std::to_string(faxId) + "  2026-03-0" + std::to_string(faxId % 10)
                                   + " 09:15:00 listed in " + folder.toStdString() + ": 文件过大");
        }
        // Only the stored faxes are announced; every lost one is told, with the folder and the
        // system's reason.
        EXPECT_EQ(statusTexts, (std::vector<QString>(2, CParlance::GetResString(1974))));
        EXPECT_EQ(notKept, expected);
        EXPECT_EQ(printed.size(), 2u);
        EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
        EXPECT_TRUE(COPFaxFile::m_arrLostFiles.empty());
        // No bytes of a lost fax are left behind: one file per stored fax.
        EXPECT_EQ(CountFiles(GetReceiveFilePath(User(), true)), storedFiles);
    }
}

TEST_F(ArrivalTest, AFaxFromInsideIsPrintedOnlyWhenThePreferencesAsk)
{
    for (int printInner : {0, 1}) {
        SCOPED_TRACE(printInner);
        printed.clear();
        CServer::m_UsrPref.bPrintInner = printInner;
        const Bytes content = Content(10, uint8_t(printInner));
        const Bytes hash = TestFaxFiles::Md5(content);
        Push(hash, "tif", content, {}, {0});
        Deliver(142, Arrived(hash, FaxRecord("06", "01", "5550123")));
        EXPECT_EQ(printed.size(), size_t(printInner));
    }
}

TEST_F(ArrivalTest, HostileTransfersAreDroppedWithoutWritingOutsideTheReceiveFolders)
{
    const Bytes content = Content(4096, 9);
    struct Case {
        const char* name;
        std::vector<Bytes> bodies;
    };
    const Bytes h(16, 0x77);
    Bytes shortPart = PartBody(h, false, 0, {});
    shortPart.resize(20);
    Bytes cutHeader = HeaderBody(h, 4096, "tif");
    cutHeader.pop_back();
    const Case cases[] = {
        {"larger than the cap", {HeaderBody(h, 100u * 1024 * 1024 + 1, "tif")}},
        {"a path as extension", {HeaderBody(h, 10, "../../x")}},
        {"a folder in the extension", {HeaderBody(h, 10, "a/b")}},
        {"an empty extension", {HeaderBody(h, 10, "")}},
        {"an extension of nine letters", {HeaderBody(h, 10, "abcdefghi")}},
        {"a point in the extension", {HeaderBody(h, 10, "t.f")}},
        {"a header cut short", {cutHeader}},
        {"a part beyond the size", {HeaderBody(h, 4096, "tif"), PartBody(h, true, 4000, Bytes(200, 1))}},
        {"a part at an offset past the end", {HeaderBody(h, 4096, "tif"), PartBody(h, true, 0xFFFFFFF0u, Bytes(32, 1))}},
        {"a part body shorter than its header", {HeaderBody(h, 4096, "tif"), shortPart}},
    };
    const std::set<QString> before = AllFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Bytes& body : c.bodies)
            server.SendFrame(132, body);
        Deliver(131, {});   // an ignored opcode: every frame before it has been handled
        EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
        EXPECT_EQ(AllFiles(), before);
    }
    // The connection is still good: a sound file follows.
    Push(h, "tif", content, {2048}, {1, 0});
    Deliver(142, Arrived(h, FaxRecord("06", "01")));
    ASSERT_EQ(Folder(4).size(), 1u);
    EXPECT_EQ(Deciphered(Folder(4)[0].StorePath), AsQByteArray(content));
}

TEST_F(ArrivalTest, ASecondTransferOfOneHashGetsItsOwnFileAndClaimsKeepTheirOrder)
{
    const Bytes first = Content(100, 1), second = Content(100, 2);
    const Bytes h(16, 0x42);
    Push(h, "pdf", first, {}, {0});
    Push(h, "pdf", second, {}, {0});
    // A file of size 0: a header and no part.
    server.SendFrame(132, HeaderBody(Bytes(16, 0x43), 0, "pdf"));
    Deliver(131, {});   // an ignored opcode: every frame before it has been handled
    ASSERT_EQ(COPFaxFile::m_arrFaxFile.size(), 3u);
    const QString firstPath = PartFilePath(*COPFaxFile::m_arrFaxFile[0]);
    const QString secondPath = PartFilePath(*COPFaxFile::m_arrFaxFile[1]);
    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(ReadBytes(firstPath), AsQByteArray(first));
    EXPECT_EQ(ReadBytes(secondPath), AsQByteArray(second));
    unsigned char hash[16];
    std::memset(hash, 0x42, 16);
    EXPECT_EQ(COPFaxFile::FindPartFile(hash), COPFaxFile::m_arrFaxFile[0]);
    Deliver(142, Arrived(h, FaxRecord("00", "01", "", 501)));
    EXPECT_EQ(PartFilePath(*COPFaxFile::FindPartFile(hash)), secondPath);
    Deliver(142, Arrived(Bytes(16, 0x43), FaxRecord("00", "01", "", 502)));
    const std::vector<Record_s> faxes = Folder(4);
    ASSERT_EQ(faxes.size(), 2u);
    EXPECT_EQ(faxes[0].StorePath, firstPath);
    EXPECT_EQ(ReadBytes(faxes[1].StorePath), QByteArray());
}

TEST_F(ArrivalTest, AFileSentAgainStartsOverInItsTargetAndEndsWholeAndEnciphered)
{
    struct Part {
        bool header;   // else a part of [from, to)
        uint32_t from, to;
    };
    struct Case {
        const char* name;
        std::vector<Part> frames;
    };
    const Case cases[] = {
        {"a second header", {{true, 0, 0}, {false, 0, 2048}, {true, 0, 0}, {false, 0, 2048}, {false, 2048, 5000}}},
        {"a part sent again", {{true, 0, 0}, {false, 0, 2048}, {false, 2048, 4096}, {false, 0, 2048},
                               {false, 2048, 4096}, {false, 4096, 5000}}},
        {"a part across two received ones", {{true, 0, 0}, {false, 0, 2048}, {false, 2048, 4096}, {false, 1000, 5000},
                                             {false, 0, 2048}, {false, 2048, 4096}, {false, 4096, 5000}}},
    };
    uint8_t seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes content = Content(5000, ++seed);
        const Bytes hash = TestFaxFiles::Md5(content);
        const std::set<QString> before = AllFiles();
        for (const Part& part : c.frames) {
            if (part.header) {
                server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
                continue;
            }
            const Bytes bytes(content.begin() + part.from, content.begin() + part.to);
            server.SendFrame(132, PartBody(hash, part.to == content.size(), part.from, bytes));
        }
        Deliver(142, Arrived(hash, FaxRecord("06", "01", "", 500u + seed)));
        const std::vector<Record_s> received = Folder(4);
        ASSERT_FALSE(received.empty());
        const QString stored = received.back().StorePath;
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(Deciphered(stored), AsQByteArray(content));
        // One file: the restarted transfer wrote into the name the first header reserved.
        std::set<QString> added = AllFiles();
        for (const QString& old : before)
            added.erase(old);
        EXPECT_EQ(added, (std::set<QString>{stored}));
        EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    }
}

TEST_F(ArrivalTest, AnIncompleteFileIsNeverClaimedNorLeftPlainAtShutDown)
{
    const Bytes content = Content(5000, 30);
    const Bytes hash = TestFaxFiles::Md5(content);
    const std::set<QString> before = AllFiles();
    server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
    server.SendFrame(132, PartBody(hash, false, 0, Bytes(content.begin(), content.begin() + 2048)));
    Deliver(142, Arrived(hash, FaxRecord("06", "01")));
    // The record is kept without a file, and nothing asks to print a file that is not there.
    const std::vector<Record_s> received = Folder(4);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].StorePath.isEmpty());
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(COPFaxFile::m_arrFaxFile.size(), 1u);
    unsigned char raw[16];
    std::memcpy(raw, hash.data(), 16);
    EXPECT_EQ(COPFaxFile::FindPartFile(raw), nullptr);
    // No name a fax is stored under holds any of its bytes.
    for (const QString& file : AllFiles())
        if (!before.count(file) && !file.endsWith(QLatin1String(".~part"))) {
            EXPECT_EQ(ReadBytes(file), QByteArray()) << file.toStdString();
        }

    COPFaxFile::FreeFaxFile();
    EXPECT_EQ(AllFiles(), before);
}

TEST_F(ArrivalTest, AFileThatCannotTakeItsNameIsDroppedWithItsPlainBytes)
{
    const Bytes content = Content(3000, 32);
    const Bytes hash = TestFaxFiles::Md5(content);
    server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
    server.SendFrame(132, PartBody(hash, false, 0, Bytes(content.begin(), content.begin() + 2048)));
    Deliver(131, {});   // an ignored opcode: every frame before it has been handled
    ASSERT_EQ(COPFaxFile::m_arrFaxFile.size(), 1u);
    const QString partial = PartFilePath(*COPFaxFile::m_arrFaxFile[0]);
    ASSERT_TRUE(partial.endsWith(QLatin1String(".~part")));
    // Its reserved name becomes a folder that holds a file: the complete file cannot go there.
    const QString target = partial.left(partial.size() - 6);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(QDir().mkpath(target + "/inside"));

    server.SendFrame(132, PartBody(hash, true, 2048, Bytes(content.begin() + 2048, content.end())));
    Deliver(142, Arrived(hash, FaxRecord("06", "01")));
    EXPECT_TRUE(COPFaxFile::m_arrFaxFile.empty());
    EXPECT_FALSE(QFile::exists(partial));
    ASSERT_EQ(Folder(4).size(), 1u);
    EXPECT_TRUE(Folder(4)[0].StorePath.isEmpty());
    QDir(target).removeRecursively();
}

TEST_F(ArrivalTest, TheNextLogOnRemovesWhatAnEarlierRunLeftHalfReceived)
{
    const QString folder = GetReceiveFilePath(User(), true);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString leftTarget = folder + "20260101000000--1.tif";
    write(leftTarget, {});
    write(leftTarget + ".~part", "plain fax bytes");
    const QString leftVoice = GetReceiveFilePath(User(), false) + "20260101000000--2.wav";
    ASSERT_TRUE(QDir().mkpath(GetReceiveFilePath(User(), false)));
    write(leftVoice, {});
    write(leftVoice + ".~part", "plain voice bytes");
    // Complete files that records name stay: a fax, a received file of 0 bytes, an order's fax.
    const QString received = folder + "20260101000000--3.tif";
    write(received, "enciphered fax");
    const QString empty = folder + "20260101000000--4.pdf";
    write(empty, {});
    const QString order = folder + "20260101000000--6.tif";
    write(order, "an order's fax");
    for (const QString& named : {received, empty, order}) {
        Record_s record;
        record.FolderID = 4;
        record.Type = QStringLiteral("01");
        record.StorePath = named;
        ASSERT_GT(named == order ? CDBFaxOrder::AddFaxRec(record) : CDBFaxRec::AddFaxRec(record), 0);
    }
    // A complete file that no record names: the run was killed between the file and its record.
    const QString unnamed = folder + "20260101000000--5.tif";
    write(unnamed, "enciphered fax of no record");
    const QString unnamedVoice = GetReceiveFilePath(User(), false) + "20260101000000--7.wav";
    write(unnamedVoice, "enciphered voice of no record");
    // Other folders are not the receiver's.
    const QString sent = GetSendFilePath(User(), true) + "20260101000000--8.tif";
    ASSERT_TRUE(QDir().mkpath(GetSendFilePath(User(), true)));
    write(sent, "a fax to send");
    // A transfer of this run, cut off by a reconnect, is still registered and goes on.
    const Bytes content = Content(3000, 31);
    const Bytes hash = TestFaxFiles::Md5(content);
    server.SendFrame(132, HeaderBody(hash, uint32_t(content.size()), "tif"));
    server.SendFrame(132, PartBody(hash, false, 0, Bytes(content.begin(), content.begin() + 2048)));

    const TestTagRecord user = UserRecord(5, loginId.toStdString(), "");
    Deliver(130, LogOnReply(0, &user));
    ASSERT_TRUE(CServer::m_bLogin);
    EXPECT_FALSE(QFile::exists(leftTarget));
    EXPECT_FALSE(QFile::exists(leftTarget + ".~part"));
    EXPECT_FALSE(QFile::exists(leftVoice));
    EXPECT_FALSE(QFile::exists(leftVoice + ".~part"));
    EXPECT_EQ(ReadBytes(received), QByteArray("enciphered fax"));
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(ReadBytes(order), QByteArray("an order's fax"));
    EXPECT_FALSE(QFile::exists(unnamed));
    EXPECT_FALSE(QFile::exists(unnamedVoice));
    EXPECT_EQ(ReadBytes(sent), QByteArray("a fax to send"));

    server.SendFrame(132, PartBody(hash, true, 2048, Bytes(content.begin() + 2048, content.end())));
    Deliver(142, Arrived(hash, FaxRecord("06", "01")));
    ASSERT_EQ(Folder(4).size(), 3u);
    EXPECT_EQ(Deciphered(Folder(4)[2].StorePath), AsQByteArray(content));
}

// The cleanup removes a file only when it knows that no record names it: while a table of the
// records (faxes, orders, advertisements) cannot be read, every file stays.
TEST_F(ArrivalTest, TheCleanupRemovesNothingWhileATableOfTheRecordsCannotBeRead)
{
    const QString folder = GetReceiveFilePath(User(), true);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString unnamed = folder + "20260101000000--5.tif";
    for (const char* table : {"TCFaxRecord", "TCFaxRecordTemp", "TCAdvertisement"}) {
        SCOPED_TRACE(table);
        {
            QFile file(unnamed);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("enciphered fax of a record not read");
        }
        {
            std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
            ASSERT_TRUE(CClientDBManager::Execute((std::string("DROP TABLE ") + table + ";").c_str()));
        }
        COPFaxFile::RemoveLeftPartFiles();
        EXPECT_EQ(ReadBytes(unnamed), QByteArray("enciphered fax of a record not read"));
        // With its tables again, the file is known to be nobody's.
        CClientDBManager::Disconnect();
        OpenUserDB();
        COPFaxFile::RemoveLeftPartFiles();
        EXPECT_FALSE(QFile::exists(unnamed));
    }
}

TEST_F(ArrivalTest, TheReceiveRequestCarriesTheUserId)
{
    server.ClearReceived();
    COPReceiveFax::SendReceiveReq();
    ASSERT_TRUE(PumpUntil([&] { return !BodyOf(141).empty(); }));
    EXPECT_EQ(BodyOf(141), (Bytes{5, 0, 0, 0}));
}

// The server announces a fax and a reply, then closes, while the handler of an earlier reply waits
// for the user (a question in a nested event loop), with automatic connection on: the connection
// shows as down at once, and a new one is made while the question is still open, so that the
// client is not kept offline by it. Yet what came before the close is handled once, after the
// handler returned, and only then is the end told and what the new connection brought handled.
// An answer among the old connection's last messages holds on no connection. The server may end
// the new connections too (endsAfter of them, each after a reply of its own) before the question
// is answered: each end is noticed, and a connection made again, while it is open; afterwards
// every ended connection's reply and end are told in turn, then the last connection's reply.
void ArrivalTest::CloseWhileAsking(int endsAfter)
{
    const Bytes content = Content(3000, 6);
    const Bytes hash = TestFaxFiles::Md5(content);
    bool asked = false;
    bool downAtOnce = false;
    int reconnectsWhileAsking = 0;
    size_t filedWhileAsking = 0;
    std::vector<std::string> toldWhileAsking;
    unsigned long long numberWithTheLastAnswer = 99;
    std::vector<std::string> told;
    const WndHandle asking = RegisterMsgTarget(nullptr, [&](unsigned int msg, WParam w, LParam) -> LResult {
        if (msg == WM_LW_USERINFOREPLY) {
            const auto* packet = reinterpret_cast<const Packet*>(w);
            told.push_back("133 " + std::to_string(int(uint8_t(packet->pBuffer[0]))));
            if (packet->pBuffer[0] == 2)
                numberWithTheLastAnswer = ConnectionNumber();
            if (asked)
                return 0;
            asked = true;
            Push(hash, "tif", content, {}, {0});
            server.SendFrame(142, Arrived(hash, FaxRecord("06", "01")));
            server.SendFrame(133, {2});
            server.CloseClient();
            downAtOnce = PumpUntil([] { return IsConnected() == 0 && ConnectionNumber() == 0; });
            for (int made = 2; made <= endsAfter + 2; ++made) {
                if (!PumpUntil([&] { return server.AcceptCount() == made && IsConnected() == 1; }, 6000))
                    break;
                ++reconnectsWhileAsking;
                server.SendFrame(133, {uint8_t(made + 1)});   // on the connection just made
                if (made == endsAfter + 2)
                    break;
                server.CloseClient();
                if (!PumpUntil([] { return IsConnected() == 0; }))
                    break;
            }
            PumpFor(300);
            filedWhileAsking = Folder(4).size();
            toldWhileAsking = told;
        } else if (msg == WM_LW_DISCONNECTED) {
            told.push_back("closed with " + std::to_string(Folder(4).size()) + " filed");
        }
        return 0;
    });
    std::vector<std::string> expected = {"133 1", "133 2", "closed with 1 filed"};
    for (int ended = 0; ended < endsAfter; ++ended) {
        expected.push_back("133 " + std::to_string(ended + 3));
        expected.push_back("closed with 1 filed");
    }
    expected.push_back("133 " + std::to_string(endsAfter + 3));
    SetMainWnd(asking);
    server.SendFrame(133, {1});
    const bool allTold = PumpUntil([&] { return told.size() == expected.size(); }, 10000);
    SetMainWnd(frame);
    UnregisterMsgTarget(asking);
    EXPECT_TRUE(downAtOnce);
    EXPECT_EQ(reconnectsWhileAsking, endsAfter + 1) << "the open question kept the client offline";
    ASSERT_TRUE(allTold);
    EXPECT_EQ(filedWhileAsking, 0u);
    EXPECT_EQ(toldWhileAsking, std::vector<std::string>{"133 1"});
    EXPECT_EQ(told, expected);
    EXPECT_EQ(numberWithTheLastAnswer, 0u);
    EXPECT_EQ(IsConnected(), 1);
    EXPECT_NE(ConnectionNumber(), 0u);
    EXPECT_EQ(server.AcceptCount(), endsAfter + 2);
    const std::vector<Record_s> received = Folder(4);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Deciphered(received[0].StorePath), AsQByteArray(content));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(ArrivalTest, WhatTheServerSentRightBeforeItClosedIsHandledFirstWhileANewConnectionIsMade)
{
    CloseWhileAsking(0);
}

// The new connection ends too, before its reading began (a relay in front of a server still down
// accepts and closes at once): its end is noticed all the same, and the client connects again.
TEST_F(ArrivalTest, ANewConnectionThatEndsWhileTheQuestionIsOpenIsMadeAgainAndItsEndToldInTurn)
{
    CloseWhileAsking(2);
}
