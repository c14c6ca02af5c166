#pragma once
// A moment of the test's choosing inside a command that writes the user's database several times:
// the moment the database is about to write one particular row (a disk that fills as the second of
// three changes is written, room given back as the third is tried). The open database runs the
// test's action from a trigger of its own, so the rows before it are written and committed as
// usual, and the row itself then meets whatever the action left behind.
#include <QByteArray>
#include <QString>

#include <functional>

class DatabaseWriteHook
{
public:
    // Until destroyed, action runs before every update, insert or delete of a row of table whose
    // column holds value (the row as it was, for an insert the row to come). name tells the
    // hooks alive at one time apart: it names the function and the triggers in the database.
    DatabaseWriteHook(const char* name, const char* table, const char* column, const QString& value,
                      std::function<void()> action);
    ~DatabaseWriteHook();
    DatabaseWriteHook(const DatabaseWriteHook&) = delete;
    DatabaseWriteHook& operator=(const DatabaseWriteHook&) = delete;

    // Whether the triggers are in place; a test asserts it first.
    bool Armed() const { return m_armed; }

private:
    QByteArray m_name;
    bool m_armed = false;
};
