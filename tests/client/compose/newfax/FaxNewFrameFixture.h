#pragma once
// The compose window's tests: logged on against the test fax server over a real user database,
// message boxes answered from a list, a conversion agent that writes one-page faxes, and helpers
// to open windows, make fax files and read the lists.
#include "AppFileDialog.h"
#include "CDBChannelCfg.h"
#include "CDBFaxRec.h"
#include "CFaxNewBar.h"
#include "CFaxNewFrame.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CMFCRibbonBar.h"
#include "CToolBarList.h"
#include "CPreferences.h"
#include "CommonFiles.h"
#include "DialogBuilder.h"
#include "FaxComposeServices.h"
#include "FaxPages.h"
#include "OnlineFixture.h"
#include "SaveScreen.h"
#include "ShellFiles.h"
#include "UiString.h"
#include "WaveFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace compose_test {

constexpr int kUserId = 7;
// The test converter's reason for a document it refuses: 文件无法读取.
constexpr unsigned int kRefused = 40646;

class FaxNewFrameTest : public OnlineFixture {
protected:
    QTemporaryDir dir;
    std::vector<int> answers;                 // the buttons the next message boxes answer
    std::vector<std::pair<QString, QString>> converted;

    void SetUp() override
    {
        OnlineFixture::SetUp();
        TakeAsLoggedOn(kUserId);
        CServer::m_bLogin = true;
        CServer::m_enumLogMode = LOGIN_ONLINE;
        DialogBuilder::SetTextSource(LoadUiString);
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int type) {
            boxes.push_back({text, caption, type});
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        // The preferences are read before the first window, with the box they may show then.
        GetPreferences();
        boxes.clear();
        // Conversion writes a one-page fax for every source whose name does not say "bad"; one
        // that does is refused for kRefused.
        CFaxNewBar::SetDocConverter(
            [this](const QString& source, const QString& target, const std::atomic<bool>&, unsigned int& reasonId) {
                converted.emplace_back(source, target);
                if (source.contains(QLatin1String("bad"))) {
                    reasonId = kRefused;
                    return false;
                }
                return FaxPages::WriteTiff(target, {FaxPages::MakePage(1728, 400, int(converted.size()))});
            });
    }

    void TearDown() override
    {
        // Nothing asks while the windows close at the end of a test.
        MsgBox::setHandler([](MsgBox::Owner, const QString&, const QString&, unsigned int) { return IDNO; });
        CloseFaxNewFrames();
        PumpUntil([] { return g_FaxNewFrames.empty(); });
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CFaxNewBar::SetDocConverter(nullptr);
        SetFileDialogHandler(nullptr);
        CServer::m_ServerTimeDiff = 0;
        CServer::Permission.ParsePerm(QString());
        OnlineFixture::TearDown();
    }

    static CFaxNewFrame* Open()
    {
        g_bComposePreview = true;
        CFaxNewFrame* frame = CreateFaxNewFrame();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        return frame;
    }

    // A fax of n pages whose pages carry seeds first, first + 1, ...
    QString Fax(const QString& name, int nPages, int nFirst)
    {
        std::vector<QImage> pages;
        for (int i = 0; i < nPages; ++i)
            pages.push_back(FaxPages::MakePage(1728, 500, nFirst + i));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(FaxPages::WriteTiff(path, pages));
        return path;
    }

    static LResult Send(CFaxNewFrame* frame, unsigned int msg, WParam wParam = 0, LParam lParam = 0)
    {
        return SendMessage(frame->FaxNewBar()->Handle(), msg, wParam, lParam);
    }

    static QStringList Entries(const CToolBarList* list)
    {
        QStringList entries;
        for (int i = 0; i < list->GetCount(); ++i)
            entries << list->GetItemText(i);
        return entries;
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const Box& box : boxes)
            texts << box.text;
        return texts;
    }

    static QStringList PrivateTempTiffs()
    {
        return QDir(GetPrivateTempDir()).entryList({QStringLiteral("*.tif")}, QDir::Files);
    }
};

} // namespace compose_test

using compose_test::FaxNewFrameTest;
using compose_test::kUserId;
