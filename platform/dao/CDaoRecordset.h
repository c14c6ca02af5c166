#pragma once
// The rows of one query, read forward. Over a database that is not open a recordset has no
// rows, so a reader called before any database was opened finds nothing instead of failing.
#include "DaoTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

class CDaoDatabase;
struct sqlite3_stmt;

class CDaoRecordset
{
public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // Runs the query (exactly one statement) and stands on its first row.
    void Open(const char* sql);
    void Open(const char* sql, const DaoParams& params);
    void Close();
    bool IsOpen() const { return m_pStmt != nullptr; }

    bool IsEOF() const { return m_bEOF; }
    void MoveNext();

    int GetFieldCount() const;
    // The number of a field by its name, compared without regard to case; -1 when none.
    int FindField(const char* name) const;
    // As FindField, but a missing name is an error.
    int GetFieldIndex(const char* name) const;

    // Values of the current row; a field number out of range, or no current row, is an error.
    DaoFieldType GetFieldType(int index) const;
    bool IsFieldNull(int index) const;
    int64_t GetFieldInt64(int index) const;
    // The field's integer when the engine holds an integer there (true); false and value
    // untouched for any other type. One call into the engine for the type and the value.
    bool GetFieldIfInteger(int index, int64_t& value) const;
    double GetFieldDouble(int index) const;
    QString GetFieldText(int index) const;
    QByteArray GetFieldBytes(int index) const;
    // The field as UTF-8 text without a copy (empty for null); valid until the row changes.
    QByteArrayView GetFieldUtf8(int index) const;

private:
    void Start(const char* sql, const DaoParams* params);
    void Step();
    // Called for every field read, so kept inline; the error path is out of line.
    void CheckField(int index) const
    {
        if (!m_pStmt || m_bEOF || index < 0 || index >= m_nFields)
            ThrowBadField(index);
    }
    [[noreturn]] void ThrowBadField(int index) const;

    CDaoDatabase* m_pDatabase;
    sqlite3_stmt* m_pStmt = nullptr;
    int m_nFields = 0; // fixed by the statement: asked once, not for each field read
    bool m_bEOF = true;
};
