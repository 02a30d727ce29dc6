// Script runs over a scripted manager: what each run kind sends, the messages it leaves and
// the state messages it posts to its target window.
#include "exec/worker/ScriptRun.h"

#include "db/tests/RecordingDbm.h"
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

TEST(ScriptRun, ExecuteScriptAnswersWhetherEveryStatementSucceeded) {
    TFailingDBM m(dbSqlite);
    TExecMsgArr msgs;
    EXPECT_TRUE(ExecuteScript(L"create table t(a int);\ninsert into t values (1)", m, L";", msgs));
    EXPECT_TRUE(msgs.empty());
    EXPECT_FALSE(ExecuteScript(L"insert into bad values (1);\nselect 1", m, L";", msgs));
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].errLine, 0);
}

} // namespace qv
