#include "CDocshift.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// What Ghostscript reads as it is; everything else is an office document first.
bool IsPageDescription(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("pdf") || ext == QLatin1String("ps") || ext == QLatin1String("eps");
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

int CDocshift::ConvertDoc(const QString& source, const QString& target)
{
    if (m_strGhostscript.isEmpty())
        return 1;
    QTemporaryDir work;
    if (!work.isValid())
        return 3;
    // Absolute paths never read as options of the converters.
    const QString document = QFileInfo(source).absoluteFilePath();
    QString pages = document;
    if (!IsPageDescription(document)) {
        if (m_strOffice.isEmpty())
            return 2;
        // The office suite keeps a profile of its own; a fresh one beside the work keeps it from
        // meeting a running instance of the user's.
        const QString profile = QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString();
        if (!Run(m_strOffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                               QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                               work.path(), document}))
            return 3;
        pages = QDir(work.path()).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".pdf"));
        if (!QFile::exists(pages))
            return 3;
    }
    // Written beside the target and renamed into place, so a failed run leaves nothing behind.
    const QString partial = QFileInfo(target).absoluteFilePath() + QStringLiteral(".part");
    // Ghostscript reads '%' in its output name as a page number format.
    QString outputName = partial;
    outputName.replace(QLatin1Char('%'), QStringLiteral("%%"));
    const bool ok = Run(m_strGhostscript,
                        {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                         QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=tiffg3"), QStringLiteral("-r204x196"),
                         QStringLiteral("-g1728x2292"), QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dPDFFitPage"),
                         QStringLiteral("-sOutputFile=") + outputName, pages});
    if (!ok || (QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        return 3;
    }
    return 0;
}
