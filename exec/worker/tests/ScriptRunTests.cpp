// Script runs over a scripted manager: what each run kind sends, the messages it leaves and
// the state messages it posts to its target window.
#include "exec/worker/ScriptRun.h"

#include "assist/EditUnit.h"
#include "exec/worker/TableShow.h"
#include "db/tests/RecordingDbm.h"
#include "edit/MemEditCtrl.h"
#include "foundation/PtrRegistry.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/SeamsGuard.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Fails every statement that holds "bad".
class TFailingDBM : public TRecordingDBM {
public:
    using TRecordingDBM::TRecordingDBM;
    bool Execute(const std::wstring& s, bool noLog, bool withInfo) override {
        TRecordingDBM::Execute(s, noLog, withInfo);
        if (s.find(L"bad") == std::wstring::npos) return true;
        lastError = L"error in " + s;
        return false;
    }
};

struct TPosted {
    unsigned msg;
    std::uintptr_t wParam;
};
std::vector<TPosted>* gPosted = nullptr;

HWND FakeWnd() { return reinterpret_cast<HWND>(std::uintptr_t(0x1234)); }

// Records what a check sends; a statement holding "oops" gets a server error on its line 1
// (of the sent text) quoting "oops".
class TCheckDBM : public TRecordingDBM {
public:
    using TRecordingDBM::TRecordingDBM;
    std::vector<std::wstring> checked;
    int SyntaxCheck(const wchar_t* text, int len, TExecMsgArr& errArr) override {
        checked.emplace_back(text, size_t(len));
        const std::wstring& s = checked.back();
        if (s.find(L"oops") != std::wstring::npos) {
            TExecMessage m;
            m.errMsg = L"syntax error at or near \"oops\"";
            m.errLine = int(std::count(s.begin(), s.begin() + std::ptrdiff_t(s.find(L"oops")), L'\n'));
            errArr.push_back(m);
        }
        return 0;
    }
};

std::vector<std::wstring> Texts(const TTableShow& ts) {
    std::vector<std::wstring> r;
    for (const TShowMsg& m : ts.msgs) r.push_back(m.errMsg);
    return r;
}

bool Has(const std::vector<std::wstring>& v, const std::wstring& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

} // namespace

TEST(ScriptRun, SplitOnlyGivesOneNotePerStatementAtItsLine) {
    TRecordingDBM m(dbPostgre);
    TExecMsgArr msgs;
    SplitScript(m, L"", L"select 1;\nselect 2;", msgs);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].errMsg, L"select 1");
    EXPECT_EQ(msgs[0].errLine, 0);
    EXPECT_EQ(msgs[0].errType, 3);
    EXPECT_EQ(msgs[1].errMsg, L"select 2");
    EXPECT_EQ(msgs[1].errLine, 1);
    EXPECT_TRUE(m.ran.empty());
}

TEST(ScriptRun, QuietRunKeepsGoingAndMarksEachFailureAtItsLine) {
    TSeamsGuard guard;
    std::vector<TPosted> posted;
    gPosted = &posted;
    SysSeams().postMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t) {
        gPosted->push_back({msg, w});
        return true;
    };
    TFailingDBM m(dbMySql);
    TExecMsgArr msgs;
    ExecuteSqlText(L"select 1;\nselect bad;\n\nselect 3;\nbad 4", rfQuiet, FakeWnd(), L";", m, msgs, nullptr, nullptr,
                   10);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"select 1", L"select bad", L"select 3", L"bad 4"}));
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].errType, 0);
    EXPECT_EQ(msgs[0].errLine, 11);
    EXPECT_EQ(msgs[0].errMsg, L"error in select bad");
    EXPECT_EQ(msgs[1].errLine, 14);
    // The run's state goes to the window first (executing) and last (none).
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted.front().msg, WM_APP_EXECSTATE);
    EXPECT_EQ(posted.front().wParam, 1u);
    EXPECT_EQ(posted.back().msg, WM_APP_EXECSTATE);
    EXPECT_EQ(posted.back().wParam, 0u);
    gPosted = nullptr;
}

// A DB2 server before version 9 takes no comments in the statements a text run sends, but a
// routine's body keeps its own; a newer server gets them all.
TEST(ScriptRun, TextRunsBlankCommentsOnlyForOldDb2ServersAndOutsideRoutines) {
    const std::wstring script = L"select 1 /* a */ from t@\n-- head\ncreate procedure p() begin -- keep\nend@";
    struct Case {
        uint32_t vsn;
        std::vector<std::wstring> ran;
    };
    const Case cases[] = {
        {0x80002, {L"select 1         from t", L"create procedure p() begin -- keep\nend"}},
        {0xB0005, {L"select 1 /* a */ from t", L"create procedure p() begin -- keep\nend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vsn);
        TRecordingDBM m(dbDB2);
        m.ServerVsn = c.vsn;
        TExecMsgArr msgs;
        ExecuteSqlText(script, rfQuiet, nullptr, L"@", m, msgs, nullptr, nullptr, 0);
        EXPECT_EQ(m.ran, c.ran);
    }
}

TEST(ScriptRun, ExecuteScriptAnswersWhetherEveryStatementSucceeded) {
    TFailingDBM m(dbSqlite);
    TExecMsgArr msgs;
    EXPECT_TRUE(ExecuteScript(L"create table t(a int);\ninsert into t values (1)", m, L";", msgs));
    EXPECT_TRUE(msgs.empty());
    EXPECT_FALSE(ExecuteScript(L"insert into bad values (1);\nselect 1", m, L";", msgs));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].errLine, 0);
}

TEST(ScriptRun, GoRepeatCountRunsTheBatchInALoop) {
    TRecordingDBM m(dbSqlServer);
    m.connected = true;
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    TExecMsgArr msgs;
    ExecuteSqlText(L"select 1\nGO 3\nselect 2", 0, nullptr, L"GO", m, msgs, ts.get(), nullptr, 0);
    ts->ShowResults(true, false);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"select 1", L"select 1", L"select 1", L"select 2"}));
    const auto t = Texts(*ts);
    EXPECT_TRUE(Has(t, L"Executing selected queries... Please wait or close this tab to cancel execution."));
    EXPECT_FALSE(Has(t, L"Scanning for batch delimiters... please wait.")); // not for the T-SQL kinds
    EXPECT_TRUE(Has(t, L"Processing line 1 of 3, 0% complete; Now executing select 1"));
    EXPECT_TRUE(Has(t, L"Processing line 3 of 3, 66% complete; Now executing select 2"));
    const auto loop = std::find(t.begin(), t.end(), L"Beginning execution loop");
    const auto done = std::find(t.begin(), t.end(), L"Batch execution completed 3 times.");
    ASSERT_NE(loop, t.end());
    ASSERT_NE(done, t.end());
    EXPECT_LT(loop, done);
    EXPECT_EQ(t.back(), L"Executed " + std::to_wstring(ts->stmtCnt.load()) + L" statements.");
    // Progress and summary lines are status-bar lines with the percentage or -1.
    for (const TShowMsg& sm : ts->msgs)
        if (sm.errMsg.rfind(L"Processing line 3", 0) == 0) {
            EXPECT_EQ(sm.errLine, 66);
        }
    EXPECT_EQ(ts->msgs.back().iconId, (1 << 16) | 2);
    EXPECT_EQ(ts->msgs.back().errLine, -1);
}

TEST(ScriptRun, ScanningLineOnlyWhereDelimitersAreLookedFor) {
    TRecordingDBM m(dbMySql);
    m.connected = true;
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    TExecMsgArr msgs;
    std::atomic<bool> brk{false};
    ExecuteSqlText(L"use db2;\nselect 1;", 0, FakeWnd(), L";", m, msgs, ts.get(), &brk, 0);
    ts->ShowResults(true, false);
    EXPECT_TRUE(Has(Texts(*ts), L"Scanning for batch delimiters... please wait."));
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"use db2", L"select 1"}));
}

TEST(ScriptRun, CancelledRunNamesTheLastStatementsLine) {
    // The break flag is set while the second statement runs: the third never runs.
    class TBreakingDBM : public TRecordingDBM {
    public:
        using TRecordingDBM::TRecordingDBM;
        std::atomic<bool>* brk = nullptr;
        bool Execute(const std::wstring& s, bool a, bool b) override {
            if (s == L"select 2") *brk = true;
            return TRecordingDBM::Execute(s, a, b);
        }
    } m(dbPostgre);
    m.connected = true;
    std::atomic<bool> brk{false};
    m.brk = &brk;
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    TExecMsgArr msgs;
    ExecuteSqlText(L"select 1;\n\nselect 2;\nselect 3;", 0, nullptr, L";", m, msgs, ts.get(), &brk, 10);
    ts->ShowResults(true, false);
    EXPECT_EQ(m.ran, (std::vector<std::wstring>{L"select 1", L"select 2"}));
    EXPECT_EQ(Texts(*ts).back(), L"Script aborted by user when executing statement at line 13");
    EXPECT_TRUE(ts->isCanceled);
}

TEST(ScriptRun, AStopAskedForBeforeTheRunHolds) {
    TRecordingDBM m(dbPostgre);
    TExecMsgArr msgs;
    std::atomic<bool> brk{true};
    ExecuteSqlText(L"select 1;\nselect 2;", rfQuiet, nullptr, L";", m, msgs, nullptr, &brk, 0);
    EXPECT_TRUE(m.ran.empty());
    EXPECT_TRUE(brk);
}

TEST(ScriptRun, BackgroundCheckSendsWrappersAndWarnsForWhatItCannotCheck) {
    TCheckDBM m(dbPostgre);
    m.connected = true;
    TExecMsgArr msgs;
    std::atomic<bool> brk{false};
    ExecuteSqlText(
        L"select a\n  from oops;\ngrant select on t to u;\n"
        L"create function f() returns int as $$ select 1; $$ language sql;",
        0, nullptr, L";", m, msgs, nullptr, &brk, 20);
    EXPECT_EQ(m.checked, (std::vector<std::wstring>{L"EXPLAIN VERBOSE\nselect a\n  from oops"}));
    EXPECT_TRUE(m.ran.empty()); // a background check never creates the routine
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].errType, 0);
    EXPECT_EQ(msgs[0].errLine, 21); // the sent text's line 2 is the statement's line 1
    EXPECT_EQ(msgs[0].errPos, 7);
    EXPECT_EQ(msgs[0].errLen, 4);
    EXPECT_EQ(msgs[1].errType, 1);
    EXPECT_EQ(msgs[1].errLine, 22);
    EXPECT_EQ(msgs[1].errMsg, L"Syntax check is not supported for \"grant select on t to u...\" command type");
}

TEST(ScriptRun, SlowStatementsGiveOneBalloonPerRun) {
    TSeamsGuard guard;
    static uint32_t now;
    static int balloons;
    now = 0;
    balloons = 0;
    SysSeams().tickCount = [] { return now += 12000; }; // every statement takes 12 s
    SysSeams().findWindow = [](const std::wstring&, const std::wstring&) { return FakeWnd(); };
    SysSeams().sendMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t) -> std::intptr_t {
        if (msg == 0x000C && w == 12) ++balloons;
        return 0;
    };
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    ExecuteSqlText(L"select 1;\nselect 2;\nselect 3;", 0, nullptr, L";", m, msgs, nullptr, nullptr, 0);
    EXPECT_EQ(balloons, 1);
    ExecuteSqlText(L"select 1;", rfNoPerfWarn, nullptr, L";", m, msgs, nullptr, nullptr, 0);
    EXPECT_EQ(balloons, 1);
}

namespace {

// An editor over text whose selection is [sel, selEnd) (both -1: none).
std::unique_ptr<TEditManager> Editor(const std::wstring& text, int sel = -1, int selEnd = -1) {
    auto* ec = new TMemEditCtrl(text);
    if (sel >= 0) {
        TEditPos p;
        p.sLine = ec->GetLineNum(sel);
        p.sPos = sel;
        p.eLine = ec->GetLineNum(selEnd);
        p.ePos = selEnd;
        ec->SetCurSel(&p);
    }
    auto e = std::make_unique<TEditManager>(ec);
    e->dbType = dbMySql;
    return e;
}

} // namespace

TEST(ScriptRun, EditorCheckFindsNotesBindVariablesAndTriggerTables) {
    const std::wstring text =
        L"select 1; -- TODO: fix it\n/* BUG: wrong\n */ select :a, ? from t where x = ?;\n"
        L"insert into s.t values (1);\nupdate oops set a = 1";
    TSeamsGuard guard;
    static std::vector<std::wstring> hints;
    hints.clear();
    SysSeams().sendMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        if (msg != kWmCommand || w != cmdShowTriggerHints) return 0;
        if (auto* req = static_cast<TTriggerHintsReq*>(CookieObject(TCookie(l), TPtrKind::WorkerRecord)))
            for (const TTriggerCheck& c : *req->checks)
                hints.push_back(c.kw + L" " + c.tableName + L" " + std::to_wstring(c.carLine) + L":" +
                                std::to_wstring(c.carCol));
        return 0;
    };
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    auto sel = Editor(text);
    ExecuteEditText(0, FakeWnd(), nullptr, L";", m, msgs, sel.get(), nullptr, nullptr);
    EXPECT_EQ(hints, (std::vector<std::wstring>{L"insert s.t 3:15", L"update oops 4:11"}));
    ASSERT_EQ(m.checked.size(), 4u);
    EXPECT_EQ(m.checked[1], L"select '', ''from t where x =''"); // a "?" takes its blank neighbour
    std::vector<std::pair<int, std::wstring>> notes;
    for (const TExecMessage& e : msgs)
        if (e.errType == 3) notes.emplace_back(e.errLine, e.errMsg);
    EXPECT_EQ(notes, (std::vector<std::pair<int, std::wstring>>{{0, L"fix it"}, {1, L"BUG: wrong"}}));
    const auto err = std::find_if(msgs.begin(), msgs.end(), [](const TExecMessage& e) { return e.errType == 0; });
    ASSERT_NE(err, msgs.end());
    EXPECT_EQ(err->errLine, 4);
    EXPECT_EQ(err->errPos, 7);
}

TEST(ScriptRun, NotesAreCutAfterTheirThirdLineAndBookmarksGoToTheWindow) {
    TSeamsGuard guard;
    static std::vector<std::pair<std::intptr_t, std::intptr_t>> marks;
    marks.clear();
    SysSeams().sendMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t l) -> std::intptr_t {
        if (msg == WM_APP_RESETBOOKMARK) marks.emplace_back(std::intptr_t(w), l);
        return 0;
    };
    const std::wstring text =
        L"select 1;\n/* hack: one\ntwo\nthree\nfour */\n-- [bookmark:7] here\n-- [BOOKMARK]\n"
        L"-- [bookmark:12 no\nselect 2; -- xTODO: not a note";
    TRecordingDBM m(dbMySql);
    TExecMsgArr msgs;
    ExecuteEditText(rfSplitOnly, FakeWnd(), Editor(text).release(), L";", m, msgs, nullptr, nullptr, nullptr);
    std::vector<std::pair<int, std::wstring>> notes;
    for (const TExecMessage& e : msgs)
        if (e.errType == 3 && e.errMsg.rfind(L"select", 0) != 0) notes.emplace_back(e.errLine, e.errMsg);
    EXPECT_EQ(notes, (std::vector<std::pair<int, std::wstring>>{{1, L"HACK: one\ntwo\nthree\n\r..."}}));
    EXPECT_EQ(marks, (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{7, 5}, {-1, 6}}));
}

TEST(ScriptRun, EditorRunReadsTheSelectionAndCountsFromIt) {
    const std::wstring text = L"ignored;\nxx select 1;\nselect oops;\nignored too";
    const int from = int(text.find(L"select 1")), to = int(text.find(L"\nignored too"));
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    ExecuteEditText(0, nullptr, Editor(text, from, to).release(), L";", m, msgs, nullptr, nullptr, nullptr);
    EXPECT_EQ(m.checked, (std::vector<std::wstring>{L"select 1", L"select oops"}));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].errLine, 2);
    EXPECT_EQ(msgs[0].errPos, 7);
}

// More than one read of 10,000 lines: statements cut by a read's end, a string across the
// boundary, and editor lines counted across the dropped text.
TEST(ScriptRun, LongEditorTextsAreReadAndProcessedInPieces) {
    std::wstring text;
    for (int i = 0; i < 25000; ++i) {
        if (i == 9998)
            text += L"select 'a\nb;\nc';\n"; // lines 9998-10000, across the first read's end
        else if (i == 9999 || i == 10000)
            continue;
        else if (i == 15000)
            text += L"select oops;\n";
        else if (i == 20000)
            text += L"select 1, -- TODO: late\n";
        else
            text += L"select " + std::to_wstring(i) + L";\n";
    }
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    ExecuteEditText(rfNoUnusedVars, nullptr, Editor(text).release(), L";", m, msgs, nullptr, nullptr, nullptr);
    ASSERT_EQ(m.checked.size(), 24997u);
    EXPECT_EQ(m.checked[9998], L"select 'a\nb;\nc'");
    EXPECT_EQ(m.checked[20000 - 2], L"select 1, -- TODO: late\nselect 20001");
    std::vector<std::pair<int, int>> found; // line, kind
    for (const TExecMessage& e : msgs) found.emplace_back(e.errLine, e.errType);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{15000, 0}, {20000, 3}}));
}

// A batch delimiter that is never met: nothing runs before the whole text is read, then the
// text is split at ";" once.
TEST(ScriptRun, AFallbackToSemicolonWaitsForTheWholeText) {
    std::wstring text;
    for (int i = 0; i < 12000; ++i) text += L"select " + std::to_wstring(i) + L";\n";
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    ExecuteEditText(rfNoUnusedVars, nullptr, Editor(text).release(), L"GO", m, msgs, nullptr, nullptr, nullptr);
    ASSERT_EQ(m.checked.size(), 12000u);
    EXPECT_EQ(m.checked.back(), L"select 11999");
}

TEST(ScriptRun, WithABreakFlagTheEditorIsReadThroughTheTargetWindow) {
    TSeamsGuard guard;
    static int asked;
    asked = 0;
    // The window thread's side: the line of the live request's adapter.
    SysSeams().sendMessage = [](HWND, unsigned msg, std::uintptr_t w, std::intptr_t) -> std::intptr_t {
        if (msg != WM_GETEDITORTEXT) return 0;
        auto* req = static_cast<TEditorLineReq*>(CookieObject(TCookie(w), TPtrKind::EditorLine));
        if (!req) return 0;
        ++asked;
        TEditPos p{req->adapter->GetLinePos(req->line), req->line, 0, req->line};
        req->adapter->GetLine(&p);
        req->text = req->adapter->GetSelText({req->adapter->GetLinePos(req->line), req->line,
                                              req->adapter->GetLinePos(req->line) + req->adapter->GetLineLen(req->line),
                                              req->line});
        return 2;
    };
    TCheckDBM m(dbMySql);
    m.connected = true;
    TExecMsgArr msgs;
    std::atomic<bool> brk{false};
    ExecuteEditText(rfNoUnusedVars, FakeWnd(), Editor(L"select 1;\nselect\n oops;").release(), L";", m, msgs, nullptr,
                    nullptr, &brk);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(m.checked, (std::vector<std::wstring>{L"select 1", L"select\n oops"}));
    ASSERT_FALSE(msgs.empty());
    EXPECT_EQ(msgs[0].errLine, 2);
    EXPECT_EQ(msgs[0].errPos, 1);
}

} // namespace qv
