#pragma once
// A query over the user's database with the getters the table classes read rows with. Texts
// come back in their stored form: decode them with DecodeUtf8Escapes.
#include "CDaoRecordset.h"

#include <QString>

class CDaoDatabase;

class CppSQLite3Query : public CDaoRecordset
{
public:
    // Over CClientDBManager::m_DB unless another database is given.
    explicit CppSQLite3Query(CDaoDatabase* pDatabase = nullptr);
    ~CppSQLite3Query() override;

    // Null gives empty text.
    QString GetStringField(const char* field) const;
    // Null gives 0, an integer its value, a text the number it starts with (as atoi reads it),
    // anything else 0.
    int GetIntField(const char* field) const;
    // Null gives 0.0.
    double GetFloatField(const char* field) const;

    int GetIntField(int index) const;
};
