#pragma once
// The library's user-interface texts by string id, from the table compiled into the library
// (resources/strings/Linkwork.zh_CN.tsv).
#include <QString>

class CParlance {
public:
    // The text of id; empty for an id the table does not hold.
    static QString GetResString(unsigned int id);
};
