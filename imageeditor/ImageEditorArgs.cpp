#include "ImageEditorArgs.h"

#include "CHeldFolder.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "EditorHelpers.h"
#include "FaxFileCipher.h"
#include "MsgBox.h"

#include <QFileInfo>

QString g_strWorkFile;
QString g_strFaxFile;
QString g_strUserId;
bool g_bEncrypted = false;
int32_t g_nWndToken = 0;
QString g_strFaxName;
bool g_bWorkCopy = false;
bool g_bStorePending = false;
QString g_strWorkCopyFault;
QByteArray g_storedFaxDigest;

QString GetWorkFilePath()
{
    return g_strWorkFile;
}

QString GetFaxFileArg()
{
    return g_strFaxFile;
}

QString GetUserId()
{
    return g_strUserId;
}

namespace {

// A switch argument split at its first colon: the key in lower case and the value without
// enclosing double quotes; the key is empty when the argument is no switch. A key is letters or
// "?", so that a path beginning with '/' is taken for the file it names.
struct Switch {
    QString key;
    QString value;
};

Switch SwitchKey(const QString& argument)
{
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return {};
    const int colon = argument.indexOf(QLatin1Char(':'));
    const QString key = argument.mid(1, colon < 0 ? -1 : colon - 1);
    if (key.isEmpty())
        return {};
    for (const QChar c : key)
        if (!(c.isLetter() && c.unicode() < 128) && c != QLatin1Char('?'))
            return {};
    QString value = colon < 0 ? QString() : argument.mid(colon + 1);
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return {key.toLower(), value};
}

} // namespace

std::map<QString, QString> ParseImageArgs(const QStringList& arguments)
{
    std::map<QString, QString> args;
    for (const QString& argument : arguments) {
        Switch found = SwitchKey(argument);
        if (!found.key.isEmpty())
            args.emplace(std::move(found.key), std::move(found.value));
    }
    return args;
}

QStringList PlainFileArgs(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments)
        if (!argument.isEmpty() && SwitchKey(argument).key.isEmpty())
            files.append(argument);
    return files;
}

namespace {

// The folder of the deciphered working copy, held by this editor for as long as it runs: the
// client empties the private temporary folder at its start and exit, and leaves alone what an
// editor holds, so an edit saved after the client ended still reaches the stored fax. A killed
// editor holds nothing, and its copy goes at the client's next cleaning.
CHeldFolder& WorkFolder()
{
    static CHeldFolder folder;
    return folder;
}

// A new empty working copy in a folder of this editor's own; empty, with fault saying why, when
// none can be made.
QString NewWorkCopy(QString& fault)
{
    QString failed, reason;
    const QString temp = GetPrivateTempDir(&failed, &reason);
    if (temp.isEmpty()) {
        fault = TempFolderFaultText(failed, reason);
        return QString();
    }
    if (!WorkFolder().Create(temp, QStringLiteral("Edit-"), &reason)) {
        fault = TempFolderFaultText(temp, reason);
        return QString();
    }
    const QString copy = CreateTimeStampFileIn(WorkFolder().Path(), QStringLiteral(".tif"));
    if (copy.isEmpty()) {
        fault = WorkCopyFaultText(DecryptFault::Target);
        WorkFolder().Remove();
    }
    return copy;
}

QString ValueOf(const std::map<QString, QString>& args, const char* key)
{
    const auto it = args.find(QLatin1String(key));
    return it == args.end() ? QString() : it->second;
}

// The fax's name as a title can show it: one line without control or direction characters, at
// most 100 characters. Characters are taken whole, as code points: the invisible ones beyond the
// first 65536 (tag characters, musical formatting) come as two halves that each look harmless.
QString ShownName(const QString& text)
{
    constexpr int kMaxName = 100;
    QString name;
    for (const char32_t c : text.simplified().toUcs4()) {
        if (QChar::category(c) != QChar::Other_Control && QChar::category(c) != QChar::Other_Format)
            name.append(QString::fromUcs4(&c, 1));
    }
    name = name.simplified();
    if (name.size() > kMaxName)
        name.truncate(name.at(kMaxName - 1).isHighSurrogate() ? kMaxName - 1 : kMaxName);
    return name;
}

// A number as the editor reads its switches: leading decimal digits after an optional sign, 0
// when there are none.
int32_t DecimalOf(const QString& text)
{
    qint64 value = 0;
    int i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        ++i;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - '0'), 0x7FFFFFFF);
    return int32_t(negative ? -value : value);
}

} // namespace

bool CheckImageArgs(const std::map<QString, QString>& args)
{
    if (args.count(QStringLiteral("?")) || args.count(QStringLiteral("help"))) {
        EditorMessageBox(nullptr, MB_ICONINFORMATION,
                         QString::fromUtf8("可用的命令行选项:\n/F:<传真文件>\n/U<用户ID>/C<是否压缩,0未压缩,1压缩>\n"),
                         QStringLiteral("ToviImage"));
        return false;
    }
    const QString file = ValueOf(args, "f"), user = ValueOf(args, "u"), encrypted = ValueOf(args, "c");
    if (file.isEmpty() || user.isEmpty() || encrypted.isEmpty())
        return true;
    g_strFaxFile = file;
    g_strUserId = user;
    g_bEncrypted = DecimalOf(encrypted) != 0;
    g_strWorkFile = g_strFaxFile;
    if (g_bEncrypted) {
        // Taken before the fax is read: a save by another writer in between is then asked about
        // at this editor's save, never passed over.
        g_storedFaxDigest = StoredFaxDigest(g_strFaxFile);
        // The plain copy lives in the private temporary folder under a name no one else holds.
        const QString copy = NewWorkCopy(g_strWorkCopyFault);
        if (!copy.isEmpty() && DecryptFaxFile(g_strFaxFile, copy, g_strUserId, &g_strWorkCopyFault)) {
            g_strWorkFile = copy;
            g_bWorkCopy = true;
        } else if (!copy.isEmpty()) {
            WorkFolder().Remove();
        }
    }
    const QString token = ValueOf(args, "w");
    if (!token.isEmpty())
        g_nWndToken = DecimalOf(token);
    g_strFaxName = ShownName(ValueOf(args, "n"));
    return true;
}

QString DocumentTitle(const QString& path)
{
    if (path.isEmpty() || path != g_strWorkFile)
        return QFileInfo(path).fileName();
    return g_strFaxName.isEmpty() ? QFileInfo(g_strFaxFile).fileName() : g_strFaxName;
}

void RemoveWorkCopy()
{
    if (g_bStorePending)
        return;
    if (g_bWorkCopy)
        WorkFolder().Remove();
    g_bWorkCopy = false;
}

bool RestoreWorkCopy()
{
    if (!g_bWorkCopy || QFileInfo::exists(g_strWorkFile) || g_storedFaxDigest.isEmpty()
        || StoredFaxDigest(g_strFaxFile) != g_storedFaxDigest)
        return false;
    return DecryptFaxFile(g_strFaxFile, g_strWorkFile, g_strUserId);
}

void ResetImageArgs()
{
    g_strWorkFile.clear();
    g_strFaxFile.clear();
    g_strUserId.clear();
    g_bEncrypted = false;
    g_nWndToken = 0;
    g_strFaxName.clear();
    g_bWorkCopy = false;
    g_bStorePending = false;
    g_strWorkCopyFault.clear();
    g_storedFaxDigest.clear();
    WorkFolder().Release();
}
