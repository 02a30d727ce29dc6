// The session monitor's query, columns, own session and kills, on the monitor's own session.
#include "explorer/SessionMonitor.h"

#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/Errors.h"

#include <algorithm>

namespace qv {

const TSessionColumnName kSessionColumns[17] = {
    {L"session_id", L"Session ID"},
    {L"status", L"Session status"},
    {L"user_name", L"User name"},
    {L"host", L"Host name"},
    {L"program_name", L"Program name"},
    {L"query_text", L"SQL statement text"},
    {L"db_name", L"Database name"},
    {L"obj_name", L"Object name"},
    {L"percent_complete", L"Percent complete"},
    {L"start_time", L"Start time"},
    {L"time_elapsed", L"Elapsed time"},
    {L"estimated_completion_time", L"ETA"},
    {L"cpu_time", L"CPU time"},
    {L"blocking_session_id", L"Blocking session"},
    {L"wait_type", L"Wait type"},
    {L"time_elapsed_in_seconds", L"Elapsed time[sec]"},
    {L"session_serial", L"Session serial"},
};

TSessionRoles RecognizeSessionColumns(TDescArr& cols) {
    TSessionRoles r;
    for (size_t i = 0; i < cols.size(); ++i) {
        for (size_t k = 0; k < 17; ++k) {
            const auto& c = kSessionColumns[k];
            const bool byQuery = EqualAsciiText(cols[i].colName, c.query);
            if (!byQuery && !EqualAsciiText(cols[i].colName, c.caption)) continue;
            if (byQuery) cols[i].colName = c.caption;
            if (k == 0) r.sessionIdCol = int(i);
            if (k == 13) r.blockSessCol = int(i);
            break;
        }
    }
    return r;
}

int SessionRefreshMs(int choice) {
    switch (choice) {
        case 1:
            return 60000;
        case 2:
            return 300000;
        case 3:
            return 600000;
        default:
            return 0;
    }
}

std::wstring SessionQueryText(const std::wstring& query, int showChoice) {
    std::wstring s = query;
    ReplaceAllStr(s, L"$FILTER_TYPE$", showChoice == 0 ? L"ALL" : L"RUNNING");
    return s;
}

bool IsSessionNumber(const std::wstring& id) {
    size_t i = !id.empty() && id[0] == L'-' ? 1 : 0;
    if (i == id.size() || id.size() - i > 18) return false;
    for (; i < id.size(); ++i)
        if (id[i] < L'0' || id[i] > L'9') return false;
    return true;
}

std::vector<std::wstring> SelectedSessionIds(TBaseTableData& t, const std::vector<int>& rawIds, int idCol,
                                             int selfRawId) {
    std::vector<std::wstring> ids;
    if (idCol < 0 || idCol >= t.ColsCnt()) return ids;
    for (int raw : rawIds) {
        if (raw == selfRawId) continue;
        const int row = t.RowForRawId(raw);
        if (row < 0) continue;
        std::wstring id = t.GetCell(idCol, row);
        if (!id.empty()) ids.push_back(std::move(id));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::wstring KillQuestionText(const std::vector<std::wstring>& ids) {
    std::wstring joined;
    for (const auto& id : ids) joined += (joined.empty() ? L"" : L",") + id;
    return L"Do you really want to kill connection with IDs: " + joined + L"?";
}

std::wstring SessionQueryErrorText(TDbType dbType, const std::wstring& error) {
    if (dbType == dbSqlServer && PosAsciiText(L"Msg 102, Level 15, State 1", error) > 0)
        return L"\"The compatibility level of the current database is less than SQL Server 2008/R2. Switch to a "
               L"different database and then start the Session Monitor, or change the database compatibility "
               L"level of the current database to a higher number.";
    return L"Session monitor query execution error:\r\n" + error;
}

std::unique_ptr<TSessionMonitor> TSessionMonitor::Open(TAssistManager& target, std::wstring& warning,
                                                       std::wstring& error) {
    warning.clear();
    error.clear();
    if (!target.dbm || !target.dbm->connected || !target.pref) return nullptr;
    std::wstring base;
    if (!target.pref->GetQuery(qtSessions, base, false) || TrimStr(base).empty()) {
        warning = L"Session monitor query is not specified for " + target.pref->Caption() + L" assistance.";
        return nullptr;
    }
    if (!target.isVsnDepend) target.SelectVersionQueries();
    std::wstring text;
    if (!target.GetQuery(qtSessions, text) || TrimStr(text).empty()) {
        warning = L"Session monitor query is not available for server " + DbTypeName(target.dbm->dbType) + L" v." +
                  VerToStr(target.dbm->ServerVsn) + L".";
        return nullptr;
    }
    auto clone = target.Clone(true);
    if (!clone || !clone->dbm || !clone->dbm->connected) {
        error = L"Connection failed.";
        return nullptr;
    }
    return std::make_unique<TSessionMonitor>(std::move(clone), text);
}

TSessionMonitor::TSessionMonitor(std::unique_ptr<TAssistManager> clone, std::wstring q)
    : query(std::move(q)), am(std::move(clone)) {}

TSessionMonitor::~TSessionMonitor() = default;

bool TSessionMonitor::RefreshMonitor() {
    FError.clear();
    FErrorImg = 0;
    if (!am || !am->dbm) {
        result.reset();
        FError = L"Connection failed.";
        FErrorImg = 1;
        return false;
    }
    TDBManager& dbm = *am->dbm;
    std::unique_ptr<TTableData> got;
    {
        TDbLock lock(dbm);
        const bool wasQuiet = dbm.noLogStmt;
        dbm.noLogStmt = true;
        try {
            if (ExecuteTemplate(*am, SessionQueryText(query, showType), nullptr, {})) got = FetchResultTable(dbm);
            if (got) {
                roles = RecognizeSessionColumns(got->cols);
                selfSessRow = -1;
                ownSessionId.clear();
                std::wstring idQuery;
                if (roles.sessionIdCol >= 0 && am->GetQuery(qtSessionId, idQuery) && !TrimStr(idQuery).empty()) {
                    dbm.StmtClose(false);
                    ownSessionId = ExecQueryText(dbm, idQuery);
                    for (int r = 0; r < got->RowsCnt() && !ownSessionId.empty(); ++r)
                        if (got->GetCell(roles.sessionIdCol, r) == ownSessionId) {
                            selfSessRow = got->RawIdOfRow(r);
                            break;
                        }
                }
            } else {
                FError = SessionQueryErrorText(dbm.dbType, dbm.lastError);
                FErrorImg = 1;
            }
        } catch (const EAbort&) {
            dbm.StmtClose(false);
            dbm.noLogStmt = wasQuiet;
            throw;
        } catch (const std::exception& e) {
            got.reset();
            FError = SessionQueryErrorText(dbm.dbType, ExceptionText(e));
            FErrorImg = 1;
        }
        dbm.StmtClose(false);
        dbm.noLogStmt = wasQuiet;
    }
    result = std::move(got);
    return result != nullptr;
}

std::vector<std::wstring> TSessionMonitor::Selected(const std::vector<int>& rawIds) const {
    if (!result) return {};
    return SelectedSessionIds(*result, rawIds, roles.sessionIdCol, selfSessRow);
}

bool TSessionMonitor::CanKill(const std::vector<int>& rawIds) const {
    return result && roles.sessionIdCol >= 0 && !Selected(rawIds).empty();
}

bool TSessionMonitor::Kill(const std::vector<std::wstring>& ids, const TSessionMonitorUi& ui) {
    if (ids.empty() || !am || !am->dbm) return false;
    for (const auto& id : ids)
        if (!IsSessionNumber(id)) {
            if (ui.showError)
                ui.showError(L"Failed to kill session " + id + L"\r\nError: the session id is not a number.");
            return false;
        }
    if (!ui.ask || !ui.ask(KillQuestionText(ids))) return false;
    for (const auto& id : ids) {
        if (am->dbm->KillSession(id)) continue;
        std::wstring text = L"Failed to kill session " + id;
        if (!am->dbm->lastError.empty()) text += L"\r\nError: " + am->dbm->lastError;
        if (ui.showError) ui.showError(text);
        return false;
    }
    return true;
}

} // namespace qv
