/*
 * Registers an SQL function that runs the action, and creates three temporary triggers that call
 * it before a matching row is written. Being temporary, the triggers belong to this connection and
 * are not stored in the database file. The destructor drops them, after which writes no longer run
 * the action.
 */
#include "DatabaseWriteHook.h"

#include "CClientDBManager.h"
#include "DaoFunctionCall.h"

namespace {

const char* const kEvents[][2] = {{"update", "UPDATE"}, {"insert", "INSERT"}, {"delete", "DELETE"}};

bool Run(const QByteArray& sql)
{
    return CClientDBManager::Guard("DatabaseWriteHook", false, [&sql] { return CClientDBManager::Execute(sql.constData()); });
}

// The value as a statement's text literal.
QByteArray Literal(const QString& value)
{
    QByteArray text = value.toUtf8();
    // Doubled quotes keep the literal whole: O'Brien becomes 'O''Brien'.
    text.replace('\'', "''");
    return '\'' + text + '\'';
}

} // namespace

DatabaseWriteHook::DatabaseWriteHook(const char* name, const char* table, const char* column, const QString& value,
                                     std::function<void()> action)
    : m_name(name)
{
    CClientDBManager::m_DB.CreateFunction(m_name.constData(), 0, [action](DaoFunctionCall& call) {
        action();
        call.ResultNull();
    });
    m_armed = true;
    for (const auto& event : kEvents) {
        // An insert has only the row to come; the others are known by the row as it was.
        const QByteArray row = QByteArray(event[1]) == "INSERT" ? "new." : "old.";
        // For name h, table T, column c and value x the first statement is CREATE TEMP TRIGGER
        // h_update BEFORE UPDATE ON T WHEN old.c = 'x' BEGIN SELECT h(); END; and once one
        // statement fails the rest are not tried.
        m_armed = m_armed
            && Run("CREATE TEMP TRIGGER " + m_name + '_' + event[0] + " BEFORE " + event[1] + " ON " + table + " WHEN "
                   + row + column + " = " + Literal(value) + " BEGIN SELECT " + m_name + "(); END;");
    }
}

DatabaseWriteHook::~DatabaseWriteHook()
{
    for (const auto& event : kEvents)
        Run("DROP TRIGGER IF EXISTS " + m_name + '_' + event[0] + ';');
}
