#include "CCsvReader.h"

#include "CWcsMbsConvert.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString FinishField(QString field)
{
    field.replace(QLatin1Char('"'), QLatin1Char(' '));
    return field.trimmed();
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool IsOddQuoted(const QString& field)
{
    return field.count(QLatin1Char('"')) % 2 != 0;
}

} // namespace

CCsvReader::CCsvReader(const QString& path) : m_strPath(path) {}

CCsvReader::~CCsvReader()
{
    Free();
}

bool CCsvReader::Load(const QString& path)
{
    if (path.isEmpty() && m_strPath.isEmpty())
        return false;
    if (!path.isEmpty())
        m_strPath = path;
    Free();
    m_nColumns = 0;
    m_nRows = 0;
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Spreadsheets save UTF-8 with or without a byte order mark; text that is not valid UTF-8 is
    // in the system's code page (GBK on a Chinese system).
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes.remove(0, 3);
    const bool utf8 = bom || IsValidUtf8(bytes);
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.endsWith('\n'))
        lines.removeLast(); // the line end of the last line starts no line of its own
    const auto text = [utf8](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (utf8)
            return QString::fromUtf8(line);
        const CWcsMbsConvert convert(line.constData());
        return QString::fromUtf16(convert.GetWBuf());
    };
    if (lines.isEmpty())
        return false;
    const QString header = text(lines.first());
    m_nColumns = CountFields(header);
    if (m_nColumns < 1) {
        Free();
        return false;
    }
    m_columns.resize(size_t(m_nColumns));
    SplitLine(header, m_columns, m_nColumns);
    for (qsizetype i = 1; i < lines.size(); i++) {
        SplitLine(text(lines.at(i)), m_columns, m_nColumns);
        m_nRows++;
    }
    return true;
}

bool CCsvReader::GetColumn(const QString& header, QStringList& out) const
{
    for (const QStringList& column : m_columns)
        if (!column.isEmpty() && column.first() == header) {
            out = column;
            return true;
        }
    return false;
}

void CCsvReader::Free()
{
    m_columns.clear();
}

int CCsvReader::CountFields(const QString& line)
{
    const qsizetype commas = line.count(QLatin1Char(','));
    return commas == 0 ? 0 : int(commas + 1);
}

bool CCsvReader::SplitLine(const QString& line, std::vector<QStringList>& columns, int count)
{
    if (columns.empty() || line.isEmpty())
        return false;
    count = std::min(count, int(columns.size()));
    int column = 0;
    qsizetype start = 0;
    QString open; // a field whose quotes are not closed yet
    bool isOpen = false;
    for (;;) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), start);
        if (comma < 0) {
            if (column < count) {
                const QString field = isOpen ? open + QLatin1Char(',') + line.mid(start) : line.mid(start);
                columns[size_t(column)].append(IsOddQuoted(field) ? field : FinishField(field));
            }
            return true;
        }
        if (column >= count)
            return true;
        const QString field = isOpen ? open + QLatin1Char(',') + line.mid(start, comma - start)
                                     : line.mid(start, comma - start);
        isOpen = IsOddQuoted(field);
        if (isOpen) {
            open = field;
        } else {
            columns[size_t(column)].append(FinishField(field));
            column++;
        }
        start = comma + 1;
    }
}
