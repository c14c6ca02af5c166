#pragma once
// One call of a scalar function that the statements of a connection can use (see
// CDaoDatabase::CreateFunction): the arguments as the engine passes them, and the result.
// Valid only during the call.
#include "DaoTypes.h"

#include <functional>
#include <string_view>

struct sqlite3_context;

class DaoFunctionCall
{
public:
    // argv is the engine's array of argument values (sqlite3_value**).
    DaoFunctionCall(sqlite3_context* context, int argc, void** argv) : m_pContext(context), m_nArgs(argc), m_pArgs(argv) {}

    int ArgCount() const { return m_nArgs; }
    // Null, Integer, Float, Text or Blob; an index out of range reads as Null.
    DaoFieldType ArgType(int index) const;
    // The argument as UTF-8 text (a number as the engine writes it; null gives empty text).
    // The bytes stay valid until the call returns.
    std::string_view ArgText(int index) const;

    void ResultNull();
    // The text is copied.
    void ResultText(std::string_view utf8);
    // The argument itself, of whatever type, without copying it.
    void ResultArg(int index);
    // Fails the statement with this message.
    void ResultError(const char* message);

private:
    sqlite3_context* m_pContext;
    int m_nArgs;
    void** m_pArgs;
};

// A scalar function. It must be deterministic (the same arguments always give the same result)
// and must not use the database it is called from. An exception that leaves it fails the
// statement with its message.
using DaoScalarFunction = std::function<void(DaoFunctionCall&)>;
