/*
 * Walks the result of one statement row by row, over a prepared statement the recordset owns and a
 * connection it only borrows. Both Open overloads go through Start, which prepares the statement
 * and steps onto the first row; MoveNext steps on until the end flag is set. The field getters
 * read straight from the statement's current row, so a caller tests IsEOF before reading.
 */
#include "CDaoRecordset.h"

#include "CDaoDatabase.h"
#include "CDaoException.h"
#include "DaoStatement.h"

#include <sqlite3.h>

#include <string>

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase)
{
}

CDaoRecordset::~CDaoRecordset()
{
    Close();
}

void CDaoRecordset::Open(const char* sql)
{
    Start(sql, nullptr);
}

void CDaoRecordset::Open(const char* sql, const DaoParams& params)
{
    Start(sql, &params);
}

void CDaoRecordset::Start(const char* sql, const DaoParams* params)
{
    // Releasing the old statement first lets a recordset be reopened, and leaves it closed without
    // rows if Prepare throws.
    Close();
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return;
    m_pStmt = DaoStatement::Prepare(m_pDatabase->Handle(), sql, params);
    m_nFields = sqlite3_column_count(m_pStmt);
    Step();
}

void CDaoRecordset::Step()
{
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW) {
        m_bEOF = false;
        return;
    }
    m_bEOF = true;
    if (rc != SQLITE_DONE) {
        sqlite3* db = m_pDatabase->Handle();
        // Finalizing a statement whose last step failed reports that same error again, so the
        // connection still holds the right message when ThrowEngine reads it.
        Close();
        DaoStatement::ThrowEngine(db, rc, "reading the rows of a query");
    }
}

void CDaoRecordset::MoveNext()
{
    // Stepping a finished statement again would restart the query at its first row, so moving past
    // the end is refused.
    if (!m_pStmt || m_bEOF)
        throw CDaoException(SQLITE_MISUSE, "no current row to move from");
    Step();
}

void CDaoRecordset::Close()
{
    if (m_pStmt) {
        sqlite3_finalize(m_pStmt);
        m_pStmt = nullptr;
    }
    m_nFields = 0;
    m_bEOF = true;
}

int CDaoRecordset::GetFieldCount() const
{
    return m_nFields;
}

int CDaoRecordset::FindField(const char* name) const
{
    const int count = GetFieldCount();
    // Of two columns with the same name the first is found; after Close the count is 0 and the
    // null statement is not touched.
    for (int i = 0; i < count; ++i) {
        const char* field = sqlite3_column_name(m_pStmt, i);
        if (field && name && sqlite3_stricmp(field, name) == 0)
            return i;
    }
    return -1;
}

int CDaoRecordset::GetFieldIndex(const char* name) const
{
    const int index = FindField(name);
    if (index < 0)
        throw CDaoException(SQLITE_RANGE, std::string("no field named ") + (name ? name : "(null)") + " in the query");
    return index;
}

void CDaoRecordset::ThrowBadField(int index) const
{
    if (!m_pStmt || m_bEOF)
        throw CDaoException(SQLITE_MISUSE, "no current row");
    throw CDaoException(SQLITE_RANGE, "field number " + std::to_string(index) + " out of range");
}

DaoFieldType CDaoRecordset::GetFieldType(int index) const
{
    CheckField(index);
    // Ask for the type before a getter that converts the field: after a conversion the engine
    // leaves the reported type undefined.
    return DaoStatement::FieldType(sqlite3_column_type(m_pStmt, index));
}

bool CDaoRecordset::IsFieldNull(int index) const
{
    return GetFieldType(index) == DaoFieldType::Null;
}

int64_t CDaoRecordset::GetFieldInt64(int index) const
{
    CheckField(index);
    // Other types are converted, not refused: null reads as 0 and the text 12abc as 12.
    return sqlite3_column_int64(m_pStmt, index);
}

double CDaoRecordset::GetFieldDouble(int index) const
{
    CheckField(index);
    return sqlite3_column_double(m_pStmt, index);
}

QString CDaoRecordset::GetFieldText(int index) const
{
    CheckField(index);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_pStmt, index));
}

bool CDaoRecordset::GetFieldIfInteger(int index, int64_t& value) const
{
    CheckField(index);
    // The field's own value object, read directly: the connection is used by one thread at a
    // time (see CDaoDatabase), and each column call costs as much as the read itself.
    sqlite3_value* field = sqlite3_column_value(m_pStmt, index);
    if (sqlite3_value_type(field) != SQLITE_INTEGER)
        return false;
    value = sqlite3_value_int64(field);
    return true;
}

QByteArrayView CDaoRecordset::GetFieldUtf8(int index) const
{
    CheckField(index);
    // One column call for both text and length (as in GetFieldIfInteger); the text first, then
    // its length: the engine counts the bytes of the converted value.
    sqlite3_value* field = sqlite3_column_value(m_pStmt, index);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(field));
    return QByteArrayView(text, text ? sqlite3_value_bytes(field) : 0);
}

QByteArray CDaoRecordset::GetFieldBytes(int index) const
{
    CheckField(index);
    // A zero-length blob or a null comes back as a null pointer with length 0, giving an empty
    // array.
    const void* data = sqlite3_column_blob(m_pStmt, index);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_pStmt, index));
}
