#pragma once
// Small value types shared by the database and the recordset.
#include <QString>
#include <QVariant>

#include <string>
#include <utility>
#include <vector>

// Named statement parameters (":name", "@name" or "$name"; a bare name means ":name") and
// their values: null, integers, bool, double, text (QString) or bytes (QByteArray).
using DaoParams = std::vector<std::pair<QString, QVariant>>;

enum class DaoFieldType
{
    Null,
    Integer,
    Float,
    Text,
    Blob,
};

struct DaoColumn
{
    std::string name;
    std::string type;
    bool primaryKey = false;
};
