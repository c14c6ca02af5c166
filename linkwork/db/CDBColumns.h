#pragma once
// The columns of a table as one list of (name, record member) pairs, so that the insert, the
// update and the row reader of a table cannot drift apart: each is made from the same list.
// Texts go in through the stored-text escaping as bound values; the row reader resolves the
// field numbers once per query, which keeps reading a large folder cheap.
#include "CppSQLite3Query.h"
#include "DaoTypes.h"
#include "Utf8Escapes.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

template <class Rec>
struct CDBColumn
{
    enum Kind
    {
        Int,
        Bool,
        Text,
        Float,
    };

    CDBColumn(const char* n, int Rec::*m) : name(n), kind(Int), intMember(m) {}
    CDBColumn(const char* n, bool Rec::*m) : name(n), kind(Bool), boolMember(m) {}
    CDBColumn(const char* n, QString Rec::*m) : name(n), kind(Text), textMember(m) {}
    CDBColumn(const char* n, double Rec::*m) : name(n), kind(Float), floatMember(m) {}

    const char* name;
    Kind kind;
    int Rec::*intMember = nullptr;
    bool Rec::*boolMember = nullptr;
    QString Rec::*textMember = nullptr;
    double Rec::*floatMember = nullptr;
};

template <class Rec>
class CDBColumns
{
public:
    using Column = CDBColumn<Rec>;

    explicit CDBColumns(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    int Count() const { return int(m_columns.size()); }
    const Column& At(int i) const { return m_columns[size_t(i)]; }

    // The canonical name of a column given in any case; null when the table has no such column.
    const char* Find(const QString& name) const
    {
        for (const Column& c : m_columns)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return c.name;
        return nullptr;
    }

    std::vector<const char*> Names() const
    {
        std::vector<const char*> names;
        for (const Column& c : m_columns)
            names.push_back(c.name);
        return names;
    }

    // "INSERT INTO t(a, b) VALUES(:a, :b);" over the columns [from, to).
    std::string InsertSql(const char* table, int from, int to) const
    {
        std::string names, values;
        for (int i = from; i < to; ++i) {
            if (i > from) {
                names += ", ";
                values += ", ";
            }
            names += At(i).name;
            values += ':';
            values += At(i).name;
        }
        return std::string("INSERT INTO ") + table + "(" + names + ") VALUES(" + values + ");";
    }

    // "UPDATE t SET a = :a, b = :b WHERE k = :k;" over the columns [from, to), keyed by key.
    std::string UpdateSql(const char* table, int from, int to, const char* key) const
    {
        std::string sql = std::string("UPDATE ") + table + " SET ";
        for (int i = from; i < to; ++i) {
            if (i > from)
                sql += ", ";
            sql += At(i).name;
            sql += " = :";
            sql += At(i).name;
        }
        return sql + " WHERE " + key + " = :" + key + ";";
    }

    // The record's values of the columns [from, to), named like the columns.
    void Bind(const Rec& rec, int from, int to, DaoParams& params) const
    {
        for (int i = from; i < to; ++i)
            params.emplace_back(QLatin1Char(':') + QLatin1String(At(i).name), Value(rec, At(i)));
    }

    // The value of one column as it is stored.
    static QVariant Value(const Rec& rec, const Column& c)
    {
        switch (c.kind) {
        case Column::Int:
            return rec.*c.intMember;
        case Column::Bool:
            return (rec.*c.boolMember) ? 1 : 0;
        case Column::Float:
            return rec.*c.floatMember;
        case Column::Text:
        default:
            return EncodeUtf8Escapes(rec.*c.textMember);
        }
    }

    // Reads the first `count` columns of the current row of a query (but the one numbered
    // `skipped`, which its caller reads itself); the field numbers are looked up on the first
    // row only.
    class Reader
    {
    public:
        Reader(const CDBColumns& columns, int count, int skipped = -1)
            : m_columns(columns), m_count(count), m_skipped(skipped)
        {
        }

        // As a row reader of TableRows::ReadFirst/AppendAll.
        void operator()(const CppSQLite3Query& query, Rec& rec) { Read(query, rec); }

        // Sets every read member of rec from the row. A member that already holds the row's
        // value is left as it is, so that reading a listing again into the records it filled
        // before writes (and frees) next to nothing.
        void Read(const CppSQLite3Query& query, Rec& rec)
        {
            if (m_index.empty()) {
                for (int i = 0; i < m_count; ++i)
                    m_index.push_back(i == m_skipped ? -1 : query.GetFieldIndex(m_columns.At(i).name));
                m_last.resize(size_t(m_count));
            }
            // Members are written only when they change: a record read over holds mostly the same
            // values, and leaving its memory clean spares writing it back.
            for (int i = 0; i < m_count; ++i) {
                const int f = m_index[size_t(i)];
                if (f < 0)
                    continue;
                const Column& c = m_columns.At(i);
                switch (c.kind) {
                case Column::Int:
                    SetIfChanged(rec.*c.intMember, query.GetIntField(f));
                    break;
                case Column::Bool:
                    SetIfChanged(rec.*c.boolMember, query.GetIntField(f) != 0);
                    break;
                case Column::Float:
                    SetIfChanged(rec.*c.floatMember, query.GetFieldDouble(f)); // a null reads as 0.0
                    break;
                case Column::Text:
                    ReadText(query.GetFieldUtf8(f), m_last[size_t(i)], rec.*c.textMember); // null: empty
                    break;
                }
            }
        }

        // The text of a stored value. Most hold plain ASCII without an escape, which stands for
        // itself; the rest are read as UTF-8 and decoded when they hold an escape.
        static bool IsPlain(QByteArrayView stored)
        {
            for (const char ch : stored) {
                if (static_cast<unsigned char>(ch) >= 0x80 || ch == '=')
                    return false;
            }
            return true;
        }
        static QString StoredText(QByteArrayView stored)
        {
            if (IsPlain(stored))
                return QString::fromLatin1(stored);
            QString text = QString::fromUtf8(stored);
            return text.contains(QLatin1Char('=')) ? DecodeUtf8Escapes(text) : text;
        }

    private:
        struct LastText
        {
            std::string stored; // the bytes of the row before (capacity kept across rows)
            QString text;       // what they stand for, once a second row holds them
            bool decoded = false;
        };

        // Compared bit for bit, so that a stored -0.0 still reads as -0.0.
        template <class T>
        static void SetIfChanged(T& member, T value)
        {
            if (std::memcmp(&member, &value, sizeof(T)) != 0)
                member = value;
        }

        // A column often holds the same text row after row (kinds, states, times, numbers): from
        // the second row of such a run on, the records share one copy of it, so that a large
        // read neither decodes it again nor keeps (and later frees) a copy per row. The stored
        // bytes are compared where the engine holds them, and a text is made only when the
        // record does not hold it already.
        static void ReadText(QByteArrayView stored, LastText& last, QString& target)
        {
            if (size_t(stored.size()) == last.stored.size()
                && std::memcmp(stored.data(), last.stored.data(), last.stored.size()) == 0) {
                if (!last.decoded) {
                    last.text = StoredText(stored);
                    last.decoded = true;
                }
                if (!target.isSharedWith(last.text) && target != last.text)
                    target = last.text;
                return;
            }
            last.stored.assign(stored.data(), size_t(stored.size()));
            last.decoded = false;
            if (IsPlain(stored)) {
                if (target != QLatin1String(stored.data(), stored.size()))
                    target = QString::fromLatin1(stored);
            } else {
                QString text = StoredText(stored);
                if (target != text)
                    target = std::move(text);
            }
        }

        const CDBColumns& m_columns;
        int m_count;
        int m_skipped;
        std::vector<int> m_index;
        std::vector<LastText> m_last;
    };

    // A reader of every column.
    Reader RowReader() const { return Reader(*this, Count()); }
    // A reader of every column but the named one, which the caller reads itself.
    Reader RowReaderExcept(const char* column) const { return Reader(*this, Count(), IndexOf(column)); }
    // A reader of the columns that stand before the named one (of every column when it is not
    // in the list): a table whose last column only some reads want.
    Reader RowReaderBefore(const char* column) const { return Reader(*this, IndexOf(column)); }

    // The number of the named column; Count() when the list does not have it.
    int IndexOf(const char* column) const
    {
        int index = 0;
        while (index < Count() && std::strcmp(At(index).name, column) != 0)
            ++index;
        return index;
    }

private:
    std::vector<Column> m_columns;
};
