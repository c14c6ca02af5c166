#pragma once
// A read of the user's database that fails as one the engine cannot make does (an unreadable page,
// say), while every write goes on as usual: until destroyed, each statement that reads one column
// of one table is refused as the open database prepares it. The engine's own authorizer does it, so
// a statement that reads only other columns (an insert, a count) still runs.
#include <string>
#include <utility>

class DatabaseReadRefusal
{
public:
    DatabaseReadRefusal(const char* table, const char* column);
    ~DatabaseReadRefusal();
    DatabaseReadRefusal(const DatabaseReadRefusal&) = delete;
    DatabaseReadRefusal& operator=(const DatabaseReadRefusal&) = delete;

    // Whether the refusal is in place; a test asserts it first.
    bool Armed() const { return m_armed; }

private:
    // The table and the column refused.
    std::pair<std::string, std::string> m_refused;
    bool m_armed = false;
};
