#pragma once
// Several changes of the open database as one: from construction to Commit the database lock is
// held and a transaction is open; an object that ends without Commit rolls everything back, so
// the tables are as they were before it. Once a change inside has met a full disk (the engine
// then ends the transaction itself, and what was changed in it is gone), no later change runs
// until the object commits or ends: it would be stored on its own (CClientDBManager::Execute).
#include <mutex>

class CDBTransaction
{
public:
    CDBTransaction();
    ~CDBTransaction();
    CDBTransaction(const CDBTransaction&) = delete;
    CDBTransaction& operator=(const CDBTransaction&) = delete;

    // False when no database is open, the transaction could not begin, or a change inside ended
    // it: nothing of it will be stored, and a caller with more changes to make stops.
    bool IsOpen() const;
    // True when the changes are stored. False, keeping the reason of the first refusal, when a
    // change inside ended the transaction (the engine rolls it back on a full disk).
    bool Commit();

private:
    // Ends the object's hold of the transaction.
    void Release();

    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_open = false;
};
