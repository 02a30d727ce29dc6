/*
 * Messages pile up in msgs between ShowBegin and ShowEnd, each Show adding its statement's errors
 * and row counts and raising the shared totals. ShowBegin has to come first, as it empties the
 * queue and lifts an earlier cancel. ShowEnd delivers the queue but leaves it filled.
 */
#include "db/TableShow.h"

#include <chrono>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "foundation/LogUnit.h"

namespace qv {

void TTableShow::ShowBegin(bool clearMsg) {
    clear_ = clearMsg;
    msgs.clear();
    isCanceled = false;
    LastShowSuc = false;
    rowsCnt = 0;
    elapsedMs = 0;
}

void TTableShow::AddMsg(int errLine, const std::wstring& errMsg, int iconId) {
    msgs.push_back(TShowMsg{errLine, errMsg, iconId});
}

bool TTableShow::Show(TDBManager& dbm, const std::wstring& stmt, const std::wstring& tabCapt, int curLine) {
    LastShowSuc = false;
    if (isCanceled) return false;
    TExecMsgArr errs;
    std::vector<int> sets;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = ExecSql(dbm, stmt, true, &errs, [&](std::unique_ptr<TTableData>& t) {
        sets.push_back(t->RowsCnt());
        return false;
    });
    elapsedMs +=
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    bool error = false;
    for (const TExecMessage& m : errs) {
        AddMsg(m.errLine >= 0 ? curLine + m.errLine : curLine, m.errMsg, m.errType);
        error = error || m.errType == 0;
    }
    // A failure that came without a type 0 message still gets one error entry.
    if (!ok && !error) AddMsg(curLine, dbm.lastError.empty() ? L"The statement failed." : dbm.lastError, 0);
    const std::wstring capt = tabCapt.empty() ? std::wstring() : tabCapt + L": ";
    // Runs after a failure too, so sets counted before the error stay in the total.
    for (int n : sets) {
        rowsCnt += n;
        AddMsg(curLine, capt + std::to_wstring(n) + (n == 1 ? L" row fetched." : L" rows fetched."), 2);
    }
    LastShowSuc = ok;
    return ok;
}

void TTableShow::ShowEnd(bool showStatus) {
    if (showStatus)
        AddMsg(-1,
               L"Total rows fetched: " + std::to_wstring(rowsCnt) + L", time: " + std::to_wstring(elapsedMs) + L" ms",
               -1);
    if (toPane && toPane(msgs, clear_)) return;
    for (const TShowMsg& m : msgs) {
        const wchar_t* kind = m.icon == 0 ? L"error" : m.icon == 1 ? L"warning" : L"info";
        // Stored lines are 0-based, so 12 is logged as 13.
        LogWrite(msgPanCapt + L" (" + kind + L")" + (m.line >= 0 ? L" line " + std::to_wstring(m.line + 1) : L"") +
                 L": " + m.text);
    }
}

} // namespace qv
