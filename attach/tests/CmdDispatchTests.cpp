#include "attach/CmdDispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "db/DbSession.h"
#include "edit/MemEditCtrl.h"
#include "exec/worker/ExecTarget.h"
#include "exec/worker/TableShow.h"
#include "foundation/CommandTable.h"
#include "foundation/PtrRegistry.h"
#include "refactor/FormatCmds.h"
#include "aids/SnipCmds.h"
#include "assist/cache/CatalogueCmds.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// A target manager that records what the dispatcher asked of it. Its running side records a run
// as the connection it asks for (cpSynCheck), which it never gets: the run ends there.
struct Host : TTargetHost, IAssistHost, IExecTarget, IFormatTarget, ISnipsTarget {
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    bool manager = true, emptyText = false, stmt = true;
    int state = 0;
    std::vector<std::wstring> log;
    std::vector<TCallbackParm> cbs;
    uintptr_t lastWPar = 0;
    intptr_t lastLPar = 0;
    std::vector<std::pair<int, std::wstring>> custom;

    void Note(const std::wstring& s) { log.push_back(s); }
    TTargetPref* Pref() override { return &pref; }
    TAssistPref* AssistOptions() override { return manager ? &assist : nullptr; }
    int State(uint32_t) override { return state; }
    bool IsEmptySelText() override { return emptyText; }
    void Warning(const std::wstring& t) override { Note(L"warn:" + t); }
    void ResetIdle() override { Note(L"idle"); }
    void StopSyntaxCheck(bool) override { Note(L"stopcheck"); }
    void ResetSynArr(bool, bool) override { Note(L"synarr"); }
    void ResetBrackHili() override { Note(L"brack"); }
    void SavePrefs() override { Note(L"save"); }
    void PopupUpdateTopMenu(bool, bool) override { Note(L"menu"); }
    bool SelectStmt() override {
        Note(L"select");
        return stmt;
    }
    // The completion manager's requests, recorded by their callback codes.
    std::optional<intptr_t> Ask(TCallbackParm code, const TCmdMsg* rec = nullptr) {
        if (!manager) return std::nullopt;
        cbs.push_back(code);
        if (rec) lastWPar = rec->wPar, lastLPar = rec->lPar;
        return 0;
    }
    bool HideList() override { return Ask(cpShow).has_value(); }
    std::optional<intptr_t> ShowPopup(const TCmdMsg& m) override { return Ask(cpShowPopup, &m); }
    TDbSession session;
    TMemEditCtrl editor{L"select 1"};
    TWorkerRuns savedRuns = WorkerRuns();
    Host() {
        WorkerRuns().beginDisplay = [](IWorkerTarget&, bool, bool, bool) { return std::unique_ptr<TTableShow>(); };
    }
    ~Host() override { WorkerRuns() = savedRuns; }
    TEditCtrl* Editor() override { return &editor; }
    TDbSession* Session() override { return manager ? &session : nullptr; }
    bool EnsureConnected(bool) override {
        Ask(cpSynCheck);
        return false;
    }
    HWND Wnd() override { return nullptr; }
    int RunFlags() override { return 0; }
    std::wstring BatchDelim() override { return {}; }
    TEditManager* CloneEdit() override { return nullptr; }
    int DbType() override { return 0; }
    void* Trm() override { return this; }
    bool JobRange(int, int&, bool&, std::wstring*) override { return false; }
    void JobStarting(bool) override {}
    void PreviewTimer(bool) override {}
    void CheckStarts(bool) override {}
    TExecMsgArr& CheckMarks() override { return marks; }
    void CheckEnds(bool, const TExecMsgArr&) override {}
    void AddExecItem(bool) override { Note(L"history"); }
    void SetAutoCheckOff(bool) override {}
    void RestartIdleCount() override {}
    void ShowIndicatorBar(bool) override {}
    void RefreshIndicatorBar() override {}
    TExecMsgArr marks;
    std::optional<intptr_t> Connect(bool stopCheck) override {
        Note(stopCheck ? L"connect:stopcheck" : L"connect");
        return Ask(cpConnect);
    }
    bool suspendedAlone = false;
    bool ResumeThisTarget() override { return std::exchange(suspendedAlone, false); }
    void ToggleAllSuspended() override { Note(L"suspend:all"); }
    bool CacheClear() override { return Ask(cpCacheClear).has_value(); }
    bool HiLiBrackets(const TCmdMsg& m) override { return Ask(cpHiLiBrackets, &m).has_value(); }
    void PostConnChanged() override {}
    TAssistManager* CompletionManager() override { return nullptr; }
    TAssistTarget* CompletionTarget() override { return nullptr; }
    bool CustomMenu(int i, int& mType, std::wstring& name, std::wstring&) override {
        if (i >= int(custom.size())) return false;
        mType = custom[size_t(i)].first, name = custom[size_t(i)].second;
        return true;
    }
    int FindSnippet(const std::wstring& c) override { return c == L"kept" ? 1 : -1; }
    // Formatting and snippets are there; the other services are not.
    std::optional<intptr_t> Feature(const wchar_t* name, uint32_t cmd) {
        Note(std::wstring(L"feature:") + name + L":" + std::to_wstring(cmd));
        return 7;
    }
    intptr_t Format(uint32_t cmd, intptr_t) override { return *Feature(L"formatting", cmd); }
    bool SelectFormatStyle(int) override { return false; }
    intptr_t Snippets(uint32_t cmd, intptr_t) override { return *Feature(L"snippets", cmd); }
    void Missing(uint32_t cmd, const std::wstring& what) override {
        Note(L"missing:" + std::to_wstring(cmd & 0xFFFF) + L":" + what);
    }
};

} // namespace

TEST(CmdDispatch, NothingToDoWithoutText) {
    Host h;
    h.emptyText = true;
    TCmdDispatcher d(h);
    EXPECT_EQ(d.DoCmd(60922, 0), 0);
    EXPECT_EQ(h.log,
              (std::vector<std::wstring>{L"warn:Nothing to do. Please enter or select some SQL code and try again."}));
    EXPECT_TRUE(h.cbs.empty());
}

TEST(CmdDispatch, DisabledCommandsAndUnknownIdsDoNothing) {
    Host h;
    TCmdDispatcher d(h);
    h.state = 3;
    EXPECT_EQ(d.DoCmd(60936, 0), 0);
    EXPECT_TRUE(h.log.empty());
    h.state = 0;
    EXPECT_EQ(d.DoCmd(61090, 0), 0);
    EXPECT_TRUE(h.log.empty()); // and the menus are left alone
}

TEST(CmdDispatch, ShowAssistancePassesTheTriggerKey) {
    Host h;
    TCmdDispatcher d(h);
    d.DoCmd(60894, 0);
    EXPECT_EQ(h.cbs.back(), cpShowPopup);
    EXPECT_EQ(h.lastWPar, 44u);
    d.DoCmd(60894, 46);
    EXPECT_EQ(h.lastWPar, 46u);
    EXPECT_EQ(h.log.front(), L"idle");
}

TEST(CmdDispatch, SharedPreparationsRunBeforeTheCommand) {
    Host h;
    TCmdDispatcher d(h);
    EXPECT_EQ(d.DoCmd(60915, 0), 7);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"idle", L"synarr", L"brack", L"feature:formatting:60915"}));
    h.log.clear();
    d.DoCmd(60922, 0);
    EXPECT_EQ(h.log.front(), L"stopcheck");
    EXPECT_EQ(h.cbs, (std::vector<TCallbackParm>{cpShow, cpSynCheck})); // the list hidden, then the check
}

TEST(CmdDispatch, PanePinsAndStatistics) {
    Host h;
    TCmdDispatcher d(h);
    EXPECT_EQ(d.DoCmd(60952 + 3 * 65536u, 0), 0);
    EXPECT_EQ(d.DoCmd(60952 + 3 * 65536u + 1 * 16777216u, 0), 0);
    EXPECT_EQ(d.DoCmd(60952 + 3 * 65536u, 0), 1);
    EXPECT_EQ(d.DoCmd(60952 + 3 * 65536u + 2 * 16777216u, 0), 0);
    EXPECT_EQ(d.DoCmd(60952 + 3 * 65536u, 0), 0);
    h.pref.statist.typedUser = 5, h.pref.statist.totalMin = 9;
    d.DoCmd(60936, 0);
    EXPECT_EQ(h.pref.statist.typedUser, 0);
    EXPECT_EQ(h.pref.statist.totalMin, 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"save", L"menu"}));
}

// Connect stops a running check first; a target suspended alone that resumes connects again
// without stopping anything, and Suspend on any other target suspends them all.
TEST(CmdDispatch, ConnectStopsTheCheckFirstAndAResumedTargetConnectsAgain) {
    Host h;
    TCmdDispatcher d(h);
    EXPECT_EQ(d.DoCmd(cmdConnect, 0), 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"connect:stopcheck", L"menu"}));
    h.log.clear();
    h.suspendedAlone = true;
    d.DoCmd(cmdSuspend, 0);
    d.DoCmd(cmdSuspend, 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"connect", L"menu", L"suspend:all", L"menu"}));
    EXPECT_EQ(h.cbs, (std::vector<TCallbackParm>{cpConnect, cpConnect}));
}

TEST(CmdDispatch, MissingSubsystemIsLoggedAndNothingHappens) {
    Host h;
    TCmdDispatcher d(h);
    EXPECT_EQ(d.DoCmd(61080, 0), 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"missing:61080:database explorer"}));
    h.manager = false;
    h.log.clear();
    d.DoCmd(60894, 0);
    EXPECT_EQ(h.log.back(), L"missing:60894:the completion manager");
}

TEST(CmdDispatch, CustomEntriesAndExecuteStatement) {
    Host h;
    h.custom = {{4, L"deleted"}, {4, L"kept"}, {0, L"none"}};
    TCmdDispatcher d(h);
    d.DoCmd(CmdValue(60998, 0), 0);
    d.DoCmd(CmdValue(60998, 2), 0);
    d.DoCmd(CmdValue(60998, 9), 0);
    EXPECT_TRUE(h.log.empty());
    d.DoCmd(CmdValue(60998, 1), 0);
    EXPECT_EQ(h.log, (std::vector<std::wstring>{L"idle", L"synarr", L"brack",
                                                L"feature:snippets:" + std::to_wstring(60963 + 2 * 65536)}));
    h.log.clear();
    d.DoCmd(61079, 0);
    EXPECT_EQ(h.log.front(), L"select");
    EXPECT_EQ(h.cbs.back(), cpSynCheck);
}

TEST(CmdDispatch, PointerParametersMustBeLive) {
    Host h;
    TCmdDispatcher d(h);
    static const wchar_t sql[] = L"select 1";
    const intptr_t p = reinterpret_cast<intptr_t>(sql);
    const uint64_t rejected = RejectedPtrCount();
    d.DoCmd(60922, p); // a pointer nobody handed out (another process, a stale sender)
    EXPECT_TRUE(h.cbs.empty());
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
    {
        TPtrGrant grant(sql, TPtrKind::CommandArg);
        d.DoCmd(60922, p);
        EXPECT_EQ(h.cbs.back(), cpSynCheck); // the text reaching the run: exec's own tests
    }
    h.cbs.clear();
    d.DoCmd(61049, p);           // granted no more
    EXPECT_EQ(h.log.size(), 1u); // only the preparation of the earlier run
    d.DoCmd(60922, 0);           // no pointer: runs
    EXPECT_EQ(h.cbs.back(), cpSynCheck);
    d.DoCmd(60894, 46); // a key, not a pointer
    EXPECT_EQ(h.lastWPar, 46u);
    // In-process callers grant their own text.
    h.cbs.clear();
    d.ExecuteSQL(L"select 2");
    EXPECT_EQ(h.cbs.back(), cpSynCheck);
}

} // namespace qv
