// The virtual printer's backend run as CUPS runs it, on a 10-page PDF job (a page of text lines
// each, written by Ghostscript), until the 10-page fax file is in the user's printer folder:
// Ghostscript's start, the conversion to fine G4 pages, the check of the result and the rename.
// Run by root the job is the account "nobody"'s, as the backend serves no root jobs.
#include "RunBenchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kPages = 10;

// Filled once by MakeJob and then read by the benchmark; the folder goes when the static object is
// destroyed at exit.
struct Context {
    QTemporaryDir dir;
    QString pdf;
    QString user;
};

Context& TheContext()
{
    static Context context;
    return context;
}

bool MakeJob(Context& context)
{
    if (!context.dir.isValid())
        return false;
    // QTemporaryDir gives access to its owner alone; the job's account may be another one and has
    // to get through this folder to the PDF.
    QFile::setPermissions(context.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // The record is in static storage that a later look-up may overwrite, so the name is copied
    // out below straight away.
    const passwd* account = ::geteuid() == 0 ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!account)
        return false;
    context.user = QString::fromLocal8Bit(account->pw_name);
    const QString sysconf = context.dir.filePath(QStringLiteral("sysconf"));
    QDir().mkpath(sysconf);
    // Set in this process's environment, which the backend inherits when QProcess starts it.
    qputenv("TOVIFAX_SYSCONFDIR", QFile::encodeName(sysconf));
    {
        // The block ends the life of the settings object, whose destructor writes the file out
        // before any backend reads it.
        QSettings settings(sysconf + QStringLiteral("/ToviPrinter.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Resolution"), 1);
        settings.setValue(QStringLiteral("ImageFilePath"), context.dir.filePath(QStringLiteral("images")));
    }
    context.pdf = context.dir.filePath(QStringLiteral("job.pdf"));
    QByteArray program = "/Times-Roman findfont 11 scalefont setfont\n";
    for (int page = 1; page <= kPages; ++page) {
        for (int line = 0; line < 60; ++line)
            program += "60 " + QByteArray::number(780 - line * 12) + " moveto (Page " + QByteArray::number(page)
                       + ", line " + QByteArray::number(line + 1)
                       + ": the quick brown fox jumps over the lazy dog 0123456789) show\n";
        program += "showpage\n";
    }
    const QString source = context.dir.filePath(QStringLiteral("job.ps"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(program) != program.size())
        return false;
    // Closing flushes the buffered text, so that Ghostscript, a separate process, reads the whole
    // program.
    file.close();
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                                    QStringLiteral("-sPAPERSIZE=a4"), QStringLiteral("-sOutputFile=") + context.pdf, source});
    // A failed start or a run beyond 60 seconds ends the chain before the exit code is read; the
    // last step lets the job's account read the PDF.
    return gs.waitForFinished(60000) && gs.exitCode() == 0
           && QFile::setPermissions(context.pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

void BM_PrintTenPagePdf(benchmark::State& state)
{
    Context& context = TheContext();
    // The user's own subfolder of the ImageFilePath that MakeJob put in the settings.
    const QString folder = context.dir.filePath(QStringLiteral("images/") + context.user);
    for (auto _ : state) {
        QProcess backend;
        backend.start(QStringLiteral(BACKEND_PROGRAM),
                      {QStringLiteral("1"), context.user, QStringLiteral("report"), QStringLiteral("1"), QString(), context.pdf});
        if (!backend.waitForFinished(60000) || backend.exitCode() != 0) {
            state.SkipWithError("the backend failed");
            break;
        }
        // The fax file is removed off the clock, so each iteration starts without the last one's
        // output and pays nothing for the removal.
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}
// Real time is used because the work is done in child processes, whose CPU time this process's own
// clock does not count.
BENCHMARK(BM_PrintTenPagePdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The PDF is written once, before the benchmarks start, so its making is in no measured time.
    if (!MakeJob(TheContext())) {
        std::fprintf(stderr, "the 10-page job cannot be made\n");
        return 1;
    }
    return RunBenchmarks(argc, argv);
}
