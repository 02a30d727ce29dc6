// The insert of one table's rows, in one or more blocks: what the table needs switched once
// (SQL Server's identity insert, disabled triggers and constraints) is switched when it begins
// and back when it ends, whatever happens between; the rows offered and inserted are counted
// for the error policy. Internal to the runs of DgRun.cpp and DgTransfer.cpp.
#pragma once
#include "datatools/DgProject.h"

namespace qv {

class TInsertScope {
public:
    TInsertScope(TdgProject& p, TdgTable& t) : p_(p), t_(t) {}
    TInsertScope(const TInsertScope&) = delete;
    TInsertScope& operator=(const TInsertScope&) = delete;
    ~TInsertScope();
    void Begin();
    void End();
    // Inserts td's rows (the table's data when null); a row that fails to convert or to go in
    // counts as failed.
    void Insert(TTableData* td);
    // After the last block: false when the policy ends the run (it is logged).
    bool Finish();
    // Policy 1 or 3 saw a failed row: no further block of this table.
    bool Stopped() const { return stopped; }
    int64_t offered = 0, inserted = 0;
    bool stopped = false;

private:
    TdgProject& p_;
    TdgTable& t_;
    bool identity_ = false, disabled_ = false;
};

} // namespace qv
