/*
 * Reads a comma-separated file into memory twice over, by column and by row. Load detects the
 * encoding, sizes the columns from the first line and passes every line through SplitLine;
 * GetColumn then finds a column by its header text. Column lists start with their header, whereas
 * the rows leave the header line out.
 */
#include "CCsvReader.h"

#include "CWcsMbsConvert.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Quotes become blanks and only outer blanks are trimmed, so a quote inside a field leaves a blank
// behind.
QString FinishField(QString field)
{
    field.replace(QLatin1Char('"'), QLatin1Char(' '));
    return field.trimmed();
}

bool IsValidUtf8(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end count as an error. The conversion has to run
    // before hasError can tell anything.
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
    // An empty path reloads the file named earlier, by the constructor or a previous Load.
    if (path.isEmpty() && m_strPath.isEmpty())
        return false;
    if (!path.isEmpty())
        m_strPath = path;
    // The old contents go before the file is opened, so a failed load leaves no earlier data
    // behind.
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
    // Lines can be split before decoding because the byte 0x0A never occurs inside a multi-byte
    // UTF-8 or GBK character.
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
    // A first line without a comma counts as zero columns, so an empty file or a single-column one
    // is refused.
    if (m_nColumns < 1) {
        Free();
        return false;
    }
    m_columns.resize(size_t(m_nColumns));
    SplitLine(header, m_columns, m_nColumns);
    for (qsizetype i = 1; i < lines.size(); i++) {
        // A line fills its first columns only, so its fields are the leading ones that got one.
        std::vector<QStringList> fields(static_cast<size_t>(m_nColumns));
        SplitLine(text(lines.at(i)), fields, m_nColumns);
        QStringList row;
        for (size_t column = 0; column < fields.size() && !fields[column].isEmpty(); ++column) {
            m_columns[column].append(fields[column].first());
            row.append(fields[column].first());
        }
        // A blank line still adds an empty row and is counted. Short rows add nothing to the later
        // columns, so an index into a column need not match the row index.
        m_rows.push_back(row);
        m_nRows++;
    }
    return true;
}

bool CCsvReader::GetColumn(const QString& header, QStringList& out) const
{
    const int index = ColumnIndex(header);
    if (index < 0)
        return false;
    out = m_columns[size_t(index)];
    return true;
}

int CCsvReader::ColumnIndex(const QString& header) const
{
    // A column list can be empty: CountFields also counts commas inside quotes, so a header may
    // yield fewer fields than columns.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_columns[i].isEmpty() && m_columns[i].first() == header)
            return int(i);
    return -1;
}

void CCsvReader::Free()
{
    m_columns.clear();
    m_rows.clear();
}

int CCsvReader::CountFields(const QString& line)
{
    const qsizetype commas = line.count(QLatin1Char(','));
    return commas == 0 ? 0 : int(commas + 1);
}

// A piece with an odd number of quotes is held open and joined with the next one. For "a,b",c the
// piece "a stays open, joining b" completes the field a,b in column 0, and c goes to column 1.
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
                // A quote still open at the end of the line leaves the field as written, quotes
                // and blanks included.
                columns[size_t(column)].append(IsOddQuoted(field) ? field : FinishField(field));
            }
            return true;
        }
        // Fields beyond the expected count are dropped without an error.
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
