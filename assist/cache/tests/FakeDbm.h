// A connection that answers the loading without a server: statements prepare and are
// remembered, binds and defines take, nothing executes and nothing is fetched. Tests derive
// from it what they need to play.
#pragma once
#include "db/DbUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

class TFakeDbm : public TDBManager {
public:
    explicit TFakeDbm(TDbType t, TDcType dc = dcOdbc, uint32_t vsn = 0) : TDBManager(t) {
        dcType = dc;
        connected = true;
        hasConn = true;
        ServerVsn = vsn;
    }
    std::vector<std::wstring> prepared;
    std::vector<std::wstring> catalogTables; // the table named to each catalogue call
    int catalogCalls = 0;
    void StmtClose(bool) override {}
    void StmtCancel() override {}
    bool Prepare(const std::wstring& t, bool) override {
        prepared.push_back(t);
        return true;
    }
    bool Bind(void*) override { return true; }
    bool Execute() override { return false; }
    bool Execute(const std::wstring&, bool, bool) override { return false; }
    bool Define(void*) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        cnt = 0;
        return false;
    }
    bool Describe(const std::wstring&, TDescArr&) override { return false; }
    bool DescribeCols(TDescArr&, int, int, PExecMsgArr) override { return false; }
    void GetExecMessages(TExecMsgArr&) override {}
    bool CatalogQuery(int, const wchar_t*, const wchar_t*, const wchar_t* tbl, const wchar_t*) override {
        ++catalogCalls;
        catalogTables.push_back(tbl ? tbl : L"(null)");
        return true;
    }
    uint32_t GetServerVsn() override { return ServerVsn; }
    std::unique_ptr<TDBManager> Clone(bool) override { return nullptr; }
};

} // namespace qv
