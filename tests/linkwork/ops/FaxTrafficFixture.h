#pragma once
// A logged-on user online with an open database, registered record callbacks that log what they
// are told, a main window that keeps its status texts and print requests, and helpers to queue
// faxes with enciphered stored files.
#include "OnlineFixture.h"

#include "CDBFaxRec.h"
#include "CKeptWrites.h"
#include "COPFaxFile.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "FullDisk.h"
#include "StoredCipher.h"
#include "TestFaxFiles.h"
#include "WndMessages.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class FaxTrafficFixture : public OnlineFixture {
protected:
    explicit FaxTrafficFixture(bool fullDisk = false) : m_fullDisk(fullDisk) {}

    QString loginId;
    // Mounted before the database is opened, when the fixture was made with fullDisk.
    std::unique_ptr<FullDisk> disk;
    // How often the main window was told that writes of the server's changes were kept (0x873).
    int changesKept = 0;
    WndHandle frame = 0;
    std::vector<QString> statusTexts;
    std::vector<QString> printed;
    // Each fax the main window was told the client could not keep (0x872): "<FaxID> <SendNum>
    // <SendTime> listed in <folder>: <reason>" when its record is listed without its pages, else
    // "<FaxID> <SendNum> <SendTime> not stored".
    std::vector<std::string> notKept;
    // The text id of each thing the main window was told the database did not store (0x878).
    std::vector<unsigned int> notStored;
    // "remove <RecID> <folder>", "tree <folder>", "insert <RecID> <folder> <Status>".
    static inline std::vector<std::string> calls;
    struct Notice {
        int code;
        FaxNotify_s data;
    };
    std::vector<Notice> notices;

    void SetUp() override
    {
        if (m_fullDisk) {
            disk = std::make_unique<FullDisk>(QString::fromLocal8Bit(qgetenv("TOVIFAX_HOME")));
            ASSERT_TRUE(disk->Mounted()) << disk->Error().toStdString();
        }
        OnlineFixture::SetUp();
        OpenUserDB(&loginId);
        UserInfo_s user;
        user.SUserID = 5;
        user.LoginID = loginId;
        user.SUserName = QStringLiteral("Sender");
        user.FaxTel = QStringLiteral("5550100");
        CServer::SetUserInfo(user, true);
        // As the log-on does: the reserve file gets its blocks while there is room.
        ASSERT_TRUE(CKeptWrites::OpenReserve());
        CServer::m_enumLogMode = LOGIN_ONLINE;
        calls.clear();
        SetInsertRec([](const Record_s* r) {
            calls.push_back("insert " + std::to_string(r->RecID) + " " + std::to_string(r->FolderID) + " "
                            + r->Status.toStdString());
        });
        SetListRemoveRec([](const Record_s* r) {
            calls.push_back("remove " + std::to_string(r->RecID) + " " + std::to_string(r->FolderID));
        });
        SetUpdateTreeNum([](int folder) { calls.push_back("tree " + std::to_string(folder)); });
        frame = RegisterMsgTarget(nullptr, [this](unsigned int msg, WParam w, LParam l) -> LResult {
            if (msg == 0x868)
                statusTexts.push_back(*reinterpret_cast<const QString*>(w));
            if (msg == 0x86C)
                printed.push_back(*reinterpret_cast<const QString*>(w));
            if (msg == 0x872) {
                const auto* fax = reinterpret_cast<const Record_s*>(w);
                const auto* lost = reinterpret_cast<const COPFaxFile::LostFile*>(l);
                const QString told = QStringLiteral("%1 %2 %3 ").arg(fax->FaxID).arg(fax->SendNum, fax->SendTime)
                    + (lost ? QStringLiteral("listed in %1: %2").arg(lost->folder, lost->reason) : QStringLiteral("not stored"));
                notKept.push_back(told.toStdString());
            }
            if (msg == 0x873)
                ++changesKept;
            if (msg == 0x878)
                notStored.push_back(static_cast<unsigned int>(w));
            return 0;
        });
        SetMainWnd(frame);
        onMsg = [this](int code, const void* data) {
            if (code != 0)
                notices.push_back({code, *static_cast<const FaxNotify_s*>(data)});
        };
    }

    void TearDown() override
    {
        StopSending();
        SetInsertRec(nullptr);
        SetListRemoveRec(nullptr);
        SetUpdateTreeNum(nullptr);
        SetMainWnd(0);
        UnregisterMsgTarget(frame);
        OnlineFixture::TearDown();
        disk.reset();
    }

    UserInfo_s User() const { return CServer::GetUserInfo(); }

    static TestFaxServer::Bytes Content(size_t size, uint8_t seed = 7)
    {
        TestFaxServer::Bytes bytes(size);
        uint32_t x = seed * 2654435761u + 1;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 16);
        }
        return bytes;
    }

    static void WriteBytes(const QString& path, const TestFaxServer::Bytes& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }

    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A fax queued as the compose pane queues one: its file enciphered with the log-on id in the
    // user's send folder, the record in folder 8 with the upload flag.
    int QueueFax(const std::string& name, const TestFaxServer::Bytes& content, int subType = 4)
    {
        const QString path = GetSendFilePath(User(), true) + QString::fromStdString(name);
        WriteBytes(path, content);
        EXPECT_TRUE(EncryptFile(path, loginId));
        Record_s record;
        record.RecType = 1;
        record.FolderID = 8;
        record.SubType = subType;
        record.Status = QStringLiteral("00");
        record.Type = QStringLiteral("01");
        record.Title = QString::fromStdString("fax " + name);
        record.TargetNum = QStringLiteral("111|222|333");
        record.StorePath = QString::fromStdString(name);
        return CDBFaxRec::AddFaxRec(record);
    }

    // The plain bytes of a stored fax file, enciphered with the user's log-on id.
    QByteArray Deciphered(const QString& path)
    {
        const QString plain = CreateTimeStampFile(QString());
        EXPECT_TRUE(DecryptFileTo(path, plain, loginId));
        const QByteArray bytes = ReadBytes(plain);
        QFile::remove(plain);
        return bytes;
    }

    static QByteArray AsQByteArray(const TestFaxServer::Bytes& bytes)
    {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    }

    // The row as stored, without what is kept for it.
    Record_s Stored(int recId)
    {
        Record_s record;
        EXPECT_TRUE(CDBFaxRec::GetStoredFaxRec(record, recId));
        return record;
    }

    // The record as every reader gets it: with what is kept for it.
    Record_s Shown(int recId)
    {
        Record_s record;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(record, recId));
        return record;
    }

    static int CountFiles(const QString& dir)
    {
        return int(QDir(dir).entryList(QDir::Files | QDir::Hidden).size());
    }

    static long Count(const std::vector<uint8_t>& opcodes, uint8_t opcode)
    {
        return long(std::count(opcodes.begin(), opcodes.end(), opcode));
    }

private:
    bool m_fullDisk;
};
