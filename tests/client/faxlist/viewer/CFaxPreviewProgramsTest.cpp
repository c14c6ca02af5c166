// The programs and files the viewer looks for beside the running program: the image editor and
// the placeholder page. This test program has a folder of its own, so it can put a stand-in editor
// there without another test seeing it.
#include "CFaxPreview.h"
#include "CFaxPreviewFile.h"

#include "CPreferences.h"
#include "CServer.h"
#include "CommonPaths.h"
#include "FaxPages.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "StoredCipher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CFaxPreviewProgramsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserInfo_s user;
        user.LoginID = QStringLiteral("editor");
        CServer::SetUserInfo(user, false);
        // The settings are read (and the language chosen, which is announced) before boxes count.
        GetPreferences();
        m_oldHandler = MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int) {
            m_boxes << caption + QLatin1Char('|') + text;
            return IDOK;
        });
    }
    void TearDown() override { MsgBox::setHandler(m_oldHandler); }

    QTemporaryDir m_dir;
    QStringList m_boxes;
    MsgBox::Handler m_oldHandler;
};

// Removes the stand-in editor however the test ends.
struct EditorStandIn
{
    EditorStandIn() { QFile::remove(CFaxPreviewFile::ImageEditorPath()); }
    ~EditorStandIn() { QFile::remove(CFaxPreviewFile::ImageEditorPath()); }
};

} // namespace

TEST_F(CFaxPreviewProgramsTest, ImageEditorGetsTheFileAndTheViewersTokenAndItsSaveReloads)
{
    EditorStandIn standIn;
    const QString path = m_dir.filePath(QStringLiteral("edit me.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 2200, 1), FaxPages::MakePage(1728, 2200, 2)}));
    CFaxPreview view;
    view.resize(400, 300);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));

    // Without the program the command is off, and a start anyway says so.
    EXPECT_FALSE(view.IsCommandEnabled(32867));
    view.OnEditImage();
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|运行ToviImage失败，不能编辑传真。")});

    // A stand-in that writes down its arguments, one a line.
    const QString argsFile = m_dir.filePath(QStringLiteral("args.txt"));
    QFile script(CFaxPreviewFile::ImageEditorPath());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + QFile::encodeName(argsFile) + "\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(view.IsCommandEnabled(32867));
    m_boxes.clear();
    ASSERT_TRUE(view.OnCommand(32867));
    EXPECT_TRUE(m_boxes.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argsFile); }, 20000));
    QFile args(argsFile);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("/F:%1\n/U:editor\n/C:0\n/W:%2\n").arg(path).arg(view.Handle()));

    // A stored fax shown from its deciphered copy goes to the editor as the enciphered file it is.
    const QString stored = m_dir.filePath(QStringLiteral("stored.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(stored, {FaxPages::MakePage(1728, 2200, 4)}));
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("editor")));
    CFaxPreview storedView;
    storedView.resize(400, 300);
    ASSERT_TRUE(storedView.OpenFaxFile(stored, 8, false));
    ASSERT_NE(storedView.GetFilePath(), stored);
    ASSERT_TRUE(QFile::remove(argsFile));
    ASSERT_TRUE(storedView.OnCommand(32867));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argsFile); }, 20000));
    QFile storedArgs(argsFile);
    ASSERT_TRUE(storedArgs.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(storedArgs.readAll()),
              QStringLiteral("/F:%1\n/U:editor\n/C:1\n/W:%2\n").arg(stored).arg(storedView.Handle()));
    EXPECT_TRUE(m_boxes.isEmpty());

    // The editor's save comes back through the main window as 0x860 to the token: the file is
    // shown again from scratch.
    ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 2200, 3)}));
    SendMessage(view.Handle(), CFaxPreview::WM_FAXIMAGE_REFRESH);
    EXPECT_EQ(view.m_nPageCount, 1);
    ASSERT_TRUE(QFile::remove(path));
    SendMessage(view.Handle(), CFaxPreview::WM_FAXIMAGE_REFRESH);
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|传真未能正确传输或传真文件已被删除。")});
}

TEST_F(CFaxPreviewProgramsTest, MissingFaxShowsThePlaceholderPage)
{
    // The placeholder page is the build's own drawing: one fine fax page, CCITT G4.
    const std::vector<FaxPages::PageInfo> page = FaxPages::ReadTiff(GetModuleDir() + QStringLiteral("/default.tif"));
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].nWidth, 1728u);
    EXPECT_EQ(page[0].nHeight, 2200u);
    EXPECT_EQ(page[0].nBits, 1);
    EXPECT_EQ(page[0].nCompression, 4);
    EXPECT_FLOAT_EQ(page[0].fXRes, 204);
    EXPECT_FLOAT_EQ(page[0].fYRes, 196);

    CFaxPreview view;
    view.resize(420, 560);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(m_dir.filePath(QStringLiteral("gone.tif")), 0, false));
    EXPECT_EQ(view.GetFilePath(), GetModuleDir() + QStringLiteral("/default.tif"));
    EXPECT_EQ(view.m_nPageCount, 1);
    view.OnFitToWindow();
    ASSERT_TRUE(SaveScreen(&view, QStringLiteral("CFaxPreview-placeholder")));
}
