// An update of a program folder under its journal: applied whole, refused before anything moves,
// and put back from whatever state a stopped update left.
#include "CUpdateJournal.h"
#include "FileRightsBindRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives a test its own temporary folder as the program folder, with helpers to fill it and read it
// back. Most tests lay out files, run a journal or a recovery, and compare Tree() with a snapshot
// or a written list, so a file left behind fails the test as surely as a wrong content.
class UpdateJournalTest : public ::testing::Test {
protected:
    QString Program() const { return m_program.path(); }
    QString At(const QString& relative) const { return Program() + QLatin1Char('/') + relative; }
    // Makes missing parent folders and overwrites what is there. The chmod comes after the write,
    // so the mode is exact whatever the umask is. A failed ASSERT here leaves this helper but not
    // the calling test, which runs on and is still reported as failed.
    static void Write(const QString& path, const QByteArray& content, mode_t mode = 0644)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    // Every name below the program folder with its content (folders end with '/').
    QStringList Tree() const
    {
        QStringList entries;
        // Hidden is needed because the journal's own names start with a dot; without it their
        // leftovers would go unseen. Links to folders are listed but not entered, since
        // FollowSymlinks is not given.
        QDirIterator it(Program(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(Program()).relativeFilePath(path);
            QFile file(path);
            // Asked before isDir(), which follows a link and would list a linked folder as a plain
            // one.
            if (it.fileInfo().isSymLink())
                entries << name + QStringLiteral(" -> link");
            else if (it.fileInfo().isDir())
                entries << name + QLatin1Char('/');
            else
                entries << name + QLatin1Char('=') + (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        }
        // The iterator gives no fixed order. The expected lists are written in this sorted order,
        // capitals before small letters, so "ToviFaxC" comes before "keep.txt".
        entries.sort();
        return entries;
    }
    static unsigned int Mode(const QString& path)
    {
        struct stat st {};
        // A file that cannot be examined gives 0, which matches none of the modes the tests
        // expect. The mask drops the file type and keeps the permission, set-id and sticky bits.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    }

    QTemporaryDir m_program;
};

TEST_F(UpdateJournalTest, TheStagedFilesGoInPlaceAndNothingOfTheUpdateStaysBeside)
{
    Write(At("ToviFaxC"), "old client", 0755);
    Write(At("sub/b.txt"), "old b");
    Write(At("keep.txt"), "kept");
    {
        // The journal lives in its own block, so the tree is read after its destructor has run,
        // when neither the staging folder nor the aside folder may be left.
        CUpdateJournal journal(Program(), true);
        ASSERT_TRUE(journal.IsLocked());
        ASSERT_TRUE(journal.Begin());
        EXPECT_TRUE(journal.StagingDir().startsWith(Program() + QStringLiteral("/.update-")));
        // Staged as 0644 over an installed 0755, so that the mode check at the end can tell which
        // of the two files the mode came from.
        Write(journal.StagingDir() + QStringLiteral("/ToviFaxC"), "new client", 0644);
        Write(journal.StagingDir() + QStringLiteral("/sub/b.txt"), "new b");
        Write(journal.StagingDir() + QStringLiteral("/n/m/c.txt"), "new c", 0750);
        const CUpdateJournal::Outcome outcome = journal.Apply();
        EXPECT_TRUE(outcome.ok);
        EXPECT_TRUE(outcome.failed.isEmpty());
        EXPECT_TRUE(outcome.notRestored.isEmpty());
    }
    EXPECT_EQ(Tree(), QStringList({"ToviFaxC=new client", "keep.txt=kept", "n/", "n/m/", "n/m/c.txt=new c", "sub/", "sub/b.txt=new b"}));
    // A replaced file keeps its mode (a program stays one); a new one has its own.
    EXPECT_EQ(Mode(At("ToviFaxC")), 0755u);
    EXPECT_EQ(Mode(At("n/m/c.txt")), 0750u);
}

TEST_F(UpdateJournalTest, WhatWouldLeadOutOfTheFolderOrReplaceAFolderIsRefusedBeforeAnythingMoves)
{
    QTemporaryDir elsewhere;
    Write(At("a.txt"), "old a");
    Write(At("zz/inside.txt"), "inside");
    Write(At("f"), "a file");
    ASSERT_TRUE(QFile::link(elsewhere.path(), At("lib")));
    const QStringList before = Tree();
    // The failed path is where the way is blocked, which need not be the staged file: for
    // "f/x.txt" it is "f", the file that stands where a folder would be needed.
    const struct {
        const char* staged;
        const char* failed;
    } cases[] = {
        {"lib/x.so", "lib/x.so"}, // a folder that is a link elsewhere
        {"zz", "zz"},          // a file where a folder is
        {"f/x.txt", "f"},      // a folder where a file is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.staged);
        {
            // A new journal for each case, gone before the next one starts: a second journal
            // cannot lock the folder while the first still lives.
            CUpdateJournal journal(Program(), true);
            ASSERT_TRUE(journal.Begin());
            // A replacement that could go through by itself. If Apply moved files before it had
            // checked the whole set, a.txt would read "new a" in the tree below.
            Write(journal.StagingDir() + QStringLiteral("/a.txt"), "new a");
            Write(journal.StagingDir() + QLatin1Char('/') + QLatin1String(c.staged), "new");
            const CUpdateJournal::Outcome outcome = journal.Apply();
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.failed, QLatin1String(c.failed));
            EXPECT_TRUE(outcome.notRestored.isEmpty());
        }
        EXPECT_EQ(Tree(), before);
        // Tree() shows the link just as "lib -> link", so a file written through it would be
        // noticed here and not there.
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    }
}

TEST_F(UpdateJournalTest, AMoveThatFailsPutsBackWhatMovedBeforeIt)
{
    Write(At("a.txt"), "old a");
    Write(At("sub/b.txt"), "old b");
    const QStringList before = Tree();
    {
        CUpdateJournal journal(Program(), true);
        ASSERT_TRUE(journal.Begin());
        Write(journal.StagingDir() + QStringLiteral("/a.txt"), "new a");
        Write(journal.StagingDir() + QStringLiteral("/n/c.txt"), "new c");
        Write(journal.StagingDir() + QStringLiteral("/sub/b.txt"), "new b");
        // The place where b.txt's original would be kept is taken: the last move fails.
        const QStringList aside = QDir(Program()).entryList({".replaced-*"}, QDir::Dirs | QDir::Hidden);
        // Begin has already made the aside folder, under a name the test cannot know beforehand,
        // so it is looked up by its prefix.
        ASSERT_EQ(aside.size(), 1);
        // A plain file named "sub" in the aside folder means that no folder "sub" can be made
        // there to hold b.txt's original.
        Write(At(aside[0] + QStringLiteral("/sub")), "in the way");
        const CUpdateJournal::Outcome outcome = journal.Apply();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.failed, QStringLiteral("sub/b.txt"));
        EXPECT_TRUE(outcome.notRestored.isEmpty());
    }
    // By the time of the failure a.txt was replaced and n/c.txt added. Equality asks for the old
    // a.txt and also that the new folder n/ is gone, not just the file in it.
    EXPECT_EQ(Tree(), before);
}

// The states a stopped update can leave, each written out by hand (the journal's form included),
// and what the next start makes of it.
TEST_F(UpdateJournalTest, TheNextStartPutsBackWhatAStoppedUpdateMovedAndRemovesWhatItLeft)
{
    // One step to a line, with a blank between the word and the name, so a blank in a name is
    // written %20: "n%20m" is the folder "n m". The "folder" line records a folder the update
    // made, which lets the recovery remove it again.
    const QByteArray steps = "staging .update-AbC123\n"
                             "aside .replaced-XyZ789\n"
                             "folder n%20m\n"
                             "replace a.txt\n"
                             "replace sub/b.txt\n"
                             "add n%20m/c.txt\n";
    // The digest belongs to exactly these steps. Whoever edits a step must renew it, or the
    // journal is refused and the cases that use it find the folder left as it was.
    const QByteArray journal = "ToviFax update journal 2\n" + steps
        + "digest 45ad09d9a995c39731fe4149889ecbb060efa12ea76b67bbd0ccf297c2153545\n"
          "end\n";
    // As the build before wrote it, without a digest.
    const QByteArray undigested = "ToviFax update journal 1\n" + steps + "end\n";
    const QStringList old = {"a.txt=old a", "keep.txt=kept", "sub/", "sub/b.txt=old b"};
    // The result when no journal is left: the update counts as done, so the new files stay and the
    // kept original is deleted. As long as the journal is there, even with every file moved, the
    // old state comes back.
    const QStringList updated = {"a.txt=new a", "keep.txt=kept", "n m/", "n m/c.txt=new c", "sub/", "sub/b.txt=new b"};
    // In the second case b.txt's original is both in place and aside while its new file is still
    // staged: the stop fell between keeping the original and replacing it. The recovery has to
    // cope with both copies. A half-written journal under its ".new" name means that nothing had
    // moved yet.
    struct Case {
        const char* what;
        QByteArray journal;      // empty: none
        QByteArray halfJournal;  // a journal that was being written
        std::vector<std::pair<const char*, QByteArray>> files; // the program folder as the update left it
        QStringList after;
    } cases[] = {
        {"stopped before any move", journal, {},
         {{"a.txt", "old a"}, {"sub/b.txt", "old b"}, {".update-AbC123/a.txt", "new a"}, {".update-AbC123/sub/b.txt", "new b"},
          {".update-AbC123/n m/c.txt", "new c"}},
         old},
        {"stopped with one original kept and replaced", journal, {},
         {{"a.txt", "new a"}, {"sub/b.txt", "old b"}, {"n m/.keepdir", ""}, {".replaced-XyZ789/a.txt", "old a"},
          {".replaced-XyZ789/sub/b.txt", "old b"}, {".update-AbC123/sub/b.txt", "new b"}, {".update-AbC123/n m/c.txt", "new c"}},
         old},
        {"stopped after every move", journal, {},
         {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"n m/c.txt", "new c"}, {".replaced-XyZ789/a.txt", "old a"},
          {".replaced-XyZ789/sub/b.txt", "old b"}, {".update-AbC123/sub/.keepdir", ""}},
         old},
        {"stopped after every move, by the build before", undigested, {},
         {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"n m/c.txt", "new c"}, {".replaced-XyZ789/a.txt", "old a"},
          {".replaced-XyZ789/sub/b.txt", "old b"}},
         old},
        {"stopped while the journal was written", {}, "ToviFax update journal 1\nstaging .upd",
         {{"a.txt", "old a"}, {"sub/b.txt", "old b"}, {".update-AbC123/a.txt", "new a"}},
         old},
        {"stopped after the journal went", {}, {},
         {{"a.txt", "new a"}, {"sub/b.txt", "new b"}, {"n m/c.txt", "new c"}, {".replaced-XyZ789/a.txt", "old a"}, {".update-QqQ/x", ""}},
         updated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The states share one folder, so it is emptied first; what one case left would otherwise
        // show in the tree of the next.
        ASSERT_TRUE(QDir(Program()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(Program()));
        Write(At("keep.txt"), "kept");
        for (const auto& [name, content] : c.files) {
            // ".keepdir" is a mark of this table for an empty folder and is not written: "n
            // m/.keepdir" makes just the folder "n m".
            if (QFileInfo(QLatin1String(name)).fileName() == QLatin1String(".keepdir"))
                ASSERT_TRUE(QDir().mkpath(QFileInfo(At(QLatin1String(name))).path()));
            else
                Write(At(QLatin1String(name)), content);
        }
        if (!c.journal.isEmpty())
            Write(At(".update.journal"), c.journal);
        if (!c.halfJournal.isEmpty())
            Write(At(".update.journal.new"), c.halfJournal);
        const CUpdateJournal::Outcome outcome = CUpdateJournal::RecoverProgramDir(Program());
        EXPECT_TRUE(outcome.ok);
        // None of the expected lists holds a name with a leading dot, so this also checks that the
        // journal, the half-written one and both kinds of folder are gone.
        EXPECT_EQ(Tree(), c.after);
    }
}

TEST_F(UpdateJournalTest, OriginalsThatCannotBePutBackStayWithTheJournalUntilTheyCan)
{
    // The journal names a staging folder that does not exist here; its absence must not stop the
    // recovery.
    Write(At(".update.journal"), "ToviFax update journal 1\nstaging .update-AbC123\naside .replaced-XyZ789\n"
                                 "replace a.txt\nreplace sub/b.txt\nend\n");
    Write(At("a.txt"), "new a");
    Write(At(".replaced-XyZ789/a.txt"), "old a");
    Write(At(".replaced-XyZ789/sub/b.txt"), "old b");
    // Something that is no file took b.txt's place: the original cannot go back over it.
    Write(At("sub/b.txt/in the way"), "x");
    // One original that cannot go back does not hold up the others: a.txt is restored although
    // b.txt is not. The outcome names what is missing and the folder where its original lies.
    CUpdateJournal::Outcome outcome = CUpdateJournal::RecoverProgramDir(Program());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.notRestored, QStringList({"sub/b.txt"}));
    EXPECT_EQ(outcome.originals, Program() + QStringLiteral("/.replaced-XyZ789"));
    // The journal stays byte for byte and b.txt's original stays aside, because the next try needs
    // both. The original of a.txt has left the aside folder, as it is back in place.
    EXPECT_EQ(Tree(), QStringList({".replaced-XyZ789/", ".replaced-XyZ789/sub/", ".replaced-XyZ789/sub/b.txt=old b", ".update.journal=" +
                                   QStringLiteral("ToviFax update journal 1\nstaging .update-AbC123\naside .replaced-XyZ789\n"
                                                  "replace a.txt\nreplace sub/b.txt\nend\n"),
                                   "a.txt=old a", "sub/", "sub/b.txt/", "sub/b.txt/in the way=x"}));

    ASSERT_TRUE(QDir(At("sub/b.txt")).removeRecursively());
    // The second run reads the same journal, whose step for a.txt is already undone. A "replace"
    // step with no original aside must leave the file in place alone and not count as a failure.
    outcome = CUpdateJournal::RecoverProgramDir(Program());
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(Tree(), QStringList({"a.txt=old a", "sub/", "sub/b.txt=old b"}));
}

TEST_F(UpdateJournalTest, AJournalThatCannotBeReadOrDoesNotMatchItsDigestLeavesEverythingAsItIs)
{
    // The digest of the journal whose one step is "replace a.txt". The cases below that change the
    // step keep this digest, so the mismatch is what gives them away.
    const QByteArray kDigest = "digest 615afa26cdba5b9f6c2168a7d30264c09442d2ee083da31ddbff48376c4704a2\n";
    const QByteArray good = "ToviFax update journal 2\nstaging .update-A\naside .replaced-B\nreplace a.txt\n" + kDigest + "end\n";
    // Some entries are faulty in form, the last three in content alone. The last one changes the
    // digest itself, on a copy, because replace() edits the array it is called on.
    const QByteArray cases[] = {
        "ToviFax update journal 1\nstaging .update-A\naside .replaced-B\nreplace ../a.txt\nend\n",  // leaves the folder
        "ToviFax update journal 1\nstaging .update-A\naside .replaced-B\nreplace /etc/a.txt\nend\n", // absolute
        "ToviFax update journal 1\nstaging ../A\naside .replaced-B\nreplace a.txt\nend\n",           // a folder of another name
        "ToviFax update journal 1\nstaging .update-A\naside .replaced-B\nreplace a.txt\n",           // no end
        "ToviFax update journal 3\nstaging .update-A\naside .replaced-B\nreplace a.txt\nend\n",      // another form
        "ToviFax update journal 2\nstaging .update-A\naside .replaced-B\nreplace a.txt\nend\n",      // no digest
        "ToviFax update journal 1\nstaging .update-A\naside .replaced-B\nmove a.txt\nend\n",         // an unknown step
        // Bytes changed that still read as a journal: with one name changed, the file of the real
        // name would stay new and its original be deleted with the aside folder.
        "ToviFax update journal 2\nstaging .update-A\naside .replaced-B\nreplace a.txu\n" + kDigest + "end\n",
        "ToviFax update journal 2\nstaging .update-A\naside .replaced-B\nadd a.txt\n" + kDigest + "end\n",
        "ToviFax update journal 2\nstaging .update-A\naside .replaced-B\nreplace a.txt\n" + QByteArray(kDigest).replace("615a", "615b")
            + "end\n",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.constData());
        ASSERT_TRUE(QDir(Program()).removeRecursively());
        Write(At("a.txt"), "new a");
        Write(At(".replaced-B/a.txt"), "old a");
        Write(At(".update.journal"), text);
        const QStringList before = Tree();
        const CUpdateJournal::Outcome outcome = CUpdateJournal::RecoverProgramDir(Program());
        EXPECT_FALSE(outcome.ok);
        // With no step that can be relied on, the journal itself is named as what was not
        // restored.
        EXPECT_EQ(outcome.notRestored, QStringList({".update.journal"}));
        // The aside folder has to stay too: it holds the one copy of "old a", and without a usable
        // journal nothing says where it belongs.
        EXPECT_EQ(Tree(), before);
    }
    // The same state with a whole journal is put back.
    Write(At(".update.journal"), good);
    // This builds on what the last pass of the loop left, a new a.txt and its original aside. It
    // shows that the refusals came from the journal's text and not from the state of the folder.
    EXPECT_TRUE(CUpdateJournal::RecoverProgramDir(Program()).ok);
    EXPECT_EQ(Tree(), QStringList({"a.txt=old a"}));
}

// The journal's own names come from no package, at the top of the folder; the same names below
// it are a package's like any other.
TEST_F(UpdateJournalTest, ANameTheJournalKeepsForItselfIsRefusedBeforeAnythingMoves)
{
    Write(At("a.txt"), "old a");
    const QStringList before = Tree();
    // The names cover the journal, its half-written form and both folder prefixes. The bare
    // ".update-" counts as well: nothing has to follow the prefix.
    for (const char* name : {".update.journal", ".update.journal.new", ".update-XyZ/x", ".replaced-Q", ".update-"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CUpdateJournal::IsOwnName(QLatin1String(name)));
        {
            CUpdateJournal journal(Program(), true);
            ASSERT_TRUE(journal.Begin());
            Write(journal.StagingDir() + QStringLiteral("/a.txt"), "new a");
            Write(journal.StagingDir() + QLatin1Char('/') + QLatin1String(name), "not the journal");
            const CUpdateJournal::Outcome outcome = journal.Apply();
            EXPECT_FALSE(outcome.ok);
            // Just the top part of the path is reported: ".update-XyZ/x" gives ".update-XyZ", and
            // a name without a slash is given whole.
            EXPECT_EQ(outcome.ownNames, QStringList({QString(QLatin1String(name)).section(QLatin1Char('/'), 0, 0)}));
            EXPECT_TRUE(outcome.notRestored.isEmpty());
        }
        EXPECT_EQ(Tree(), before);
    }
    // Near misses: "x.update-1" does not start with the prefix, "update-1" lacks the dot and
    // ".updates" the hyphen. The two names under sub/ are not at the top of the folder.
    for (const char* name : {"sub/.update.journal", "x.update-1", "update-1", ".updates", "sub/.replaced-1"})
        EXPECT_FALSE(CUpdateJournal::IsOwnName(QLatin1String(name))) << name;
}

// Every file that would go through a link is named at once.
TEST_F(UpdateJournalTest, EveryNameThroughALinkIsNamed)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), At("lib")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), At("empty")));
    Write(At("real/y.so"), "Y old");
    ASSERT_TRUE(QFile::link(At("real/y.so"), At("y.so")));
    const QStringList before = Tree();
    {
        CUpdateJournal journal(Program(), true);
        ASSERT_TRUE(journal.Begin());
        for (const char* name : {"lib/a.so", "lib/sub/b.so", "lib/c.so", "y.so"})
            Write(journal.StagingDir() + QLatin1Char('/') + QLatin1String(name), "new");
        // A folder with no file in it, below a link. There is no file to name, so the outcome
        // gives the link, "empty".
        ASSERT_TRUE(QDir().mkpath(journal.StagingDir() + QStringLiteral("/empty/folder")));
        const CUpdateJournal::Outcome outcome = journal.Apply();
        EXPECT_FALSE(outcome.ok);
        // y.so is missing from the list on purpose: it is a link itself, but no folder on its way
        // is one. The names come sorted and not in the order they were staged, and the first of
        // them is also the failed one.
        EXPECT_EQ(outcome.throughLink, QStringList({"empty", "lib/a.so", "lib/c.so", "lib/sub/b.so"}));
        EXPECT_EQ(outcome.failed, QStringLiteral("empty"));
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // A file that is a link is replaced itself; what it leads to stays.
    {
        CUpdateJournal journal(Program(), true);
        ASSERT_TRUE(journal.Begin());
        Write(journal.StagingDir() + QStringLiteral("/y.so"), "Y new");
        EXPECT_TRUE(journal.Apply().ok);
    }
    EXPECT_FALSE(QFileInfo(At("y.so")).isSymLink());
    EXPECT_TRUE(Tree().contains(QStringLiteral("y.so=Y new")));
    // Had the new content been written through the link, this file would now read "Y new".
    EXPECT_TRUE(Tree().contains(QStringLiteral("real/y.so=Y old")));
}

TEST_F(UpdateJournalTest, TheNotRestoredMessageNamesWhatFailedWhatStayedAndWhere)
{
    CUpdateJournal::Outcome outcome;
    outcome.ok = false;
    outcome.notRestored = QStringList({"a.txt", "sub/b.txt"});
    outcome.originals = QStringLiteral("/opt/p/.replaced-Q");
    // With no failed file the first %s takes the names, joined by "、", and the second the folder
    // of the originals.
    EXPECT_EQ(CUpdateJournal::NotRestoredText(QStringLiteral("未能恢复：%s。原有文件在“%s”中。"), outcome),
              QStringLiteral("未能恢复：a.txt、sub/b.txt。原有文件在“/opt/p/.replaced-Q”中。"));
    outcome.failed = QStringLiteral("c%s.txt");
    // Once a failed file is set, it takes the first %s and the others move on by one. The %s
    // inside "c%s.txt" must not be filled in turn, or the names would land in the file name; the
    // fourth %s of the pattern has no value and stays as it is.
    EXPECT_EQ(CUpdateJournal::NotRestoredText(QStringLiteral("无法替换“%s”，未能恢复：%s。原有文件在“%s”中。%s"), outcome),
              QStringLiteral("无法替换“c%s.txt”，未能恢复：a.txt、sub/b.txt。原有文件在“/opt/p/.replaced-Q”中。%s"));
}

// The folder for the update's own files goes with the journal object, and as a leftover.
TEST_F(UpdateJournalTest, TheWorkFolderGoesWithTheUpdate)
{
    QString work;
    {
        CUpdateJournal journal(Program(), true);
        work = journal.MakeWorkDir();
        ASSERT_TRUE(work.startsWith(Program() + QStringLiteral("/.update-")));
        Write(work + QStringLiteral("/download.z"), "x");
        // The work folder has the same ".update-" prefix as a leftover of a stopped update.
        // Recover removes such leftovers but must spare the folder of its own journal, or a
        // download would vanish during the update.
        EXPECT_TRUE(journal.Recover().ok);
        EXPECT_TRUE(QFile::exists(work + QStringLiteral("/download.z")));
    }
    EXPECT_EQ(Tree(), QStringList());
}

TEST_F(UpdateJournalTest, WhileAnUpdateHoldsTheFolderAStartLeavesItAlone)
{
    Write(At(".update-AbC123/a.txt"), "staged");
    {
        CUpdateJournal updating(Program(), false);
        ASSERT_TRUE(updating.IsLocked());
        // The lock also shuts out a second journal in the same process, which lets this test play
        // both sides.
        EXPECT_FALSE(CUpdateJournal(Program(), false).IsLocked());
        // A folder that is held is no failure for a start: it reports ok and touches nothing, not
        // even a folder that looks like a leftover.
        EXPECT_TRUE(CUpdateJournal::RecoverProgramDir(Program()).ok);
        EXPECT_TRUE(QFile::exists(At(".update-AbC123/a.txt")));
    }
    // The lock went with the journal object, so the same call now does remove the leftover.
    EXPECT_TRUE(CUpdateJournal::RecoverProgramDir(Program()).ok);
    EXPECT_EQ(Tree(), QStringList());
}

// Only a lock that another process holds is another update; any other reason the lock cannot be
// had is told in the system's words, so that nobody waits for an update that does not run. Here
// a folder without read rights, which root may open all the same: the rights that let it are
// taken from the test's thread while it tries.
TEST_F(UpdateJournalTest, ALockHeldElsewhereIsToldApartFromALockThatCannotBeHad)
{
    {
        CUpdateJournal updating(Program(), false);
        ASSERT_TRUE(updating.IsLocked());
        // A journal that has the lock itself does not report it as held elsewhere.
        EXPECT_FALSE(updating.IsHeldElsewhere());
        EXPECT_EQ(updating.LockError(), QString());
        CUpdateJournal other(Program(), false);
        EXPECT_FALSE(other.IsLocked());
        EXPECT_TRUE(other.IsHeldElsewhere());
        // The error text is empty here as well as on success, so a caller has to ask
        // IsHeldElsewhere to tell the two apart.
        EXPECT_EQ(other.LockError(), QString());
    }
    const struct {
        const char* what;
        QString folder;
        const char* reason;
    } cases[] = {
        {"no read right", Program(), "权限被拒绝"},
        {"no folder", At("missing"), "没有那个文件或文件夹"},
        {"a file", At("file"), "不是文件夹"},
    };
    Write(At("file"), "file");
    // 0311 takes the read right but leaves the right to pass through. Without that, the paths
    // "missing" and "file" below it would fail for lack of rights too and not for their own
    // reasons.
    ASSERT_EQ(::chmod(QFile::encodeName(Program()).constData(), 0311), 0);
    {
        // Needs a name and a block of its own: the rights stay away as long as the object lives,
        // and the chmod after the block runs with them back.
        const FileRightsBindRoot bound;
        ASSERT_TRUE(bound.Active());
        for (const auto& c : cases) {
            CUpdateJournal journal(c.folder, true);
            EXPECT_FALSE(journal.IsLocked()) << c.what;
            EXPECT_FALSE(journal.IsHeldElsewhere()) << c.what;
            EXPECT_EQ(journal.LockError(), QString::fromUtf8(c.reason)) << c.what;
        }
    }
    // The read right is needed again when the temporary folder is listed and removed at the end of
    // the test.
    ASSERT_EQ(::chmod(QFile::encodeName(Program()).constData(), 0700), 0);
}

} // namespace
