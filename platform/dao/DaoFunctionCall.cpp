/*
 * Lets a scalar function read its arguments and set its result through the engine's value and
 * context calls. The argument readers and ResultArg go through one bounds check, so a bad index
 * acts as null.
 */
#include "DaoFunctionCall.h"

#include "DaoStatement.h"

#include <sqlite3.h>

namespace {

sqlite3_value* Arg(void** args, int count, int index)
{
    // With two arguments, indexes 0 and 1 give a value; -1 and 2 give nullptr.
    return index >= 0 && index < count ? static_cast<sqlite3_value*>(args[index]) : nullptr;
}

} // namespace

DaoFieldType DaoFunctionCall::ArgType(int index) const
{
    sqlite3_value* value = Arg(m_pArgs, m_nArgs, index);
    return DaoStatement::FieldType(value ? sqlite3_value_type(value) : SQLITE_NULL);
}

std::string_view DaoFunctionCall::ArgText(int index) const
{
    sqlite3_value* value = Arg(m_pArgs, m_nArgs, index);
    if (!value)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!text)
        return {};
    return std::string_view(text, size_t(sqlite3_value_bytes(value)));
}

void DaoFunctionCall::ResultNull()
{
    sqlite3_result_null(m_pContext);
}

void DaoFunctionCall::ResultText(std::string_view utf8)
{
    // A view with a null data pointer sets a null result, so passing on ArgText of a null argument
    // yields null, not empty text.
    sqlite3_result_text64(m_pContext, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void DaoFunctionCall::ResultArg(int index)
{
    sqlite3_value* value = Arg(m_pArgs, m_nArgs, index);
    if (value)
        sqlite3_result_value(m_pContext, value);
    else
        sqlite3_result_null(m_pContext);
}

void DaoFunctionCall::ResultError(const char* message)
{
    sqlite3_result_error(m_pContext, message, -1);
}
