// The session monitor pane under Wine over the PostgreSQL test server: the grid of sessions,
// Kill Session enabled only for another session's row and run after a Yes, a blocked session's
// row painted pink, the refresh choice driving the timer, and the error in the grid's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "db/tests/DbTestEnv.h"
#include "exec/results/TableSel.h"
#include "exec/results/win/TablePan.h"
#include "explorer/win/SessionMonitorPan.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class SessionMonitorWin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_)); }
    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 1000,
                                640, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_BORDER, 0, 0, 980, 600, top,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The hook captures this fixture, so TearDown has to clear it before the object goes away.
        DockTargetWindows() = [this] { return std::vector<HWND>{edit}; };
    }
    void TearDown() override {
        // Panes are closed and queued messages handled first, while the host window, the edit and
        // the manager they were opened with still exist.
        ClosePanes(IsPaneOf<TSessionMonitorPan>, nullptr, L"");
        PumpQueued();
        DockTargetWindows() = nullptr;
        if (top) ::DestroyWindow(top);
        am.reset();
    }
    // The display row (1-based) showing the session id, 0 when none.
    static int RowOf(TfrmSessionMonitor& f, const std::wstring& id) {
        TTableData& t = *f.pan->Table();
        for (int r = 0; r < t.RowsCnt(); ++r)
            if (t.GetCell(f.mon->roles.sessionIdCol, r) == id) return r + 1;
        return 0;
    }
    // Selects a single cell, as the left and right columns and the top and bottom rows are equal.
    // UpdateKill is called directly, so the button is up to date when this returns.
    static void Select(TfrmSessionMonitor& f, int row) {
        f.pan->SetSelection(TRect{1, row, 1, row});
        f.UpdateKill();
    }
    // Reads what is on the screen, so the pane has to be painted first. It samples every 7th pixel
    // across and every 3rd down, within the first 600 pixels of width, so the result is a number
    // of samples and not an area.
    static int PinkPixels(HWND w) {
        RECT rc{};
        ::GetClientRect(w, &rc);
        int pink = 0;
        for (int y = 2; y < rc.bottom; y += 3)
            for (int x = 2; x < std::min<LONG>(rc.right, 600); x += 7) {
                const COLORREF c = ScreenPixel(w, x, y);
                pink += GetRValue(c) == 255 && GetGValue(c) == 192 && GetBValue(c) == 203;
            }
        return pink;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    HWND top = nullptr, edit = nullptr;
};

TEST_F(SessionMonitorWin, KillsAnotherSessionAfterYesAndMarksABlockedOne) {
    TSessionMonitorPan* p = ShowSessionMonitor(am.get(), edit);
    ASSERT_NE(p, nullptr);
    TfrmSessionMonitor& f = *p->form;
    ASSERT_NE(f.pan, nullptr) << EncodeUtf8(f.mon->FError);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // caption's beginning and leaves the rest free.
    EXPECT_EQ(p->Caption().rfind(L"Session Monitor (", 0), 0u);
    EXPECT_TRUE(f.RefreshTimer->Enabled());
    EXPECT_EQ(f.RefreshTimer->Interval(), 300000u) << "every 5 minutes at first";
    f.cbRefreshType->SetItemIndex(0);
    // The handler is called by hand after the index is set. Index 0 must stop the timer, and index
    // 1 must set one minute, 60000 ms.
    f.cbRefreshType->OnSelect(nullptr);
    EXPECT_FALSE(f.RefreshTimer->Enabled());
    f.cbRefreshType->SetItemIndex(1);
    f.cbRefreshType->OnSelect(nullptr);
    EXPECT_EQ(f.RefreshTimer->Interval(), 60000u);

    const std::wstring idQuery = L"SELECT pg_backend_pid()";
    // Each clone is a server session of its own with its own process id, so a can be killed while
    // b and the manager's connection go on.
    auto a = am->dbm->Clone(true), b = am->dbm->Clone(true);
    const std::wstring idA = ExecQueryText(*a, idQuery), idB = ExecQueryText(*b, idQuery);
    ASSERT_TRUE(f.RefreshMonitor());
    ASSERT_GT(RowOf(f, idA), 0);
    // The monitor's own row alone: nothing to kill.
    const int own = f.pan->Table()->RowForRawId(f.mon->selfSessRow) + 1;
    ASSERT_GT(own, 0);
    Select(f, own);
    EXPECT_FALSE(f.btnKill->Enabled());
    Select(f, RowOf(f, idA));
    EXPECT_TRUE(f.btnKill->Enabled());
    // No: alive. Yes: killed and gone after the refresh.
    std::vector<std::wstring> asked;
    f.ui.ask = [&](const std::wstring& q) {
        asked.push_back(q);
        return false;
    };
    f.ui.showError = [&](const std::wstring& t) { ADD_FAILURE() << EncodeUtf8(t); };
    f.btnKill->Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Do you really want to kill connection with IDs: " + idA + L"?");
    // The session answers with its own id, which proves that the connection survived the refused
    // question.
    EXPECT_EQ(ExecQueryText(*a, idQuery), idA);
    f.ui.ask = [&](const std::wstring&) { return true; };
    f.btnKill->Click();
    // The server ends a killed session in its own time, so the list is refreshed until the row is
    // gone, for up to 5000 ms.
    EXPECT_TRUE(PumpUntil([&] { return f.RefreshMonitor() && RowOf(f, idA) == 0; }, 5000));

    // b waits for a lock that c holds: b's row turns pink.
    auto c = am->dbm->Clone(true);
    ASSERT_TRUE(c->ExecNonQuery(L"CREATE TABLE IF NOT EXISTS qv_smw_lock (id int PRIMARY KEY)"));
    (void)c->ExecNonQuery(L"DELETE FROM qv_smw_lock");
    // The row is committed before BEGIN, so b can see it. The update inside the transaction
    // changes no value but still holds the row's lock until the commit.
    ASSERT_TRUE(c->ExecNonQuery(L"INSERT INTO qv_smw_lock VALUES (1)"));
    ASSERT_TRUE(c->ExecNonQuery(L"BEGIN"));
    ASSERT_TRUE(c->ExecNonQuery(L"UPDATE qv_smw_lock SET id = 1"));
    // This call blocks until c commits, so it needs its own thread. The test leaves b alone until
    // the thread is joined.
    std::thread waiter([&] { (void)b->ExecNonQuery(L"UPDATE qv_smw_lock SET id = 1"); });
    const std::wstring idC = ExecQueryText(*c, idQuery);
    bool blocked = false;
    // The wait shows up in the server's session list after a short delay, so up to 50 refreshes
    // are made with 100 ms of message handling before each, about 5 s in all.
    for (int i = 0; i < 50 && !blocked; ++i) {
        PumpMessages(100);
        ASSERT_TRUE(f.RefreshMonitor());
        const int row = RowOf(f, idB);
        // RowOf gives a display row, so 1 is taken off for GetCell, and the row > 0 check keeps a
        // missing session from reading row -1.
        blocked = row > 0 && f.pan->Table()->GetCell(f.mon->roles.blockSessCol, row - 1) == idC;
    }
    EXPECT_TRUE(blocked);
    ::InvalidateRect(f.pnlGrid->Handle(), nullptr, TRUE);
    PumpMessages(300);
    const int pink = PinkPixels(f.pnlGrid->Handle());
    const fs::path png = fs::temp_directory_path() / "qv-session-monitor.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), top));
    EXPECT_GT(pink, 10) << "the blocked session's row";
    (void)c->ExecNonQuery(L"COMMIT");
    // The commit above has to come first, since b's update returns only when the lock is released.
    // The table is dropped after the join, when b no longer uses it.
    waiter.join();
    (void)c->ExecNonQuery(L"DROP TABLE qv_smw_lock");
    ASSERT_TRUE(f.RefreshMonitor());
    ::InvalidateRect(f.pnlGrid->Handle(), nullptr, TRUE);
    PumpMessages(300);
    EXPECT_EQ(PinkPixels(f.pnlGrid->Handle()), 0);
}

TEST_F(SessionMonitorWin, AFailedQueryShowsItsErrorInTheGridsPlace) {
    TSessionMonitorPan* p = ShowSessionMonitor(am.get(), edit);
    ASSERT_NE(p, nullptr);
    TfrmSessionMonitor& f = *p->form;
    // The table named here does not exist, so the server refuses the query and the refresh takes
    // its error path.
    f.mon->query = L"SELECT nosuch FROM nosuch_sessions_31";
    EXPECT_FALSE(f.RefreshMonitor());
    EXPECT_EQ(f.pan, nullptr);
    EXPECT_EQ(f.mon->FError.rfind(L"Session monitor query execution error:\r\n", 0), 0u);
    EXPECT_FALSE(f.btnKill->Enabled());
    PumpMessages(300);
    // Red text is painted where the grid was (its lines start at the top: the top band is read).
    RECT rc{};
    ::GetClientRect(f.pnlGrid->Handle(), &rc);
    // The limits are loose because smoothed text blends red with the background at its edges. The
    // count is of samples taken every 2 pixels in the top 60 rows.
    int red = 0;
    for (int y = 2; y < std::min<int>(rc.bottom, 60); y += 2)
        for (int x = 2; x < rc.right; x += 2) {
            const COLORREF c = ScreenPixel(f.pnlGrid->Handle(), x, y);
            red += GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
        }
    const fs::path png = fs::temp_directory_path() / "qv-session-monitor-error.png";
    ASSERT_TRUE(SaveWindowPng(png.wstring(), top));
    EXPECT_GT(red, 20);
}

} // namespace
} // namespace qv
