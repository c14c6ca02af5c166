#include "FaxMail.h"

#include "AppMessageBox.h"
#include "ProgramStart.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <dlfcn.h>
#include <mutex>

namespace {

constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_MAIL_FAILED = 40211;

// The C interface of MediaInfo, narrow-text variant.
struct MediaInfoApi {
    void* (*New)() = nullptr;
    size_t (*Open)(void*, const char*) = nullptr;
    const char* (*Option)(void*, const char*, const char*) = nullptr;
    const char* (*Inform)(void*, size_t) = nullptr;
    void (*Close)(void*) = nullptr;
    void (*Delete)(void*) = nullptr;
};

template <typename F>
bool Resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once and kept for the life of the process; null while it cannot be loaded.
const MediaInfoApi* MediaInfo()
{
    static MediaInfoApi api;
    static bool loaded = false;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (loaded)
        return &api;
    void* library = dlopen("libmediainfo.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    MediaInfoApi candidate;
    if (!Resolve(library, "MediaInfoA_New", candidate.New) || !Resolve(library, "MediaInfoA_Open", candidate.Open) ||
        !Resolve(library, "MediaInfoA_Option", candidate.Option) ||
        !Resolve(library, "MediaInfoA_Inform", candidate.Inform) ||
        !Resolve(library, "MediaInfoA_Close", candidate.Close) ||
        !Resolve(library, "MediaInfoA_Delete", candidate.Delete)) {
        dlclose(library);
        return nullptr;
    }
    api = candidate;
    loaded = true;
    return &api;
}

} // namespace

bool SendFaxMailAsync(QWidget* owner, const QStringList& files, const QString& subject, std::function<void()> failed)
{
    if (files.isEmpty() || !owner)
        return false;
    QStringList arguments{QStringLiteral("--utf8")};
    // xdg-email refuses a switch without its text ("--subject" and nothing): the run would fail.
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    for (const QString& file : files)
        arguments << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    const QPointer<QWidget> window(owner);
    RunDesktopTool(owner, QStringLiteral("xdg-email"), arguments, [window, failed](int, const QString&) {
        if (failed)
            failed();
        AppMessageBox(window, IDS_MAIL_FAILED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    });
    return true;
}

bool IsWaveAudioFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // A Wave recording lives in a RIFF container (or its big-endian and 64-bit forms); anything
    // else, a fax page above all, is answered without letting MediaInfo parse the whole file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray containers[] = {"RIFF", "RIFX", "RF64", "BW64"};
    if (std::find(std::begin(containers), std::end(containers), file.read(4)) == std::end(containers))
        return false;
    file.close();
    const MediaInfoApi* api = MediaInfo();
    if (!api)
        return false;
    void* handle = api->New();
    if (!handle)
        return false;
    QString report;
    if (api->Open(handle, QFile::encodeName(path).constData())) {
        api->Option(handle, "Complete", "");
        if (const char* text = api->Inform(handle, 0))
            report = QString::fromUtf8(text);
        api->Close(handle);
    }
    api->Delete(handle);
    // The field name is padded to the report's column; any padding is accepted.
    static const QRegularExpression wave(QStringLiteral("^Format +: Wave\r?$"), QRegularExpression::MultilineOption);
    return report.contains(wave);
}
