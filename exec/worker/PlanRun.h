// The plan of one statement of a plan run, fetched on the worker and shown in the display's
// "Execution Plan" pane. The pane is made on the window thread the first time a statement has a
// plan (cmdCreatePlanView), and every plan is handed to it there (cmdShowPlan) as a record lent
// by cookie: no address and no text pointer travels in a message, and a pane the user closed in
// the meantime takes nothing.
#pragma once
#include <string>

namespace qv {

class TDBManager;
class TTableData;
class TTableShow;

// What cmdShowPlan lends the window thread (TPtrKind::PlanFeed) for the length of the send.
struct TPlanFeed {
    TTableShow* ts = nullptr;
    std::wstring text;        // the plan text or XML, or empty with td
    TTableData* td = nullptr; // the plan rows (kinds that answer with rows), or null
};

// Worker: asks the server for stmt's plan (GetExecutionPlan, with a store for the kinds that
// answer with rows) and shows it. A plan XML that is refused becomes an error message at curLine.
// True when a plan was shown.
bool ShowExecutionPlan(TTableShow& ts, TDBManager& dbm, const std::wstring& stmt, int curLine);

} // namespace qv
