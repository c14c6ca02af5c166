// Printing the previewed fax and saving a fax from the list: pages to a PDF printer, TIFF, PDF
// and sound files and the record export file read back, and no plain copy left behind.
#include "CDlgDelPage.h"
#include "CFaxManager.h"
#include "CPreferences.h"
#include "CReportList.h"
#include "CSaveAsDialog.h"
#include "CToviFaxCView.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "FaxListFixture.h"
#include "FaxPages.h"
#include "Linkwork.h"
#include "StoredCipher.h"
#include "TestPump.h"
#include "TestModal.h"
#include "UiString.h"
#include "PdfTools.h"
#include "SaveScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whatever is left in the private temporary folder (its FaxPic folder aside).
QStringList PrivateTempFiles()
{
    return QDir(GetPrivateTempDir()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

class FaxFileCommandsTest : public FaxListFixture {
protected:
    QTemporaryDir dir;
    QString plainTiff;
    QByteArray plainBytes;
    const std::vector<int> heights{1100, 1143, 1200};

    void SetUp() override
    {
        FaxListFixture::SetUp();
        UserInfo_s user;
        user.SUserID = 3;
        user.LoginID = QStringLiteral("saver");
        CServer::SetUserInfo(user, true);
        plainTiff = dir.filePath(QStringLiteral("plain.tif"));
        std::vector<QImage> pages;
        for (size_t i = 0; i < heights.size(); ++i)
            pages.push_back(FaxPages::MakePage(1728, heights[i], int(i)));
        FaxPages::TiffOptions options;
        options.fYRes = 98;
        ASSERT_TRUE(FaxPages::WriteTiff(plainTiff, pages, options));
        plainBytes = ReadAll(plainTiff);
        GetPreferences()->m_nDeleteBeforeSave = 0;
        boxes.clear();
    }

    void TearDown() override
    {
        CToviFaxCView::SetPrinterChooser(nullptr);
        FaxListFixture::TearDown();
    }

    // A stored fax in the user folder: the TIFF enciphered as faxes are stored.
    int AddStoredFax(const QString& type, const QByteArray& content, bool encipher)
    {
        // The table keeps a stored file's name and finds it in the user's folder of sent faxes
        // or voice messages.
        QString folder = GetSendFilePath(CServer::GetUserInfo(), type == QLatin1String("01"));
        CreateDirs(folder);
        const QString stored = folder + QStringLiteral("stored%1").arg(++m_stored);
        QFile file(stored);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (encipher) {
            EXPECT_TRUE(EncryptFile(stored, QStringLiteral("saver")));
        }
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 1;
        rec.Type = type;
        rec.Title = QStringLiteral("报价单");
        rec.PageNum = 3;
        rec.StorePath = stored;
        return CDBFaxRec::AddFaxRec(rec);
    }

    // The list of the user folder with the row of recId selected.
    void ShowAndSelect(CToviFaxCView& view, int recId)
    {
        host.selected = userFolder;
        CFaxManager::FillList(&view, userFolder, true);
        view.clearSelection();
        view.selectRow(view.FindRowByRecID(recId));
    }

    // Save-as answered with the name in the file dialog, under the type of that filter (the type
    // "every file" when none is named); what the dialog offered, and whether it kept the name
    // (a refused name leaves the dialog open: it is then cancelled).
    struct Offer {
        QString suffix;
        QString filter;
        QStringList filters;
        bool shown = false;
        bool refused = false;
    };
    Offer SaveAs(CToviFaxCView& view, const QString& name, const QString& filter = QString())
    {
        Offer offer;
        const QString folder = dir.path();
        const QPointer<QTimer> waiter = OnNextModal<QFileDialog>([&offer, folder, name, filter](QFileDialog* dialog) {
            offer.shown = true;
            offer.suffix = dialog->defaultSuffix();
            offer.filter = dialog->selectedNameFilter();
            offer.filters = dialog->nameFilters();
            ChooseType(dialog, filter.isEmpty() ? dialog->nameFilters().constLast() : filter);
            dialog->setDirectory(folder);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible()) {
                offer.refused = true;
                dialog->reject();
            }
        });
        view.OnSaveAs();
        delete waiter.data();
        return offer;
    }

    // The type chosen in the dialog's type box, as a user chooses it.
    static void ChooseType(QFileDialog* dialog, const QString& filter)
    {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(types);
        const int row = types->findText(filter);
        ASSERT_GE(row, 0) << filter.toStdString();
        types->setCurrentIndex(row);
        emit types->activated(row);
        emit types->textActivated(filter);
    }

private:
    int m_stored = 0;
};

TEST_F(FaxFileCommandsTest, PrintSendsThePreviewedPagesToThePrinter)
{
    CToviFaxCView view;
    const int recId = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    const int other = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    host.previewFile = plainTiff;
    host.previewPages = 3;
    EXPECT_FALSE(view.IsFilePrintEnabled()) << "nothing selected";
    ShowAndSelect(view, recId);
    EXPECT_TRUE(view.IsFilePrintEnabled());
    host.previewPages = 0;
    EXPECT_FALSE(view.IsFilePrintEnabled()) << "the preview shows no page";
    host.previewPages = 3;
    view.selectRow(view.FindRowByRecID(other));
    view.selectionModel()->select(view.Model()->index(view.FindRowByRecID(recId), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.CurrentRecord().RecID, other);
    EXPECT_EQ(view.IsFilePrintEnabled(), view.FindRowByRecID(other) < view.FindRowByRecID(recId))
        << "the first selected row must be the one shown";

    // A hall fax prints only with the permission to print.
    Record_s hall;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(hall, recId));
    hall.FolderID = 6;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(hall));
    host.selected = 6;
    CFaxManager::FillList(&view, 6, true);
    CServer::Permission.ParsePerm(QStringLiteral("18"));
    view.selectRow(0);
    EXPECT_FALSE(view.IsFilePrintEnabled());
    CServer::Permission.ParsePerm(QStringLiteral("18|30"));
    EXPECT_TRUE(view.IsFilePrintEnabled());

    std::vector<bool> asked;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    CToviFaxCView::SetPrinterChooser([&asked, pdf](QWidget*, QPrinter& printer, bool autoPrint) {
        asked.push_back(autoPrint);
        EXPECT_EQ(printer.fromPage(), 1);
        EXPECT_EQ(printer.toPage(), 3);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    view.OnFilePrint();
    ASSERT_TRUE(PumpUntil([&asked] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<bool>{false}) << "the print command asks for the printer";
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_TRUE(PrivateTempFiles().isEmpty()) << PrivateTempFiles().join(' ').toStdString();

    // Printing a received fax without asking; a file without pages prints nothing.
    QFile::remove(pdf);
    PostPrintFaxFile(plainTiff, true);
    ASSERT_TRUE(PumpUntil([&asked] { return asked.size() == 2; }));
    EXPECT_TRUE(asked.back());
    EXPECT_EQ(PdfPages(pdf), 3);
    PostPrintFaxFile(dir.filePath(QStringLiteral("missing.tif")), false);
    Record_s stored;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(stored, other));
    PostPrintFaxFile(stored.StorePath, false);
    PostPrintFaxFile(plainTiff, true);
    ASSERT_TRUE(PumpUntil([&asked] { return asked.size() == 3; }));
    EXPECT_TRUE(asked.back()) << "neither a missing nor an enciphered file reached the printer";
}

TEST_F(FaxFileCommandsTest, SaveAsWritesPagesSoundOrTheRecordAndLeavesNoCopy)
{
    CToviFaxCView view;
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    const int fax = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    ShowAndSelect(view, fax);
    EXPECT_TRUE(view.IsSaveAsEnabled());

    Offer offer = SaveAs(view, QStringLiteral("out.TIF"));
    EXPECT_TRUE(offer.shown);
    EXPECT_EQ(offer.suffix, QStringLiteral("tif"));
    EXPECT_EQ(offer.filter, QStringLiteral("TIF文件 (*.tif)"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("out.TIF"))), plainBytes) << "the deciphered pages";

    SaveAs(view, QStringLiteral("out.pdf"));
    EXPECT_EQ(PdfPages(dir.filePath(QStringLiteral("out.pdf"))), 3);

    SaveAs(view, QStringLiteral("out.txt"));
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, fax));
    const QByteArray exported = ReadAll(dir.filePath(QStringLiteral("out.txt")));
    EXPECT_TRUE(exported.startsWith("1\n01\n"));
    EXPECT_TRUE(exported.endsWith(ReadAll(rec.StorePath))) << "the stored file follows as it is stored";
    EXPECT_TRUE(PrivateTempFiles().isEmpty()) << PrivateTempFiles().join(' ').toStdString();

    // A voice message is offered as sound (or the record) and copied unchanged.
    const QByteArray wav = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\x7f');
    const int voice = AddStoredFax(QStringLiteral("02"), wav, false);
    ShowAndSelect(view, voice);
    offer = SaveAs(view, QStringLiteral("v.wav"));
    EXPECT_EQ(offer.suffix, QStringLiteral("wav"));
    EXPECT_EQ(offer.filter, QStringLiteral("声音文件(*.wav)"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("v.wav"))), wav);

    // A fax whose stored file is gone gives no page file, only the record's lines.
    const int gone = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    Record_s goneRec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(goneRec, gone));
    ASSERT_TRUE(QFile::remove(goneRec.StorePath));
    ShowAndSelect(view, gone);
    boxes.clear();
    SaveAs(view, QStringLiteral("gone.tif"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.tif"))));
    // A save that wrote nothing says so, and why (the missing working copy, in the system's words).
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(WithReason(40322, QStringLiteral("x")).chopped(1))) << boxes[0].toStdString();
    EXPECT_GT(boxes[0].size(), WithReason(40322, QStringLiteral("x")).size());
    boxes.clear();
    SaveAs(view, QStringLiteral("gone.txt"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("gone.txt"))).count('\n'), 30);
    EXPECT_TRUE(PrivateTempFiles().isEmpty());

    // Cancelling the file dialog writes nothing.
    OnNextModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    view.OnSaveAs();
    EXPECT_TRUE(PrivateTempFiles().isEmpty());

    // Nothing selected: message 1741.
    view.clearSelection();
    view.OnSaveAs();
    EXPECT_EQ(boxes, std::vector<QString>{QStringLiteral("请先选中一条记录")});
}

// The dialog offers the types the record can be written as, and a name of any other type is
// refused in the dialog, so that a file's content always matches its name: never a recording
// named .pdf or .tif, never pages named .wav.
TEST_F(FaxFileCommandsTest, SaveAsOffersAndWritesOnlyTypesTheRecordIs)
{
    CToviFaxCView view;
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    const QByteArray wav = QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\x7f');
    const int voice = AddStoredFax(QStringLiteral("02"), wav, false);
    const int fax = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    const QString refusal = QStringLiteral("这条记录不能另存为“%1”文件，请选择对话框中列出的文件类型。");
    struct Case {
        bool isFax;
        const char* name;   // typed under the type "every file"
        const char* written; // the file written, null when the name is refused
        const char* magic;  // what that file starts with
    };
    const Case cases[] = {
        {false, "v.pdf", nullptr, ""},      {false, "v.TIF", nullptr, ""},   {false, "v.tiff", nullptr, ""},
        {false, "v", "v.wav", "RIFF"},      {false, "v.txt", "v.txt", "1\n02\n"},
        {true, "f.wav", nullptr, ""},       {true, "f.WAV", nullptr, ""},    {true, "f", "f.tif", "II*"},
        {true, "f.pdf", "f.pdf", "%PDF"},   {true, "f.txt", "f.txt", "1\n01\n"},
    };
    const QStringList faxTypes = {QStringLiteral("TIF文件 (*.tif)"), QStringLiteral("PDF文件 (*.pdf)"), QStringLiteral("全部文件 (*)")};
    const QStringList voiceTypes = {QStringLiteral("声音文件(*.wav)"), QStringLiteral("全部文件 (*)")};
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ShowAndSelect(view, c.isFax ? fax : voice);
        boxes.clear();
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const Offer offer = SaveAs(view, name);
        EXPECT_EQ(offer.filters, c.isFax ? faxTypes : voiceTypes) << c.name;
        const QStringList written = QDir(dir.path()).entryList(QDir::Files);
        if (!c.written) {
            EXPECT_TRUE(offer.refused) << c.name;
            EXPECT_EQ(written, before) << c.name << ": nothing is written under a name of another type";
            EXPECT_EQ(boxes, std::vector<QString>{refusal.arg(name.section(QLatin1Char('.'), -1))}) << c.name;
        } else {
            EXPECT_FALSE(offer.refused) << c.name;
            EXPECT_TRUE(boxes.empty()) << c.name;
            EXPECT_TRUE(ReadAll(dir.filePath(QString::fromLatin1(c.written))).startsWith(c.magic)) << c.written;
        }
        EXPECT_TRUE(PrivateTempFiles().isEmpty()) << c.name;
    }

    // The writer keeps to the same table, whoever names the file.
    Record_s voiceRec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(voiceRec, voice));
    const QString working = dir.filePath(QStringLiteral("working"));
    ASSERT_TRUE(QFile::copy(voiceRec.StorePath, working));
    EXPECT_FALSE(CFaxManager::SaveRecordFileAs(dir.filePath(QStringLiteral("w.pdf")), working, voiceRec));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("w.pdf"))));
    EXPECT_TRUE(CFaxManager::SaveRecordFileAs(dir.filePath(QStringLiteral("w.wav")), working, voiceRec));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("w.wav"))), wav);

    CSaveAsDialog shown(nullptr, false);
    shown.setDirectory(dir.path());
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    SaveScreen(&shown, QStringLiteral("CSaveAsDialog-voice"));
}

// A name typed without extension under the PDF type is the .pdf file: the dialog asks before it
// replaces one that exists, and writes a PDF file there only when told to.
TEST_F(FaxFileCommandsTest, ANameWithoutExtensionUnderPdfAsksBeforeReplacingThatPdf)
{
    CToviFaxCView view;
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    const int fax = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    ShowAndSelect(view, fax);
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QStringList asked;
        const QPointer<QTimer> question = OnNextModal<QMessageBox>([&asked, answer](QMessageBox* box) {
            asked << box->text();
            box->button(answer)->click();
        });
        const Offer offer = SaveAs(view, QStringLiteral("report"), QStringLiteral("PDF文件 (*.pdf)"));
        delete question.data();
        ASSERT_EQ(asked.size(), 1) << "the existing report.pdf is not replaced without a question";
        EXPECT_TRUE(asked.front().contains(QStringLiteral("report.pdf"))) << asked.front().toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report.tif"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("report"))));
        if (answer == QMessageBox::No) {
            EXPECT_TRUE(offer.refused) << "the dialog stays for another name";
            EXPECT_EQ(ReadAll(pdf), QByteArray("kept"));
        } else {
            EXPECT_FALSE(offer.refused);
            EXPECT_EQ(PdfPages(pdf), 3);
        }
    }
    EXPECT_TRUE(PrivateTempFiles().isEmpty()) << PrivateTempFiles().join(' ').toStdString();
}

TEST_F(FaxFileCommandsTest, SaveAsPdfThatCannotBeMadeWritesNothingAndSaysSo)
{
    CToviFaxCView view;
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    // A fax whose file deciphers to bytes that hold no page.
    const int fax = AddStoredFax(QStringLiteral("01"), QByteArray("no pages in here"), true);
    ShowAndSelect(view, fax);
    SaveAs(view, QStringLiteral("broken.pdf"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("broken.pdf")))) << "no TIFF bytes under a PDF name";
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(40210)});
    EXPECT_TRUE(PrivateTempFiles().isEmpty()) << PrivateTempFiles().join(' ').toStdString();

    // The same fax saved under its own type is copied as it is.
    boxes.clear();
    SaveAs(view, QStringLiteral("broken.tif"));
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("broken.tif"))), QByteArray("no pages in here"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FaxFileCommandsTest, WithDeleteBeforeSaveTheUserKeepsChosenPages)
{
    CToviFaxCView view;
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    GetPreferences()->m_nDeleteBeforeSave = 1;
    const int fax = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    ShowAndSelect(view, fax);
    OnNextModal<CDlgDelPage>([](CDlgDelPage* dialog) {
        EXPECT_EQ(dialog->PageList()->topLevelItemCount(), 3);
        dialog->PageList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    SaveAs(view, QStringLiteral("kept.tif"));
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(dir.filePath(QStringLiteral("kept.tif")));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].nHeight, 1100u);
    EXPECT_EQ(pages[1].nHeight, 1200u);

    // Cancelling the page choice ends the save before the file dialog, without a copy left.
    OnNextModal<CDlgDelPage>([](CDlgDelPage* dialog) { dialog->reject(); });
    const Offer offer = SaveAs(view, QStringLiteral("never.tif"));
    EXPECT_FALSE(offer.shown);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.tif"))));
    EXPECT_TRUE(PrivateTempFiles().isEmpty());
    GetPreferences()->m_nDeleteBeforeSave = 0;
}

TEST_F(FaxFileCommandsTest, SaveAsIsEnabledByFolderAndPermission)
{
    CToviFaxCView view;
    const int fax = AddStoredFax(QStringLiteral("01"), plainBytes, true);
    AddStoredFax(QStringLiteral("01"), plainBytes, true);
    ShowAndSelect(view, fax);
    struct Case {
        const char* perms;
        int selected;
        bool enabled;
    };
    const Case cases[] = {
        {"11", 0, true},  {"", 0, false},   {"11", 6, false}, {"11", 7, false},
        {"11", 11, false}, {"11", 15, true}, {"11", 23, true}, {"11", 3, true},
    };
    for (const Case& c : cases) {
        CServer::Permission.ParsePerm(QString::fromLatin1(c.perms));
        host.selected = c.selected == 0 ? userFolder : c.selected;
        EXPECT_EQ(view.IsSaveAsEnabled(), c.enabled) << c.perms << " folder " << c.selected;
    }
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    host.selected = userFolder;
    view.selectAll();
    EXPECT_FALSE(view.IsSaveAsEnabled()) << "one row only";
}

} // namespace
