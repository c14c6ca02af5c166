#pragma once
// The form tests' table of field checks: in check order, a bad value for each field with the
// message and focus it brings. Each case also breaks every later field, which must not be
// reported first.
#include <QString>
#include <gtest/gtest.h>

#include <cstddef>

template <typename Record>
struct FieldFaultCase {
    QString Record::*field;
    QString bad;
    unsigned int message;
    int focus;
};

// check(record) gives the first fault of a record (messageId and focusId).
template <typename Record, std::size_t N, typename Check>
void ExpectFaultsInOrder(const Record& good, const FieldFaultCase<Record> (&cases)[N], Check check)
{
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(cases[i].message);
        Record record = good;
        for (std::size_t j = i; j < N; ++j)
            record.*cases[j].field = cases[j].bad;
        const auto fault = check(record);
        EXPECT_EQ(fault.messageId, cases[i].message);
        EXPECT_EQ(fault.focusId, cases[i].focus);
    }
}
