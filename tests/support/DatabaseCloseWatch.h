#pragma once
// The moment the user's database is closed: the engine runs the test's action as it closes the
// connection open now (its trace of a connection's close), so that the test sees what else is
// still held at that moment. The action runs once, at that close; destroyed before it, the watch
// is taken off the connection.
#include <functional>

struct sqlite3;

class DatabaseCloseWatch
{
public:
    explicit DatabaseCloseWatch(std::function<void()> action);
    ~DatabaseCloseWatch();
    DatabaseCloseWatch(const DatabaseCloseWatch&) = delete;
    DatabaseCloseWatch& operator=(const DatabaseCloseWatch&) = delete;

    // Whether the watch is on the open database; a test asserts it first.
    bool Armed() const { return m_db != nullptr; }

private:
    static int OnTrace(unsigned int event, void* watch, void* connection, void*);

    std::function<void()> m_action;
    sqlite3* m_db = nullptr;   // until it is closed
};
