/*
 * Hands the text to std::runtime_error and keeps both error numbers as given.
 */
#include "CDaoException.h"

CDaoException::CDaoException(int code, const std::string& message, int systemError)
    : std::runtime_error(message), m_nRetCode(code), m_nSystemError(systemError)
{
}
