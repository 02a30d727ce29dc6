// Plan requests per database kind and the T-SQL preparation of definitions.
#include "exec/plan/PlanFetch.h"

#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/TableShow.h"

namespace qv {

bool PlanWantsTable(const TDBManager& dbm) {
    switch (dbm.dbType) {
    case dbOracle:
    case dbMySql:
    case dbDB2: return true;
    case dbSqlServer: return IsSqlServer2000(dbm);
    default: return false;
    }
}

TPlanNameQualifier& PlanNameQualifier() {
    static TPlanNameQualifier q;
    return q;
}

void GetExecutionPlan(std::wstring& planText, TDBManager& dbm, const std::wstring& sql, TTableData* td,
                      TTableShow* show, int line) {
    planText.clear();
    (void)dbm;
    (void)sql;
    (void)td;
    (void)show;
    (void)line;
}

bool PrepareTSqlPlanText(std::wstring& sql, TDBManager* dbm) {
    (void)sql;
    (void)dbm;
    return true;
}

} // namespace qv
