#include "CDBTransaction.h"

#include "CClientDBManager.h"

#include <QtGlobal>

CDBTransaction::CDBTransaction()
    : m_lock(CClientDBManager::m_Mutex)
{
    if (!CClientDBManager::m_DB.IsOpen())
        return;
    try {
        CClientDBManager::m_DB.BeginTrans();
        m_open = true;
        CClientDBManager::m_transactionHeld = true;
    } catch (const CDaoException& e) {
        CClientDBManager::ReportEngineError("CDBTransaction (begin)", e);
    }
}

CDBTransaction::~CDBTransaction()
{
    if (!m_open)
        return;
    Release();
    try {
        CClientDBManager::m_DB.Rollback();
    } catch (const CDaoException& e) {
        qWarning("A transaction could not be rolled back: %s", e.what());
    }
}

bool CDBTransaction::IsOpen() const
{
    return m_open && CClientDBManager::m_DB.InTransaction();
}

void CDBTransaction::Release()
{
    m_open = false;
    CClientDBManager::m_transactionHeld = false;
}

bool CDBTransaction::Commit()
{
    if (!m_open)
        return false;
    // A change inside met a full disk (or failed to write) and the engine ended the transaction:
    // nothing of it is stored, and that change's refusal is the reason to tell. A commit now would
    // only be refused for want of a transaction, and put that in its place.
    if (!CClientDBManager::m_DB.InTransaction()) {
        Release();
        return false;
    }
    try {
        CClientDBManager::m_DB.CommitTrans();
        Release();
        return true;
    } catch (const CDaoException& e) {
        // A full disk is met here (the journal is written at the commit): the reason stays for the
        // caller to tell.
        CClientDBManager::ReportEngineError("CDBTransaction::Commit", e);
        return false;
    }
}
