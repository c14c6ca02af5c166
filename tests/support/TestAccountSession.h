#pragma once
// The account dialogs' tests: an address-book database, the library connected to the test fax
// server over loopback, and a main window of the test's own that hands the account replies on
// (as the program's main window does, also taking the answer a time request brings and telling
// the requests a connection's end lost) and
// records the other messages it gets. The logged-on user
// is user 7, "alice", with the password "abc", also in the local user table.
#include "TestAccountMessages.h"
#include "TestAddressBook.h"
#include "TestFaxServer.h"
#include "WndMessages.h"

#include <functional>
#include <mutex>
#include <vector>

class AccountSessionTest : public AddressBookTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The frames of the opcode received so far.
    std::vector<TestFaxServer::Frame> Received(uint8_t opcode) const;
    // Waits until the server has n frames of the opcode.
    bool WaitForRequests(uint8_t opcode, size_t n);
    // Sends a reply frame and waits until the main window has handed it on.
    void Reply(uint8_t opcode, const TestFaxServer::Bytes& body);

    // The reply forwarders of the main window under test, by the library's message.
    std::function<void(unsigned int msg, const void* packet, WndHandle asker)> forward;
    // Other messages the main window received.
    std::vector<unsigned int> mainMessages;
    int handed = 0;

    TestFaxServer server;

private:
    WndHandle m_mainWnd = 0;
    QByteArray m_savedLocale;
};
