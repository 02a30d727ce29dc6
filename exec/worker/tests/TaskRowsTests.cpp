/*
 * Checks how running work is listed and acted upon, without windows or servers: plain records of
 * editors, jobs and tools are turned into rows by BuildTaskRows, and the cell texts, the allowed
 * actions and the way to cancel are then derived from a row alone. A job is tied to its editor or
 * tool by the owner's window value, and through it an editor's job gets its document and
 * connection. Times are passed in as tick counts, so the results do not depend on the clock. Most
 * tests start from the same small set of sources and change it before building the rows.
 */
#include <gtest/gtest.h>

#include "exec/worker/TaskRows.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

// Not zero on purpose of the checks: a Start of 0 counts as unknown and gives an empty duration.
constexpr uint32_t kStart = 1000;

// The rows of two editors (one executing, one idle) and two jobs (one owned by the executing
// editor without its own connection text, one owned by a tool window).
struct Sources {
    // Tests may change these lists after construction; rows already built do not follow, so Build
    // has to be called again.
    std::vector<TTaskEditor> editors;
    std::vector<TTaskJob> jobs;
    Sources() {
        TTaskEditor run;
        run.wnd = 0x100;
        run.state = estExecute;
        run.start = kStart;
        run.docName = L"C:\\work\\orders.sql";
        run.connInfo = L"name=Sales;server=db1;database=shop;username=ann;sessionid=42;dbtype=2";
        run.hasStatus = true;
        run.statusProgress = 30;
        run.statusText = L"Statement 3 of 10";
        // Its state is left at the default, so it gets no row until a test gives it one.
        TTaskEditor idle;
        idle.wnd = 0x200;
        idle.docName = L"idle.sql";
        editors = {run, idle};
        // The third value, 0x100, is the executing editor's window. The empty text at the end
        // makes the row take that editor's connection.
        TTaskJob ownedByEditor{0x5000, 61045, 0x100, L"Import", 2000, 10, L"reading", L""};
        // 0x900 matches no editor, so the job is taken as a tool's. Its progress of -1 means
        // unknown and shows as an empty cell.
        TTaskJob ownedByTool{0x6000, 61052, 0x900, L"Export", 3000, -1, L"", L"server=db2"};
        jobs = {ownedByEditor, ownedByTool};
    }
    // A null tools pointer leaves the tools out altogether.
    TProcList Build(const std::vector<TTaskTool>* tools = nullptr) const {
        return BuildTaskRows(
            editors, jobs,
            [this](uintptr_t w) -> const TTaskEditor* {
                // An owner that is not among the editors gives null, which is how a tool's job is
                // told from an editor's.
                for (const auto& e : editors)
                    if (e.wnd == w) return &e;
                return nullptr;
            },
            tools);
    }
};

} // namespace

TEST(TaskRows, DurationReadsAsSecondsMinutesHoursAndDays) {
    struct Case {
        uint32_t elapsedMs;
        const wchar_t* text;
    };
    // The time is rounded to the nearest second: 400 ms gives nothing and 500 ms gives "1 sec".
    // From a minute on it reads as a clock, with hours and then days added only once they are
    // reached.
    const Case cases[] = {
        {400, L""},
        {500, L"1 sec"},
        {59'000, L"59 sec"},
        {61'000, L"01:01"},
        {(3 * 3600 + 2 * 60 + 5) * 1000u, L"03:02:05"},
        {(86400 - 1) * 1000u, L"23:59:59"},
        // One day exactly shows the day, not a bare clock at zero.
        {86400 * 1000u, L"1 day 00:00:00"},
        {(86400 + 3600) * 1000u, L"1 day 01:00:00"},
        {(2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000u, L"2 days 03:04:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        TProcInfo p;
        p.Start = kStart;
        EXPECT_EQ(p.Duration(kStart + c.elapsedMs), c.text);
    }
    TProcInfo unknown;
    // Start was never set, so there is nothing to count from, whatever the current tick is.
    EXPECT_EQ(unknown.Duration(123456), L"");
    // The tick count wraps after 49.7 days; a job that started before the wrap still counts on.
    TProcInfo wrapped;
    wrapped.Start = 0xFFFFFF00u;
    // Unsigned subtraction carries over the wrap: 0x100 ticks up to it, 0xF00 after it and 10,000
    // more make 14,096 ms, shown as 14 seconds.
    EXPECT_EQ(wrapped.Duration(0x00000F00u + 10'000), L"14 sec");
}

TEST(TaskRows, CellsShowTheConnectionPartsAndTheirFallbacks) {
    TProcInfo p;
    p.Name = L"Executing queries";
    p.Doc = 1;
    p.FileName = L"C:\\work\\a b.sql";
    p.Progress = 0;
    struct Case {
        const wchar_t* connInfo; // nullptr: none given
        int column;
        const wchar_t* text;
    };
    // No connection text at all leaves the cell empty, while a text without a name reads "Unsaved
    // connection". server_sb wins over server when both are given, and the database value NODB
    // shows as nothing.
    const Case cases[] = {
        {nullptr, tcConnection, L""},
        {nullptr, tcServer, L""},
        {L"server=db1", tcConnection, L"Unsaved connection"},
        {L"name=Sales;server=db1", tcConnection, L"Sales"},
        {L"server=db1;server_sb=db1 (15.2)", tcServer, L"db1 (15.2)"},
        {L"server=db1", tcServer, L"db1"},
        {L"database=NODB", tcDatabase, L""},
        {L"database=shop", tcDatabase, L"shop"},
        {L"username=ann;sessionid=42", tcUser, L"ann"},
        {L"username=ann;sessionid=42", tcSessionId, L"42"},
        // A value holding the delimiter comes quoted and stays whole.
        {L"name=\"a;b\";server=db1", tcConnection, L"a;b"},
        {L"name=\"a;b\";server=db1", tcServer, L"db1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.column) + L" " + (c.connInfo ? c.connInfo : L"(none)"));
        TProcInfo r;
        if (c.connInfo) r.SetConnInfo(c.connInfo);
        EXPECT_EQ(TaskCellText(r, c.column, 0), c.text);
    }
    EXPECT_EQ(TaskCellText(p, tcOperation, 0), L"Executing queries");
    EXPECT_EQ(TaskCellText(p, tcDocument, 0), L"a b.sql");
    // 0 is real progress and is shown; only the -1 set next empties the cell.
    EXPECT_EQ(TaskCellText(p, tcProgress, 0), L"0 %");
    p.Progress = -1;
    EXPECT_EQ(TaskCellText(p, tcProgress, 0), L"");
    p.Doc = 0; // a tool's file is not a document
    EXPECT_EQ(TaskCellText(p, tcDocument, 0), L"");
    EXPECT_STREQ(kTaskColumns[tcSessionId].caption, L"Session ID");
    EXPECT_EQ(kTaskColumns[tcSessionId].width, 65);
}

TEST(TaskRows, RowsComeFromEditorsWorkJobsAndToolsInThatOrder) {
    Sources s;
    TTaskTool compare{0x700, 61060, L"Data Compare - project1", L"", L"p1.qdc"};
    // Its window 0x900 owns the export job, so a row of its own would list the same work twice.
    TTaskTool jobOwner{0x900, 61061, L"Export Wizard", L"", L""}; // listed through its job
    // With 0 as its command the tool has no work to list and gets no row.
    TTaskTool silent{0x800, 0, L"Options", L"", L""};
    const std::vector<TTaskTool> tools = {compare, jobOwner, silent};
    const TProcList rows = s.Build(&tools);
    // One executing editor, two jobs and one tool; the idle editor is left out. The ASSERT
    // protects the indexing below.
    ASSERT_EQ(rows.size(), 4u);

    const TProcInfo& ed = *rows[0];
    EXPECT_EQ(ed.ID, 0x100u);
    EXPECT_EQ(ed.Doc, 0x100u);
    EXPECT_EQ(ed.Cmd, cmdExecute);
    EXPECT_EQ(ed.Name, L"Executing queries");
    EXPECT_EQ(ed.Start, kStart);
    EXPECT_EQ(ed.Progress, 30);
    EXPECT_EQ(ed.CurAction, L"Statement 3 of 10");
    EXPECT_EQ(TaskCellText(ed, tcDocument, 0), L"orders.sql");
    EXPECT_EQ(TaskCellText(ed, tcSessionId, 0), L"42");

    const TProcInfo& imp = *rows[1]; // owned by the editor: its document and connection
    EXPECT_EQ(imp.ID, 0x5000u);
    EXPECT_EQ(imp.Doc, 0x100u);
    EXPECT_EQ(imp.ToolWnd, 0u);
    EXPECT_EQ(imp.CurAction, L"reading");
    EXPECT_EQ(imp.Progress, 10);
    // The job came with an empty connection text, so "Sales" can only be the editor's.
    EXPECT_EQ(TaskCellText(imp, tcConnection, 0), L"Sales");

    const TProcInfo& exp = *rows[2]; // owned by a tool window: its own connection text
    EXPECT_EQ(exp.Doc, 0u);
    EXPECT_EQ(exp.ToolWnd, 0x900u);
    EXPECT_EQ(TaskCellText(exp, tcServer, 0), L"db2");
    EXPECT_EQ(TaskCellText(exp, tcConnection, 0), L"Unsaved connection");

    const TProcInfo& tool = *rows[3];
    // The title "Data Compare - project1" is cut before the dash, leaving the tool's name.
    EXPECT_EQ(tool.Name, L"Data Compare");
    EXPECT_EQ(tool.ID, 0x700u);
    EXPECT_EQ(tool.ToolWnd, 0x700u);
    EXPECT_EQ(tool.Progress, -1);
    // An empty connection text is kept as none, so such a row's connection cell is empty and not
    // "Unsaved connection".
    EXPECT_EQ(tool.ConnInfo(), nullptr);

    EXPECT_EQ(s.Build().size(), 3u); // tools only when asked for
}

TEST(TaskRows, EveryBackgroundStateHasItsCommandAndCaption) {
    struct Case {
        TExecState state;
        int32_t cmd;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {estExecute, 60922, L"Executing queries"},     {estSynCheck, 60897, L"Syntax check"},
        {estExecPlan, 60997, L"Query execution plan"}, {estCancel, 61043, L"Canceling active queries"},
        {estDataPreview, 60921, L"Preview Data"},
    };
    // The numbers are written out in the cases, so a changed command constant or caption shows up
    // here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ExecStateTask(c.state).cmd, c.cmd);
        EXPECT_STREQ(ExecStateTask(c.state).caption, c.caption);
    }
    EXPECT_EQ(ExecStateTask(estNone).cmd, 0);
}

// A selection is kept by ID because positions shift between builds: 0x6000 is at index 2 while the
// export runs and gives -1 once it is gone. 0 is no row's ID, so it finds nothing.
TEST(TaskRows, SelectionIsFoundAgainByIdOnlyWhileTheOperationRuns) {
    Sources s;
    TProcList rows = s.Build();
    EXPECT_EQ(FindTaskRow(rows, 0x6000), 2);
    s.jobs.erase(s.jobs.begin() + 1); // the export ended
    rows = s.Build();
    EXPECT_EQ(FindTaskRow(rows, 0x6000), -1);
    EXPECT_EQ(FindTaskRow(rows, 0), -1);
}

TEST(TaskRows, ActionsFollowTheSelectedRow) {
    Sources s;
    const TProcList rows = s.Build();
    struct Case {
        const char* name;
        const TProcInfo* row;
        bool toolAlive;
        TTaskActions expected;
    };
    // The session key is present but its value is empty, which must count as having no session to
    // kill.
    TProcInfo noSession;
    noSession.Doc = 0x100;
    noSession.SetConnInfo(L"name=x;sessionid=");
    // The flags stand for cancel, show document and kill. Cancel needs just a row. Showing needs
    // an editor, or a tool window that is still there. Kill needs a session ID, which the tool's
    // job lacks. The pointers are borrowed from rows, which must outlive the cases.
    const Case cases[] = {
        {"nothing selected", nullptr, true, {false, false, false}},
        {"editor work with a session", rows[0].get(), false, {true, true, true}},
        {"editor's job, session through the editor", rows[1].get(), false, {true, true, true}},
        {"tool's job, tool gone", rows[2].get(), false, {true, false, false}},
        {"tool's job, tool there", rows[2].get(), true, {true, true, false}},
        {"editor row without a session id", &noSession, false, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTaskActions a = TaskActionsFor(c.row, c.toolAlive);
        EXPECT_EQ(a.cancel, c.expected.cancel);
        EXPECT_EQ(a.showDocument, c.expected.showDocument);
        EXPECT_EQ(a.kill, c.expected.kill);
    }
}

TEST(TaskRows, CancelStopsEditorWorkByCommandAndJobsThroughTheProcessList) {
    Sources s;
    // The idle editor now has work, so its row comes second and the two jobs move to indexes 2 and
    // 3.
    s.editors[1].state = estDataPreview;
    const TProcList rows = s.Build();
    ASSERT_EQ(rows.size(), 4u);
    struct Case {
        const char* name;
        const TProcInfo* row;
        TTaskCancel::TKind kind;
        uintptr_t target;
    };
    // Doc stays 0, so there is no editor to send the cancel to. The row's own ID 0x77 must not be
    // used instead: the decision is to do nothing, with target 0.
    TProcInfo orphanCheck; // a check row without its editor
    orphanCheck.Cmd = cmdCheckSyntax;
    orphanCheck.ID = 0x77;
    const Case cases[] = {
        {"execution", rows[0].get(), TTaskCancel::tcEditorCommand, 0x100},
        // A data preview runs on the editor's worker: the editor's cancel stops it.
        {"data preview", rows[1].get(), TTaskCancel::tcEditorCommand, 0x200},
        {"job of an editor", rows[2].get(), TTaskCancel::tcProcessList, 0x5000},
        {"job of a tool", rows[3].get(), TTaskCancel::tcProcessList, 0x6000},
        {"check without an editor", &orphanCheck, TTaskCancel::tcNothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target depends on the kind: the editor's window for an editor command, the job's own
        // ID for the process list. The import job shows the difference, giving 0x5000 and not its
        // editor's 0x100.
        const TTaskCancel d = DecideCancel(*c.row);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.target, c.target);
    }
    EXPECT_EQ(KillQuestion(L"42"), L"Do you really want to kill connection with ID: 42?");
}

} // namespace qv
