// The outbox after a reconnection: a log-on a connect sends again, once the server accepts it,
// starts the outbox by itself, so that the faxes still queued go without the user's word.
#include "COutbox.h"
#include "FaxTrafficFixture.h"

namespace {

class UploadRulesTest : public FaxTrafficFixture {
protected:
    bool Flagged(int recId)
    {
        Record_s record;
        return CDBFaxRec::GetFaxRecByRecID(record, recId) && (record.SubType & COutbox::UPLOAD_FLAG) != 0;
    }
    int Count(uint8_t opcode, int connection) const
    {
        int count = 0;
        for (const TestFaxServer::Frame& frame : server.Frames())
            count += frame.opcode == opcode && frame.connection == connection;
        return count;
    }
};

TEST_F(UploadRulesTest, AnAcceptedReLogOnStartsTheOutboxByItself)
{
    const int id = QueueFax("after.tif", Content(2000));
    ASSERT_FALSE(COutbox::IsRunning());
    CServer::m_bLogin = true;   // a connect logs the user on again
    server.SetFrameHook([](TestFaxServer& peer, const TestFaxServer::Frame& frame) {
        if (frame.opcode == 129)
            peer.SendFrame(130, LogOnReply(0, nullptr));
    });
    server.CloseClient();
    ASSERT_TRUE(PumpUntil([this] { return Count(129, 2) == 1; }, 15000));
    // Nobody starts it: the accepted log-on does, and the fax goes up on the new connection.
    ASSERT_TRUE(PumpUntil([this] { return Count(143, 2) == 1; }, 15000));
    EXPECT_GE(Count(132, 2), 1);
    EXPECT_TRUE(Flagged(id)) << "up, not yet ended";
    server.SetFrameHook({});
}

} // namespace
