#pragma once
// The table TCDatabaseID: one row holding an id drawn at random when the database was made (or
// first opened by a build that has the table), so that a file kept beside it (the reserve file
// of the uploads) can tell its own database from a newer one made at the same place. Compaction
// copies it with the rest.
#include <QByteArray>
#include <QString>

class CDBIdentity
{
public:
    static constexpr int ID_SIZE = 16;

    // Creates the table with a new id when it is missing (or holds no row).
    static bool CreateTable(const QString& tableName);
    // The open database's id (ID_SIZE bytes); empty when it cannot be read.
    static QByteArray DatabaseID();
};
