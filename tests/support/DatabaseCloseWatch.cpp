/*
 * Hooks the engine's trace callback onto the connection open at construction and runs the action
 * from inside its close. m_db doubles as the armed flag: it is set only when the engine accepted
 * the callback and cleared by the close, and while it is null the destructor has nothing to take
 * off.
 */
#include "DatabaseCloseWatch.h"

#include "CClientDBManager.h"
#include "DatabaseEngine.h"

#include <mutex>
#include <utility>

namespace {

// The engine's values (sqlite3.h) of the one call used here.
constexpr int kOk = 0;
constexpr unsigned int kTraceClose = 0x08;

using TraceCallback = int (*)(unsigned int, void*, void*, void*);
using SetTrace = int (*)(sqlite3*, unsigned int, TraceCallback, void*);

SetTrace Setter()
{
    return reinterpret_cast<SetTrace>(DatabaseEngineSymbol("sqlite3_trace_v2"));
}

} // namespace

DatabaseCloseWatch::DatabaseCloseWatch(std::function<void()> action) : m_action(std::move(action))
{
    const SetTrace set = Setter();
    std::lock_guard<std::recursive_mutex> lock(CClientDBManager::m_Mutex);
    sqlite3* db = CClientDBManager::m_DB.Handle();
    if (set && db && set(db, kTraceClose, &DatabaseCloseWatch::OnTrace, this) == kOk)
        m_db = db;
}

DatabaseCloseWatch::~DatabaseCloseWatch()
{
    if (!m_db)
        return;
    if (const SetTrace set = Setter())
        set(m_db, 0, nullptr, nullptr);
}

int DatabaseCloseWatch::OnTrace(unsigned int event, void* watch, void* connection, void*)
{
    auto* self = static_cast<DatabaseCloseWatch*>(watch);
    if (event != kTraceClose || connection != self->m_db)
        return 0;
    // Cleared before the action, so Armed() is already false inside it and the destructor leaves
    // the closed connection alone.
    self->m_db = nullptr;
    self->m_action();
    return 0;
}
