/*
 * Turns kept requests into the bytes of their file and back. Read loads the file and passes it to
 * Decode, which sorts each line through ReadLine into a request or a line held as it stands; Write
 * saves what Encode makes of both. No state lasts between calls, so a caller must read before it
 * writes: Write replaces everything, and lines absent from its contents are lost.
 */
#include "CKeptRequests.h"

#include "CheckedSaveFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("ToviFax requests 1");

// A decimal number of at most digits digits, nothing else; -1 when not one.
long long DecimalOf(const QByteArray& text, int digits)
{
    // The length cap keeps the sum below from overflowing; the caller still has to check the
    // range.
    if (text.isEmpty() || text.size() > digits)
        return -1;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsLowerHex(const QByteArray& text)
{
    // An empty text passes, as a request without a body; "0a" passes, "0A" and "0a1" do not.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return text.size() % 2 == 0;
}

// One line as written (without its end), or false when this build does not read it so.
bool ReadLine(const QByteArray& line, CKeptRequests::Request& request)
{
    // Empty fields count: a doubled space gives four fields and the line is refused, while "7 12 "
    // gives three with an empty body.
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 3)
        return false;
    const long long user = DecimalOf(fields[0], 10);
    const long long kind = DecimalOf(fields[1], 3);
    // Checked before the casts below, which would cut a number short: 300 has three digits but
    // does not fit a byte.
    if (user < 0 || user > 0x7FFFFFFF || kind < 0 || kind > 255 || !IsLowerHex(fields[2])
        || fields[2].size() / 2 > CKeptRequests::MAX_BODY)
        return false;
    const QByteArray body = QByteArray::fromHex(fields[2]);
    request.user = int(user);
    request.kind = uint8_t(kind);
    request.body.assign(body.begin(), body.end());
    return true;
}

} // namespace

QString CKeptRequests::PathFor(const QString& databasePath)
{
    return QFileInfo(databasePath).absolutePath() + QStringLiteral("/requests.kept");
}

QByteArray CKeptRequests::Encode(const Contents& contents)
{
    QByteArray bytes = kFirstLine + '\n';
    for (const QByteArray& line : contents.otherLines)
        bytes += line + '\n';
    for (const Request& request : contents.requests) {
        bytes += QByteArray::number(request.user) + ' ' + QByteArray::number(int(request.kind)) + ' ';
        bytes += QByteArray(request.body.data(), qsizetype(request.body.size())).toHex() + '\n';
    }
    return bytes;
}

bool CKeptRequests::Decode(const QByteArray& bytes, Contents& contents, QString& reason)
{
    contents = Contents();
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front() != kFirstLine) {
        reason = QStringLiteral("not a file of kept requests (its first line is not \"%1\")").arg(QString::fromLatin1(kFirstLine));
        return false;
    }
    lines.removeFirst();
    for (const QByteArray& line : lines) {
        // The last "\n" leaves an empty piece after it; kept, it would add a blank line at each
        // rewrite.
        if (line.isEmpty())
            continue;
        Request request;
        if (ReadLine(line, request))
            contents.requests.push_back(std::move(request));
        else
            contents.otherLines.push_back(line);
    }
    return true;
}

bool CKeptRequests::Read(const QString& path, Contents& contents, QString& reason)
{
    // Emptied first, so a failed read leaves nothing in it; writing that back would remove the
    // file.
    contents = Contents();
    QByteArray bytes;
    if (!ReadFileWhole(path, bytes, reason))
        return false;
    // Decode would refuse empty bytes for want of the first line.
    return bytes.isEmpty() || Decode(bytes, contents, reason);
}

bool CKeptRequests::Write(const QString& path, const Contents& contents, QString& reason)
{
    if (contents.requests.empty() && contents.otherLines.empty()) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return true;
        reason = file.errorString();
        return false;
    }
    // What the user changed (a subject, a number) is his alone, as the database is.
    CheckedSaveFile file(path);
    // Permissions are narrowed before any content is written, and commit runs only once every
    // earlier step held.
    if (file.open() && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(Encode(contents)) && file.commit())
        return true;
    reason = file.errorString();
    return false;
}
