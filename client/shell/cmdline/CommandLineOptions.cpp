#include "CommandLineOptions.h"

#include "AppMessageBox.h"

namespace {

QString g_strOptFile;
QString g_strOptSubject;
QString g_strOptNumber;

bool TakeOption(const CCmdLineParser& parser, const char* key, QString& target)
{
    if (!parser.HasValue(QLatin1String(key)))
        return false;
    target = parser.GetValue(QLatin1String(key));
    return true;
}

} // namespace

bool CheckCommandLineOptions(const CCmdLineParser& parser, QWidget* owner)
{
    bool result = true;
    if (parser.HasKey(QStringLiteral("?")) || parser.HasKey(QStringLiteral("help"))) {
        AppMessageBox(owner, 2159, 1647, MB_OK | MB_ICONWARNING);
        result = false;
    }
    // Each option is taken on its own, so that one missing does not drop the others.
    result = TakeOption(parser, "f", g_strOptFile) && result;
    result = TakeOption(parser, "s", g_strOptSubject) && result;
    result = TakeOption(parser, "n", g_strOptNumber) && result;
    return result;
}

QString GetCmdOptionFile()
{
    return g_strOptFile;
}

QString GetCmdOptionSubject()
{
    return g_strOptSubject;
}

QString GetCmdOptionNumber()
{
    return g_strOptNumber;
}
