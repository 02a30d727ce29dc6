// The progress helper: per-mille progress of paired helpers, what reaches the process list, the
// memo and the log file, and the terminate states.
#include <gtest/gtest.h>

#include <filesystem>

#include "datatools/ProcessHelper.h"
#include "exec/worker/ProcessList.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// The memo's lines as text runs with their colour and style.
class TFakeMemo : public ILogMemo {
public:
    struct TRun {
        std::wstring text;
        TColor color;
        unsigned styles;
    };
    std::vector<TRun> runs;
    int setUps = 0, focusTaken = 0;
    void SetUp() override { ++setUps; }
    void LeaveFocus() override { ++focusTaken; }
    bool Empty() override { return Text().empty(); }
    void DeleteLastLine() override {
        std::wstring t = Text();
        const size_t br = t.rfind(L"\r\n");
        t.erase(br == std::wstring::npos ? 0 : br + 2);
        runs = {{t, 0, 0}};
    }
    void Append(const std::wstring& text, TColor color, unsigned styles) override {
        runs.push_back({text, color, styles});
    }
    void Clear() override { runs.clear(); }
    std::wstring Text() const {
        std::wstring t;
        for (auto& r : runs) t += r.text;
        return t;
    }
    const TRun& Last() const { return runs.back(); }
};

// The process list the helpers see while a test runs.
class TListScope {
public:
    TListScope() : old_(ProcessList) {
        list.tickCount = [] { return 0u; };
        ProcessList = &list;
    }
    ~TListScope() { ProcessList = old_; }
    TProcessList list;

private:
    TProcessList* old_;
};

std::string FileText(const std::wstring& name) {
    std::string s;
    LoadFileBytes(name, s);
    return s;
}

} // namespace

TEST(ProcessHelper, ProgressIsPerMilleAndASlaveFillsOneStep) {
    TProcessHelper none(false, L"", L"", nullptr, 0, nullptr, nullptr);
    none.IncProc(5);
    EXPECT_EQ(none.Progress(), 0) << "no total, no progress";

    TProcessHelper outer(false, L"", L"", nullptr, 10, nullptr, nullptr);
    outer.IncProc(3);
    {
        TProcessHelper inner(true, L"", L"", nullptr, 4, &outer, nullptr);
        EXPECT_EQ(outer.Slave(), &inner);
        EXPECT_FALSE(inner.HasLogFile()) << "a slave logs through its master";
        inner.IncProc(2);
        EXPECT_EQ(outer.Progress(), 300 + 500 / 10);
    }
    EXPECT_EQ(outer.Slave(), nullptr);
    EXPECT_EQ(outer.Progress(), 300);
}

TEST(ProcessHelper, TheListHearsEachNewPerCentOnce) {
    TListScope scope;
    std::vector<int> seen;
    scope.list.OnChanged = [&](TProcessList& l) {
        for (auto& p : l.Snapshot()) seen.push_back(p.Progress);
    };
    TProcessHelper h(false, L"", L"", nullptr, 1000, nullptr, nullptr);
    h.Register(60994, L"Generate test data", 1, L"name=x");
    ASSERT_EQ(scope.list.Count(), 1u);
    EXPECT_EQ(scope.list.Snapshot()[0].cmdID, 60994);
    seen.clear();
    h.IncProc(499);
    h.IncProc(2); // 49.9 % to 50.1 %
    h.IncProc(3); // still 50 %
    EXPECT_EQ(seen, (std::vector<int>{49, 50}));
}

TEST(ProcessHelper, ProgressLinesReplaceEachOtherAndTheFileKeepsTheLast) {
    const std::wstring file = DecodeUtf8(testing::TempDir()) + L"qv_helper_progress.log";
    TFakeMemo memo;
    std::vector<std::wstring> sink;
    {
        TProcessHelper h(
            true, file, L"", [&](const std::wstring& m, int) { sink.push_back(m); }, 0, nullptr, &memo);
        h.NoLogMessageTime = true;
        EXPECT_EQ(memo.setUps, 1);
        for (int i = 1; i <= 5; ++i) h.LogMsg(L"p" + std::to_wstring(i), 5);
        h.LogMsg(L"done", 0);
        h.LogMsg(L"q1", 5);
        h.LogMsg(L"end", 0);
    }
    EXPECT_EQ(memo.Text(), L"p5\r\ndone\r\nq1\r\nend");
    EXPECT_EQ(sink, (std::vector<std::wstring>{L"p1", L"done", L"q1", L"end"}));
    // The first and the last of a run of progress lines, and a single one once.
    EXPECT_EQ(FileText(file), "p1\r\np5\r\ndone\r\nq1\r\nend\r\n");
    std::filesystem::remove(std::filesystem::path(file));
}

TEST(ProcessHelper, MessagesTakeTheirColourAndStyleAfterAGreyTime) {
    TFakeMemo memo;
    TProcessHelper h(false, L"", L"", nullptr, 0, nullptr, &memo);
    TProcessHelper::NowText() = [] { return std::wstring(L"2024-01-02 03:04:05"); };
    h.LogMsg(L"bold purple", 19);
    ASSERT_EQ(memo.runs.size(), 2u);
    EXPECT_EQ(memo.runs[0].text, L"2024-01-02 03:04:05   ");
    EXPECT_EQ(memo.runs[0].color, RGBColor(128, 128, 128));
    EXPECT_EQ(memo.runs[1].color, RGBColor(128, 0, 128));
    EXPECT_EQ(memo.runs[1].styles, 1u); // bold
    h.LogMsg(L"underlined", 64);
    EXPECT_EQ(memo.Last().color, RGBColor(0, 0, 0));
    EXPECT_EQ(memo.Last().styles, 4u);
    EXPECT_EQ(memo.runs[2].text.substr(0, 2), L"\r\n");
    TProcessHelper::NowText() = nullptr;
}

TEST(ProcessHelper, StopThenCancelNoticeAndAHaltReachesOnlyTheFile) {
    const std::wstring file = DecodeUtf8(testing::TempDir()) + L"qv_helper_halt.log";
    TListScope scope;
    TFakeMemo memo;
    std::vector<std::pair<std::wstring, int>> sink;
    {
        TProcessHelper h(
            true, file, L"",
            [&](const std::wstring& m, int t) {
                sink.push_back({m, t});
            },
            10, nullptr, &memo);
        h.NoLogMessageTime = true;
        h.Register(60994, L"Generate test data", 1, L"");
        int pumps = 0;
        TProcessHelper::PumpMessages() = [&] { ++pumps; };
        EXPECT_FALSE(h.NeedBreak());
        h.Cancel();
        h.Cancel(); // once only
        EXPECT_TRUE(h.NeedBreak());
        EXPECT_EQ(pumps, 2);
        ASSERT_EQ(sink.size(), 2u);
        EXPECT_EQ(sink[0], (std::pair<std::wstring, int>{L"Stopping... Please wait.", 16}));
        EXPECT_EQ(sink[1], (std::pair<std::wstring, int>{L"Operation canceled by user.", 19}));

        h.Halt();
        EXPECT_TRUE(h.Halted());
        const std::wstring shown = memo.Text();
        h.LogMsg(L"after the window went", 0);
        EXPECT_EQ(memo.Text(), shown);
        EXPECT_EQ(sink.size(), 2u);
        EXPECT_EQ(scope.list.Snapshot()[0].Message, L"Operation canceled by user.");
        TProcessHelper::PumpMessages() = nullptr;
    }
    EXPECT_EQ(scope.list.Count(), 0u) << "freeing the helper ends its entry";
    EXPECT_NE(FileText(file).find("after the window went"), std::string::npos);
    std::filesystem::remove(std::filesystem::path(file));
}

TEST(ProcessHelper, ACancelFromTheListStopsWithoutTheStoppingLine) {
    TListScope scope;
    std::vector<std::wstring> sink;
    TProcessHelper h(
        false, L"", L"", [&](const std::wstring& m, int) { sink.push_back(m); }, 10, nullptr, nullptr);
    h.NoLogMessageTime = true;
    h.Register(60994, L"Generate test data", 0, L"");
    scope.list.CancelProcess(&h);
    EXPECT_TRUE(h.NeedBreak());
    EXPECT_EQ(sink, (std::vector<std::wstring>{L"Operation canceled by user."}));
}

TEST(ProcessHelper, TheLogFileNameComesFromTheProject) {
    const std::wstring dir = DecodeUtf8(testing::TempDir());
    TProcessHelper h(true, L"", dir + L"qv_helper.datagen", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(h.LogFileName(), dir + L"qv_helper.log");
    EXPECT_TRUE(h.HasLogFile());
    TProcessHelper bad(true, dir + L"no/such/folder/x.log", L"", nullptr, 0, nullptr, nullptr);
    EXPECT_FALSE(bad.HasLogFile()) << "silently off";
}

} // namespace qv
