// The session monitor without its window: the sessions of the server an editor is connected
// to, listed by the options' session query (qtSessions, the variant for the server's version)
// on a session of its own, with the columns recognised and renamed by a fixed table, the
// monitor's own session found, the selection turned into session ids and those killed after
// confirmation. A session id is killed only when it is a number (TDBManager::KillSession checks
// again); it never reaches SQL as text of the result's choosing.
#pragma once
#include "db/DbKinds.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TBaseTableData;
class TTableData;

struct TSessionColumnName {
    const wchar_t* query;   // the query's column name, compared ignoring case
    const wchar_t* caption; // what the grid calls it
};
extern const TSessionColumnName kSessionColumns[17];

struct TSessionRoles {
    int sessionIdCol = -1, blockSessCol = -1; // -1: none; the last matching column wins
};
// Renames the recognised columns to their captions (a caption already given is kept).
TSessionRoles RecognizeSessionColumns(TDescArr& cols);

// "Auto-refresh:" choices: 0 "Don't refresh", 1 "Every minute", 2 "Every 5 minutes",
// 3 "Every 10 minutes"; 0 ms: no timer.
int SessionRefreshMs(int choice);
// "Show:" 0 "All sessions" answers $FILTER_TYPE$ with "ALL", 1 "Running sessions" "RUNNING".
std::wstring SessionQueryText(const std::wstring& query, int showChoice);

// A session id the monitor kills: digits with an optional leading "-", at most 18 of them.
bool IsSessionNumber(const std::wstring& id);
// The ids of the given raw rows' session-id cells without the monitor's own row, sorted as
// text, without duplicates or empty cells.
std::vector<std::wstring> SelectedSessionIds(TBaseTableData& t, const std::vector<int>& rawIds, int idCol,
                                             int selfRawId);
std::wstring KillQuestionText(const std::vector<std::wstring>& ids);
// The error text that takes the grid's place after a failed query (SQL Server's old
// compatibility level gets its own).
std::wstring SessionQueryErrorText(TDbType dbType, const std::wstring& error);

struct TSessionMonitorUi {
    std::function<bool(const std::wstring& question)> ask; // true: Yes
    std::function<void(const std::wstring& text)> showError;
};

class TSessionMonitor {
public:
    // Checks the target's manager (connecting it as it connects), the query and its variant,
    // then clones the manager onto a session of its own. Null with the warning or error text
    // (error: the clone did not connect) when the monitor cannot open.
    static std::unique_ptr<TSessionMonitor> Open(TAssistManager& target, std::wstring& warning, std::wstring& error);
    explicit TSessionMonitor(std::unique_ptr<TAssistManager> clone, std::wstring query);
    ~TSessionMonitor();
    TSessionMonitor(const TSessionMonitor&) = delete;
    TSessionMonitor& operator=(const TSessionMonitor&) = delete;

    int showType = 0; // the "Show:" choice
    // Runs the query; true when a result came (result, roles and selfSessRow then set), else
    // FError holds the text shown in the grid's place and the result is gone.
    bool RefreshMonitor();
    // Asks, then kills the ids in order through the clone, stopping at the first failure
    // (shown); true when every id was killed. Refuses ids that are not numbers.
    bool Kill(const std::vector<std::wstring>& ids, const TSessionMonitorUi& ui);
    // The ids of the selected raw rows of the current result.
    std::vector<std::wstring> Selected(const std::vector<int>& rawIds) const;
    bool CanKill(const std::vector<int>& rawIds) const;

    std::unique_ptr<TTableData> result;
    TSessionRoles roles;
    int selfSessRow = -1; // raw id of the monitor's own session
    std::wstring ownSessionId;
    std::wstring FError;
    int FErrorImg = 0;
    std::wstring query;
    std::unique_ptr<TAssistManager> am;
};

} // namespace qv
