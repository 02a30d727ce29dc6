#include "attach/win/TargetSearch.h"

#include "aids/search/win/SearchForms.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

// The editor's connection first unless it is one of the saved ones (same caption and
// settings), then every saved connection. ctxConn := the editor's connection's value there.
std::vector<TDbTreeConn> SearchConnections(TAssistManager* am, int64_t& ctxConn) {
    std::vector<TDbTreeConn> conns;
    TMultiConnManager* mc = MultiConnManager();
    ctxConn = -1;
    int own = -1;
    if (am && am->connPref) {
        const int i = mc->FindConnection(am->connPref->Caption());
        if (i >= 0 && mc->GetPref(i) && mc->GetPref(i)->IsEqv(*am->connPref)) own = i;
    }
    if (am && own < 0) conns.push_back({am->connPref ? am->connPref->Caption() : L"Current connection", am, -1});
    for (int i = 0; i < mc->GetCount(); ++i) {
        TConnectPref* p = mc->GetPref(i);
        TAssistManager* cam = !p ? nullptr : i == own ? am : mc->GetConn(i);
        if (cam) conns.push_back({p->Caption(), cam, i});
    }
    if (own >= 0) ctxConn = own;
    return conns;
}

} // namespace

bool TargetOpenSearch(TAssistManager* am, uint32_t cmd) {
    int64_t ctxConn = -1;
    std::vector<TDbTreeConn> conns = SearchConnections(am, ctxConn);
    if (cmd == cmdCodeSearch) return ShowCodeSearch(std::move(conns), ctxConn, nullptr) != nullptr;
    return ShowDataSearch(std::move(conns), ctxConn, nullptr) != nullptr;
}

} // namespace qv
