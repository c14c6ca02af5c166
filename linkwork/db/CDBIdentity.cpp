/*
 * Gives the database a random id that is stored as hex text and handed out as raw bytes.
 * CreateTable draws an id only when no usable one is stored, so repeated calls keep the same one.
 * DatabaseID just reads and never creates.
 */
#include "CDBIdentity.h"

#include "CClientDBManager.h"
#include "CppSQLite3Query.h"
#include "SqlBuffer.h"

#include <QRandomGenerator>

namespace {

const char kTable[] = "TCDatabaseID";

// The id as stored: 32 hex digits.
QByteArray ReadStored()
{
    CppSQLite3Query query;
    SqlBuffer sql;
    FormatSql(sql, "SELECT %s FROM %s;", "DatabaseID", kTable);
    query.Open(sql);
    if (query.IsEOF())
        return QByteArray();
    // 32 hex digits decode to 16 bytes. Any other length counts as no id, which makes CreateTable
    // draw a new one.
    const QByteArray id = QByteArray::fromHex(query.GetStringField("DatabaseID").toLatin1());
    return id.size() == CDBIdentity::ID_SIZE ? id : QByteArray();
}

} // namespace

bool CDBIdentity::CreateTable(const QString& tableName)
{
    const QByteArray table = tableName.toUtf8();
    return CClientDBManager::Guard("CDBIdentity::CreateTable", false, [&] {
        if (!CClientDBManager::IsTabExist(table.constData())) {
            SqlBuffer sql;
            FormatSql(sql, "create table %s(%s text);", table.constData(), "DatabaseID");
            CClientDBManager::Execute(sql);
        } else if (!ReadStored().isEmpty()) {
            return true;
        }
        // Clears a row that held no usable id, so that the insert below leaves exactly one row.
        CClientDBManager::Execute((std::string("DELETE FROM ") + table.constData() + ";").c_str());
        QByteArray id(ID_SIZE, '\0');
        // The generator fills 32-bit values: 16 / 4 = 4 of them cover the whole array, so ID_SIZE
        // must stay a multiple of 4.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(id.data()), ID_SIZE / 4);
        SqlBuffer insert;
        FormatSql(insert, "INSERT INTO %s(%s) VALUES(%s);", table.constData(), "DatabaseID",
                  SqlText(QString::fromLatin1(id.toHex())).c_str());
        return CClientDBManager::Execute(insert);
    });
}

QByteArray CDBIdentity::DatabaseID()
{
    return CClientDBManager::Guard("CDBIdentity::DatabaseID", QByteArray(), [] {
        // Without the table the SELECT would be an engine error; asking first makes its absence a
        // plain empty answer.
        if (!CClientDBManager::IsTabExist(kTable))
            return QByteArray();
        return ReadStored();
    });
}
