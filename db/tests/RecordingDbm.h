// A scripted manager and a recorder of the manager's user-interface hooks, for tests that need
// no server.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "db/DbUnit.h"

namespace qv {

// A manager whose statement work is scripted: it records what ran.
class TRecordingDBM : public TDBManager {
public:
    explicit TRecordingDBM(TDbType t, TDcType dc = dcOdbc) : TDBManager(t) { dcType = dc; }
    std::vector<std::wstring> ran;
    bool failExec = false;
    void StmtClose(bool) override {}
    void StmtCancel() override {}
    bool Prepare(const std::wstring& s, bool) override {
        stmt_txt = s;
        return true;
    }
    bool Bind(void*) override { return true; }
    bool Execute() override { return !failExec; }
    bool Execute(const std::wstring& s, bool, bool) override {
        (sink ? *sink : ran).push_back(s);
        stmt_txt = s;
        return !failExec;
    }
    bool Define(void*) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        cnt = 0;
        return false;
    }
    bool Describe(const std::wstring&, TDescArr&) override { return false; }
    bool DescribeCols(TDescArr&, int, int, PExecMsgArr) override { return false; }
    void GetExecMessages(TExecMsgArr&) override {}
    std::unique_ptr<TDBManager> Clone(bool) override {
        auto c = std::make_unique<TRecordingDBM>(dbType, dcType);
        c->connected = true;
        c->sink = &cloneRan;
        ++clones;
        return c;
    }
    std::vector<std::wstring>* sink = nullptr; // a clone records into its parent's cloneRan
    std::vector<std::wstring> cloneRan;
    int clones = 0;
};

struct HookRecorder {
    std::vector<std::wstring> errors, warnings, trays;
    HookRecorder() {
        DbUiHooks().showError = [this](const std::wstring& t, bool) { errors.push_back(t); };
        DbUiHooks().showWarning = [this](const std::wstring& t) { warnings.push_back(t); };
        DbUiHooks().trayNotice = [this](const std::wstring& t, int) { trays.push_back(t); };
    }
    ~HookRecorder() { DbUiHooks() = TDbUiHooks(); }
};

} // namespace qv
