/*
 * Builds a task list from snapshots of editors, jobs and tool forms, and answers what each row
 * shows and allows. BuildTaskRows fills the rows; TaskCellText then turns a row and column into
 * text, with the caller's tick as the clock. FindTaskRow locates a row by its ID, and
 * TaskActionsFor and DecideCancel work from the Doc, ToolWnd, ID and Cmd values set while
 * building. No mutable state is kept here between calls.
 */
#include "exec/worker/TaskRows.h"

#include <cstdio>

#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

std::wstring TwoDigits(uint64_t v) {
    wchar_t b[8];
    std::swprintf(b, 8, L"%02u", static_cast<unsigned>(v % 100));
    return b;
}

// "hh:nn:ss" of a time of day in seconds.
std::wstring TimeOfDay(uint64_t s) {
    // Hours are not wrapped at 24, so the caller passes less than 86400. 3725 gives 1, 62 % 60 = 2
    // and 5, hence "01:02:05".
    return TwoDigits(s / 3600) + L":" + TwoDigits(s / 60 % 60) + L":" + TwoDigits(s % 60);
}

std::wstring FileNamePart(const std::wstring& path) {
    const auto p = path.find_last_of(L"\\/");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

// A tool form's caption names the tool and then, after " - ", what it has open.
std::wstring ToolName(const std::wstring& caption) {
    // Only a hyphen with a space on both sides splits, and the first one wins, so a hyphenated
    // tool name stays whole.
    const auto p = caption.find(L" - ");
    return p == std::wstring::npos ? caption : caption.substr(0, p);
}

} // namespace

const TTaskColumn kTaskColumns[kTaskColumnCount] = {
    {L"Operation", 150},  {L"Duration", 60}, {L"Document", 120}, {L"Progress", 55}, {L"Current Action", 150},
    {L"Connection", 100}, {L"Server", 100},  {L"Database", 100}, {L"User", 100},    {L"Session ID", 65},
};

std::wstring TProcInfo::Duration(uint32_t nowTick) const {
    if (Start == 0) return {};
    // The cast keeps the difference in 32 bits, so a tick counter that wrapped still measures
    // right: start 0xFFFFFF00 and now 0x100 give 512 ms.
    const uint64_t ms = static_cast<uint32_t>(nowTick - Start);
    // Rounds to the nearest second: 499 ms gives 0 and a blank cell, 500 ms gives "1 sec", and
    // 59500 ms already gives "01:00".
    const uint64_t s = (ms + 500) / 1000;
    if (s == 0) return {};
    if (s < 60) return std::to_wstring(s) + L" sec";
    if (s < 3600) return TwoDigits(s / 60) + L":" + TwoDigits(s % 60);
    // A whole day and more shows its days, a single day too: "1 day 00:00:00", never a bare
    // "00:00:00" that reads as no time at all.
    const uint64_t days = s / 86400;
    if (days >= 1) return CountNoun(static_cast<int64_t>(days), L"day") + L" " + TimeOfDay(s % 86400);
    return TimeOfDay(s);
}

void TProcInfo::SetConnInfo(const std::wstring& text) {
    // Allocated on first use, so a null FConnInfo means the row has no connection. A later call
    // replaces the whole content, and no key of the earlier text survives.
    if (!FConnInfo) FConnInfo = std::make_unique<TConnInfo>();
    *FConnInfo = TConnInfo::Parse(text);
}

std::wstring TProcInfo::ConnValue(const std::wstring& key) const { return FConnInfo ? FConnInfo->Get(key) : L""; }

std::wstring TaskCellText(const TProcInfo& row, int column, uint32_t nowTick) {
    switch (column) {
        case tcOperation:
            return row.Name;
        case tcDuration:
            return row.Duration(nowTick);
        case tcDocument:
            // A tool row may carry a file name too, but without a Doc its cell stays blank.
            return row.Doc ? FileNamePart(row.FileName) : L"";
        case tcProgress:
            // Zero is real progress and shows "0 %"; only a negative value leaves the cell blank.
            return row.Progress >= 0 ? std::to_wstring(row.Progress) + L" %" : L"";
        case tcCurAction:
            return row.CurAction;
        default:
            break;
    }
    // The columns below all read the connection. Without this exit a row that has none would be
    // labelled "Unsaved connection", because ConnValue returns an empty string for it.
    if (!row.ConnInfo()) return {};
    switch (column) {
        case tcConnection: {
            const std::wstring name = row.ConnValue(L"name");
            return name.empty() ? L"Unsaved connection" : name;
        }
        case tcServer: {
            const std::wstring sb = row.ConnValue(L"server_sb");
            return sb.empty() ? row.ConnValue(L"server") : sb;
        }
        case tcDatabase: {
            const std::wstring db = row.ConnValue(L"database");
            return EqualAsciiText(db, L"noDb") ? L"" : db;
        }
        case tcUser:
            return row.ConnValue(L"username");
        case tcSessionId:
            return row.ConnValue(L"sessionid");
        default:
            return {};
    }
}

TExecStateTask ExecStateTask(TExecState state) {
    switch (state) {
        case estExecute:
            return {cmdExecute, L"Executing queries"};
        case estSynCheck:
            return {cmdCheckSyntax, L"Syntax check"};
        case estExecPlan:
            return {cmdExecutionPlan, L"Query execution plan"};
        case estCancel:
            return {cmdCancelExecution, L"Canceling active queries"};
        case estDataPreview:
            return {cmdShowData, L"Preview Data"};
        default:
            // Command 0 marks a state with no task; BuildTaskRows skips such editors.
            return {0, L""};
    }
}

TProcList BuildTaskRows(const std::vector<TTaskEditor>& editors, const std::vector<TTaskJob>& jobs,
                        const std::function<const TTaskEditor*(uintptr_t wnd)>& editorOf,
                        const std::vector<TTaskTool>* tools) {
    TProcList rows;
    for (const TTaskEditor& e : editors) {
        const TExecStateTask t = ExecStateTask(e.state);
        if (t.cmd == 0) continue;
        auto r = std::make_unique<TProcInfo>();
        // ID equal to Doc marks the editor's own work, which DecideCancel tests for.
        r->ID = r->Doc = e.wnd;
        r->Cmd = t.cmd;
        r->Name = t.caption;
        r->FileName = e.docName;
        r->Start = e.start;
        if (e.state == estExecute && e.hasStatus) {
            r->Progress = e.statusProgress;
            r->CurAction = e.statusText;
        }
        if (!e.connInfo.empty()) r->SetConnInfo(e.connInfo);
        rows.push_back(std::move(r));
    }
    for (const TTaskJob& j : jobs) {
        auto r = std::make_unique<TProcInfo>();
        r->ID = j.id;
        r->Cmd = j.cmd;
        r->Name = j.name;
        r->Start = j.start;
        r->Progress = j.progress;
        r->CurAction = j.message;
        // Both the lookup function and the owner are optional. An owner that is not found as an
        // editor is kept as ToolWnd instead of Doc.
        const TTaskEditor* ed = editorOf && j.owner ? editorOf(j.owner) : nullptr;
        if (ed) {
            r->Doc = j.owner;
            r->FileName = ed->docName;
        } else {
            r->ToolWnd = j.owner;
        }
        // The job's own connection wins; the owning editor's is only the fallback.
        if (!j.connInfo.empty())
            r->SetConnInfo(j.connInfo);
        else if (ed && !ed->connInfo.empty())
            r->SetConnInfo(ed->connInfo);
        rows.push_back(std::move(r));
    }
    if (tools)
        for (const TTaskTool& t : *tools) {
            if (!t.wnd || t.cmd <= 0) continue;
            bool ownsJob = false;
            // A tool whose job is already listed gets no second row.
            for (const TTaskJob& j : jobs) ownsJob = ownsJob || j.owner == t.wnd;
            if (ownsJob) continue;
            auto r = std::make_unique<TProcInfo>();
            r->ID = r->ToolWnd = t.wnd;
            r->Cmd = t.cmd;
            r->Name = ToolName(t.caption);
            r->FileName = t.fileName;
            if (!t.connInfo.empty()) r->SetConnInfo(t.connInfo);
            rows.push_back(std::move(r));
        }
    return rows;
}

int FindTaskRow(const TProcList& rows, uintptr_t id) {
    // Zero means no row, even if some row's ID is 0.
    if (id == 0) return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->ID == id) return static_cast<int>(i);
    return -1;
}

TTaskActions TaskActionsFor(const TProcInfo* row, bool toolWndAlive) {
    TTaskActions a;
    if (!row) return a;
    a.cancel = true;
    a.showDocument = row->Doc != 0 || (row->ToolWnd != 0 && toolWndAlive);
    // Killing needs an editor row with a known session ID, whereas cancel is offered for every
    // row.
    a.kill = row->Doc != 0 && row->ConnInfo() && !row->ConnValue(L"sessionid").empty();
    return a;
}

TTaskCancel DecideCancel(const TProcInfo& row) {
    // An editor's own background work (its row's id is the editor window) is stopped by the
    // editor's cancel command, whatever the work is: a data preview runs on the same worker as
    // an execution, and no job of the process list stands for it.
    const bool editorWork = row.Doc != 0 && row.ID == row.Doc &&
                            (row.Cmd == cmdExecute || row.Cmd == cmdCheckSyntax || row.Cmd == cmdExecutionPlan ||
                             row.Cmd == cmdShowData || row.Cmd == cmdCancelExecution);
    if (editorWork) return {TTaskCancel::tcEditorCommand, row.Doc};
    // A job with its own ID can still carry one of these commands; it is then cancelled through
    // its editor, or gets the default decision when it has none.
    if (row.Cmd == cmdExecute || row.Cmd == cmdCheckSyntax || row.Cmd == cmdExecutionPlan) {
        if (row.Doc) return {TTaskCancel::tcEditorCommand, row.Doc};
        return {};
    }
    // A data preview job with ID 7 owned by editor 500 ends here: its ID differs from Doc and
    // cmdShowData is not in the second test, so the process list is given 7.
    return {TTaskCancel::tcProcessList, row.ID};
}

std::wstring KillQuestion(const std::wstring& sessionId) {
    return L"Do you really want to kill connection with ID: " + sessionId + L"?";
}

} // namespace qv
