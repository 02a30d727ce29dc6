// The .NET add-in's plan forms for plan requests.
#include "exec/plan/win/PlanFetchWin.h"

#include "db/win/AdoNetDBM.h"
#include "exec/plan/PlanFetch.h"

namespace qv {

void InstallPlanFetchWin() {
    PlanAdoNetExecute() = [](TDBManager& dbm, const std::wstring& sql, int descType) {
        // Only a .NET manager has the plan forms; any other manager is asked as usual.
        if (auto* net = dynamic_cast<TAdoNetDBM*>(&dbm)) return net->ExecuteBuf(sql, true, descType);
        return dbm.Execute(sql, true, false);
    };
}

} // namespace qv
