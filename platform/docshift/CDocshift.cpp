#include "CDocshift.h"

#include "CxImage.h"
#include "PrivateDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// The fax page the converter makes: 1728 dots across at 204 x 196 dpi, A4 long.
constexpr int kFaxWidth = 1728;
constexpr int kFaxXDpi = 204;
constexpr int kFaxYDpi = 196;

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

// The settings of every LibreOffice profile the agent uses: no macro a document brings along ever
// runs. LibreOffice keeps them in registrymodifications.xcu, one item a line, as written here.
const QByteArray kSecurityItems[] = {
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>",
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>",
};

QString SettingsFile(const QString& profile)
{
    return profile + QStringLiteral("/user/registrymodifications.xcu");
}

// A fresh LibreOffice profile holding only the security settings.
bool WriteOfficeProfile(const QString& profile)
{
    if (!QDir().mkpath(profile + QStringLiteral("/user")))
        return false;
    QFile file(SettingsFile(profile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                          "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const QByteArray& item : kSecurityItems)
        settings += item + '\n';
    settings += "</oor:items>\n";
    return file.write(settings) == settings.size() && file.flush();
}

// Whether a profile kept from earlier conversions is still as safe as a fresh one: its security
// settings are exactly the agent's (none changed, none added, such as a trusted place for macros).
bool ProfileStillSafe(const QString& profile)
{
    QFile file(SettingsFile(profile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> security;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.contains("/org.openoffice.Office.Common/Security"))
            security.append(line.trimmed());
    QList<QByteArray> expected(std::begin(kSecurityItems), std::end(kSecurityItems));
    std::sort(security.begin(), security.end());
    std::sort(expected.begin(), expected.end());
    return security == expected;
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

bool CDocshift::Run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(m_nTimeLimit * 1000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString CDocshift::OfficeToPdf(const QString& document, const QString& work) const
{
    // LibreOffice starts faster on a profile it has set up once than on a fresh one (see the
    // conversion benchmark).
    // The user's conversions share one, made once in the user's private cache folder and taken by
    // one conversion at a time (LibreOffice would hand a second one's work to the first instance
    // on the same profile, or fail); a conversion that finds it taken, or cannot make it, has a
    // fresh profile of its own, as every conversion once had.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString shared = cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("ToviFax-office"));
    std::unique_ptr<QLockFile> lock;
    QString profile = work + QStringLiteral("/profile");
    if (!shared.isEmpty() && QDir().mkpath(cache) && CreatePrivateDir(shared)) {
        lock = std::make_unique<QLockFile>(shared + QStringLiteral("/profile.lock"));
        // Only a dead holder makes the lock stale, never the length of a conversion.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            profile = shared + QStringLiteral("/profile");
            // A profile whose security settings changed is thrown away and made afresh.
            if (QFileInfo::exists(profile) && !ProfileStillSafe(profile) && !QDir(profile).removeRecursively())
                profile = work + QStringLiteral("/profile");
        }
    }
    const QString outDir = work + QStringLiteral("/office");
    if ((!QFileInfo::exists(SettingsFile(profile)) && !WriteOfficeProfile(profile)) || !ProfileStillSafe(profile) ||
        !QDir().mkpath(outDir))
        return QString();
    if (!Run(m_strOffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                           QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir,
                           document}))
        return QString();
    const QString pages = QDir(outDir).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    return QFile::exists(pages) ? pages : QString();
}

bool CDocshift::PdfToFax(const QString& pages, const QString& output) const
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
                QStringLiteral("-sOutputFile=") + outputName, pages});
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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(stated) == stated.size() && file.flush();
}

bool CDocshift::PictureToFax(const QString& picture, const QString& output)
{
    std::vector<std::unique_ptr<CxImage>> pages;
    if (QFileInfo(picture).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // A GIF's first picture is its page; the frames of an animation are no pages.
        auto page = std::make_unique<CxImage>();
        if (!page->Load(picture, IMAGE_FORMAT_GIF))
            return false;
        page->SetImage(ToFaxPage(page->GetImage(), 0, 0), kFaxXDpi, kFaxYDpi);
        pages.push_back(std::move(page));
    } else {
        // A multi-page TIFF keeps every page; each becomes a fax page where it stands.
        if (!CxImage::LoadFrames(picture, IMAGE_FORMAT_ANY, pages))
            return false;
        for (const auto& page : pages) {
            if (!page->IsValid() || page->GetWidth() == 0)
                return false;
            page->SetImage(ToFaxPage(page->GetImage(), page->GetXDPI(), page->GetYDPI()), kFaxXDpi, kFaxYDpi);
        }
    }
    std::vector<CxImage*> list;
    for (const auto& page : pages)
        list.push_back(page.get());
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return CxImage::EncodeF(file, list.data(), int32_t(list.size()), IMAGE_FORMAT_TIF) && file.flush();
}

bool CDocshift::IsFaxTiff(const QString& path)
{
    std::vector<std::unique_ptr<CxImage>> pages;
    if (!CxImage::LoadFrames(path, IMAGE_FORMAT_TIF, pages))
        return false;
    for (const auto& page : pages)
        if (page->GetWidth() != uint32_t(kFaxWidth) || page->GetImage().format() != QImage::Format_Mono)
            return false;
    return true;
}

int CDocshift::ConvertDoc(const QString& source, const QString& target)
{
    if (m_strGhostscript.isEmpty())
        return NotStarted;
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
    if (kind == Kind::Picture) {
        ok = PictureToFax(document, output);
    } else {
        const QString pages = kind == Kind::Office ? OfficeToPdf(document, work.path()) : document;
        ok = !pages.isEmpty() && PdfToFax(pages, output) && StatePageTotals(output);
    }
    if (!ok || !IsFaxTiff(output))
        return ConverterFailed;
    // rename(2) replaces an older target in one step: readers see the old file or the new one.
    return std::rename(QFile::encodeName(output).constData(), QFile::encodeName(targetInfo.filePath()).constData()) == 0
               ? Converted
               : ConverterFailed;
}
