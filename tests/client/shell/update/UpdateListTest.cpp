/*
 * Exercises CUpdateList, which reads an XML list of program files and selects those whose local
 * copy lacks the listed SHA-1. Most tests build a list from Item, then either serve it from a
 * local HTTP server to FetchUpdateList or write it to disk for ReadList, and look at the object as
 * a map from download name to target file. Around that selection they cover the total size,
 * refused and repeated names, the size bound, failed downloads, a download module that is not
 * there, and the check after an update. The local copies are plain files in a temporary program
 * folder.
 */
#include "CUpdateList.h"

#include "CommonPaths.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Creates the parent folders, so names such as Languages/zh_CN.tsv work directly. A failed open
// ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Nothing is escaped, so the arguments must not contain XML markup. The size stands before the
// hash in the XML but after it in the parameters. A null hash gives an empty HashValue element.
// One arg call fills all four places at once, so a percent sign in a name cannot be taken for a
// placeholder.
QByteArray Item(const char* original, const char* newName, const QString& hash, const char* size)
{
    return QStringLiteral("<Item><OriginalName>%1</OriginalName><NewName>%2</NewName><FileSize>%3</FileSize>"
                          "<HashValue>%4</HashValue><Version>3.7</Version></Item>")
        .arg(QLatin1String(original), QLatin1String(newName), QLatin1String(size), hash)
        .toUtf8();
}

TEST(UpdateListTest, Sha1OfFiles)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("empty")), QByteArray());
    WriteFile(dir.filePath(QStringLiteral("abc")), "abc");
    // An empty file has a digest of its own; only a file that cannot be read gives an empty
    // string. The digits come in lower case, which matters because hashes are compared with regard
    // to case.
    EXPECT_EQ(CUpdateList::FileSha1Hex(dir.filePath(QStringLiteral("empty"))), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(CUpdateList::FileSha1Hex(dir.filePath(QStringLiteral("abc"))), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(CUpdateList::FileSha1Hex(dir.filePath(QStringLiteral("missing"))), QString());
}

// The list holds one item for each reason to take or skip an entry. The server then delivers it,
// so download, saving and selection are tested together.
TEST(UpdateListTest, SelectsTheEntriesOfAListServedOverHttp)
{
    QTemporaryDir program;
    WriteFile(program.filePath(QStringLiteral("ToviFaxC")), "same");
    WriteFile(program.filePath(QStringLiteral("Linkwork.so")), "old");
    WriteFile(program.filePath(QStringLiteral("Languages/zh_CN.tsv")), "same");
    // The local file's own digest marks an item as up to date; the other value matches none of the
    // files, so an item carrying it always counts as different.
    const QString same = CUpdateList::FileSha1Hex(program.filePath(QStringLiteral("ToviFaxC")));
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QByteArray list = "<?xml version=\"1.0\"?><UpdateList>" +
                            Item("ToviFaxC", "ToviFaxC.z", same, "100") +               // equal: not listed
                            Item("Languages/zh_CN.tsv", "lang.z", same.toUpper(), "7") + // upper case differs
                            Item("Linkwork.so", "Linkwork.z", other, "200") +           // differs
                            Item("Missing", "Missing.z", other, "300") +                // missing locally
                            Item("NoNewName", "", other, "400") +                       // no NewName
                            Item("NoHash", "NoHash.z", QString(), "500") +              // no HashValue
                            Item("../outside", "outside.z", other, "600") +             // leaves the folder
                            Item("Twice1", "Twice.z", other, "10") + Item("Twice2", "Twice.z", other, "20") +
                            "</UpdateList>";
    TestHttpServer server(200, list);
    CUpdateList updates(program.path());
    updates.SetListUrl(server.Url("/ToviFax/Download/Update/update.xml"));
    ASSERT_TRUE(updates.FetchUpdateList(5000));
    ASSERT_FALSE(server.m_requests.isEmpty());
    EXPECT_TRUE(server.m_requests.first().startsWith("GET /ToviFax/Download/Update/update.xml "));
    // The downloaded list stays on disk after a successful check, in the data folder and not in
    // the program folder.
    EXPECT_TRUE(QFile::exists(CUpdateList::ListFilePath()));
    EXPECT_TRUE(CUpdateList::ListFilePath().startsWith(GetDataDir()));
    // Keys are download names and values are target files. Two items share Twice.z, so the later
    // one, Twice2, replaces the earlier in the map.
    const QMap<QString, QString> expected{{QStringLiteral("lang.z"), QStringLiteral("Languages/zh_CN.tsv")},
                                          {QStringLiteral("Linkwork.z"), QStringLiteral("Linkwork.so")},
                                          {QStringLiteral("Missing.z"), QStringLiteral("Missing")},
                                          {QStringLiteral("Twice.z"), QStringLiteral("Twice2")}};
    // Compared through the base class, as a plain map. Being a reference, it also shows the result
    // of the second check below.
    const QMap<QString, QString>& listed = updates;
    EXPECT_EQ(listed, expected);
    // That is 537. Both Twice items add their size, 10 and 20, although only one of them is left
    // in the map; skipped items add nothing.
    EXPECT_EQ(updates.GetTotal(), 7 + 200 + 300 + 10 + 20);

    // A second check starts from an empty list.
    ASSERT_TRUE(updates.FetchUpdateList(5000));
    // Without clearing, the map would look the same, as its keys are equal, but the total would
    // have doubled to 1074.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(updates.GetTotal(), 7 + 200 + 300 + 10 + 20);
}

TEST(UpdateListTest, TheTotalSizeStopsAtTheEndsOfItsRangeInsteadOfWrapping)
{
    QTemporaryDir program;
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // Adding the greatest qint64 to itself must stay at the greatest value instead of turning
    // negative, and the third entry leaves it there. The negative row does the same at the lower
    // end: two of its sizes already pass the smallest value.
    const struct {
        const char* size;
        qint64 total;
    } cases[] = {
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775807", std::numeric_limits<qint64>::min()},
        {"4611686018427387904", std::numeric_limits<qint64>::max()}, // 2^62: the third entry goes past the end
    };
    for (const auto& c : cases) {
        const QString path = program.filePath(QStringLiteral("update.xml"));
        // None of a, b and c exists in the program folder, so all three are selected and all three
        // sizes are added.
        WriteFile(path, "<UpdateList>" + Item("a", "a.z", other, c.size) + Item("b", "b.z", other, c.size) +
                            Item("c", "c.z", other, c.size) + "</UpdateList>");
        CUpdateList updates(program.path());
        ASSERT_TRUE(updates.ReadList(path)) << c.size;
        EXPECT_EQ(updates.size(), 3) << c.size;
        EXPECT_EQ(updates.GetTotal(), c.total) << c.size;
    }
}

TEST(UpdateListTest, FailuresOfTheDownloadAndOfTheList)
{
    QTemporaryDir program;
    {
        TestHttpServer server(404, "gone");
        CUpdateList updates(program.path());
        updates.SetListUrl(server.Url("/update.xml"));
        EXPECT_FALSE(updates.FetchUpdateList(5000));
    }
    // The status is 200 in both rounds, so it is the body that fails: one is not well-formed XML,
    // the other is valid XML without an update list.
    for (const QByteArray& body : {QByteArray("not xml <"), QByteArray("<Root/>")}) {
        TestHttpServer server(200, body);
        CUpdateList updates(program.path());
        updates.SetListUrl(server.Url("/update.xml"));
        EXPECT_FALSE(updates.FetchUpdateList(5000)) << body.constData();
    }
    {
        // A server that accepts and never answers: the wait has a limit.
        QTcpServer silent;
        // Port 0 lets the system choose a free port. The system completes the connection from the
        // listen queue, so the client gets connected and then waits for an answer that does not
        // come.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
        CUpdateList updates(program.path());
        updates.SetListUrl(QStringLiteral("http://127.0.0.1:%1/update.xml").arg(silent.serverPort()));
        EXPECT_FALSE(updates.FetchUpdateList(300));
    }
    CUpdateList updates(program.path());
    updates.SetListUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(updates.FetchUpdateList(300)) << "only web addresses";
    // An ordinary failure must not be reported as a damaged installation.
    EXPECT_TRUE(updates.MissingPart().isEmpty()) << "no part of the installation is missing";
}

// A list is a few lines a file: one longer than the update program's bound is not taken, announced
// or not, and leaves no file; one just within it is read.
TEST(UpdateListTest, AListPastTheBoundIsNotTaken)
{
    QTemporaryDir program;
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QByteArray list = "<UpdateList>" + Item("a", "a.z", other, "1") + "</UpdateList>";
    // Blanks after the closing tag are allowed in XML, so the list can be padded to exactly
    // LIST_LIMIT bytes, 1048576, and stay valid.
    const QByteArray filling(CUpdateList::LIST_LIMIT - list.size(), ' ');
    EXPECT_EQ(CUpdateList::LIST_LIMIT, 1 << 20);
    for (const bool announced : {true, false}) {
        {
            TestHttpServer server(200, list + filling);
            // The last field tells whether the length is announced; unannounced, the bound can
            // only be noticed while the body arrives.
            server.SetRoute("/update.xml", {200, list + filling, announced});
            CUpdateList updates(program.path());
            updates.SetListUrl(server.Url("/update.xml"));
            EXPECT_TRUE(updates.FetchUpdateList(5000)) << announced;
            EXPECT_EQ(updates.size(), 1) << announced;
        }
        TestHttpServer server(404, "none");
        // One blank more makes LIST_LIMIT + 1 bytes, the smallest size to be refused, with the
        // item itself unchanged.
        server.SetRoute("/update.xml", {200, list + filling + " ", announced});
        CUpdateList updates(program.path());
        updates.SetListUrl(server.Url("/update.xml"));
        EXPECT_FALSE(updates.FetchUpdateList(5000)) << announced;
        EXPECT_TRUE(updates.isEmpty()) << announced;
        // The accepted download just before left its list at this path, so the refused one must
        // also leave none of that older file behind.
        EXPECT_FALSE(QFile::exists(CUpdateList::ListFilePath())) << announced;
    }
}

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList g_warnings;

// Messages of other types are dropped while this handler is installed, so the count of warnings is
// not disturbed by them.
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

// Without the download module the check says which part of the installation is missing, and the
// log says why the loader could not load it; nothing is asked of the server.
TEST(UpdateListTest, WithoutTheDownloadModuleTheMissingPartIsNamedAndLogged)
{
    QTemporaryDir program;
    TestHttpServer server(200, "<UpdateList/>");
    // The path points into an empty temporary folder, so loading has to fail. The setting is
    // static and would also reach the other tests, hence the reset below.
    CUpdateList::SetDownloadModule({program.filePath(QStringLiteral("tovifax_webget.so"))});
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&RecordWarning);
    CUpdateList updates(program.path());
    updates.SetListUrl(server.Url("/update.xml"));
    // The result is kept and checked later: the message handler and the module setting are put
    // back first, so that no failing assertion can leave them changed for the tests that follow.
    const bool fetched = updates.FetchUpdateList(5000);
    qInstallMessageHandler(previous);
    CUpdateList::SetDownloadModule({});
    EXPECT_FALSE(fetched);
    EXPECT_EQ(updates.MissingPart(), QStringLiteral("tovifax_webget.so"));
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains(QStringLiteral("tovifax_webget.so"))) << g_warnings[0].toStdString();
    EXPECT_TRUE(g_warnings[0].contains(program.path())) << "with the loader's reason: " << g_warnings[0].toStdString();
    // The module is needed before any request is made, so the server has seen nothing.
    EXPECT_TRUE(server.m_requests.isEmpty());

    // Where the program finds it again, the check works again.
    updates.SetListUrl(server.Url("/update.xml"));
    // Still false, but for another reason: the download now works and its list has no items. The
    // empty missing part below tells the two apart, and shows that a new check clears the old
    // finding.
    EXPECT_FALSE(updates.FetchUpdateList(5000)) << "a list without items";
    EXPECT_TRUE(updates.MissingPart().isEmpty());
}

// Each row gives one item together with the names that must be refused and the downloads that must
// be selected. A refused item is never selected, and it is reported by a single name.
TEST(UpdateListTest, EveryNameOfAnItemIsCheckedInOneOrderBeforeAnythingElse)
{
    QTemporaryDir program;
    QTemporaryDir outside;
    // An absolute path to a file that really exists outside the program folder, so the refusal
    // cannot be due to the file being absent.
    const QByteArray absolute = QFile::encodeName(outside.filePath(QStringLiteral("abs.txt")));
    WriteFile(QString::fromUtf8(absolute), "outside");
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QByteArray hash = other.toUtf8();
    // "sub/../../up" goes down one folder and up two, ending above the program folder. With both
    // names unsafe the OriginalName is the one reported, whatever the order of the elements. An
    // item without a hash is still checked although it could not be selected, and for a name given
    // twice the first counts. "./.replaced-1/a" shows that spelling is evened out before the
    // comparison.
    const struct {
        const char* what;
        QByteArray item;
        QStringList refused;
        QStringList listed;
    } cases[] = {
        {"absolute OriginalName", Item(absolute.constData(), "abs.z", other, "1"), {QString::fromUtf8(absolute)}, {}},
        {"OriginalName above the folder", Item("sub/../../up", "up.z", other, "1"), {"sub/../../up"}, {}},
        {"OriginalName with a backslash", Item("a\\b", "ab.z", other, "1"), {"a\\b"}, {}},
        {"NewName with a folder", Item("ok", "sub/ok.z", other, "1"), {"sub/ok.z"}, {}},
        {"both unsafe: the OriginalName names it", Item("../o", "../n", other, "1"), {"../o"}, {}},
        {"fields in another order", "<Item><NewName>../n</NewName><HashValue>" + hash + "</HashValue><OriginalName>../o</OriginalName></Item>",
         {"../o"}, {}},
        {"no HashValue", Item("../nohash", "nohash.z", QString(), "1"), {"../nohash"}, {}},
        {"a name given twice", "<Item><OriginalName>../first</OriginalName><OriginalName>ok</OriginalName><NewName>ok.z</NewName><HashValue>" +
                                   hash + "</HashValue></Item>",
         {"../first"}, {}},
        {"a name the update's journal keeps", Item(".update.journal", "j.z", other, "1"), {".update.journal"}, {}},
        {"one of its folders, spelled another way", Item("./.replaced-1/a", "r.z", other, "1"), {"./.replaced-1/a"}, {}},
        {"safe names", Item("sub/fine", "fine.z", other, "1"), {}, {"fine.z"}},
    };
    for (const auto& c : cases) {
        const QString path = program.filePath(QStringLiteral("update.xml"));
        WriteFile(path, "<UpdateList>" + c.item + "</UpdateList>");
        CUpdateList updates(program.path());
        // Reading succeeds even when the only item is refused; a caller learns of it through
        // RefusedNames, not through the return value.
        ASSERT_TRUE(updates.ReadList(path)) << c.what;
        EXPECT_EQ(updates.RefusedNames(), c.refused) << c.what;
        EXPECT_EQ(updates.keys(), c.listed) << c.what;
    }
}

// A name that two items give (a target under any spelling, or a download) is named once, in
// list order; unsafe items and names that are not given do not count.
TEST(UpdateListTest, NamesThatTwoItemsGiveAreNamed)
{
    QTemporaryDir program;
    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    // Targets and downloads are compared separately. An item given twice repeats both its names,
    // the target reported before the download. "lib/a", "lib//a" and "./lib/a" are one target and
    // are named once, while "a" and "A" remain two.
    const struct {
        const char* what;
        QByteArray items;
        QStringList repeated;
    } cases[] = {
        {"one target, two downloads", Item("a", "a1.z", other, "1") + Item("a", "a2.z", other, "1"), {"a"}},
        {"one download, two targets", Item("a", "x.z", other, "1") + Item("b", "x.z", other, "1"), {"x.z"}},
        {"one target spelled three ways", Item("lib/a", "1.z", other, "1") + Item("lib//a", "2.z", other, "1") + Item("./lib/a", "3.z", other, "1"),
         {"lib/a"}},
        {"the same item twice", Item("a", "a.z", other, "1") + Item("a", "a.z", other, "1"), {"a", "a.z"}},
        {"an up-to-date item counts", Item("same", "s1.z", CUpdateList::FileSha1Hex(program.filePath(QStringLiteral("same"))), "1")
                                           + Item("same", "s2.z", other, "1"),
         {"same"}},
        {"an unsafe item does not", Item("../a", "a.z", other, "1") + Item("a", "a.z", other, "1"), {}},
        {"no names given", Item("a", "", other, "1") + Item("b", "", other, "1"), {}},
        {"distinct names", Item("a", "a.z", other, "1") + Item("A", "A.z", other, "1"), {}},
        // A target lies in the program folder, a download in the download folder: one name can be both.
        {"a target that is another item's download", Item("a.z", "b.z", other, "1") + Item("c", "a.z", other, "1"), {}},
    };
    WriteFile(program.filePath(QStringLiteral("same")), "same");
    for (const auto& c : cases) {
        const QString path = program.filePath(QStringLiteral("update.xml"));
        WriteFile(path, "<UpdateList>" + c.items + "</UpdateList>");
        CUpdateList updates(program.path());
        // Repeated names do not make reading fail either; they are only reported.
        ASSERT_TRUE(updates.ReadList(path)) << c.what;
        EXPECT_EQ(updates.RepeatedNames(), c.repeated) << c.what;
    }
}

// After an update: the targets of the items taken that lack the listed content.
TEST(UpdateListTest, TheFilesNotInPlaceAreThoseWithoutTheListedContent)
{
    // The list is read once and the files change underneath it, so each NotInPlace call has to
    // look at the disk again.
    QTemporaryDir program;
    const QString path = program.filePath(QStringLiteral("update.xml"));
    const QString abc = QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"); // SHA-1 of "abc"
    WriteFile(path, "<UpdateList>" + Item("a", "a.z", abc, "3") + Item("lib/b", "b.z", QStringLiteral("0123456789abcdef0123456789abcdef01234567"), "1")
                        + Item("c", "c.z", abc, "3") + "</UpdateList>");
    CUpdateList updates(program.path());
    ASSERT_TRUE(updates.ReadList(path));
    // None of the targets exists yet, and a missing file counts as not in place. The names come in
    // list order.
    EXPECT_EQ(updates.NotInPlace(), QStringList({"a", "lib/b", "c"}));
    WriteFile(program.filePath(QStringLiteral("a")), "abc");
    // Same length as the listed "abc" but other content: being there with the right size is not
    // enough, so c stays in the result until its bytes match.
    WriteFile(program.filePath(QStringLiteral("c")), "abd");
    EXPECT_EQ(updates.NotInPlace(), QStringList({"lib/b", "c"}));
    WriteFile(program.filePath(QStringLiteral("c")), "abc");
    EXPECT_EQ(updates.NotInPlace(), QStringList({"lib/b"}));
}

} // namespace
