#include "CUploadReserve.h"

#include "FullDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kDatabase = QByteArray::fromHex("101112131415161718191a1b1c1d1e1f");

CUploadReserve::Owner Owner(int userId, const QByteArray& databaseId = kDatabase)
{
    CUploadReserve::Owner owner;
    owner.userId = userId;
    owner.databaseId = databaseId;
    return owner;
}

// RecID 3 uploaded; RecID 258 uploaded, given fax id 700, sending since 05:00 and sent at 05:06:07
// (folder 19, "13", marked unread) to 111 and 222, its failure copy for 333 still to be added;
// RecID 300 uploaded, marked decided (bit 2) and deleted; RecID 301 in flight, nothing known of it.
std::vector<CUploadReserve::Upload> Uploads()
{
    CUploadReserve::Upload three;
    three.recId = 3;
    three.change.ClearSubTypeBits(4);
    CUploadReserve::Upload sent;
    sent.recId = 258;
    sent.change.ClearSubTypeBits(5)
        .Set(&Record_s::FaxID, 700)
        .Set(&Record_s::FolderID, 19)
        .Set(&Record_s::Status, QStringLiteral("13"))
        .Set(&Record_s::SentTime, QStringLiteral("2026-03-04 05:00:00"))
        .Set(&Record_s::SendTime, QStringLiteral("2026-03-04 05:06:07"))
        .Set(&Record_s::TargetNum, QStringLiteral("111|222"));
    sent.failureCopy = true;
    sent.copyTargets = QStringLiteral("333");
    CUploadReserve::Upload gone;
    gone.recId = 300;
    gone.deleted = true;
    gone.change.ClearSubTypeBits(4).SetSubTypeBits(2);
    CUploadReserve::Upload flying;
    flying.recId = 301;
    flying.inFlight = true;
    return {flying, sent, gone, three};
}

// The 32 bytes before the uploads of a copy for user 5 and kDatabase under sequence number 1, of
// the layout whose magic ends in the character given, naming count uploads.
QByteArray Head(char layout, unsigned char count)
{
    const unsigned char head[] = {
        'T', 'F', 'U', static_cast<unsigned char>(layout),   // magic
        1, 0, 0, 0,             // sequence 1
        5, 0, 0, 0,             // user 5
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
        0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,   // the database's id
        count, 0, 0, 0,         // the number of uploads
    };
    return QByteArray(reinterpret_cast<const char*>(head), int(sizeof head));
}

void PutText(QByteArray& bytes, int offset, const char* text)
{
    bytes.replace(offset, int(qstrlen(text)), text);
}

// The copy naming Uploads() for user 5 and kDatabase under sequence number 1, written out by hand.
QByteArray HandWritten()
{
    QByteArray bytes(CUploadReserve::SLOT_SIZE, '\0');
    bytes.replace(0, 32, Head('4', 4));   // four uploads, by RecID
    // RecID, FaxID, FolderID, bits cleared, bits set, Status, flags; the two times and the four
    // texts (each after its uint16 length) follow.
    const unsigned char entries[][24] = {
        {3, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   0, 0, 0, 0,   0, 0,     0, 0},
        {2, 1, 0, 0,    0xbc, 2, 0, 0, 19, 0, 0, 0,   5, 0, 0, 0,   0, 0, 0, 0,   '1', '3', 0xbe, 2},
        {0x2c, 1, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   2, 0, 0, 0,   0, 0,     1, 0},
        {0x2d, 1, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,   0, 0, 0, 0,   0, 0,     64, 0},
    };
    const int at[] = {32, 128, 234, 330};   // 96 bytes each (88 and four empty texts), 258's 106
    for (int i = 0; i < 4; ++i)
        std::copy(std::begin(entries[i]), std::end(entries[i]), bytes.begin() + at[i]);
    PutText(bytes, 128 + 24, "2026-03-04 05:00:00");        // SentTime of 258
    PutText(bytes, 128 + 24 + 32, "2026-03-04 05:06:07");   // SendTime of 258
    bytes[128 + 88] = 7;                                    // its TargetNum
    PutText(bytes, 128 + 90, "111|222");
    bytes[128 + 97] = 0;                                    // its CCNum: none
    bytes[128 + 99] = 3;                                    // the numbers of its failure copy
    PutText(bytes, 128 + 101, "333");
    const unsigned char check[] = {0x2f, 0x49, 0xb1, 0x4a};   // CRC-32 of bytes 0-2043: 0x4ab1492f
    std::copy(std::begin(check), std::end(check), bytes.begin() + 2044);
    return bytes;
}

// A copy of the layout before ("TFU3"), as a run before this one wrote it: the uploads of Uploads()
// without their numbers and failure copy.
QByteArray WrittenBefore()
{
    QByteArray bytes(CUploadReserve::SLOT_SIZE, '\0');
    bytes.replace(0, 32, Head('3', 4));   // four uploads, by RecID, 88 bytes each
    // RecID, FaxID, FolderID, bits cleared, bits set, Status, flags; the two times follow.
    const unsigned char entries[][24] = {
        {3, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   0, 0, 0, 0,   0, 0,     0, 0},
        {2, 1, 0, 0,    0xbc, 2, 0, 0, 19, 0, 0, 0,   5, 0, 0, 0,   0, 0, 0, 0,   '1', '3', 62, 0},
        {0x2c, 1, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   2, 0, 0, 0,   0, 0,     1, 0},
        {0x2d, 1, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,   0, 0, 0, 0,   0, 0,     64, 0},
    };
    for (int i = 0; i < 4; ++i)
        std::copy(std::begin(entries[i]), std::end(entries[i]), bytes.begin() + 32 + 88 * i);
    PutText(bytes, 32 + 88 + 24, "2026-03-04 05:00:00");        // SentTime of 258
    PutText(bytes, 32 + 88 + 24 + 32, "2026-03-04 05:06:07");   // SendTime of 258
    const unsigned char check[] = {0xf2, 0x2e, 0xd8, 0xaf};   // CRC-32 of bytes 0-2043: 0xafd82ef2
    std::copy(std::begin(check), std::end(check), bytes.begin() + 2044);
    return bytes;
}

// A copy of the layout before that ("TFU2"), as a run before wrote it: RecIDs 3, 258 and 300 as
// above, without times.
QByteArray WrittenTwoLayoutsBefore()
{
    QByteArray bytes(CUploadReserve::SLOT_SIZE, '\0');
    bytes.replace(0, 32, Head('2', 3));   // three uploads, by RecID, 24 bytes each
    const unsigned char entries[] = {
        3, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   0, 0, 0, 0,   0, 0,     0, 0,
        2, 1, 0, 0,    0xbc, 2, 0, 0, 19, 0, 0, 0,   5, 0, 0, 0,   0, 0, 0, 0,   '1', '3', 14, 0,
        0x2c, 1, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0,    4, 0, 0, 0,   2, 0, 0, 0,   0, 0,     1, 0,
    };
    std::copy(std::begin(entries), std::end(entries), bytes.begin() + 32);
    const unsigned char check[] = {0xf6, 0x55, 0xf0, 0xe9};   // CRC-32 of bytes 0-2043: 0xe9f055f6
    std::copy(std::begin(check), std::end(check), bytes.begin() + 2044);
    return bytes;
}

QString Home()
{
    return QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME"));
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::vector<int> RecIds(const std::vector<CUploadReserve::Upload>& uploads)
{
    std::vector<int> ids;
    for (const CUploadReserve::Upload& upload : uploads)
        ids.push_back(upload.recId);
    return ids;
}

// A small btrfs of its own (a filesystem that copies on write: an overwrite needs new blocks),
// made in an image file and mounted over a folder by a loop device, filled at the moment a test
// chooses. Only where this process may make one (mkfs.btrfs, root, a free loop device): else
// Error() says why not. The mount goes with the test program's own mounts.
class CopyOnWriteDisk
{
public:
    explicit CopyOnWriteDisk(const QString& folder) : m_folder(folder), m_image(folder + QStringLiteral(".img"))
    {
        QFile image(m_image);
        if (!QDir().mkpath(folder) || !image.open(QIODevice::WriteOnly) || !image.resize(32 * 1024 * 1024)) {
            m_error = QStringLiteral("no image file");
            return;
        }
        image.close();
        m_error = Run(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), QStringLiteral("--mixed"), m_image});
        if (m_error.isEmpty())
            m_error = Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), m_image, folder});
        m_mounted = m_error.isEmpty();
    }
    ~CopyOnWriteDisk()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_folder});
        QFile::remove(m_image);
    }

    bool Mounted() const { return m_mounted; }
    QString Error() const { return m_error; }

    // Takes every free block: large pieces until the filesystem refuses one, then small ones, each
    // flushed, until it refuses a flushed one too. True once it refused with ENOSPC.
    bool Fill()
    {
        const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return errno == ENOSPC;
        const QByteArray piece(1024 * 1024, 'f');
        while (::write(fd, piece.constData(), size_t(piece.size())) == piece.size()) {
        }
        ::fdatasync(fd);
        while (::write(fd, piece.constData(), 4096) == 4096 && ::fdatasync(fd) == 0) {
        }
        const bool refused = errno == ENOSPC;
        ::close(fd);
        return refused;
    }

private:
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed()
                + process.errorString();
        return QString();
    }

    QString m_folder;
    QString m_image;
    QString m_error;
    bool m_mounted = false;
};

bool WrittenInPlace(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool marked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_NOCOW_FL) != 0;
    if (fd >= 0)
        ::close(fd);
    return marked;
}

// What an upload asks of its record: applied over a record in the outbox.
Record_s Applied(const CUploadReserve::Upload& upload)
{
    Record_s record;
    record.FolderID = 8;
    record.Status = QStringLiteral("00");
    record.SubType = 5;
    upload.change.ApplyTo(record);
    return record;
}

// The uploads a whole copy for user 5 and kDatabase under sequence number 1 names.
std::vector<CUploadReserve::Upload> DecodedCopy(const QByteArray& copy)
{
    uint32_t sequence = 0;
    CUploadReserve::Owner owner;
    std::vector<CUploadReserve::Upload> uploads;
    EXPECT_TRUE(CUploadReserve::Decode(copy, sequence, owner, uploads));
    EXPECT_EQ(sequence, 1u);
    EXPECT_EQ(owner.userId, 5);
    EXPECT_EQ(owner.databaseId, kDatabase);
    return uploads;
}

} // namespace

TEST(UploadReserveTest, TheCopysBytesAreAsDocumented)
{
    EXPECT_EQ(CUploadReserve::Encode(1, Owner(5), Uploads()), HandWritten());
    const std::vector<CUploadReserve::Upload> uploads = DecodedCopy(HandWritten());
    ASSERT_EQ(RecIds(uploads), (std::vector<int>{3, 258, 300, 301}));
    EXPECT_FALSE(uploads[0].deleted);
    EXPECT_FALSE(uploads[0].inFlight);
    EXPECT_EQ(Applied(uploads[0]).SubType, 1);
    EXPECT_EQ(Applied(uploads[0]).FolderID, 8);
    EXPECT_FALSE(uploads[0].change.Sets(&Record_s::FaxID));
    EXPECT_FALSE(uploads[0].change.Sets(&Record_s::SendTime));
    const Record_s sent = Applied(uploads[1]);
    EXPECT_EQ(sent.FaxID, 700);
    EXPECT_EQ(sent.FolderID, 19);
    EXPECT_EQ(sent.Status, "13");
    EXPECT_EQ(sent.SubType, 0);
    EXPECT_EQ(sent.SentTime, "2026-03-04 05:00:00");
    EXPECT_EQ(sent.SendTime, "2026-03-04 05:06:07");
    EXPECT_EQ(sent.TargetNum, "111|222");
    EXPECT_FALSE(uploads[1].change.Sets(&Record_s::CCNum));
    EXPECT_TRUE(uploads[1].failureCopy);
    EXPECT_EQ(uploads[1].copyTargets, "333");
    EXPECT_TRUE(uploads[1].copyCopies.isEmpty());
    EXPECT_FALSE(uploads[0].failureCopy);
    EXPECT_TRUE(uploads[2].deleted);
    EXPECT_EQ(Applied(uploads[2]).SubType, 3);
    EXPECT_TRUE(uploads[3].inFlight);
    EXPECT_TRUE(uploads[3].change.IsEmpty());
    // Naming none: the header and a count of 0.
    QByteArray empty(CUploadReserve::SLOT_SIZE, '\0');
    empty.replace(0, 28, HandWritten().left(28));
    empty[4] = 2;
    empty.replace(2044, 4, QByteArray("\x24\xe5\x9c\x2b", 4));   // 0x2b9ce524
    EXPECT_EQ(CUploadReserve::Encode(2, Owner(5), {}), empty);
    EXPECT_EQ(CUploadReserve::CAPACITY, 20);
}

// Files runs before these layouts wrote are read as they were written: the uploads they name and
// their changes (no numbers, no failure copy; nothing in flight in the oldest); the next write puts
// a copy of this layout beside theirs.
TEST(UploadReserveTest, CopiesOfTheLayoutsBeforeAreReadAsWritten)
{
    const std::vector<CUploadReserve::Upload> three = DecodedCopy(WrittenBefore());
    ASSERT_EQ(RecIds(three), (std::vector<int>{3, 258, 300, 301}));
    const Record_s ended = Applied(three[1]);
    EXPECT_EQ(ended.FaxID, 700);
    EXPECT_EQ(ended.FolderID, 19);
    EXPECT_EQ(ended.SentTime, "2026-03-04 05:00:00");
    EXPECT_EQ(ended.SendTime, "2026-03-04 05:06:07");
    EXPECT_FALSE(three[1].change.Sets(&Record_s::TargetNum));
    EXPECT_FALSE(three[1].failureCopy);
    EXPECT_TRUE(three[2].deleted);
    EXPECT_TRUE(three[3].inFlight);

    const std::vector<CUploadReserve::Upload> uploads = DecodedCopy(WrittenTwoLayoutsBefore());
    ASSERT_EQ(RecIds(uploads), (std::vector<int>{3, 258, 300}));
    EXPECT_EQ(Applied(uploads[0]).SubType, 1);
    const Record_s sent = Applied(uploads[1]);
    EXPECT_EQ(sent.FaxID, 700);
    EXPECT_EQ(sent.FolderID, 19);
    EXPECT_EQ(sent.Status, "13");
    EXPECT_TRUE(sent.SendTime.isEmpty());
    EXPECT_TRUE(uploads[2].deleted);
    EXPECT_EQ(Applied(uploads[2]).SubType, 3);
    for (const CUploadReserve::Upload& upload : uploads)
        EXPECT_FALSE(upload.inFlight);

    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    const QString path = Home() + QStringLiteral("/Users/kim/uploads.kept");
    for (const QByteArray& before : {WrittenTwoLayoutsBefore(), WrittenBefore()}) {
        SCOPED_TRACE(before.left(4).toStdString());
        WriteFileBytes(path, 0, before);
        WriteFileBytes(path, CUploadReserve::SLOT_SIZE, QByteArray(CUploadReserve::SLOT_SIZE, '\0'));
        CUploadReserve reserve;
        ASSERT_TRUE(reserve.Open(path));
        EXPECT_EQ(reserve.Read(Owner(5)).size(), before[3] == '2' ? 3u : 4u);
        ASSERT_TRUE(reserve.Write(Owner(5), Uploads()));
        EXPECT_EQ(FileBytes(path).mid(CUploadReserve::SLOT_SIZE), CUploadReserve::Encode(2, Owner(5), Uploads()));
        EXPECT_EQ(RecIds(reserve.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
    }
}

// An upload whose text would not be written back as it stands (numbers that are no UTF-8) is not
// taken at all, the others are; numbers beyond the slot's room are refused whole when written.
TEST(UploadReserveTest, AnUploadWithTextTheFileCannotHoldIsTakenWholeOrNotAtAll)
{
    QByteArray bytes = HandWritten();
    bytes[128 + 90] = char(0xff);   // 258's TargetNum
    bytes.replace(2044, 4, QByteArray("\xa3\x0b\x7e\x38", 4));   // the check made to fit
    EXPECT_EQ(RecIds(DecodedCopy(bytes)), (std::vector<int>{3, 300, 301}));

    std::vector<CUploadReserve::Upload> uploads = Uploads();
    uploads[1].copyTargets = QString(2000, QLatin1Char('9'));
    EXPECT_TRUE(CUploadReserve::Encode(1, Owner(5), uploads).isEmpty());
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    const QString path = Home() + QStringLiteral("/Users/kim/uploads.kept");
    CUploadReserve reserve;
    ASSERT_TRUE(reserve.Open(path));
    ASSERT_TRUE(reserve.Write(Owner(5), Uploads()));
    EXPECT_FALSE(reserve.Write(Owner(5), uploads));
    EXPECT_EQ(reserve.ErrorString(), QStringLiteral("the numbers of 4 uploads do not fit"));
    EXPECT_EQ(FileBytes(path).left(CUploadReserve::SLOT_SIZE), HandWritten());
}

// The end of a fax to many numbers (RecID 7, given fax id 900, sent (folder 19, "13") to 1,800
// bytes of numbers, its failure copy for 600 bytes more): more than a slot of SLOT_SIZE holds.
CUploadReserve::Upload LongEnd()
{
    CUploadReserve::Upload end;
    end.recId = 7;
    end.change.ClearSubTypeBits(4)
        .Set(&Record_s::FaxID, 900)
        .Set(&Record_s::FolderID, 19)
        .Set(&Record_s::Status, QStringLiteral("13"))
        .Set(&Record_s::TargetNum, QString(1800, QLatin1Char('1')));
    end.failureCopy = true;
    end.copyTargets = QString(600, QLatin1Char('2'));
    return end;
}

// The copy naming LongEnd() for user 5 and kDatabase under sequence number 1 in a slot of 4,096
// bytes, written out by hand: the layout of a larger slot, its check in the slot's last four bytes.
QByteArray LongHandWritten()
{
    QByteArray bytes(4096, '\0');
    bytes.replace(0, 32, Head('5', 1));
    const unsigned char entry[24] = {7, 0, 0, 0, 0x84, 3, 0, 0, 19, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, '1', '3', 0x8e, 2};
    std::copy(std::begin(entry), std::end(entry), bytes.begin() + 32);
    const unsigned char targets[2] = {0x08, 0x07};   // 1,800
    std::copy(std::begin(targets), std::end(targets), bytes.begin() + 120);
    bytes.replace(122, 1800, QByteArray(1800, '1'));
    // 1922: no CCNum; 1924: the failure copy's 600 bytes of numbers; 2526: its CCNum, none.
    const unsigned char copy[2] = {0x58, 0x02};
    std::copy(std::begin(copy), std::end(copy), bytes.begin() + 1924);
    bytes.replace(1926, 600, QByteArray(600, '2'));
    const unsigned char check[] = {0xa1, 0x05, 0x87, 0x04};   // CRC-32 of bytes 0-4091: 0x048705a1
    std::copy(std::begin(check), std::end(check), bytes.begin() + 4092);
    return bytes;
}

// A copy too large for a slot of SLOT_SIZE goes into a larger slot, in the layout of larger slots;
// each layout is read in its own slot size only.
TEST(UploadReserveTest, ACopyOfALargerSlotIsWrittenInItsOwnLayout)
{
    EXPECT_TRUE(CUploadReserve::Encode(1, Owner(5), {LongEnd()}).isEmpty()) << "no room in the smallest slot";
    EXPECT_EQ(CUploadReserve::Encode(1, Owner(5), {LongEnd()}, 4096), LongHandWritten());
    EXPECT_EQ(CUploadReserve::SizeOf(LongEnd()), 2496);
    const std::vector<CUploadReserve::Upload> read = DecodedCopy(LongHandWritten());
    ASSERT_EQ(RecIds(read), std::vector<int>{7});
    EXPECT_EQ(Applied(read[0]).TargetNum, QString(1800, QLatin1Char('1')));
    EXPECT_EQ(Applied(read[0]).FaxID, 900);
    EXPECT_TRUE(read[0].failureCopy);
    EXPECT_EQ(read[0].copyTargets, QString(600, QLatin1Char('2')));

    uint32_t sequence = 0;
    CUploadReserve::Owner owner;
    std::vector<CUploadReserve::Upload> uploads;
    QByteArray small = CUploadReserve::Encode(1, Owner(5), Uploads());
    small[3] = '5';
    EXPECT_FALSE(CUploadReserve::Decode(small, sequence, owner, uploads)) << "the larger layout in the smallest slot";
    QByteArray large = CUploadReserve::Encode(1, Owner(5), Uploads(), 4096);
    large[3] = '4';
    EXPECT_FALSE(CUploadReserve::Decode(large, sequence, owner, uploads)) << "the smallest layout in a larger slot";
    // The most a fax's end takes: every number twice (with its result, or in the failure copy).
    Record_s fax;
    fax.TargetNum = QStringLiteral("111|222");
    fax.CCNum = QStringLiteral("333");
    EXPECT_EQ(CUploadReserve::RoomFor(fax), 88 + 8 + 2 * 10);
}

// Room is reserved ahead, while the disk has it: the file is made larger, what it named kept, and
// then takes a long end on a full disk, also after it is opened again. On a full disk the room is
// refused, as want of room, the file left as it was.
TEST(UploadReserveTest, RoomReservedWhileThereIsRoomTakesALongEndOnAFullDisk)
{
    FullDisk disk(Home());
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    const QString path = Home() + QStringLiteral("/Users/kim/uploads.kept");
    {
        CUploadReserve reserve;
        ASSERT_TRUE(reserve.Open(path));
        ASSERT_TRUE(reserve.Write(Owner(5), Uploads()));
        EXPECT_TRUE(reserve.Reserve(1000)) << "room there already";
        EXPECT_EQ(reserve.SlotSize(), CUploadReserve::SLOT_SIZE);
        const QByteArray before = FileBytes(path);
        ASSERT_TRUE(disk.Fill());
        EXPECT_FALSE(reserve.Reserve(CUploadReserve::SizeOf(LongEnd())));
        EXPECT_TRUE(reserve.WantsRoom());
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_FALSE(reserve.Write(Owner(5), {LongEnd()}));
        disk.Free();

        ASSERT_TRUE(reserve.Reserve(CUploadReserve::SizeOf(LongEnd()))) << reserve.ErrorString().toStdString();
        EXPECT_EQ(reserve.SlotSize(), 4096);
        EXPECT_EQ(FileBytes(path).size(), 8192);
        EXPECT_EQ(RecIds(reserve.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301})) << "what it named moved along";
        ASSERT_TRUE(disk.Fill());
        ASSERT_TRUE(reserve.Write(Owner(5), {LongEnd()})) << reserve.ErrorString().toStdString();
        EXPECT_EQ(FileBytes(path).mid(4096), CUploadReserve::Encode(3, Owner(5), {LongEnd()}, 4096));
    }
    CUploadReserve again;
    ASSERT_TRUE(again.Open(path)) << again.ErrorString().toStdString();
    EXPECT_EQ(again.SlotSize(), 4096);
    EXPECT_EQ(RecIds(again.Read(Owner(5))), std::vector<int>{7});
}

TEST(UploadReserveTest, BytesThatAreNoWholeCopyNameNothing)
{
    struct Case {
        const char* what;
        int offset;   // the byte changed, -1: the copy cut short, -2: the earlier layout's magic
    };
    for (const Case& c : {Case{"a fresh file's zeros", 0}, Case{"a changed id", 33}, Case{"a changed check", 2046},
                          Case{"a changed count", 29}, Case{"cut short", -1}, Case{"the earlier layout", -2}}) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = HandWritten();
        if (c.offset == 0)
            bytes.fill('\0');
        else if (c.offset > 0)
            bytes[c.offset] = char(bytes[c.offset] ^ 0x40);
        else if (c.offset == -1)
            bytes.chop(1);
        else
            bytes[3] = 'P';
        uint32_t sequence = 0;
        CUploadReserve::Owner owner;
        std::vector<CUploadReserve::Upload> uploads = Uploads();
        EXPECT_FALSE(CUploadReserve::Decode(bytes, sequence, owner, uploads));
        EXPECT_TRUE(uploads.empty());
    }
}

// The file gets its blocks when it is opened; once the disk is full it is still written in place,
// each write into the slot the newest copy is not in, and read back; another user or another
// database gets nothing from it.
TEST(UploadReserveTest, AnOpenedFileIsWrittenInPlaceOnAFullDiskOneCopyAfterTheOther)
{
    FullDisk disk(Home());
    ASSERT_TRUE(disk.Mounted()) << disk.Error().toStdString();
    const QString path = CUploadReserve::PathFor(Home() + QStringLiteral("/Users/kim/user.kq"));
    EXPECT_EQ(path, Home() + QStringLiteral("/Users/kim/uploads.kept"));
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    {
        CUploadReserve reserve;
        ASSERT_TRUE(reserve.Open(path)) << reserve.ErrorString().toStdString();
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_size, CUploadReserve::FILE_SIZE);
        EXPECT_GE(qint64(info.st_blocks) * 512, CUploadReserve::FILE_SIZE) << "every block given at the start";
        EXPECT_TRUE(reserve.Read(Owner(5)).empty());
        ASSERT_TRUE(disk.Fill());
        ASSERT_TRUE(reserve.Write(Owner(5), Uploads())) << reserve.ErrorString().toStdString();
        EXPECT_EQ(RecIds(reserve.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
        EXPECT_TRUE(reserve.Read(Owner(6)).empty());
        EXPECT_TRUE(reserve.Read(Owner(5, QByteArray(16, '\x01'))).empty()) << "an old file beside a new database";
        const QByteArray first = FileBytes(path);
        EXPECT_EQ(first.left(CUploadReserve::SLOT_SIZE), HandWritten());
        EXPECT_EQ(first.mid(CUploadReserve::SLOT_SIZE), QByteArray(CUploadReserve::SLOT_SIZE, '\0'));
        // The next write goes beside it, the one after over it.
        ASSERT_TRUE(reserve.Write(Owner(5), {}));
        EXPECT_TRUE(reserve.Read(Owner(5)).empty());
        const QByteArray second = FileBytes(path);
        EXPECT_EQ(second.left(CUploadReserve::SLOT_SIZE), HandWritten());
        EXPECT_EQ(second.mid(CUploadReserve::SLOT_SIZE), CUploadReserve::Encode(2, Owner(5), {}));
        ASSERT_TRUE(reserve.Write(Owner(5), Uploads()));
        EXPECT_EQ(FileBytes(path).left(CUploadReserve::SLOT_SIZE), CUploadReserve::Encode(3, Owner(5), Uploads()));
    }
    // An earlier run's file opens on the full disk too: its blocks are there.
    CUploadReserve again;
    ASSERT_TRUE(again.Open(path)) << again.ErrorString().toStdString();
    EXPECT_EQ(RecIds(again.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
    // A new file finds no room for its blocks.
    CUploadReserve other;
    EXPECT_FALSE(other.Open(Home() + QStringLiteral("/uploads.kept")));
    EXPECT_FALSE(other.ErrorString().isEmpty());
}

// On a filesystem that copies on write (btrfs) every overwrite wants new blocks: the file is
// written in place there too, so a full disk still takes each write. A new file is made so; an
// earlier run's file without the mark is made again with it when it is opened, naming what it named.
TEST(UploadReserveTest, OnACopyOnWriteDiskTheFileIsWrittenInPlaceWhenTheDiskIsFull)
{
    const QString folder = Home() + QStringLiteral("/cow");
    CopyOnWriteDisk disk(folder);
    if (!disk.Mounted())
        GTEST_SKIP() << "no btrfs can be mounted here: " << disk.Error().toStdString();
    const QString made = folder + QStringLiteral("/made/uploads.kept");
    const QString earlier = folder + QStringLiteral("/earlier/uploads.kept");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/made")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/earlier")));
    // An earlier run's file, as a build before the mark left it: its copy written as plain bytes.
    QByteArray bytes = CUploadReserve::Encode(1, Owner(5), Uploads());
    bytes.append(QByteArray(CUploadReserve::SLOT_SIZE, '\0'));
    WriteFileBytes(earlier, 0, bytes);
    ASSERT_FALSE(WrittenInPlace(earlier));

    CUploadReserve reserve;
    ASSERT_TRUE(reserve.Open(made)) << reserve.ErrorString().toStdString();
    EXPECT_TRUE(WrittenInPlace(made));
    CUploadReserve before;
    ASSERT_TRUE(before.Open(earlier)) << before.ErrorString().toStdString();
    EXPECT_TRUE(WrittenInPlace(earlier));
    EXPECT_EQ(FileBytes(earlier), bytes);
    EXPECT_EQ(RecIds(before.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
    EXPECT_FALSE(QFile::exists(earlier + QStringLiteral(".new")));

    ASSERT_TRUE(disk.Fill());
    for (int write = 0; write < 4; ++write) {
        ASSERT_TRUE(reserve.Write(Owner(5), Uploads())) << write << ": " << reserve.ErrorString().toStdString();
        ASSERT_TRUE(before.Write(Owner(5), {})) << write << ": " << before.ErrorString().toStdString();
    }
    EXPECT_EQ(RecIds(reserve.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
    EXPECT_TRUE(before.Read(Owner(5)).empty());
}

// A crash in a write leaves that copy cut or failing its check: the copy before it counts, and the
// next write goes over the broken one.
TEST(UploadReserveTest, ACopyCutByACrashLeavesTheOneBeforeIt)
{
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    const QString path = Home() + QStringLiteral("/Users/kim/uploads.kept");
    struct Case {
        const char* what;
        bool cut;   // the file ends inside the copy; else one byte of it differs
    };
    for (const Case& c : {Case{"the file cut inside the copy", true}, Case{"a byte of the copy unwritten", false}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        {
            CUploadReserve reserve;
            ASSERT_TRUE(reserve.Open(path));
            ASSERT_TRUE(reserve.Write(Owner(5), Uploads()));   // slot 0, sequence 1
            CUploadReserve::Upload only;
            only.recId = 9;
            only.change.ClearSubTypeBits(4);
            ASSERT_TRUE(reserve.Write(Owner(5), {only}));      // slot 1, sequence 2
            EXPECT_EQ(RecIds(reserve.Read(Owner(5))), std::vector<int>{9});
        }
        if (c.cut)
            ASSERT_TRUE(QFile::resize(path, CUploadReserve::SLOT_SIZE + 100));
        else
            WriteFileBytes(path, CUploadReserve::SLOT_SIZE + 40, QByteArray(1, '\x7f'));
        CUploadReserve reserve;
        ASSERT_TRUE(reserve.Open(path));
        EXPECT_EQ(RecIds(reserve.Read(Owner(5))), (std::vector<int>{3, 258, 300, 301}));
        ASSERT_TRUE(reserve.Write(Owner(5), {}));
        EXPECT_EQ(FileBytes(path).left(CUploadReserve::SLOT_SIZE), HandWritten()) << "the whole copy is left alone";
        EXPECT_TRUE(reserve.Read(Owner(5)).empty());
    }
}

// The file names every upload or none of a write: uploads beyond its room are refused whole, with
// the reason, and the copy before stays the one that counts.
TEST(UploadReserveTest, MoreUploadsThanTheFileHoldsAreRefusedWholeAndTheCopyBeforeStays)
{
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/Users/kim")));
    const QString path = Home() + QStringLiteral("/Users/kim/uploads.kept");
    CUploadReserve reserve;
    ASSERT_TRUE(reserve.Open(path));
    std::vector<CUploadReserve::Upload> uploads;
    std::vector<int> named;
    for (int recId = 1; recId <= CUploadReserve::CAPACITY; ++recId) {
        CUploadReserve::Upload upload;
        upload.recId = recId;
        upload.change.ClearSubTypeBits(4);
        uploads.push_back(upload);
        named.push_back(recId);
    }
    ASSERT_TRUE(reserve.Write(Owner(5), uploads)) << "as many as it holds";
    const QByteArray before = FileBytes(path);
    CUploadReserve::Upload flying;
    flying.recId = 1000;
    flying.inFlight = true;
    uploads.push_back(flying);
    EXPECT_FALSE(reserve.Write(Owner(5), uploads));
    EXPECT_EQ(reserve.ErrorString(), QStringLiteral("21 uploads to name, room for 20"));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(RecIds(reserve.Read(Owner(5))), named);
    EXPECT_TRUE(CUploadReserve::Encode(1, Owner(5), uploads).isEmpty());
}
