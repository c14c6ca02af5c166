#include "CommandLineOptions.h"

#include "AppMessageBox.h"

#include <QDir>
#include <QRegularExpression>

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

bool StartsWithSwitch(const QString& argument)
{
    return argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('-'));
}

// An option whose value, unquoted on the command line, runs on into the arguments after it until
// one starts with '/': "/S:a" followed by "b". One with a blank is handed over with its value in
// quotes, which ends it; so does a value the user quoted.
bool ValueRunsOn(const QString& argument)
{
    if (!StartsWithSwitch(argument) || argument.contains(QLatin1Char(' ')))
        return false;
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    return colon > 0 && !argument.mid(colon + 1).startsWith(QLatin1Char('"'));
}

} // namespace

QStringList AbsoluteFileArguments(const QStringList& arguments, const QString& folder)
{
    const QDir base(folder);
    QStringList result;
    bool inValue = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (inValue && !argument.startsWith(QLatin1Char('/'))) {
            result.append(argument);
            continue;
        }
        if (!StartsWithSwitch(argument)) {
            result.append(argument.isEmpty() ? argument : base.absoluteFilePath(argument));
            inValue = false;
            continue;
        }
        const bool bFile = argument.size() > 3 && argument[1].toLower() == QLatin1Char('f') && argument[2] == QLatin1Char(':');
        if (bFile && argument[3] == QLatin1Char('"')) {
            // A value the user quoted is the text up to the next quote (or the end, when the
            // quote is left open): that text is made absolute inside the quotes.
            const qsizetype close = argument.indexOf(QLatin1Char('"'), 4);
            const QString value = argument.mid(4, close < 0 ? -1 : close - 4);
            if (!value.isEmpty())
                argument = argument.left(4) + base.absoluteFilePath(value) + (close < 0 ? QString() : argument.mid(close));
        } else if (bFile) {
            // The whole value, as the running client will read it, is one path.
            QString value = argument.mid(3);
            if (ValueRunsOn(argument))
                for (; i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('/')); ++i)
                    value += QLatin1Char(' ') + arguments[i + 1];
            argument = argument.left(3) + base.absoluteFilePath(value);
        }
        result.append(argument);
        inValue = ValueRunsOn(argument);
    }
    return result;
}

bool IsClientOption(const QString& word)
{
    static const QRegularExpression option(QStringLiteral("^[-/](?:[fsn](?::|$)|\\?$|help$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return option.match(word).hasMatch();
}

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
