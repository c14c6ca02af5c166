#pragma once
// The user a benchmark runs as, logged on with his own database: a fresh encrypted file in the
// benchmark's home (made after BenchHome), closed when this goes.
#include "Records.h"

class BenchLogOn
{
public:
    // A user known by his log-on id "bench" alone.
    BenchLogOn();
    explicit BenchLogOn(const UserInfo_s& user);
    ~BenchLogOn();
    BenchLogOn(const BenchLogOn&) = delete;
    BenchLogOn& operator=(const BenchLogOn&) = delete;

    // Whether the database is open.
    bool IsConnected() const { return m_bConnected; }

private:
    bool m_bConnected = false;
};
