/*
 * Turns the times summed by Library and Engine into two counters, setting neither when a divisor
 * would be zero.
 */
#include "SideBySide.h"

void SideBySide::Report()
{
    if (m_engine.count() == 0 || m_state.iterations() == 0)
        return;
    const double engineMs = std::chrono::duration<double, std::milli>(m_engine).count() / double(m_state.iterations());
    m_state.counters["engine_ms"] = engineMs;
    m_state.counters["ratio"] = std::chrono::duration<double>(m_library).count() / std::chrono::duration<double>(m_engine).count();
}
