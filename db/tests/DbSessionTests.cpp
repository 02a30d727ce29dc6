#include "db/DbSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingDbm.h"

namespace qv {

namespace {

std::vector<std::string> ended;

// A manager that notes when it goes.
struct TNotingDbm final : TRecordingDBM {
    TNotingDbm() : TRecordingDBM(dbPostgre) {}
    ~TNotingDbm() override { ended.push_back("connection"); }
};
// A part that notes when it goes and whether the connection was still there.
struct TNotingPart final : TSessionPart {
    std::string name;
    const TDbSession& s;
    bool busy = false;
    TNotingPart(std::string n, const TDbSession& session) : name(std::move(n)), s(session) {}
    ~TNotingPart() override { ended.push_back(name + (s.dbm ? " with the connection" : " after it")); }
    bool Busy() const override { return busy; }
};

} // namespace

// What higher floors keep per session is found by its key, says whether it is busy on the
// connection, and ends newest first while the connection is still there.
TEST(DbSession, PartsAreKeptByKeyAndEndNewestFirstBeforeTheConnection) {
    ended.clear();
    const char first = 0, second = 0;
    {
        TDbSession s;
        s.dbm = std::make_unique<TNotingDbm>();
        EXPECT_EQ(s.FindPart(&first), nullptr);
        s.Part(&first) = std::make_unique<TNotingPart>("first", s);
        auto* two = new TNotingPart("second", s);
        s.Part(&second).reset(two);
        EXPECT_NE(s.FindPart(&first), nullptr);
        EXPECT_EQ(s.FindPart(&second), two);
        EXPECT_FALSE(s.Busy());
        two->busy = true;
        EXPECT_TRUE(s.Busy());
        two->busy = false;
    }
    EXPECT_EQ(ended,
              (std::vector<std::string>{"second with the connection", "first with the connection", "connection"}));
}

} // namespace qv
