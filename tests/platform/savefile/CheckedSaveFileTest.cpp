#include "CheckedSaveFile.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QByteArray Bytes(int size, char fill)
{
    return QByteArray(size, fill);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct RefusedCase
{
    const char* name;
    int size;  // bytes written under a 1,000-byte limit
};

class CheckedSaveFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("settings.ini");
        QFile old(m_path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(m_old), m_old.size());
    }

    QTemporaryDir m_dir;
    QString m_path;
    const QByteArray m_old = Bytes(600, 'o');
};

class CheckedSaveFileRefusal : public CheckedSaveFileTest,
                               public ::testing::WithParamInterface<RefusedCase>
{
};

// Small writes stay in the buffer and are refused only at the last flush, where QSaveFile's own
// commit() says nothing; large ones are refused at write(). Either way the old file stays whole
// and the reason is the system's.
TEST_P(CheckedSaveFileRefusal, ARefusedWriteLeavesTheOldFileWholeAndSaysWhy)
{
    const RefusedCase c = GetParam();
    QString reason;
    bool written = true;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        written = WriteFileWhole(m_path, Bytes(c.size, 'n'), &reason);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(m_path), m_old);
    EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"settings.ini"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, CheckedSaveFileRefusal,
                         ::testing::Values(RefusedCase{"InTheBuffer", 2000},
                                           RefusedCase{"PastTheBuffer", 40000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckedSaveFileTest, AStreamedWriteRefusedAtTheFlushIsNotCommitted)
{
    CheckedSaveFile file(m_path);
    ASSERT_TRUE(file.open());
    bool committed = true;
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(file.device().write(Bytes(100, 'n')), 100);
        committed = file.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_EQ(ReadAll(m_path), m_old);
}

TEST_F(CheckedSaveFileTest, AWriteWithinTheLimitReplacesTheFile)
{
    QString reason = "untouched";
    {
        FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.Active());
        EXPECT_TRUE(WriteFileWhole(m_path, Bytes(900, 'n'), &reason));
    }
    EXPECT_EQ(ReadAll(m_path), Bytes(900, 'n'));
    EXPECT_EQ(reason, "untouched");
}

TEST_F(CheckedSaveFileTest, CancelOrAMissingFolderLeavesNoFile)
{
    {
        CheckedSaveFile file(m_path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(Bytes(10, 'n')));
        file.cancel();
    }
    EXPECT_EQ(ReadAll(m_path), m_old);

    QString reason;
    EXPECT_FALSE(WriteFileWhole(m_dir.filePath("gone/file.ini"), "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("gone/file.ini")));
}

// A pipe or a device is not replaced by a plain file (run by root, a rename would turn /dev/full
// into one): it is refused with the reason and stays what it was.
TEST_F(CheckedSaveFileTest, ATargetThatIsNoRegularFileIsRefusedAndKept)
{
    const QString pipe = m_dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString reason;
    EXPECT_FALSE(WriteFileWhole(pipe, "x", &reason));
    EXPECT_TRUE(reason.contains("not a regular file")) << reason.toStdString();
    struct stat st{};
    ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
