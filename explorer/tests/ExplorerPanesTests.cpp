// The explorer's pane rows through a registry: each command shows its own pane and answers
// whether it shows; a target without the explorer's side names the pane as not available; the
// history is enabled only while the connection's options keep one.
#include "explorer/ExplorerPanes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// Runs the explorer's pane rows through a command registry against fake hosts, with no window. One
// host also implements IExplorerTarget and logs which pane was asked for; the other is a bare
// TCmdHost, so a row run against it ends in Missing. RunRow finds the row and calls its run
// function, whose 1 or 0 is compared with what the pane call answered. The enabled state is
// checked apart from that, through State and without a host.
struct TPaneHost : TCmdHost, IExplorerTarget {
    bool shows = true;
    std::vector<std::wstring> log;
    bool ShowDBExplorer() override {
        log.push_back(L"explorer");
        return shows;
    }
    bool ShowExecHistory() override {
        log.push_back(L"history");
        return shows;
    }
    void Missing(uint32_t, const std::wstring& what) override { log.push_back(L"missing:" + what); }
};
struct TBareHost : TCmdHost {
    std::vector<std::wstring> log;
    void Missing(uint32_t, const std::wstring& what) override { log.push_back(L"missing:" + what); }
};

struct TNoRunner : ICmdRunner {
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}
};

// Built on the first call and then shared by both tests, which just read it.
const TCmdRegistry& Rows() {
    static const TCmdRegistry reg = [] {
        TCmdRegistry r;
        r.Register(ExplorerPaneRows().data(), ExplorerPaneRows().size());
        return r;
    }();
    return reg;
}

// An unknown id fails the expectation and returns -1, which no test expects, instead of reading
// through a null row.
intptr_t RunRow(TCmdHost& h, unsigned id) {
    const TCmdRow* row = Rows().Find(id);
    EXPECT_NE(row, nullptr) << id;
    TNoRunner runner;
    return row ? row->run({h, runner, *row, id, 0}) : -1;
}

} // namespace

TEST(ExplorerPanes, EachCommandShowsItsOwnPaneOrNamesItAsNotAvailable) {
    struct Case {
        unsigned id;
        const wchar_t* pane;
        const wchar_t* missing;
    };
    const Case cases[] = {
        {cmdDatabaseExplorer, L"explorer", L"missing:database explorer"},
        {cmdSqlHistory, L"history", L"missing:SQL history pane"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        TPaneHost h;
        EXPECT_EQ(RunRow(h, k.id), 1);
        h.shows = false;
        EXPECT_EQ(RunRow(h, k.id), 0);
        // The run that answered false is logged too: a pane that does not show is still no missing
        // pane.
        EXPECT_EQ(h.log, (std::vector<std::wstring>{k.pane, k.pane}));
        TBareHost bare;
        EXPECT_EQ(RunRow(bare, k.id), 0);
        EXPECT_EQ(bare.log, (std::vector<std::wstring>{k.missing}));
    }
}

TEST(ExplorerPanes, TheHistoryIsEnabledWhileTheConnectionKeepsOne) {
    TTargetPref pref{nullptr};
    TAssistPref assist{nullptr};
    TCmdStateInput in;
    in.pref = &pref;
    in.hasManager = true;
    in.assist = &assist;
    assist.sqlHistCount = 20;
    EXPECT_EQ(Rows().State(in, cmdSqlHistory, false), csEnabled);
    assist.sqlHistCount = 0;
    EXPECT_EQ(Rows().State(in, cmdSqlHistory, false), csDisabled);
    EXPECT_EQ(Rows().State(in, cmdDatabaseExplorer, false), csEnabled);
    in.suspended = true;
    EXPECT_EQ(Rows().State(in, cmdDatabaseExplorer, false), csDisabled);
    in.suspended = false;
    in.hasManager = false;
    // The count is back at 20, so the missing manager alone disables the history here.
    assist.sqlHistCount = 20;
    EXPECT_EQ(Rows().State(in, cmdSqlHistory, false), csDisabled);
}

} // namespace qv
