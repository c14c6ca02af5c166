#include "CDocshift.h"

#include "CheckedSaveFile.h"
#include "CxImage.h"
#include "OfficeSecurity.h"
#include "PrivateDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// The fax page the converter makes: 1728 dots across at 204 x 196 dpi, A4 long.
constexpr int kFaxWidth = 1728;
constexpr int kFaxXDpi = 204;
constexpr int kFaxYDpi = 196;
// How often a running converter is checked for a stop or its time limit.
constexpr int kStopPollMs = 50;

enum class Kind { PageDescription, Office, Picture, Unknown };

Kind KindOf(const QString& path)
{
    static const QStringList pageDescriptions{QStringLiteral("pdf"), QStringLiteral("ps"), QStringLiteral("eps")};
    static const QStringList office{QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("odt"),
                                    QStringLiteral("rtf"),  QStringLiteral("txt"),  QStringLiteral("htm"),
                                    QStringLiteral("html"), QStringLiteral("xls"),  QStringLiteral("xlsx"),
                                    QStringLiteral("ods"),  QStringLiteral("csv"),  QStringLiteral("ppt"),
                                    QStringLiteral("pptx"), QStringLiteral("pps"),  QStringLiteral("ppsx"),
                                    QStringLiteral("odp")};
    static const QStringList pictures{QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("png"),
                                      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                      QStringLiteral("gif")};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (pageDescriptions.contains(ext))
        return Kind::PageDescription;
    if (office.contains(ext))
        return Kind::Office;
    if (pictures.contains(ext))
        return Kind::Picture;
    return Kind::Unknown;
}

QString SettingsFile(const QString& profile)
{
    return profile + QStringLiteral("/user/registrymodifications.xcu");
}

// A profile kept from earlier conversions is as safe as a fresh one while it is made of real
// folders (no link leads elsewhere) and its security settings are exactly the agent's (none
// changed, none added, such as a trusted place for macros).
bool IsSafeProfile(const QString& profile)
{
    struct stat st;
    const auto is = [&st](const QString& path, mode_t type) {
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
    };
    if (!is(profile, S_IFDIR) || !is(profile + QStringLiteral("/user"), S_IFDIR) || !is(SettingsFile(profile), S_IFREG))
        return false;
    QFile file(SettingsFile(profile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return IsSafeOfficeSettings(file.readAll());
}

// Removes what stands at path: a folder with all it holds, anything else (a link above all) by
// itself, never what a link leads to. True when nothing is left there.
bool RemoveProfile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT;
    // Removing a folder's contents never follows the links inside it either.
    return S_ISDIR(st.st_mode) ? QDir(path).removeRecursively() : ::unlink(name.constData()) == 0;
}

// A new LibreOffice profile at path holding only the security settings.
bool WriteOfficeProfile(const QString& profile)
{
    if (!QDir().mkpath(profile + QStringLiteral("/user")))
        return false;
    QFile file(SettingsFile(profile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray settings = OfficeSettings();
    return file.write(settings) == settings.size() && file.flush();
}

bool IsStopped(const std::atomic<bool>* stop)
{
    return stop && stop->load();
}

// One picture page as a bilevel fax page as wide as the fax page, keeping its proportions.
QImage ToFaxPage(const QImage& picture, int xDpi, int yDpi)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // Transparent parts are paper.
        QPainter painter(&flat);
        painter.drawImage(0, 0, picture);
    }
    const double aspect = (xDpi > 0 && yDpi > 0) ? double(xDpi) / yDpi : 1.0;
    const int height = std::max(1, int(std::lround(double(picture.height()) * kFaxWidth / picture.width() * aspect *
                                                   kFaxYDpi / kFaxXDpi)));
    return flat.scaled(kFaxWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
}

// Reads the pages of a TIFF one by one, handing each to take, with a stop heeded before each page
// (a long fax takes seconds to read). False when a page cannot be read, take refuses one or a stop
// is asked for.
bool ReadPages(const QString& path, const std::atomic<bool>* stop, const std::function<bool(const CxImage&)>& take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    int32_t nCount = 1;
    for (int32_t i = 0; i < nCount; ++i) {
        if (IsStopped(stop))
            return false;
        CxImage page;
        page.SetFrame(i);
        if (!page.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), IMAGE_FORMAT_TIF)
            || !take(page))
            return false;
        nCount = page.GetNumFrames();
    }
    return true;
}
} // namespace

int CDocshift::InitAgent(const QString& printerName, int timeLimitSeconds, bool)
{
    m_strPrinter = printerName;
    m_nTimeLimit = timeLimitSeconds;
    m_strGhostscript = QStandardPaths::findExecutable(QStringLiteral("gs"));
    m_strOffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_strOffice.isEmpty())
        m_strOffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return m_strGhostscript.isEmpty() ? 1 : 0;
}

void CDocshift::SetPageFormat(bool fine, bool group4)
{
    m_bFine = fine;
    m_bGroup4 = group4;
}

bool CDocshift::Run(const QString& program, const QStringList& arguments, const QString& work,
                    const std::atomic<bool>* stop) const
{
    if (IsStopped(stop))
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Its temporary files (LibreOffice leaves them behind when it is killed) go with the work
    // folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), work);
    process.setProcessEnvironment(environment);
    // A process group of its own, so that killing it also kills what it started: LibreOffice's
    // launcher only waits for the program that does the work.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    QElapsedTimer running;
    running.start();
    while (!process.waitForFinished(kStopPollMs)) {
        if (process.state() == QProcess::NotRunning)
            return false;
        if (IsStopped(stop) || running.hasExpired(qint64(m_nTimeLimit) * 1000)) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished();
            return false;
        }
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString CDocshift::OfficeProfile(const QString& work, std::unique_ptr<QLockFile>& lock)
{
    // LibreOffice starts faster on a profile it has set up once than on a fresh one (see the
    // conversion benchmark). The user's conversions share one, made once in the user's private
    // cache folder and taken by one conversion at a time (LibreOffice would hand a second one's
    // work to the first instance on the same profile, or fail).
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString shared = cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("ToviFax-office"));
    if (!shared.isEmpty() && QDir().mkpath(cache) && CreatePrivateDir(shared)) {
        lock = std::make_unique<QLockFile>(shared + QStringLiteral("/profile.lock"));
        // Only a dead holder makes the lock stale, never the length of a conversion.
        lock->setStaleLockTime(0);
        const QString kept = shared + QStringLiteral("/profile");
        // Its settings are read once: kept while safe, else whatever stands there goes (a link by
        // itself) and the profile is made afresh.
        if (lock->tryLock(0) && (IsSafeProfile(kept) || (RemoveProfile(kept) && WriteOfficeProfile(kept))))
            return kept;
    }
    // A conversion that finds the kept profile taken, or cannot make it, has a fresh profile of
    // its own, and leaves the kept one to the next conversion.
    lock.reset();
    const QString fresh = work + QStringLiteral("/profile");
    return WriteOfficeProfile(fresh) ? fresh : QString();
}

QString CDocshift::OfficeToPdf(const QString& document, const QString& work, const std::atomic<bool>* stop) const
{
    std::unique_ptr<QLockFile> lock;
    const QString profile = OfficeProfile(work, lock);
    const QString outDir = work + QStringLiteral("/office");
    if (profile.isEmpty() || !QDir().mkpath(outDir))
        return QString();
    if (!Run(m_strOffice,
             {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
              QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
              QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, document},
             work, stop))
        return QString();
    const QString pages = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    return QFile::exists(pages) ? pages : QString();
}

bool CDocshift::PdfToFax(const QString& pages, const QString& output, const QString& work,
                         const std::atomic<bool>* stop) const
{
    // Ghostscript reads '%' in its output name as a page number format.
    QString outputName = output;
    outputName.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A standard page has half the lines of a fine one over the same A4 length.
    const int yDpi = m_bFine ? kFaxYDpi : kFaxYDpi / 2;
    const int lines = m_bFine ? 2292 : 1146;
    return Run(m_strGhostscript,
               {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                m_bGroup4 ? QStringLiteral("-sDEVICE=tiffg4") : QStringLiteral("-sDEVICE=tiffg3"),
                QStringLiteral("-r%1x%2").arg(kFaxXDpi).arg(yDpi), QStringLiteral("-g%1x%2").arg(kFaxWidth).arg(lines),
                QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dPDFFitPage"), QStringLiteral("-dEPSFitPage"),
                QStringLiteral("-sOutputFile=") + outputName, pages},
               work, stop);
}

bool CDocshift::StatePageTotals(const QString& path)
{
    // Ghostscript writes each page's number with a page total of 0, not knowing the total while it
    // writes; every page is copied as stored into a file whose pages state it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pages = file.readAll();
    file.close();
    QByteArray stated;
    if (!CxImage::ChangeTiffPages(pages, [](int32_t, int32_t) { return false; }, [](CxImage&) { return true; }, stated))
        return false;
    return WriteFileWhole(path, stated);
}

bool CDocshift::PictureToFax(const QString& picture, const QString& output, const std::atomic<bool>* stop)
{
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // A GIF's first picture is its page: the frames of an animation are no pages.
    const bool gif = QFileInfo(picture).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0;
    CxImage first;
    if (!first.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                      gif ? IMAGE_FORMAT_GIF : IMAGE_FORMAT_ANY)
        || !first.IsValid() || first.GetWidth() == 0)
        return false;
    QByteArray fax;
    if (first.GetType() == IMAGE_FORMAT_TIF) {
        // Every page of a TIFF becomes a fax page where it stands. The pages are read, made and
        // written one at a time (a long fax takes many seconds), and a stop is heeded between any
        // two.
        const auto all = [](int32_t, int32_t) { return true; };
        const auto makeFaxPage = [stop](CxImage& page) {
            if (IsStopped(stop) || page.GetWidth() == 0)
                return false;
            page.SetImage(ToFaxPage(page.GetImage(), page.GetXDPI(), page.GetYDPI()), kFaxXDpi, kFaxYDpi);
            return true;
        };
        if (!CxImage::ChangeTiffPages(bytes, all, makeFaxPage, fax))
            return false;
    } else {
        first.SetImage(ToFaxPage(first.GetImage(), gif ? 0 : first.GetXDPI(), gif ? 0 : first.GetYDPI()), kFaxXDpi,
                       kFaxYDpi);
        if (!first.Encode(fax, IMAGE_FORMAT_TIF))
            return false;
    }
    return WriteFileWhole(output, fax);
}

bool CDocshift::IsFaxTiff(const QString& path, const std::atomic<bool>* stop)
{
    return ReadPages(path, stop, [](const CxImage& page) {
        return page.GetWidth() == uint32_t(kFaxWidth) && page.GetImage().format() == QImage::Format_Mono;
    });
}

int CDocshift::ConvertDoc(const QString& source, const QString& target, const std::atomic<bool>* stop)
{
    if (m_strGhostscript.isEmpty())
        return NotStarted;
    if (IsStopped(stop))
        return Stopped;
    // Absolute paths never read as options of the converters.
    const QString document = QFileInfo(source).absoluteFilePath();
    const QFileInfo info(document);
    if (!info.isFile() || !info.isReadable())
        return SourceMissing;
    const Kind kind = KindOf(document);
    if (kind == Kind::Unknown)
        return UnknownType;
    if (kind == Kind::Office && m_strOffice.isEmpty())
        return NoOffice;
    // A private folder beside the target: the finished result is renamed into place in one step.
    const QFileInfo targetInfo(QFileInfo(target).absoluteFilePath());
    QTemporaryDir work(targetInfo.absolutePath() + QStringLiteral("/.docshift-XXXXXX"));
    if (!work.isValid())
        return ConverterFailed;
    const QString output = work.filePath(QStringLiteral("fax.tif"));
    bool ok = false;
    // Every step heeds a stop: the converters are killed, a picture's pages are made one by one,
    // and no step starts once it is asked for.
    if (kind == Kind::Picture) {
        ok = PictureToFax(document, output, stop);
    } else {
        const QString pages = kind == Kind::Office ? OfficeToPdf(document, work.path(), stop) : document;
        ok = !pages.isEmpty() && PdfToFax(pages, output, work.path(), stop) && !IsStopped(stop)
             && StatePageTotals(output);
    }
    if (IsStopped(stop))
        return Stopped;
    const bool fax = ok && IsFaxTiff(output, stop);
    if (IsStopped(stop))
        return Stopped;
    if (!fax)
        return ConverterFailed;
    // rename(2) replaces an older target in one step: readers see the old file or the new one.
    return std::rename(QFile::encodeName(output).constData(), QFile::encodeName(targetInfo.filePath()).constData()) == 0
               ? Converted
               : ConverterFailed;
}
