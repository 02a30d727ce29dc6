// The script runs: set-up, the statement loop over the one scanner's statements, and the end.
#include "exec/worker/ScriptRun.h"

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/sql/ScriptSplit.h"
#include "assist/EditUnit.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/prefs/PrefTypes.h"

#include <algorithm>

namespace qv {

TRunKind RunKindOf(int flags, bool hasDisplay) {
    if (flags & rfSplitOnly) return TRunKind::SplitOnly;
    if (flags & rfQuiet) return TRunKind::Quiet;
    if (hasDisplay) return (flags & rfPlan) ? TRunKind::Plan : TRunKind::Execute;
    return TRunKind::SyntaxCheck;
}

namespace {

void PostToTarget(HWND wnd, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (wnd) SysSeams().postMessage(wnd, msg, wParam, lParam);
}

} // namespace

// The statement loop of one run over buf.
struct TSyntaxCheckRec::TScan {
    TSyntaxCheckRec& r;
    TRunKind kind;

    void ProcessStatement(size_t begin, size_t end, int line) {
        r.curPos = int(begin);
        r.curLine = line;
        r.lastStmtPos = begin;
        r.walkLine_ = 0;
        const std::wstring stmt = r.buf.substr(begin, end - begin);
        r.stmtLines = 1 + int(std::count(stmt.begin(), stmt.end(), L'\n'));
        ++r.stmtCnt_;
        switch (kind) {
            case TRunKind::SplitOnly: {
                TExecMessage m;
                m.errMsg = stmt;
                m.errLine = line;
                m.errType = 3;
                m.errLen = -1;
                r.errArr->push_back(std::move(m));
                break;
            }
            case TRunKind::Quiet: Quiet(stmt, line); break;
            default: break;
        }
    }

    // A quiet execution: the server's other messages are kept at the statement's line; a failure
    // becomes one error message there.
    void Quiet(const std::wstring& stmt, int line) {
        TExecMsgArr msgs;
        r.dbm.lastError.clear();
        const bool ok = ExecSql(r.dbm, stmt, true, &msgs, nullptr);
        for (TExecMessage& m : msgs) {
            if (m.errType == 0 || m.errType == 4) continue; // part of lastError below
            m.errLine += line;
            r.errArr->push_back(std::move(m));
        }
        if (ok && r.dbm.lastError.empty()) return;
        TExecMessage e;
        e.errMsg = r.dbm.lastError.empty() ? std::wstring(L"The statement failed.") : r.dbm.lastError;
        e.errLine = line;
        e.errType = 0;
        r.errArr->push_back(std::move(e));
    }
};

TSyntaxCheckRec::~TSyntaxCheckRec() { delete edit; }

int TSyntaxCheckRec::ExecuteBuf(const std::wstring& text) {
    if (pBreak) pBreak_ = pBreak;
    pBreak_->store(false);
    trigCheck.clear();
    TScan scan{*this, RunKindOf(flags, execTs != nullptr)};
    const TExecState st = scan.kind == TRunKind::Plan          ? estExecPlan
                          : scan.kind == TRunKind::SyntaxCheck ? estSynCheck
                                                               : estExecute;
    PostToTarget(wnd, WM_APP_EXECSTATE, st, 0);
    struct EndState {
        HWND wnd;
        ~EndState() { PostToTarget(wnd, WM_APP_EXECSTATE, estNone, 0); }
    } endState{wnd};
    buf = text;
    totalLines_ = 1 + int(std::count(buf.begin(), buf.end(), L'\n'));
    errArr->clear();
    curLine = firstLine;
    for (const TScriptStmt& s : SplitSqlScript(buf, dbm.dbType, batchDelim)) {
        if (Canceled()) break;
        scan.ProcessStatement(s.begin, s.end, firstLine + s.line);
    }
    return 0;
}

int TSyntaxCheckRec::Execute() { return 0; }

int ExecuteSqlText(const std::wstring& text, int flags, HWND wnd, const std::wstring& batchDelim, TDBManager& dbm,
                   TExecMsgArr& errArr, TTableShow* execTs, std::atomic<bool>* pBreak, int firstLine) {
    TSyntaxCheckRec rec(dbm, errArr);
    rec.flags = flags;
    rec.wnd = wnd;
    rec.batchDelim = batchDelim;
    rec.execTs = execTs;
    rec.pBreak = pBreak;
    rec.firstLine = firstLine;
    return rec.ExecuteBuf(text);
}

int ExecuteEditText(int flags, HWND wnd, TEditManager* edit, const std::wstring& batchDelim, TDBManager& dbm,
                    TExecMsgArr& errArr, TEditManager* selEdit, TTableShow* execTs, std::atomic<bool>* pBreak) {
    TSyntaxCheckRec rec(dbm, errArr);
    rec.flags = flags;
    rec.wnd = wnd;
    rec.edit = edit;
    rec.batchDelim = batchDelim;
    rec.selEdit = selEdit;
    rec.execTs = execTs;
    rec.pBreak = pBreak;
    return rec.Execute();
}

bool ExecuteScript(const std::wstring& text, TDBManager& dbm, const std::wstring& batchDelim, TExecMsgArr& errArr) {
    ExecuteSqlText(text, rfQuiet, nullptr, batchDelim, dbm, errArr, nullptr, nullptr, 0);
    return std::none_of(errArr.begin(), errArr.end(), [](const TExecMessage& m) { return m.errType == 0; });
}

void SplitScript(TDBManager& dbm, const std::wstring& batchDelim, const std::wstring& text, TExecMsgArr& errArr) {
    ExecuteSqlText(text, rfSplitOnly, nullptr, batchDelim, dbm, errArr, nullptr, nullptr, 0);
}

} // namespace qv
