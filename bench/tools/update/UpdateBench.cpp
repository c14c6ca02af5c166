// The update path on this machine: receiving and checking a 50 MB signed package over loopback
// UDT through Freshen's window (target 3 s), applying a signed archive of 2,000 entries (2 s),
// and migrating 50 user databases of an older layout (5 s).
#include "CDaoDatabase.h"
#include "CFreshenApp.h"
#include "CFreshenDlg.h"
#include "DaoSettings.h"
#include "FreshenApply.h"
#include "LazyLibrary.h"
#include "RunBenchmarks.h"
#include "StoremendRun.h"
#include "TestUpdateService.h"
#include "TestZip.h"
#include "UpdateSettings.h"
#include "UpdateSigner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <vector>

#include <unistd.h>

namespace {

// A program folder with the pinned key, and the data folder beside it.
struct Installation {
    QTemporaryDir home;
    QTemporaryDir programs;
    UpdateSigner::KeyPair keys = UpdateSigner::GenerateKeyPair();
    Installation()
    {
        qputenv("TOVIFAX_HOME", home.path().toUtf8());
        UpdateSigner::WriteKeyFile(UpdateSettings::PublicKeyPath(programs.path()), keys.publicKey, true);
        // Once a package is applied Freshen starts the migration and the client from the program
        // folder: stand-ins that end at once, or its window would end on a box nobody answers.
        for (const char* name : {"Storemend", "ToviFaxC"}) {
            QFile program(QDir(programs.path()).filePath(QString::fromLatin1(name)));
            program.open(QIODevice::WriteOnly);
            program.write("#!/bin/sh\nexit 0\n");
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    QByteArray SignedZip(const std::vector<TestZipEntry>& entries) const
    {
        QTemporaryDir scratch;
        const QString path = scratch.filePath(QStringLiteral("p.zip"));
        WriteTestZip(path, entries);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        return bytes + UpdateSigner::MakeTrailer(bytes, keys.privateKey);
    }
};

QByteArray Noise(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

void BM_ReceiveSignedPackageOverUdt(benchmark::State& state)
{
    Installation installation;
    const QByteArray package = installation.SignedZip({{"big.bin", Noise(50 * 1024 * 1024)}});
    UDT::startup();
    for (auto _ : state) {
        TestUpdateService service({int32_t(package.size()), 2, package});
        UDTSOCKET socket = UDT::INVALID_SOCK;
        QString message;
        CFreshenApp::ConnectAndRequest(QStringLiteral("127.0.0.1"), service.Port(), 1, socket, message);
        CFreshenDlg dialog(socket, installation.programs.path());
        dialog.show();
        while (dialog.isVisible()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        UDT::close(socket);
    }
    UDT::cleanup();
    state.SetBytesProcessed(int64_t(state.iterations()) * package.size());
}
BENCHMARK(BM_ReceiveSignedPackageOverUdt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ApplyArchiveOf2000Entries(benchmark::State& state)
{
    Installation installation;
    std::vector<TestZipEntry> entries;
    for (int i = 0; i < 2000; i++)
        entries.push_back({"lib/part" + QByteArray::number(i / 100) + "/file" + QByteArray::number(i) + ".dat", Noise(4096)});
    const QByteArray package = installation.SignedZip(entries);
    for (auto _ : state) {
        state.PauseTiming();
        // Held as Freshen holds the file it receives into, until the package has been applied.
        QString path;
        const int held = FreshenApply::NewPackage(2, path);
        QFile file(path);
        if (held < 0 || !file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.flush()) {
            if (held >= 0)
                ::close(held);
            state.SkipWithError("the package could not be written");
            break;
        }
        file.close();
        std::atomic<int> index{0}, count{0};
        state.ResumeTiming();
        const bool applied = FreshenApply::ApplyPackage(path, 2, installation.programs.path(), index, count).id == FreshenApply::kApplied;
        ::close(held);
        if (!applied)
            state.SkipWithError("the archive was not applied");
    }
}
BENCHMARK(BM_ApplyArchiveOf2000Entries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Migrate50Databases(benchmark::State& state)
{
    Installation installation;
    const QString users = installation.home.path() + QStringLiteral("/Users");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(users).removeRecursively();
        for (int i = 0; i < 50; i++) {
            const QString folder = users + QStringLiteral("/user%1").arg(i);
            QDir().mkpath(folder);
            CDaoDatabase db;
            db.Create(folder + QStringLiteral("/user.kq"), DaoSettings::DatabasePassword());
            db.Execute("create table TCAudit(RecID INTEGER PRIMARY KEY AUTOINCREMENT, FaxID integer, Remark text);");
            db.Execute("create table TCLocalUser(SUserID integer, LoginID text);");
            db.Execute("create table TCFaxRecord(RecID INTEGER PRIMARY KEY AUTOINCREMENT, Title text, TargetNum text);");
            db.Close();
        }
        state.ResumeTiming();
        if (StoremendRun::MigrateAll(users, stderr) != 0)
            state.SkipWithError("a database failed");
    }
}
BENCHMARK(BM_Migrate50Databases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Run from the build tree: the cipher module is in the build's module folder.
    LazyLibrary::SetModuleFolder(QStringLiteral(TOVIFAX_BUILT_MODULES));
    return RunBenchmarks(argc, argv);
}
