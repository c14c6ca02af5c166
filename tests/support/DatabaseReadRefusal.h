#pragma once
// A read of the user's database that fails as one the engine cannot make does (an unreadable page,
// say), while every write goes on as usual: until destroyed, each statement that reads one column
// of one table is refused as the open database prepares it. The engine's own authorizer does it, so
// a statement that reads only other columns (an insert, a count) still runs. The first `letThrough`
// statements that read the column are let through: a read that fails halfway through an answer.
#include <string>

class DatabaseReadRefusal
{
public:
    // The table and the column refused, and how many reads of it are still let through.
    struct Refused {
        std::string table;
        std::string column;
        int letThrough;
    };
    DatabaseReadRefusal(const char* table, const char* column, int letThrough = 0);
    ~DatabaseReadRefusal();
    DatabaseReadRefusal(const DatabaseReadRefusal&) = delete;
    DatabaseReadRefusal& operator=(const DatabaseReadRefusal&) = delete;

    // Whether the refusal is in place; a test asserts it first.
    bool Armed() const { return m_armed; }

private:
    Refused m_refused;
    bool m_armed = false;
};
