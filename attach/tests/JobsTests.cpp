#include <gtest/gtest.h>

#include "attach/AppCommands.h"
#include "exec/worker/ProcessList.h"

namespace qv {

namespace {

struct Fixture {
    TProcessList list;
    int changes = 0;
    std::vector<uintptr_t> posted;
    Fixture() {
        list.tickCount = [] { return 1234u; };
        list.postCancel = [this](uintptr_t owner) { posted.push_back(owner); };
        list.OnChanged = [this](TProcessList&) { ++changes; };
    }
};

int a, b;

TEST(ProcessList, AddingAnIdTwiceKeepsOnlyTheSecondJob) {
    Fixture f;
    f.list.AddProcess(&a, 60922, L"first", 10, nullptr, L"");
    f.list.AddProcess(&a, 60921, L"second", 11, nullptr, L"");
    auto jobs = f.list.Snapshot();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Name, L"second");
    EXPECT_EQ(jobs[0].Progress, -1);
    EXPECT_EQ(jobs[0].Start, 1234u);
    EXPECT_EQ(f.changes, 2);
}

TEST(ProcessList, UpdateChangesOnlyWhatItIsGivenAndAlwaysNotifies) {
    Fixture f;
    f.list.AddProcess(&a, 1, L"job", 0, nullptr, L"");
    f.list.UpdProcess(&a, 40, L"fetching");
    f.list.UpdProcess(&a, -1, L"");
    f.list.UpdProcess(&b, 99, L"nobody");
    auto jobs = f.list.Snapshot();
    EXPECT_EQ(jobs[0].Progress, 40);
    EXPECT_EQ(jobs[0].Message, L"fetching");
    EXPECT_EQ(f.changes, 4);
    f.list.EndProcess(&b); // no such job: still a notification
    EXPECT_EQ(f.changes, 5);
    f.list.EndProcess(&a);
    EXPECT_EQ(f.list.Count(), 0u);
}

TEST(ProcessList, CancelSetsTheBreakFlagElsePostsToTheOwner) {
    Fixture f;
    bool brk = false;
    f.list.AddProcess(&a, 1, L"polled", 77, &brk, L"");
    f.list.AddProcess(&b, 1, L"windowed", 88, nullptr, L"");
    f.list.CancelProcess(&a);
    f.list.CancelProcess(&b);
    f.list.CancelProcess(nullptr);
    EXPECT_TRUE(brk);
    EXPECT_EQ(f.posted, std::vector<uintptr_t>{88});
}

TEST(ProcessList, AListedJobIsListedWhileItLivesWithItsProgressAndCanBeCancelled) {
    Fixture f;
    TProcessList* const was = ProcessList;
    ProcessList = &f.list;
    bool stop = false;
    {
        TListedJob job(61037, L"SQL code generate", 42, &stop, L"db=x");
        auto jobs = f.list.Snapshot();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].cmdID, 61037);
        EXPECT_EQ(jobs[0].Owner, 42u);
        EXPECT_EQ(jobs[0].connInfo, L"db=x");
        job.Progress(3, 12, L"orders");
        jobs = f.list.Snapshot();
        EXPECT_EQ(jobs[0].Progress, 25);
        EXPECT_EQ(jobs[0].Message, L"orders");
        job.Progress(0, 0);
        EXPECT_EQ(f.list.Snapshot()[0].Progress, 25) << "an unknown total keeps the last figure";
        f.list.CancelProcess(jobs[0].ID);
        EXPECT_TRUE(stop);
    }
    EXPECT_EQ(f.list.Count(), 0u);
    ProcessList = nullptr;
    { TListedJob unlisted(1, L"no list", 0, nullptr, L""); } // nothing to register with
    ProcessList = was;
}

TEST(ProcessList, ListingEscapesTextAndKeepsTheFormat) {
    Fixture f;
    f.list.AddProcess(reinterpret_cast<const void*>(uintptr_t(5)), -3, L"a<b & \"c\"", 9, nullptr, L"db=x;user=\u00e9");
    f.list.UpdProcess(reinterpret_cast<const void*>(uintptr_t(5)), 12, L"rows > 10");
    EXPECT_EQ(
        f.list.AsXML(),
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<plist>\r\n"
        L"<proc id=\"5\" cmd=\"-3\" name=\"a&lt;b &amp; &quot;c&quot;\" owner=\"9\" start=\"1234\" progress=\"12\" "
        L"conninfo=\"db=x;user=&#233;\">rows &gt; 10</proc>\r\n</plist>");
    TProcessList empty;
    EXPECT_EQ(empty.AsXML(), L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<plist>\r\n</plist>");
}

TEST(AppCommands, StateWithoutATargetWindow) {
    TAppCommandContext none;
    TAppCommandContext prefs{true, 2, false, false};
    TAppCommandContext statOn{true, 2, true, true};
    struct Case {
        int32_t cmd;
        const TAppCommandContext* ctx;
        int state;
    };
    const Case cases[] = {
        {60914, &none, 3}, {60914, &prefs, 0}, {60935, &statOn, 8}, {60935 + 65536, &statOn, 0}, {60936, &none, 3},
        {60986, &none, 0}, {61052, &prefs, 3}, {61052, &statOn, 0}, {60894, &statOn, 3},         {61073, &none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        EXPECT_EQ(AppCommandState(c.cmd, *c.ctx), c.state);
    }
}

} // namespace

} // namespace qv
