#pragma once
// The one error type of the database layer. Whatever the engine refuses (a statement, an open
// whose key does not verify, a full disk during compaction) arrives as this exception, so a
// caller needs one catch clause at its boundary.
#include <stdexcept>
#include <string>

class CDaoException : public std::runtime_error
{
public:
    // code: the engine's result code (SQLITE_*), or 0 for a failure of this layer itself.
    // systemError: the system's error number (errno) behind an input or output failure, else 0.
    CDaoException(int code, const std::string& message, int systemError = 0);

    int m_nRetCode;
    int m_nSystemError;
};
