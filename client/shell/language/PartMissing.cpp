#include "PartMissing.h"

#include "AppMessageBox.h"
#include "CommonDigest.h"
#include "LazyLibrary.h"
#include "UiString.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

constexpr unsigned int IDS_PART_MISSING = 40390;
constexpr unsigned int IDS_PART_LACKS_FUNCTION = 40397;
constexpr unsigned int kCaption = 1647;

unsigned int PartOfLibrary(const QString& library)
{
    if (library.startsWith(QLatin1String("libtiff")))
        return PART_IMAGE_LIBRARY;
    if (library.startsWith(QLatin1String("libsqlcipher")))
        return PART_DATABASE_ENGINE;
    if (library.startsWith(QLatin1String("tovifax_audio")))
        return PART_AUDIO_MODULE;
    return PART_LIBRARY;
}

void ReportMissingLibrary(const QString& library, const QString& reason)
{
    qWarning("%s cannot be loaded: %s", qUtf8Printable(library), qUtf8Printable(reason));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued: the library was needed in the middle of other work (a page being read, painted),
    // which fails first and is not interrupted by a modal box.
    QMetaObject::invokeMethod(app, [library] { WarnPartMissing(nullptr, PartOfLibrary(library), library); },
                              Qt::QueuedConnection);
}

} // namespace

QString PartMissingText(unsigned int partId, const QString& file)
{
    return FillUiText(LoadUiString(IDS_PART_MISSING), {LoadUiString(partId), file});
}

void WarnPartMissing(QWidget* owner, unsigned int partId, const QString& file)
{
    AppMessageBox(owner, PartMissingText(partId, file), LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
}

QString CipherModuleFaultText()
{
    if (CipherModuleLoaded())
        return QString();
    // A module that is there is not called missing: it is of another build, and the function it
    // lacks says which.
    const QString lacking = CipherModuleMissingFunction();
    if (lacking.isEmpty())
        return PartMissingText(PART_CIPHER_MODULE, CipherModuleFile());
    return FillUiText(LoadUiString(IDS_PART_LACKS_FUNCTION), {LoadUiString(PART_CIPHER_MODULE), CipherModuleFile(), lacking});
}

bool CipherModuleOrWarn(QWidget* owner)
{
    const QString fault = CipherModuleFaultText();
    if (fault.isEmpty())
        return true;
    AppMessageBox(owner, fault, LoadUiString(kCaption), MB_OK | MB_ICONWARNING);
    return false;
}

void InstallPartMissingReport()
{
    LazyLibrary::SetMissingReport(ReportMissingLibrary);
}
