#pragma once
// Several changes of the open database as one: from construction to Commit the database lock is
// held and a transaction is open; an object that ends without Commit rolls everything back, so
// the tables are as they were before it.
#include <mutex>

class CDBTransaction
{
public:
    CDBTransaction();
    ~CDBTransaction();
    CDBTransaction(const CDBTransaction&) = delete;
    CDBTransaction& operator=(const CDBTransaction&) = delete;

    // False when no database is open or the transaction could not begin.
    bool IsOpen() const { return m_open; }
    // True when the changes are stored. False, keeping the reason of the first refusal, when a
    // change inside ended the transaction (the engine rolls it back on a full disk).
    bool Commit();

private:
    std::unique_lock<std::recursive_mutex> m_lock;
    bool m_open = false;
};
