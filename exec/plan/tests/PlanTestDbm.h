// A manager whose answers are scripted per statement: it records every statement with the
// canCancel state it ran under, fails the statements a rule picks, and answers one-column
// result sets of text (the form plan texts and XML come in). No server.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/DbUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

class TScriptedPlanDBM : public TDBManager {
public:
    using TResults = std::vector<std::vector<std::wstring>>; // result sets of rows of one cell
    explicit TScriptedPlanDBM(TDbType t, TDcType dc = dcPgLib) : TDBManager(t) {
        dcType = dc;
        connected = true;
    }
    std::vector<std::wstring> ran;
    std::vector<bool> ranCancellable;
    std::function<bool(const std::wstring&)> fails;      // true: the statement fails
    std::function<TResults(const std::wstring&)> answer; // what a statement returns
    std::function<void(const std::wstring&)> thrower;    // may throw from inside the client
    TExecMsgArr pendingMessages;                         // handed out by the next GetExecMessages
    int closes = 0;

    void StmtClose(bool) override {
        ++closes;
        cur_.clear();
    }
    void StmtCancel() override {}
    bool Prepare(const std::wstring& s, bool) override {
        stmt_txt = s;
        return true;
    }
    bool Bind(void*) override { return true; }
    bool Execute() override { return true; }
    bool Execute(const std::wstring& s, bool, bool) override {
        ran.push_back(s);
        ranCancellable.push_back(canCancel);
        stmt_txt = s;
        if (thrower) thrower(s);
        cur_.clear();
        if (fails && fails(s)) {
            lastError = L"failed: " + s;
            return false;
        }
        if (answer) cur_ = answer(s);
        return true;
    }
    bool Define(void*) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        cnt = 0;
        return false;
    }
    bool Describe(const std::wstring&, TDescArr&) override { return false; }
    bool DescribeCols(TDescArr& descArr, int, int descCnt, PExecMsgArr) override {
        descArr.clear();
        if (descCnt < 0 || size_t(descCnt) >= cur_.size()) return false;
        set_ = size_t(descCnt);
        row_ = 0;
        TDescRec d;
        d.colName = L"PLAN";
        d.rawStorage = rsWCHAR;
        descArr.push_back(d);
        return true;
    }
    int FetchRow(TRawData& raw) override {
        if (set_ >= cur_.size() || row_ >= cur_[set_].size()) return 1;
        const std::u16string u = WideToUtf16(cur_[set_][row_++]);
        RawAppendCell(raw, u.data(), int32_t(u.size() * 2));
        return 0;
    }
    void GetExecMessages(TExecMsgArr& errs) override {
        errs.insert(errs.end(), pendingMessages.begin(), pendingMessages.end());
        pendingMessages.clear();
    }
    std::unique_ptr<TDBManager> Clone(bool) override { return nullptr; }

private:
    TResults cur_;
    size_t set_ = 0, row_ = 0;
};

} // namespace qv
