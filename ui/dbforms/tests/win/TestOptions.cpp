#include "ui/dbforms/tests/win/TestOptions.h"

#include <memory>

#include "foundation/prefs/PrefsRoot.h"

namespace qv {

struct TTestOptions {
    std::unique_ptr<TPrefsRoot> root;
};

TTestOptions* NewTestOptions(const std::wstring& file) {
    auto* o = new TTestOptions;
    o->root = std::make_unique<TPrefsRoot>(file);
    o->root->Save();
    return o;
}

void FreeTestOptions(TTestOptions* o) { delete o; }

TConnectPref* AddTestConn(TTestOptions* o, const TConnRecord& r) {
    auto* c = static_cast<TConnectPref*>(o->root->conns->AddKid());
    WriteConn(*c, r);
    return c;
}

int TestConnCount(TTestOptions* o) { return o->root->conns->Count(); }

std::vector<TConnRecord> StoredConns(const std::wstring& file) {
    TPrefsRoot r(file);
    std::vector<TConnRecord> out;
    if (!r.Load()) return out;
    for (TConnectPref* c : GroupConns(*r.conns)) out.push_back(ReadConn(*c));
    return out;
}

} // namespace qv
