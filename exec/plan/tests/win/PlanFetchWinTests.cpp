// Plan requests through the host's .NET add-in (its stand-in) take the add-in's plan forms.
#include <gtest/gtest.h>

#include "db/win/AdoNetDBM.h"
#include "db/TableData.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/win/PlanFetchWin.h"
#include "foundation/TextCodec.h"
#include "tools/adonetstandin/AdoNetStandIn.h"

namespace qv {
namespace {

// Two plan requests go through one recording add-in, and the form each took is read back from the
// recorded calls.
TEST(PlanFetchWin, TheNetAddinGetsTheXmlFormOrTheRowsForm) {
    TAdoNetStandIn addin;
    addin.AddRef();
    TAdoNetDBM m(dbSqlServer, &addin);
    m.connected = true;
    // The major version sits in the high word: 15 here and 8 further down lead to different forms,
    // recorded as 2 and 4 after the statement.
    m.ServerVsn = 15u << 16;
    InstallPlanFetchWin();
    std::wstring text;
    GetExecutionPlan(text, m, L"select 1", nullptr, nullptr, -1);
    m.ServerVsn = 8u << 16; // SQL Server 2000: the plan as rows
    TTableData td(&m);
    GetExecutionPlan(text, m, L"select 2", &td, nullptr, -1);
    // The installed hook outlives m and addin, so it is emptied here; otherwise later tests in the
    // process would still run through it.
    PlanAdoNetExecute() = nullptr;
    std::vector<std::wstring> exec;
    for (const std::wstring& c : addin.calls)
        if (c.find(L"ExecuteText") != std::wstring::npos) exec.push_back(c);
    std::string all;
    for (const std::wstring& c : addin.calls) all += EncodeUtf8(c) + "\n";
    ASSERT_EQ(exec.size(), 2u) << all;
    EXPECT_NE(exec[0].find(L"select 1|2"), std::wstring::npos) << all;
    EXPECT_NE(exec[1].find(L"select 2|4"), std::wstring::npos) << all;
    EXPECT_FALSE(m.canCancel);
}

} // namespace
} // namespace qv
