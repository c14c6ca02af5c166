#include "CDaoException.h"

CDaoException::CDaoException(int code, const std::string& message)
    : std::runtime_error(message), m_nRetCode(code)
{
}
