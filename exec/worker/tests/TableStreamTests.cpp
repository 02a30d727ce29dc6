// A result that streams to its tab, on the real servers, with two threads as in the product: a
// worker thread runs the display's Show while this test's thread plays the window thread. It
// shows the queue when asked (posted or sent) and, between requests, reads every row the tab's
// store holds so far, each as soon as it is there, while the worker goes on fetching. Run
// under the address sanitizer too; the hand-over itself is argued in exec/worker/TableShow.h.
#include "db/tests/DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/MySqlNative.h"
#include "db/PgNative.h"
#include "db/TableData.h"
#include "exec/worker/TableShow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

namespace {

HWND const kWnd = reinterpret_cast<HWND>(std::uintptr_t(0x5151));
constexpr int kRows = 200000;

// The window thread's side: requests to show the queue, and the tab's store it keeps.
struct TWindowSide {
    std::mutex mu;
    std::condition_variable cv;
    int posted = 0;                // requests not yet served (posted or sent)
    uint64_t sent = 0, served = 0; // tickets of sent requests
    std::unique_ptr<TTableData> shown;
    uint64_t stream = 0;
    int tables = 0, appends = 0;
    bool ended = false, failed = false;
    std::vector<TTableShowMsg> msgs;

    static TWindowSide*& Current() {
        static TWindowSide* w = nullptr;
        return w;
    }
    void Post() {
        std::lock_guard<std::mutex> g(mu);
        ++posted;
        cv.notify_all();
    }
    void Send() {
        std::unique_lock<std::mutex> g(mu);
        const uint64_t ticket = ++sent;
        ++posted;
        cv.notify_all();
        cv.wait(g, [&] { return served >= ticket; });
    }
    // Waits a moment for a request; true (and the tickets to serve in `upTo`) when there is one.
    bool Take(uint64_t& upTo) {
        std::unique_lock<std::mutex> g(mu);
        cv.wait_for(g, std::chrono::milliseconds(1), [&] { return posted > 0; });
        if (posted == 0) return false;
        posted = 0;
        upTo = sent;
        return true;
    }
    void Served(uint64_t upTo) {
        std::lock_guard<std::mutex> g(mu);
        served = upTo;
        cv.notify_all();
    }
};

class TStreamHost : public ITableShowHost {
public:
    void Begin(TTableShow&, bool) override {}
    bool SyncShow(TTableShow&) override {
        TWindowSide::Current()->Send();
        return true;
    }
    int Reconnect(TTableShow&, TDBManager&) override { return 0; }
    void EnableTimer(TTableShow&) override {}
    bool ShowMessage(TTableShow&, const TTableShowMsg& m, bool) override {
        TWindowSide::Current()->msgs.push_back(m);
        return true;
    }
    bool ShowTable(TTableShow&, TTableShowTbl& t) override {
        TWindowSide& w = *TWindowSide::Current();
        ++w.tables;
        w.stream = t.stream;
        w.shown = std::move(t.td);
        w.ended = t.stream == 0;
        return true;
    }
    bool Streams(TTableShow&) override { return true; }
    void PostShow(TTableShow&) override { TWindowSide::Current()->Post(); }
    bool AppendRows(TTableShow&, TTableShowRows& r) override {
        TWindowSide& w = *TWindowSide::Current();
        EXPECT_EQ(r.stream, w.stream);
        EXPECT_FALSE(w.ended) << "rows after the end of the stream";
        ++w.appends;
        if (!r.rows.empty()) EXPECT_TRUE(w.shown->AppendFetched(std::move(r.rows))) << EncodeUtf8(w.shown->fetchError);
        if (r.failed) w.failed = true;
        w.ended = r.ended;
        return true;
    }
    void ShowLast(TTableShow&) override {}
    void End(TTableShow&, int) override {}
};

struct TStreamRun {
    int rowsBeforeEnd = 0; // the most rows the window thread read before the stream's end
    int total = 0;         // rows the display counted
    bool ok = false;
};

// Runs sql through a display on a worker thread; stopAt > 0 sets the break flag once that many
// rows were fetched. Every row the window side sees is checked as it comes: column 0 holds its
// number from 1, column 1 a hundred x.
TStreamRun RunStream(TDBManager& m, TWindowSide& w, const std::wstring& sql, int stopAt = 0) {
    TWindowSide::Current() = &w;
    TableShowHostFactory() = [](TTableShow&) -> std::unique_ptr<ITableShowHost> {
        return std::make_unique<TStreamHost>();
    };
    auto show = TTableShow::ShowBegin(nullptr, true, kWnd, true);
    std::atomic<bool> brk{false}, busy{true};
    TStreamRun run;
    if (stopAt > 0)
        show->OnRowsFetched = [&](int total) {
            if (total >= stopAt) brk = true;
        };
    std::thread worker([&] {
        run.ok = show->Show(m, sql, L"", L"", 0, 0, 0, nullptr, &brk);
        busy = false;
        w.Post(); // wakes the window side at once
    });
    int checked = 0;
    bool bad = false;
    for (;;) {
        const bool wasBusy = busy;
        uint64_t upTo = 0;
        if (w.Take(upTo)) {
            show->ShowResults(false, false);
            w.Served(upTo);
        }
        if (w.shown) {
            const int n = w.shown->RowsCnt();
            for (; checked < n && !bad; ++checked)
                if (w.shown->GetCell(0, checked) != std::to_wstring(checked + 1) ||
                    w.shown->GetCell(1, checked).size() != 100u) {
                    ADD_FAILURE() << "row " << checked << " reads " << EncodeUtf8(w.shown->GetCell(0, checked));
                    bad = true;
                }
            // Rows read earlier stay readable while more arrive (through the data file too).
            if (n > 0 && !bad && w.shown->GetCell(0, n / 3) != std::to_wstring(n / 3 + 1)) {
                ADD_FAILURE() << "row " << n / 3 << " changed";
                bad = true;
            }
            if (!w.ended) run.rowsBeforeEnd = std::max(run.rowsBeforeEnd, n);
        }
        if (!wasBusy) break;
    }
    worker.join();
    show->ShowResults(false, false);
    show->ShowEnd(false);
    run.total = show->rowsCnt;
    show.reset();
    TableShowHostFactory() = nullptr;
    TWindowSide::Current() = nullptr;
    return run;
}

void ExpectStreams(TDBManager& m, const std::wstring& sql) {
    {
        SCOPED_TRACE("whole result");
        TWindowSide w;
        const TStreamRun run = RunStream(m, w, sql);
        EXPECT_TRUE(run.ok);
        ASSERT_TRUE(w.shown);
        EXPECT_EQ(w.tables, 1);
        EXPECT_NE(w.stream, 0u) << "the result came whole, not while it was fetched";
        EXPECT_TRUE(w.ended);
        EXPECT_GT(run.rowsBeforeEnd, 0) << "no row was shown before the fetch ended";
        EXPECT_LT(run.rowsBeforeEnd, kRows);
        EXPECT_EQ(w.shown->RowsCnt(), kRows);
        EXPECT_EQ(run.total, kRows);
        EXPECT_TRUE(w.shown->HasDataFile()) << "the tab's store moves its rows to the data file past 16 MiB";
        EXPECT_FALSE(w.shown->fetchFailed);
        EXPECT_GE(w.appends, 2);
    }
    {
        SCOPED_TRACE("stopped");
        TWindowSide w;
        const TStreamRun run = RunStream(m, w, sql, 30000);
        ASSERT_TRUE(w.shown);
        EXPECT_TRUE(w.ended);
        EXPECT_GE(w.shown->RowsCnt(), 30000);
        EXPECT_LT(w.shown->RowsCnt(), kRows);
        EXPECT_EQ(w.shown->RowsCnt(), run.total) << "Stop keeps every row that came";
        EXPECT_EQ(ExecQueryText(m, L"select 9"), L"9");
    }
}

TEST(TableStream, PostgreSqlRowsReachTheTabWhileTheyArrive) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ExpectStreams(m, L"select g, repeat('x', 100) from generate_series(1, 200000) g");
}

TEST(TableStream, MariaDbRowsReachTheTabWhileTheyArrive) {
    TMySqlNative m{dbMySql};
    ASSERT_TRUE(m.Connect(MyConnInfo())) << EncodeUtf8(m.lastError);
    ExpectStreams(m, L"select seq, repeat('x', 100) from seq_1_to_200000");
}

TEST(TableStream, AFetchThatFailsHalfWayShowsItsRowsAndTheError) {
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    TWindowSide w;
    const TStreamRun run = RunStream(
        m, w,
        L"select case when g < 150000 then g else 1 / (g - g) end, repeat('x', 100) from generate_series(1, 200000) g");
    EXPECT_FALSE(run.ok);
    ASSERT_TRUE(w.shown);
    EXPECT_NE(w.stream, 0u);
    EXPECT_TRUE(w.ended);
    EXPECT_TRUE(w.failed);
    EXPECT_GT(w.shown->RowsCnt(), 0);
    EXPECT_LT(w.shown->RowsCnt(), 150000);
    EXPECT_EQ(w.shown->RowsCnt(), run.total);
    bool said = false;
    for (const TTableShowMsg& msg : w.msgs)
        if (msg.iconId == 0 && msg.errMsg.rfind(L"Fetching stopped after " + std::to_wstring(run.total), 0) == 0 &&
            msg.errMsg.find(L"division by zero") != std::wstring::npos)
            said = true;
    EXPECT_TRUE(said) << "the error names the rows that came and the server's reason";
    EXPECT_EQ(ExecQueryText(m, L"select 9"), L"9");
}

} // namespace

} // namespace qv
