/*
 * Installs an authorizer on the open connection, which the engine consults while it compiles a
 * statement, and denies the reads that match the table and column in m_refused. The engine holds a
 * pointer to m_refused, so the object has to stay in place until its destructor removes the
 * callback.
 */
#include "DatabaseReadRefusal.h"

#include "CClientDBManager.h"
#include "DatabaseEngine.h"

#include <mutex>

namespace {

// The engine's values (sqlite3.h) of the one call used here.
constexpr int kOk = 0;
constexpr int kDeny = 1;
constexpr int kRead = 20;

using Authorizer = int (*)(void*, int, const char*, const char*, const char*, const char*);
using SetAuthorizer = int (*)(sqlite3*, Authorizer, void*);

SetAuthorizer Setter()
{
    return reinterpret_cast<SetAuthorizer>(DatabaseEngineSymbol("sqlite3_set_authorizer"));
}

int Refuse(void* data, int action, const char* table, const char* column, const char*, const char*)
{
    auto* refusal = static_cast<DatabaseReadRefusal::Refused*>(data);
    // The names can be null for some actions, and comparing a std::string with null is undefined,
    // so they are tested first. The match is exact, case included.
    const bool reads = action == kRead && table && column && refusal->table == table && refusal->column == column;
    if (!reads)
        return kOk;
    // A statement names each column it reads once ("SELECT *" included).
    if (refusal->letThrough > 0) {
        // With letThrough 2 the count goes 2, 1, 0 over two matching reads; the third is denied,
        // which makes its prepare fail.
        --refusal->letThrough;
        return kOk;
    }
    return kDeny;
}

} // namespace

DatabaseReadRefusal::DatabaseReadRefusal(const char* table, const char* column, int letThrough)
    : m_refused{table, column, letThrough}
{
    const SetAuthorizer set = Setter();
    sqlite3* db = CClientDBManager::m_DB.Handle();
    if (!set || !db)
        return;
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    m_armed = set(db, &Refuse, &m_refused) == kOk;
}

DatabaseReadRefusal::~DatabaseReadRefusal()
{
    const SetAuthorizer set = Setter();
    sqlite3* db = CClientDBManager::m_DB.Handle();
    if (m_armed && set && db) {
        std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
        set(db, nullptr, nullptr);
    }
}
