// The compose window, logged on against the test fax server over a real user database: its
// ribbon and pane, the pane's messages, converting documents, merging fax files into the user's
// send folder, the channel combo, the close question, files handed over by a later start and the
// server clock.
#include "AppMessageBox.h"
#include "FaxNewFrameFixture.h"
#include "OneStripTiff.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A conversion that runs until it is stopped (or five seconds, for a window that never stops
// it): how many started, and whether one saw the stop.
struct StoppableConversion {
    std::atomic<int> started{0};
    std::atomic<bool> sawStop{false};
    const std::atomic<bool>* stopFlag = nullptr;

    void Install()
    {
        CFaxNewBar::SetDocConverter([this](const QString&, const QString& target, const std::atomic<bool>& stop, unsigned int&) {
            stopFlag = &stop;
            ++started;
            for (int waited = 0; !stop && waited < 5000; waited += 5)
                QThread::msleep(5);
            if (stop) {
                sawStop = true;
                return false;
            }
            return FaxPages::WriteTiff(target, {FaxPages::MakePage(1728, 300, 1)});
        });
    }
};

// The conversion's progress window while it shows.
QProgressDialog* ShownProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(window); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Runs action once, from the event loop, as soon as a document converts under the progress window.
class WhileConverting : public QTimer {
public:
    WhileConverting(const StoppableConversion& conversion, std::function<void(QProgressDialog*)> action)
    {
        setInterval(20);
        connect(this, &QTimer::timeout, [this, &conversion, action] {
            QProgressDialog* progress = ShownProgress();
            if (acted || conversion.started == 0 || !progress)
                return;
            acted = true;
            action(progress);
        });
        start();
    }
    bool acted = false;
};

TEST_F(FaxNewFrameTest, OpensWithItsRibbonPaneAndPreview)
{
    CFaxNewFrame* frame = Open();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("新建传真"));
    EXPECT_EQ(g_FaxNewFrames, std::list<CFaxNewFrame*>{frame});
    EXPECT_EQ(g_pFaxNewFrame, frame);
    EXPECT_TRUE(frame->PreviewFrame()->m_bCompose) << "the preview carries the compose page toolbar";
    CMFCRibbonBar* ribbon = frame->RibbonBar();
    for (int nID : {1132, 1088, 1129, 1130, 1131, 1116, 1259, 1303, 1167, 1168, 1302, 1227})
        EXPECT_NE(ribbon->FindByID(nID), nullptr) << nID;
    // Each command carries its own label: a swap would save where the user asked to save as.
    const std::pair<int, const char*> labels[] = {{1088, "发送传真"}, {1129, "保存"}, {1130, "另存为"}, {1131, "打印"},
                                                  {1116, "定时发送时间:"}, {1259, "签审有效时间:"}, {1303, "传真发送通道:"}};
    for (const auto& [nID, text] : labels) {
        const auto* button = qobject_cast<const QAbstractButton*>(ribbon->FindByID(nID));
        ASSERT_NE(button, nullptr) << nID;
        EXPECT_EQ(button->text(), QString::fromUtf8(text)) << nID;
    }
    EXPECT_NE(frame->m_pSendTimeCtrl, nullptr);
    EXPECT_NE(frame->m_pAuditTimeCtrl, nullptr);
    EXPECT_NE(frame->m_pClock, nullptr);
    EXPECT_EQ(frame->findChild<QStatusBar*>(QStringLiteral("59393")), frame->statusBar());
    for (int nID : {59137, 59138, 59139})
        EXPECT_NE(frame->statusBar()->findChild<QWidget*>(QString::number(nID)), nullptr) << nID;
    // Send is always offered; saving waits for a change, Save As and printing for a page, the flow
    // builders for the approval permission and the pickers for the address book.
    EXPECT_TRUE(ribbon->FindByID(1088)->isEnabled());
    for (int nID : {1129, 1130, 1131, 1167, 1168, 1302, 1303})
        EXPECT_FALSE(ribbon->FindByID(nID)->isEnabled()) << nID;
    CFaxNewBar* bar = frame->FaxNewBar();
    EXPECT_TRUE(DialogBuilder::Item(bar, 1088)->isEnabled());
    for (int nID : {1089, 1090, 1091, 1092})
        EXPECT_FALSE(DialogBuilder::Item(bar, nID)->isEnabled()) << nID;
    EXPECT_FALSE(DialogBuilder::Item(bar, 1086)->isVisible());
    EXPECT_EQ(bar->ControlText(1104), QStringLiteral("主    题:"));
    EXPECT_EQ(bar->ControlText(1105), QStringLiteral("备    注:"));
    EXPECT_TRUE(bar->IsSaved());
    EXPECT_EQ(bar->minimumSize(), DialogBuilder::MapDialogRect(bar->font(), QRect(0, 0, 554, 96)).size())
        << "the pane cannot be made smaller than it starts";
    EXPECT_TRUE(SaveScreen(frame, QStringLiteral("CFaxNewFrame")));

    // Two fax files; the selected one shows in the preview, and printing becomes possible.
    const QString first = Fax(QStringLiteral("one.tif"), 2, 1);
    QString second = Fax(QStringLiteral("two.tif"), 1, 5);
    for (QString path : {first, second})
        Send(frame, WM_FAXNEW_ADDFILE, WParam(&path));
    bar->SourceList()->AddItem(dir.filePath(QStringLiteral("letter.odt")));
    bar->FaxList()->SelectItem(0);
    EXPECT_TRUE(PumpUntil([&] { return frame->GetPreview()->m_nPageCount == 2; }));
    frame->UpdateCommandUI();
    EXPECT_TRUE(ribbon->FindByID(1131)->isEnabled());
    EXPECT_FALSE(bar->IsSaved());
    frame->OnTimer();
    EXPECT_TRUE(SaveScreen(frame, QStringLiteral("CFaxNewFrame-TwoFiles")));
}

TEST_F(FaxNewFrameTest, PaneMessages)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    QString number = QStringLiteral("8001");
    QString subject = QStringLiteral("Order");
    QString other = QStringLiteral("Other");
    struct Case {
        const char* what;
        QString* recipients;
        QString* subject;
        QString wantRecipients;
        QString wantSubject;
    };
    const Case setAddress[] = {
        {"both", &number, &subject, number, subject},
        {"neither changes nothing", nullptr, nullptr, number, subject},
        {"the subject only", nullptr, &other, number, other},
    };
    for (const Case& c : setAddress) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(frame, WM_FAXNEW_SETADDRESS, WParam(c.recipients), LParam(c.subject)), 0);
        EXPECT_EQ(bar->ControlText(1080), c.wantRecipients);
        EXPECT_EQ(bar->ControlText(1084), c.wantSubject);
    }

    // A null path adds nothing, nor does a name that is no file (it is told); a file is added.
    CFaxNewFrame* fresh = Open();
    CFaxNewBar* freshBar = fresh->FaxNewBar();
    EXPECT_EQ(Send(fresh, WM_FAXNEW_ADDFILE, 0), 0);
    EXPECT_EQ(Send(fresh, WM_FAXNEW_ADDFILERAISE, 0), 0);
    EXPECT_EQ(freshBar->FaxList()->GetCount(), 0);
    EXPECT_TRUE(freshBar->IsSaved());
    QString missing = dir.filePath(QStringLiteral("missing.tif"));
    Send(fresh, WM_FAXNEW_ADDFILE, WParam(&missing));
    EXPECT_EQ(freshBar->FaxList()->GetCount(), 0);
    EXPECT_TRUE(freshBar->IsSaved());
    QString goneLater = Fax(QStringLiteral("gone-later.tif"), 1, 2);
    Send(fresh, WM_FAXNEW_ADDFILE, WParam(&goneLater));
    EXPECT_EQ(Entries(freshBar->FaxList()), QStringList{goneLater});
    EXPECT_FALSE(freshBar->IsSaved());

    // The preview: nothing selected, a file that is gone, a fax.
    freshBar->FaxList()->SelectItem(-1);
    EXPECT_EQ(Send(fresh, WM_FAXNEW_PREVIEWFILE), 0);
    ASSERT_TRUE(QFile::remove(goneLater));
    freshBar->FaxList()->SelectItem(0);
    EXPECT_EQ(Send(fresh, WM_FAXNEW_PREVIEWFILE), 0);
    QString fax = Fax(QStringLiteral("fax.tif"), 3, 1);
    Send(fresh, WM_FAXNEW_ADDFILERAISE, WParam(&fax));
    freshBar->FaxList()->SelectItem(1);
    EXPECT_EQ(Send(fresh, WM_FAXNEW_PREVIEWFILE), 1);
    EXPECT_EQ(fresh->GetPreview()->m_nPageCount, 3);
}

TEST_F(FaxNewFrameTest, ConvertAsksOnlyForSeveralDocuments)
{
    const QString ask = LoadUiString(1884);
    const QString none = LoadUiString(1883);
    struct Case {
        const char* what;
        QStringList sources;
        int selected;
        std::vector<int> answers;
        QStringList wantBoxes;
        QStringList wantConverted;   // sources handed to the converter, in order
        int wantEntries;
        bool wantSaved;
    };
    const Case cases[] = {
        {"no document", {}, -1, {}, {none}, {}, 0, true},
        {"one without a question", {"a.pdf"}, -1, {}, {}, {"a.pdf"}, 1, false},
        {"two, Yes converts all", {"a.pdf", "b.doc"}, 0, {IDYES}, {ask}, {"a.pdf", "b.doc"}, 2, false},
        {"two, No converts the selected", {"a.pdf", "b.doc"}, 1, {IDNO}, {ask}, {"b.doc"}, 1, false},
        {"two, No without a selection", {"a.pdf", "b.doc"}, -1, {IDNO}, {ask}, {}, 0, false},
        {"two, Cancel", {"a.pdf", "b.doc"}, 0, {IDCANCEL}, {ask}, {}, 0, true},
        {"a failure gives no entry", {"a.pdf", "bad.doc", "c.txt"}, 0, {IDYES}, {ask}, {"a.pdf", "bad.doc", "c.txt"}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaxNewFrame* frame = Open();
        CFaxNewBar* bar = frame->FaxNewBar();
        for (const QString& source : c.sources)
            bar->SourceList()->AddItem(source);
        bar->SourceList()->SelectItem(c.selected);
        boxes.clear();
        converted.clear();
        answers = c.answers;
        EXPECT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
        EXPECT_EQ(BoxTexts(), c.wantBoxes);
        QStringList sources;
        for (const auto& [source, target] : converted) {
            sources << source;
            EXPECT_TRUE(target.startsWith(GetFaxPicDir())) << target.toStdString();
            EXPECT_TRUE(target.endsWith(QLatin1String(".tif")));
        }
        EXPECT_EQ(sources, c.wantConverted);
        ASSERT_EQ(bar->FaxList()->GetCount(), c.wantEntries);
        for (int i = 0; i < c.wantEntries; ++i)
            EXPECT_EQ(FaxPages::ReadTiff(bar->FaxList()->GetItemText(i)).size(), 1u);
        EXPECT_EQ(bar->IsSaved(), c.wantSaved);
        frame->close();
    }
}

TEST_F(FaxNewFrameTest, MergeJoinsThePagesIntoTheSendFolder)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    const QStringList faxes{Fax(QStringLiteral("a.tif"), 2, 10), Fax(QStringLiteral("b.tif"), 1, 20),
                            Fax(QStringLiteral("c.tif"), 3, 30)};
    for (QString fax : faxes)
        Send(frame, WM_FAXNEW_ADDFILE, WParam(&fax));
    // The merge button of the fax list sends the command to the pane.
    bar->FaxList()->findChild<QToolButton*>(QStringLiteral("1086"))->click();
    ASSERT_EQ(bar->FaxList()->GetCount(), 1);
    const QString merged = bar->FaxList()->GetItemText(0);
    const QString sendDir = GetUserDir(CServer::GetUserInfo()) + QStringLiteral("Fax/Send/");
    EXPECT_EQ(QFileInfo(merged).absolutePath() + QLatin1Char('/'), sendDir);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(merged);
    ASSERT_EQ(pages.size(), 6u);
    const int seeds[] = {10, 11, 20, 30, 31, 32};
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].pixels, FaxPages::ToRgb(FaxPages::MakePage(1728, 500, seeds[i]))) << "page " << i;
    EXPECT_EQ(PrivateTempTiffs(), QStringList()) << "no merge step is left behind";
    EXPECT_EQ(QDir(sendDir).entryList(QDir::Files), QStringList{QFileInfo(merged).fileName()});
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(bar->IsSaved());

    // One entry is copied into the send folder.
    bar->FaxList()->RemoveItem(0);
    const QString single = Fax(QStringLiteral("single.tif"), 2, 40);
    bar->FaxList()->AddItem(single);
    bar->OnMerge();
    ASSERT_EQ(bar->FaxList()->GetCount(), 1);
    EXPECT_NE(bar->FaxList()->GetItemText(0), single);
    EXPECT_TRUE(bar->FaxList()->GetItemText(0).startsWith(sendDir));
    EXPECT_EQ(FaxPages::ReadTiff(bar->FaxList()->GetItemText(0)).size(), 2u);
    EXPECT_TRUE(QFile::exists(single));
}

TEST_F(FaxNewFrameTest, MergeRefusesAudioAndKeepsTheListWhenAStepFails)
{
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    {
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WaveFile::PcmSilence(1));
    }
    const QString notFax = dir.filePath(QStringLiteral("note.tif"));
    {
        QFile file(notFax);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    struct Case {
        const char* what;
        QStringList extra;
        unsigned int wantText;
    };
    const Case cases[] = {
        {"audio among the entries", {wav}, 1900},
        {"a file that is no fax", {notFax}, 40300},
        {"a file that is gone", {dir.filePath(QStringLiteral("gone.tif"))}, 40300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaxNewFrame* frame = Open();
        CFaxNewBar* bar = frame->FaxNewBar();
        QStringList entries{Fax(QStringLiteral("a.tif"), 1, 1)};
        entries << c.extra << Fax(QStringLiteral("b.tif"), 1, 2);
        for (const QString& entry : entries)
            bar->FaxList()->AddItem(entry);
        boxes.clear();
        bar->OnMerge();
        EXPECT_EQ(BoxTexts(), QStringList{LoadUiString(c.wantText)});
        EXPECT_EQ(Entries(bar->FaxList()), entries);
        EXPECT_EQ(PrivateTempTiffs(), QStringList());
        const QString sendDir = GetUserDir(CServer::GetUserInfo()) + QStringLiteral("Fax/Send/");
        EXPECT_EQ(QDir(sendDir).entryList(QDir::Files), QStringList());
        frame->close();
    }
}

TEST_F(FaxNewFrameTest, ChannelsOfTheComboAndTheChoice)
{
    const struct {
        const char* card;
        int channel;
        const char* number;
        const char* type;
    } rows[] = {{"7", 3, "8801", "01"}, {"2", 1, "1234567890123", "00"}, {"9", 4, "5555", "02"}, {"DB-1", 3, "8802", "01"}};
    for (const auto& row : rows) {
        ChannelConfig_s channel;
        channel.CardID = QString::fromLatin1(row.card);
        channel.Channel = row.channel;
        channel.TelNum = QString::fromLatin1(row.number);
        channel.Type = QString::fromLatin1(row.type);
        ASSERT_TRUE(CDBChannelCfg::AddChCfg(channel));
    }
    CServer::Permission.ParsePerm(QString());
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    QComboBox* combo = frame->m_pChannelCombo;
    ASSERT_EQ(combo->count(), 3) << "channels of type 02 are left out";
    EXPECT_EQ(combo->itemText(0), QStringLiteral("7:3-8801     "));
    EXPECT_EQ(combo->itemText(0).size(), 13);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("2:1-1234567890123"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("DB-1:3-8802  "));
    // Each entry carries its channel number and card: its text is never read back.
    const std::pair<const char*, int> data[] = {{"7", 3}, {"2", 1}, {"DB-1", 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(combo->itemData(i).toInt(), data[i].second) << i;
        EXPECT_EQ(combo->itemData(i, CFaxNewBar::kCardRole).toString(), QString::fromLatin1(data[i].first)) << i;
    }

    // Picking a channel needs the permission and the check box; ticking it is no change of the fax.
    EXPECT_FALSE(bar->OnCommand(CFaxNewBar::ID_CHECK_CHANNEL));
    CServer::Permission.ParsePerm(QStringLiteral("%1").arg(int(PERM_SETSENDCH)));
    ASSERT_TRUE(bar->IsCommandEnabled(CFaxNewBar::ID_CHECK_CHANNEL));
    EXPECT_FALSE(bar->OnCommand(CFaxNewBar::ID_CHANNEL)) << "not before the check box is ticked";
    EXPECT_TRUE(bar->OnCommand(CFaxNewBar::ID_CHECK_CHANNEL));
    EXPECT_TRUE(bar->IsSaved());
    frame->UpdateCommandUI();
    EXPECT_TRUE(qobject_cast<QCheckBox*>(frame->RibbonBar()->FindByID(1303))->isChecked());
    EXPECT_TRUE(combo->isEnabled());
    for (const int i : {2, 0, 2}) {
        combo->setCurrentIndex(i);
        emit combo->activated(i);
        EXPECT_EQ(bar->GetCardID(), QString::fromLatin1(data[i].first)) << i;
        EXPECT_EQ(bar->GetSendChannel(), data[i].second) << i;
    }
}

TEST_F(FaxNewFrameTest, OptionChecksFollowThePane)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    QTest::mouseClick(frame->RibbonBar()->FindByID(1116), Qt::LeftButton);
    EXPECT_TRUE(bar->IsCommandChecked(1116));
    EXPECT_FALSE(bar->IsSaved());
    EXPECT_TRUE(frame->RibbonBar()->FindByID(1167)->isEnabled());
    EXPECT_FALSE(frame->RibbonBar()->FindByID(1168)->isEnabled());
    QTest::mouseClick(frame->RibbonBar()->FindByID(1259), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(frame->RibbonBar()->FindByID(1259))->isChecked());
    EXPECT_FALSE(frame->RibbonBar()->FindByID(1168)->isEnabled()) << "only with an approval or seal flow";
    QTest::mouseClick(frame->RibbonBar()->FindByID(1116), Qt::LeftButton);
    EXPECT_FALSE(qobject_cast<QCheckBox*>(frame->RibbonBar()->FindByID(1116))->isChecked());
    EXPECT_FALSE(frame->RibbonBar()->FindByID(1167)->isEnabled());
}

TEST_F(FaxNewFrameTest, CloseAsksWhetherToKeepADraft)
{
    struct Case {
        const char* what;
        bool edited;
        int files;          // fax files in the list
        int answer;
        bool wantAsked;
        bool wantOpen;
        size_t wantDrafts;  // in folder 21 afterwards, counted over the cases
    };
    const Case cases[] = {
        {"nothing changed", false, 0, IDYES, false, false, 0},
        {"Cancel keeps the window", true, 0, IDCANCEL, true, true, 0},
        {"Yes keeps a draft and closes", true, 0, IDYES, true, false, 1},
        {"Yes with two fax files saves nothing and keeps the window", true, 2, IDYES, true, true, 1},
        {"No closes", true, 0, IDNO, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaxNewFrame* frame = Open();
        if (c.edited)
            static_cast<QLineEdit*>(DialogBuilder::Item(frame->FaxNewBar(), 1084))->setText(QStringLiteral("x"));
        for (int i = 0; i < c.files; ++i)
            frame->FaxNewBar()->FaxList()->AddItem(Fax(QStringLiteral("f%1.tif").arg(i), 1, i));
        boxes.clear();
        answers = {c.answer};
        frame->close();
        ASSERT_EQ(boxes.size(), c.wantAsked ? size_t(1 + c.files / 2) : 0u);
        if (c.wantAsked) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("是否保存为草稿?"));
            EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
            EXPECT_EQ(boxes[0].type, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        }
        if (boxes.size() == 2) {
            EXPECT_EQ(boxes[1].text, QStringLiteral("请先合并传真文件。"));
        }
        const bool open = std::find(g_FaxNewFrames.begin(), g_FaxNewFrames.end(), frame) != g_FaxNewFrames.end();
        EXPECT_EQ(open, c.wantOpen);
        EXPECT_EQ(g_pFaxNewFrame == frame, c.wantOpen);
        if (open) {
            answers = {IDNO};
            frame->close();
        }
        EXPECT_TRUE(g_FaxNewFrames.empty());
        std::vector<Record_s> drafts;
        CDBFaxRec::GetFaxRecs(drafts, 21);
        EXPECT_EQ(drafts.size(), c.wantDrafts);
    }
}

// The program's exit closes every compose window, newest first, each asking its draft question:
// 取消 at one keeps that window and every window not yet asked open, and asks nothing more; the
// exit is called off.
TEST_F(FaxNewFrameTest, CancelAtOneDraftQuestionStopsClosingTheOtherWindows)
{
    CFaxNewFrame* oldest = Open();
    CFaxNewFrame* middle = Open();
    CFaxNewFrame* newest = Open();
    for (CFaxNewFrame* frame : {oldest, middle, newest})
        static_cast<QLineEdit*>(DialogBuilder::Item(frame->FaxNewBar(), 1084))->setText(QStringLiteral("x"));
    QPointer<CFaxNewFrame> newestAlive(newest);
    boxes.clear();
    answers = {IDNO, IDCANCEL, IDNO};
    EXPECT_FALSE(CloseFaxNewFrames());
    ASSERT_EQ(boxes.size(), 2u) << "the oldest window is not asked after 取消";
    EXPECT_EQ(boxes[1].text, LoadUiString(1943));
    EXPECT_EQ(g_FaxNewFrames, (std::list<CFaxNewFrame*>{oldest, middle}));
    EXPECT_TRUE(oldest->isVisible());
    EXPECT_TRUE(middle->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(newestAlive.isNull()) << "the window answered 否 before 取消 closed";
}

// A window closed while it converts stops its conversion (the document under way is abandoned,
// no other starts), then asks its draft question and closes, and it stays whole until the
// conversion has returned. Nothing modal blocks the close: closed by its own close, after Cancel
// in the progress window or not, or by the main window closing every compose window.
TEST_F(FaxNewFrameTest, WindowClosedWhileConvertingClosesOnceTheConversionStopped)
{
    struct Case {
        const char* what;
        bool cancelFirst;
        bool closeAll;
    };
    const Case cases[] = {{"the window's close", false, false},
                          {"Cancel, then the window's close", true, false},
                          {"the main window closes the compose windows", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoppableConversion conversion;
        conversion.Install();
        CFaxNewFrame* frame = Open();
        QPointer<CFaxNewFrame> alive(frame);
        CFaxNewBar* bar = frame->FaxNewBar();
        QString subject = QStringLiteral("报价");
        Send(frame, WM_FAXNEW_SETADDRESS, 0, LParam(&subject));
        for (const char* name : {"one.odt", "two.odt"})
            bar->SourceList()->AddItem(dir.filePath(QString::fromLatin1(name)));
        QStringList asked;
        bool stoppedBeforeDraftQuestion = false;
        MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            asked << text;
            if (text != LoadUiString(1943))
                return IDYES;
            stoppedBeforeDraftQuestion = conversion.stopFlag && *conversion.stopFlag;
            return IDNO;
        });
        bool converting = false;
        bool freedWhileConverting = false;
        WhileConverting watcher(conversion, [&](QProgressDialog* progress) {
            EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "nothing blocks the window's close";
            if (c.cancelFirst) {
                progress->findChild<QPushButton*>()->click();
                EXPECT_TRUE(progress->isVisible()) << "the progress window says it stops";
                EXPECT_EQ(progress->labelText(), LoadUiString(40325));
            }
            if (c.closeAll)
                CloseFaxNewFrames();
            else
                EXPECT_TRUE(frame->close());
            EXPECT_FALSE(frame->isVisible());
            EXPECT_TRUE(g_FaxNewFrames.empty());
        });
        QObject::connect(frame, &QObject::destroyed, &watcher, [&] { freedWhileConverting = converting; });
        converting = true;
        EXPECT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
        converting = false;
        EXPECT_TRUE(watcher.acted);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(freedWhileConverting) << "the window was freed under its conversion";
        EXPECT_TRUE(alive.isNull()) << "the window closed once its conversion stopped";
        EXPECT_TRUE(g_FaxNewFrames.empty());
        EXPECT_TRUE(conversion.sawStop);
        EXPECT_TRUE(stoppedBeforeDraftQuestion) << "the conversion is stopped before the question";
        EXPECT_EQ(conversion.started, 1) << "no other document starts";
        EXPECT_EQ(asked, (QStringList{LoadUiString(1884), LoadUiString(1943)})) << "the draft question is asked once";
        EXPECT_EQ(ShownProgress(), nullptr);
        EXPECT_EQ(QDir(GetFaxPicDir()).entryList(QDir::Files), QStringList())
            << "the abandoned document leaves no file";
    }
}

// Closing the window while it asks before converting (the tray's 退出 closes every compose window
// while the question waits) never frees it under its question: it hides and leaves the list at
// once, asks its draft question, is freed once the question has returned, and nothing converts.
TEST_F(FaxNewFrameTest, WindowClosedUnderItsQuestionIsFreedOnlyAfterIt)
{
    struct Case {
        const char* what;
        QStringList sources;
        unsigned int question;
    };
    const Case cases[] = {{"convert every document?", {QStringLiteral("a.pdf"), QStringLiteral("b.doc")}, 1884},
                          {"no document", {}, 1883}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFaxNewFrame* frame = Open();
        QPointer<CFaxNewFrame> alive(frame);
        CFaxNewBar* bar = frame->FaxNewBar();
        QString subject = QStringLiteral("报价");
        Send(frame, WM_FAXNEW_SETADDRESS, 0, LParam(&subject));
        for (const QString& source : c.sources)
            bar->SourceList()->AddItem(dir.filePath(source));
        converted.clear();
        QStringList asked;
        bool freedUnderQuestion = false;
        MsgBox::setHandler([&](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            asked << text;
            if (text == LoadUiString(1943))
                return IDNO;
            // What happens while the question's own event loop runs: every compose window is
            // closed, and the objects whose deletion was asked for meanwhile are deleted.
            CloseFaxNewFrames();
            EXPECT_FALSE(frame->isVisible());
            EXPECT_TRUE(g_FaxNewFrames.empty());
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            freedUnderQuestion = alive.isNull();
            return IDYES;
        });
        bar->OnCommand(CFaxNewBar::ID_CONVERT);
        EXPECT_FALSE(freedUnderQuestion) << "the window was freed under its question";
        EXPECT_EQ(asked, (QStringList{LoadUiString(c.question), LoadUiString(1943)}));
        EXPECT_TRUE(converted.empty()) << "nothing converts for a closed window";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "the window is freed once its question returned";
        EXPECT_TRUE(g_FaxNewFrames.empty());
    }
}

// The program ending during a conversion (its main window closing every compose window and
// quitting, or a stop signal ending the event loops) stops the conversion at once instead of
// waiting for it and for the documents after it, and the program ends (as the client, it does
// not end by its last window closing).
TEST_F(FaxNewFrameTest, ProgramEndingStopsTheConversion)
{
    QApplication::setQuitOnLastWindowClosed(false);
    struct Case {
        const char* what;
        bool closeWindows;
    };
    const Case cases[] = {{"the main window closes", true}, {"a stop signal", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoppableConversion conversion;
        conversion.Install();
        CFaxNewFrame* frame = Open();
        QPointer<CFaxNewFrame> alive(frame);
        CFaxNewBar* bar = frame->FaxNewBar();
        for (const char* name : {"one.odt", "two.odt"})
            bar->SourceList()->AddItem(dir.filePath(QString::fromLatin1(name)));
        answers = {IDYES, IDNO};
        WhileConverting watcher(conversion, [&](QProgressDialog*) {
            if (c.closeWindows) {
                CloseFaxNewFrames();
                QCoreApplication::quit();
            } else {
                QCoreApplication::exit(0);
            }
        });
        bool converted = false;
        QTimer::singleShot(0, bar, [&] { converted = bar->OnCommand(CFaxNewBar::ID_CONVERT); });
        // A program that does not end is ended here, so that the test fails instead of waiting.
        bool ended = true;
        QTimer never;
        never.setSingleShot(true);
        QObject::connect(&never, &QTimer::timeout, [&] {
            ended = false;
            QCoreApplication::exit(1);
        });
        never.start(20000);
        QCoreApplication::exec();
        EXPECT_TRUE(ended) << "the program did not end";
        EXPECT_TRUE(watcher.acted);
        EXPECT_TRUE(converted);
        EXPECT_TRUE(conversion.sawStop);
        EXPECT_EQ(conversion.started, 1) << "no other document starts";
        EXPECT_EQ(alive.isNull(), c.closeWindows) << "a closed window goes with the program's end";
        if (alive) {
            EXPECT_EQ(bar->FaxList()->GetCount(), 0);
            alive->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(g_FaxNewFrames.empty());
        EXPECT_EQ(QDir(GetFaxPicDir()).entryList(QDir::Files), QStringList());
    }
    QApplication::setQuitOnLastWindowClosed(true);
}

// Takes every time-stamped name of two seconds lead seconds ahead in folder as an empty file, then
// waits until the first of them begins; that second, or an invalid time when taking the names
// outlasted the lead.
QDateTime TakeEveryNameAhead(const QString& folder, const QString& extension, int lead)
{
    const QDateTime first = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + lead);
    for (int second = 0; second < 2; ++second) {
        const QString stamp = first.addSecs(second).toString(QStringLiteral("yyyyMMddhhmmss"));
        for (int n = 0; n < 32768; ++n) {
            const QByteArray name =
                QFile::encodeName(QStringLiteral("%1/%2--%3%4").arg(folder, stamp).arg(n).arg(extension));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (QDateTime::currentDateTime() >= first)
        return QDateTime();
    while (QDateTime::currentDateTime() < first)
        QThread::msleep(5);
    return first;
}

// A converted or merged fax never takes the name of a file that is there: with every name of
// the moment taken, nothing is written over any of them (the step fails instead).
TEST_F(FaxNewFrameTest, ConvertedAndMergedFilesNeverReplaceAnother)
{
    struct Case {
        const char* what;
        bool merge;
    };
    for (const Case c : {Case{"convert", false}, Case{"merge", true}}) {
        SCOPED_TRACE(c.what);
        CFaxNewFrame* frame = Open();
        CFaxNewBar* bar = frame->FaxNewBar();
        QString folder = c.merge ? GetUserDir(CServer::GetUserInfo()) + QStringLiteral("Fax/Send/") : GetFaxPicDir();
        QStringList entries;
        if (c.merge)
            entries << Fax(QStringLiteral("a.tif"), 1, 1) << Fax(QStringLiteral("b.tif"), 1, 2);
        for (const QString& entry : entries)
            bar->FaxList()->AddItem(entry);
        bar->SourceList()->AddItem(dir.filePath(QStringLiteral("letter.odt")));
        // A busy machine takes longer to make the files: a later second then.
        QDateTime first;
        for (int lead = 8; !first.isValid() && lead <= 32; lead *= 2) {
            ASSERT_TRUE(QDir(folder).removeRecursively() && CreateDirs(folder));
            first = TakeEveryNameAhead(folder, QStringLiteral(".tif"), lead);
        }
        ASSERT_TRUE(first.isValid()) << "taking the names outlasted their time";
        boxes.clear();
        converted.clear();
        if (c.merge)
            bar->OnMerge();
        else
            bar->OnCommand(CFaxNewBar::ID_CONVERT);
        ASSERT_LT(first.secsTo(QDateTime::currentDateTime()), 2) << "the step ran past the names taken";
        EXPECT_EQ(Entries(bar->FaxList()), entries);
        EXPECT_EQ(BoxTexts(), c.merge ? QStringList{LoadUiString(40300)} : QStringList());
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), 2 * 32768) << "nothing else is left in the folder";
        for (const QFileInfo& file : files)
            ASSERT_EQ(file.size(), 0) << file.fileName().toStdString() << " was written over";
        ASSERT_TRUE(QDir(folder).removeRecursively());
        frame->close();
    }
}

TEST_F(FaxNewFrameTest, HandedOverFilesGoToTheWindowMadeLast)
{
    EXPECT_FALSE(AddFileToLastFaxNewFrame(QStringLiteral("/tmp/none.tif"))) << "no window: the main window opens one";
    CFaxNewFrame* older = Open();
    CFaxNewFrame* newer = Open();
    older->activateWindow();
    QApplication::setActiveWindow(older);
    const QString file = Fax(QStringLiteral("handed.tif"), 1, 1);
    EXPECT_TRUE(AddFileToLastFaxNewFrame(file));
    EXPECT_EQ(Entries(newer->FaxNewBar()->FaxList()), QStringList{file});
    EXPECT_EQ(older->FaxNewBar()->FaxList()->GetCount(), 0);
    EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == newer; })) << "the window comes up";
    answers = {IDNO};
    newer->close();
    EXPECT_EQ(g_pFaxNewFrame, nullptr);
    EXPECT_FALSE(AddFileToLastFaxNewFrame(file)) << "the window made last is gone: a new one is opened instead";
    EXPECT_EQ(g_FaxNewFrames, std::list<CFaxNewFrame*>{older});
}

TEST_F(FaxNewFrameTest, FaxEntriesShowTheirDocumentsNamesAndPrivateCopiesGoWithTheWindow)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    for (const char* source : {"/home/u/报价单.odt", "/home/u/合同.pdf"})
        bar->SourceList()->AddItem(QString::fromUtf8(source));
    answers = {IDYES};
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
    ASSERT_EQ(bar->FaxList()->GetCount(), 2);
    EXPECT_EQ(bar->FaxList()->GetItemName(0), QStringLiteral("报价单.odt"));
    EXPECT_EQ(bar->FaxList()->GetItemName(1), QStringLiteral("合同.pdf"));
    // The tooltip names the document itself, not the working file made from it.
    EXPECT_EQ(bar->FaxList()->List()->item(0)->toolTip(), QStringLiteral("/home/u/报价单.odt"));
    EXPECT_EQ(bar->FaxList()->List()->item(1)->toolTip(), QStringLiteral("/home/u/合同.pdf"));
    EXPECT_TRUE(bar->FaxList()->GetItemText(0).startsWith(GetFaxPicDir()));

    // A copy made for the window in the private folder (a batch's order) goes when it closes
    // unsent; a file of the user's stays.
    const QString copy = CreateTimeStampFile(QStringLiteral("-A1001.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(copy, {FaxPages::MakePage(1728, 400, 1)}));
    QString own = Fax(QStringLiteral("own.tif"), 1, 2);
    for (QString path : {copy, own})
        Send(frame, WM_FAXNEW_ADDFILE, WParam(&path));
    EXPECT_EQ(bar->FaxList()->GetItemName(2), GetFileName(copy));
    EXPECT_EQ(bar->FaxList()->GetItemName(3), QStringLiteral("own.tif"));
    EXPECT_EQ(bar->FaxList()->List()->item(3)->toolTip(), own);
    SaveScreen(frame, QStringLiteral("CFaxNewFrame-entry-names"));
    answers = {IDNO};
    frame->close();
    ASSERT_TRUE(PumpUntil([] { return g_FaxNewFrames.empty(); }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(own));
}

// A document handed over (a command line's /F:, a file name) is no fax: it goes to the source
// list and is converted, so what reaches the fax list is always pages. A fax, a voice message and
// a name that is not there go to the fax list as they are.
TEST_F(FaxNewFrameTest, AHandedOverDocumentIsConvertedBeforeItCanBeSent)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    QString pdf = dir.filePath(QStringLiteral("报价.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("offer"));
    }
    Send(frame, WM_FAXNEW_ADDFILE, WParam(&pdf));
    EXPECT_EQ(Entries(bar->SourceList()), QStringList{pdf});
    EXPECT_EQ(bar->FaxList()->GetCount(), 0) << "never in the fax list as it is";
    EXPECT_TRUE(converted.empty()) << "not converted inside the hand-over";
    ASSERT_TRUE(PumpUntil([&] { return bar->FaxList()->GetCount() == 1; }));
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0].first, pdf);
    EXPECT_EQ(bar->FaxList()->GetItemText(0), converted[0].second);
    EXPECT_EQ(bar->FaxList()->GetItemName(0), QStringLiteral("报价.pdf"));
    EXPECT_EQ(frame->GetPreview()->m_nPageCount, 1);
    EXPECT_FALSE(bar->IsSaved());
    EXPECT_TRUE(boxes.empty());
    SaveScreen(frame, QStringLiteral("CFaxNewFrame-handed-over-document"));

    // A document that does not convert stays a document: nothing can be sent of it.
    CFaxNewFrame* other = Open();
    CFaxNewBar* otherBar = other->FaxNewBar();
    QString bad = dir.filePath(QStringLiteral("bad.docx"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not a fax");
    }
    Send(other, WM_FAXNEW_ADDFILE, WParam(&bad));
    ASSERT_TRUE(PumpUntil([&] { return converted.size() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(Entries(otherBar->SourceList()), QStringList{bad});
    EXPECT_EQ(otherBar->FaxList()->GetCount(), 0);

    // What the fax list takes as it is; a name that is no file it does not take.
    QString fax = Fax(QStringLiteral("fax.tif"), 2, 1);
    QString wav = dir.filePath(QStringLiteral("voice.wav"));
    {
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WaveFile::PcmSilence(1));
    }
    QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    for (QString path : {fax, wav, missing})
        Send(other, WM_FAXNEW_ADDFILE, WParam(&path));
    QApplication::processEvents();
    EXPECT_EQ(Entries(otherBar->FaxList()), (QStringList{fax, wav}));
    EXPECT_EQ(Entries(otherBar->SourceList()), QStringList{bad});
    EXPECT_EQ(converted.size(), 2u);
}

// What a hand-over brings that gives nothing to send is told once the hand-over has returned: a
// name that names no file, and a document that does not convert, with the converter's reason.
// A TIFF whose only strip lies past its end is no fax: it is converted as any document is.
TEST_F(FaxNewFrameTest, AHandedOverNameThatIsMissingOrDoesNotConvertIsTold)
{
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    boxes.clear();
    QString missing = dir.filePath(QStringLiteral("docs/test.pdf"));
    Send(frame, WM_FAXNEW_ADDFILERAISE, WParam(&missing));
    EXPECT_TRUE(boxes.empty()) << "not inside the hand-over";
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("没有找到文件“%1”。").arg(missing)});
    EXPECT_EQ(boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(boxes[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(bar->FaxList()->GetCount(), 0) << "no entry stands for a name that is no file";

    boxes.clear();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bad")));
    QString random = dir.filePath(QStringLiteral("bad/随机 字节.bin"));
    {
        QFile file(random);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("8f03c2e4a1775d09b6e2f0113c7a5e88"));
    }
    Send(frame, WM_FAXNEW_ADDFILERAISE, WParam(&random));
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("“%1”未能转换为传真：文件无法读取。").arg(random)});
    EXPECT_EQ(Entries(bar->SourceList()), QStringList{random});
    EXPECT_EQ(bar->FaxList()->GetCount(), 0);
    SaveScreen(frame, QStringLiteral("CFaxNewFrame-handed-over-not-converted"));

    // The user's own 转换 of the same document stays as quiet as before.
    boxes.clear();
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
    EXPECT_TRUE(boxes.empty());

    boxes.clear();
    QString cut = dir.filePath(QStringLiteral("cut.tif"));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FaxPages::OneStripTiff(110, false));
    }
    const size_t before = converted.size();
    Send(frame, WM_FAXNEW_ADDFILE, WParam(&cut));
    EXPECT_EQ(Entries(bar->SourceList()), (QStringList{random, cut}));
    EXPECT_EQ(bar->FaxList()->GetCount(), 0) << "never in the fax list as it is";
    ASSERT_TRUE(PumpUntil([&] { return bar->FaxList()->GetCount() == 1; }));
    ASSERT_EQ(converted.size(), before + 1);
    EXPECT_EQ(converted.back().first, cut);
    EXPECT_TRUE(boxes.empty());
}

// A fax handed to the window (printed to the virtual printer) is shown at once: its pages in the
// preview, and the commands that need a page ready, without a click on its entry.
TEST_F(FaxNewFrameTest, AFaxHandedToTheWindowIsShownAtOnce)
{
    CServer::Permission.ParsePerm(QStringLiteral("%1").arg(int(PERM_FAXSAVE)));
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    for (const auto& [name, pages] : {std::pair{"printed.tif", 2}, std::pair{"again.tif", 3}}) {
        SCOPED_TRACE(name);
        QString printed = Fax(QString::fromLatin1(name), pages, 1);
        Send(frame, WM_FAXNEW_ADDFILE, WParam(&printed));
        EXPECT_EQ(bar->FaxList()->GetSelItem(), bar->FaxList()->GetCount() - 1);
        EXPECT_EQ(frame->GetPreview()->m_nPageCount, pages);
        EXPECT_EQ(frame->GetPreview()->GetFilePath(), printed);
        frame->UpdateCommandUI();
        for (int nID : {CFaxNewBar::ID_SAVE_AS, CFaxNewBar::ID_PRINT})
            EXPECT_TRUE(frame->RibbonBar()->FindByID(nID)->isEnabled()) << nID;
    }
}

TEST_F(FaxNewFrameTest, ClockShowsTheServersTime)
{
    const qint64 now = QDateTime(QDate(2026, 3, 7), QTime(9, 15, 30)).toSecsSinceEpoch();
    CServer::m_ServerTimeDiff = 0;
    EXPECT_EQ(CFaxNewFrame::ServerTime(now), QTime(9, 15, 30));
    CServer::m_ServerTimeDiff = 3600;
    EXPECT_EQ(CFaxNewFrame::ServerTime(now), QTime(10, 15, 30));
    CServer::m_ServerTimeDiff = -86400 - 60;
    EXPECT_EQ(CFaxNewFrame::ServerTime(now), QTime(9, 14, 30));
}

TEST_F(FaxNewFrameTest, SourceListTakesFilesFromTheFileDialog)
{
    CFaxNewFrame* frame = Open();
    CToolBarList* list = frame->FaxNewBar()->SourceList();
    QStringList chosen{dir.filePath(QStringLiteral("a b.pdf")), QString(), dir.filePath(QStringLiteral("c.odt"))};
    int asked = 0;
    SetFileDialogHandler([&](QWidget*, bool bOpen, const QString& filter) {
        EXPECT_TRUE(bOpen);
        EXPECT_EQ(filter, QStringLiteral("全部文件 (*)"));
        return chosen[size_t(asked++)];
    });
    auto button = [&](const char* name) { return list->findChild<QToolButton*>(QString::fromLatin1(name)); };
    button("new")->click();
    button("new")->click();   // cancelled
    EXPECT_EQ(Entries(list), QStringList{chosen[0]});
    EXPECT_EQ(list->GetSelItem(), 0);
    ASSERT_TRUE(button("browse")->isVisibleTo(list));
    button("browse")->click();
    EXPECT_EQ(Entries(list), QStringList{chosen[2]});
    EXPECT_EQ(asked, 3);
    list->AddItem(QStringLiteral("second"));
    list->SelectItem(1);
    button("up")->click();
    EXPECT_EQ(Entries(list), (QStringList{QStringLiteral("second"), chosen[2]}));
    button("delete")->click();
    EXPECT_EQ(Entries(list), QStringList{chosen[2]});
    // The fax list has no New and no browse button.
    CToolBarList* faxes = frame->FaxNewBar()->FaxList();
    EXPECT_EQ(faxes->findChild<QToolButton*>(QStringLiteral("new")), nullptr);
    EXPECT_EQ(faxes->findChild<QToolButton*>(QStringLiteral("browse")), nullptr);
}

TEST_F(FaxNewFrameTest, PreviewFollowsTheCurrentEntryByMouseKeyAndCommand)
{
    // The n-th document converts to a fax of n pages, so the page count tells which is shown.
    CFaxNewBar::SetDocConverter([](const QString& source, const QString& target, const std::atomic<bool>&, unsigned int&) {
        std::vector<QImage> pages;
        for (int i = 0; i < source.mid(1, 1).toInt(); ++i)
            pages.push_back(FaxPages::MakePage(1728, 300, i));
        return FaxPages::WriteTiff(target, pages);
    });
    CServer::Permission.ParsePerm(QStringLiteral("%1").arg(int(PERM_FAXSAVE)));
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    CToolBarList* list = bar->FaxList();
    const CFaxPreview* preview = frame->GetPreview();
    for (const char* name : {"d1.pdf", "d2.odt", "d3.png"})
        bar->SourceList()->AddItem(QString::fromLatin1(name));
    answers = {IDYES};
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(preview->m_nPageCount, 3) << "the last fax made is shown at once";

    const auto click = [list](int row) {
        QListWidget* view = list->List();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->item(row)).center());
    };
    for (int row : {0, 1, 2, 0}) {
        click(row);
        EXPECT_EQ(list->GetSelItem(), row);
        EXPECT_EQ(preview->m_nPageCount, row + 1) << "clicked entry " << row;
    }
    QTest::keyClick(list->List(), Qt::Key_Down);
    EXPECT_EQ(preview->m_nPageCount, 2) << "the key moves to the second entry";
    EXPECT_TRUE(SaveScreen(frame, QStringLiteral("CFaxNewFrame-ShowsClickedEntry")));

    // Delete shows the entry that takes the deleted one's place, Merge the merged fax; the last
    // entry gone, nothing is shown.
    list->findChild<QToolButton*>(QStringLiteral("delete"))->click();
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(preview->m_nPageCount, 3) << "the third entry took the second's place";
    list->findChild<QToolButton*>(QStringLiteral("1086"))->click();
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(preview->m_nPageCount, 4) << "the merged fax is shown, not the old entry";
    list->findChild<QToolButton*>(QStringLiteral("delete"))->click();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(preview->m_nPageCount, 0);

    // A list of one entry: the first click shows it, and Save As and Print follow.
    QString single = Fax(QStringLiteral("single.tif"), 2, 1);
    Send(frame, WM_FAXNEW_ADDFILE, WParam(&single));
    click(0);
    EXPECT_EQ(preview->m_nPageCount, 2);
    frame->UpdateCommandUI();
    EXPECT_TRUE(bar->IsCommandEnabled(CFaxNewBar::ID_SAVE_AS));
    EXPECT_TRUE(frame->RibbonBar()->FindByID(CFaxNewBar::ID_PRINT)->isEnabled());
}

TEST_F(FaxNewFrameTest, SourceListButtonsKeepTheirPlaces)
{
    CFaxNewFrame* frame = Open();
    CToolBarList* list = frame->FaxNewBar()->SourceList();
    const QStringList names{QStringLiteral("new"), QStringLiteral("delete"), QStringLiteral("up"), QStringLiteral("down")};
    const auto places = [&] {
        QList<QPoint> where;
        for (const QString& name : names)
            where << list->findChild<QToolButton*>(name)->mapTo(frame, QPoint());
        return where;
    };
    const QList<QPoint> before = places();
    int asked = 0;
    SetFileDialogHandler([&](QWidget*, bool, const QString&) { return dir.filePath(QStringLiteral("f%1.pdf").arg(++asked)); });
    QToolButton* add = list->findChild<QToolButton*>(QStringLiteral("new"));
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(list->findChild<QToolButton*>(QStringLiteral("browse"))->isVisibleTo(list));
    EXPECT_EQ(places(), before) << "the browse button takes no other button's place";
    // A second click on the same spot adds again; it deletes nothing.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(list->GetCount(), 2);
}

// The visible boxes of a kind, in the order they stand.
template <typename Box>
std::vector<Box*> ShownBoxes()
{
    std::vector<Box*> shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Box*>(window); box && box->isVisible())
            shown.push_back(box);
    return shown;
}

// The windows as they stand on the screen, later ones over earlier ones, in one picture.
void SaveArrangement(const std::vector<QWidget*>& windows, const QString& name)
{
    QRect all;
    for (QWidget* window : windows)
        all |= window->frameGeometry();
    QPixmap picture(all.size());
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        for (QWidget* window : windows)
            painter.drawPixmap(window->geometry().topLeft() - all.topLeft(), window->grab());
    }
    QLabel label;
    label.setPixmap(picture);
    label.resize(picture.size());
    EXPECT_TRUE(SaveScreen(&label, name));
}

// What is handed over while a document converts is told beside the progress box, never over it:
// a name that is no file (40640), a second conversion's own progress, and a document that did
// not convert (40641).
TEST_F(FaxNewFrameTest, BoxesThatComeWhileADocumentConvertsStandBesideItsProgress)
{
    // Each document converts only once the test lets it; one whose name says "bad" is then refused.
    std::atomic<int> started{0};
    std::atomic<unsigned> released{0};   // bit n: the nth document may end
    CFaxNewBar::SetDocConverter([&](const QString& source, const QString& target, const std::atomic<bool>& stop,
                                    unsigned int& reasonId) {
        const int mine = ++started;
        for (int waited = 0; !(released & (1u << mine)) && !stop && waited < 60000; waited += 5)
            QThread::msleep(5);
        if (source.contains(QLatin1String("bad"))) {
            reasonId = compose_test::kRefused;
            return false;
        }
        return FaxPages::WriteTiff(target, {FaxPages::MakePage(1728, 300, mine)});
    });
    // The real boxes.
    MsgBox::setHandler({});
    InstallAppMessageBox();
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    bar->SourceList()->AddItem(dir.filePath(QStringLiteral("one.pdf")));
    QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    QString bad = dir.filePath(QStringLiteral("bad.docx"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 not a fax");
    }
    const auto apart = [](QWidget* one, QWidget* other) {
        return !one->frameGeometry().intersects(other->frameGeometry());
    };
    QStringList told;
    int step = 0;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const std::vector<QProgressDialog*> progress = ShownBoxes<QProgressDialog>();
        const std::vector<QMessageBox*> messages = ShownBoxes<QMessageBox>();
        if (step == 0 && started == 1 && progress.size() == 1) {
            Send(frame, WM_FAXNEW_ADDFILE, WParam(&missing));
            step = 1;
        } else if (step == 1 && messages.size() == 1) {
            told << messages[0]->text();
            EXPECT_TRUE(apart(messages[0], progress[0])) << "the missing name's box";
            SaveArrangement({frame, progress[0], messages[0]}, QStringLiteral("CFaxNewBar-MissingBesideProgress"));
            messages[0]->accept();
            step = 2;
        } else if (step == 2 && messages.empty()) {
            Send(frame, WM_FAXNEW_ADDFILE, WParam(&bad));
            step = 3;
        } else if (step == 3 && started == 2 && progress.size() == 2) {
            EXPECT_TRUE(apart(progress[0], progress[1])) << "the second conversion's progress";
            SaveArrangement({frame, progress[0], progress[1]}, QStringLiteral("CFaxNewBar-ProgressBesideProgress"));
            released |= 1u << 2;
            step = 4;
        } else if (step == 4 && messages.size() == 1) {
            told << messages[0]->text();
            ASSERT_EQ(progress.size(), 1u);
            EXPECT_TRUE(apart(messages[0], progress[0])) << "the refused document's box";
            SaveArrangement({frame, progress[0], messages[0]}, QStringLiteral("CFaxNewBar-NotConvertedBesideProgress"));
            messages[0]->accept();
            released |= 1u << 1;
            step = 5;
        }
    });
    watcher.start();
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
    // The refused document's conversion, begun under the first, ends with it.
    ASSERT_TRUE(PumpUntil([&] { return step == 5 && ShownBoxes<QMessageBox>().empty() && ShownBoxes<QProgressDialog>().empty(); }));
    watcher.stop();
    EXPECT_EQ(told, (QStringList{QStringLiteral("没有找到文件“%1”。").arg(missing),
                                 QStringLiteral("“%1”未能转换为传真：文件无法读取。").arg(bad)}));
    EXPECT_EQ(Entries(bar->SourceList()), (QStringList{dir.filePath(QStringLiteral("one.pdf")), bad}));
    EXPECT_EQ(bar->FaxList()->GetCount(), 1);
}

// The progress window holds only its own compose window: the program's other windows go on
// working. Cancel stops the document under way too, and the window says so until it has stopped.
TEST_F(FaxNewFrameTest, ConversionHoldsItsOwnWindowOnlyAndCancelStopsTheDocumentUnderWay)
{
    // Each document converts only once the test lets it; a stopped one ends only once the test
    // has seen the window while it stops (or after two seconds, for a window that would not let
    // the test act while it converts).
    std::atomic<int> released{0};
    std::atomic<int> started{0};
    std::atomic<bool> sawStop{false};
    CFaxNewBar::SetDocConverter([&](const QString&, const QString& target, const std::atomic<bool>& stop, unsigned int&) {
        const int mine = ++started;
        for (int waited = 0; released < mine && !stop && waited < 2000; waited += 5)
            QThread::msleep(5);
        if (stop) {
            sawStop = true;
            for (int waited = 0; released < mine && waited < 2000; waited += 5)
                QThread::msleep(5);
            return false;
        }
        return FaxPages::WriteTiff(target, {FaxPages::MakePage(1728, 300, mine)});
    });
    CFaxNewFrame* frame = Open();
    CFaxNewBar* bar = frame->FaxNewBar();
    CFaxNewFrame* other = Open();
    for (const char* name : {"one.pdf", "two.odt", "three.png"})
        bar->SourceList()->AddItem(dir.filePath(QString::fromLatin1(name)));
    answers = {IDYES};
    QStringList labels;
    int ticks = 0;   // of the test's timer while a document converts
    bool held = true;
    bool cancelled = false;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* progress = ShownProgress();
        if (!progress || started == released)
            return;
        // A few ticks while the document converts, then it may finish.
        if (++ticks % 3 != 0)
            return;
        labels << progress->labelText();
        // The window's own parts wait, the window and the program's other windows do not.
        held = held && progress->windowModality() == Qt::NonModal && !QGuiApplication::modalWindow()
               && !QApplication::overrideCursor() && !bar->isEnabled() && !frame->RibbonBar()->isEnabled()
               && frame->cursor().shape() == Qt::WaitCursor && other->FaxNewBar()->isEnabled()
               && progress->parentWidget() == frame;
        if (started == 1) {
            SaveScreen(progress, QStringLiteral("CFaxNewBar-Converting"));
            ++released;
        } else if (!cancelled) {
            // Cancelled during the second document: it stops at once, the third never starts.
            progress->findChild<QPushButton*>()->click();
            cancelled = true;
        } else {
            // Until it has stopped, the window says so and cannot be cancelled again.
            EXPECT_TRUE(sawStop);
            EXPECT_FALSE(progress->findChild<QPushButton*>()->isEnabled());
            SaveScreen(progress, QStringLiteral("CFaxNewBar-Stopping"));
            ++released;
        }
    });
    watcher.start();
    ASSERT_TRUE(bar->OnCommand(CFaxNewBar::ID_CONVERT));
    watcher.stop();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("正在转换第 1 个文件 (共 3 个):\none.pdf"),
                                   QStringLiteral("正在转换第 2 个文件 (共 3 个):\ntwo.odt"), LoadUiString(40325)}));
    EXPECT_EQ(ticks, 9) << "the window's timers run while a document converts";
    EXPECT_TRUE(held);
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(bar->FaxList()->GetCount(), 1) << "the document under way when cancelled gives no entry";
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_TRUE(frame->RibbonBar()->isEnabled());
    EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ShownProgress(), nullptr);
    EXPECT_EQ(QDir(GetFaxPicDir()).entryList(QDir::Files).size(), 1);
}

} // namespace
