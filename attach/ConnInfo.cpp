// Writing and applying the connection-info string.
#include "attach/ConnInfo.h"

#include <algorithm>
#include <cstdint>

#include "attach/ConnContext.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"

namespace qv {

namespace {

std::wstring IntText(long long v) { return std::to_wstring(v); }

// A decimal integer, or def when the text is not one.
int IntOr(const std::wstring& s, int def) {
    if (s.empty() || s.size() > 10) return def;
    std::size_t i = s[0] == L'-' ? 1 : 0;
    if (i == s.size()) return def;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return def;
        v = v * 10 + (s[i] - L'0');
    }
    if (s[0] == L'-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return def;
    return int(v);
}

template <class T>
T* FindByCaption(TPrefGroup* g, const std::wstring& caption) {
    if (!g || caption.empty()) return nullptr;
    for (int i = 0; i < g->Count(); ++i)
        if (auto* p = dynamic_cast<T*>(g->Kid(i)); p && p->Caption() == caption) return p;
    return nullptr;
}

bool IsDigits(const std::wstring& s) {
    for (wchar_t ch : s)
        if (ch < L'0' || ch > L'9') return false;
    return true;
}

} // namespace

void WriteTargetRules(TConnInfo& out, const TTargetPrefSel& sel) {
    if (sel.rules) out.Add(L"fmt_rules", static_cast<const TPref*>(sel.rules)->Caption());
    if (sel.snips) out.Add(L"snips_rules", static_cast<const TPref*>(sel.snips)->Caption());
    if (sel.rfPrefs) out.Add(L"rf_rules", static_cast<const TPref*>(sel.rfPrefs)->Caption());
    if (sel.sqlRef != 0) out.Add(L"sql_ref", IntText(sel.sqlRef));
}

bool IsUsableLibText(const std::wstring& dll) {
    if (dll.empty()) return true;
    for (wchar_t ch : dll)
        if (ch < 32 || ch == 127) return false;
    const auto eq = dll.find(L'=');
    if (eq == std::wstring::npos) return dll.find(L';') == std::wstring::npos;
    // Only "Driver={name}" (one pair; the name without braces or ";").
    std::wstring key = TrimStr(dll.substr(0, eq));
    std::wstring val = TrimStr(dll.substr(eq + 1));
    if (!EqualAsciiText(key, L"Driver") || val.size() < 2 || val.front() != L'{' || val.back() != L'}') return false;
    const std::wstring name = val.substr(1, val.size() - 2);
    return name.find_first_of(L"{};=") == std::wstring::npos;
}

TSetConnInfoResult SetConnInfo(IConnInfoTarget& trm, const std::wstring& text) {
    TSetConnInfoResult r;
    TConnInfo info = TConnInfo::Parse(text);
    const bool bareCaption = text.find(L'=') == std::wstring::npos && !TrimStr(text).empty();
    if (bareCaption) {
        // A bare caption names a stored connection, of whatever kind: the product's editors
        // are started so ("-c:" on their command line), and a command line never carries a
        // password.
        const std::wstring caption = TrimStr(text);
        TConnectPref* c = nullptr;
        if (TConnectGrPref* conns = trm.Root().conns.get())
            for (int i = 0; i < conns->Count() && !c; ++i)
                if (conns->Conn(i)->enabled && conns->Conn(i)->Caption() == caption) c = conns->Conn(i);
        if (!c) {
            r.error = L"No stored connection is named \"" + caption + L"\".";
            LogWrite(L"SetConnInfo: " + r.error);
            return r;
        }
        info = TConnInfo();
        info.Add(L"dbtype", std::to_wstring(static_cast<int>(c->dbType)));
        info.Add(L"name", caption);
    }
    if (!info.Has(L"dbtype")) return r;
    const std::wstring server = info.Get(L"server"), database = info.Get(L"database");
    const std::wstring name = info.Get(L"name"), user = info.Get(L"username"), port = info.Get(L"srvport");
    const std::wstring dll = info.Get(L"dll");
    if (IsUnsafeConnValue(server) || IsUnsafeConnValue(database) || IsUnsafeConnValue(user) || !IsDigits(port) ||
        !IsUsableLibText(dll) || IsUnsafeConnValue(info.Get(L"custvals"))) {
        r.error = L"The connection info was refused: a value names connection-string keys of its own.";
        LogWrite(L"SetConnInfo: " + r.error);
        return r;
    }
    int k = IntOr(info.Get(L"dbtype"), 0);
    TTargetPref& pref = trm.Pref();
    TPrefsRoot& root = trm.Root();
    TConnectGrPref* conns = root.conns.get();

    TConnectPref* named = nullptr;
    if (server.empty() && !name.empty() && conns) named = conns->FindConn(name, k);

    const bool own = pref.indAssist;
    TTargetPrefSel& sel = trm.Sel();
    if (own) {
        if (pref.lastTrm && pref.lastTrm != trm.Self()) {
            if (TTargetPrefSel* other = trm.SelOf(pref.lastTrm)) other->GetRefs(pref);
            pref.lastTrm = nullptr;
        }
        sel.rules = FindFormatStyle(&root, info.Get(L"fmt_rules"));
        sel.snips = FindByCaption<TSnipsPref>(root.snips.get(), info.Get(L"snips_rules"));
        sel.rfPrefs = FindByCaption<TrfRulesPref>(root.rfRules.get(), info.Get(L"rf_rules"));
        sel.sqlRef = IntOr(info.Get(L"sql_ref"), 0);
    }
    if (named) k = named->dbType;
    if (k != trm.GetdbType())
        trm.SetdbType(k);
    else if (own)
        sel.SetRefs(pref);
    if (own) sel.GetRefs(pref);
    pref.lastTrm = trm.Self();
    pref.dcType =
        named ? named->dcType : static_cast<TDcType>(std::clamp(IntOr(info.Get(L"dctype"), 0), 0, kDcTypeCount - 1));
    r.applied = true;

    // A connection named on a command line gets its manager made (DbSetConn) when the target
    // has none yet.
    if (!trm.HasDbManager() && !(bareCaption && named)) return r;
    if (named) {
        trm.DbSetConn(named);
        // A connection named by the user on the command line is opened at once.
        if (bareCaption) trm.DbConnect();
        r.conn = named;
        return r;
    }
    if (!server.empty() && !trm.IsSsmsHost() && conns) {
        trm.DbDisconnect();
        const int kind = trm.AssistDbType();
        const int authType = IntOr(info.Get(L"authtype"), 0);
        TConnectPref* c = name.empty() ? nullptr : conns->FindConn(name, k);
        if (c && !c->Describes(kind, pref.dcType, server, database, authType, user)) c = nullptr;
        if (!c) c = conns->FindDescribing(kind, pref.dcType, server, database, authType, user);
        if (!c) {
            c = new TConnectPref(conns);
            c->isTemporary = true;
            c->dbType = static_cast<TDbType>(std::clamp(kind, 0, kDbTypeCount - 1));
            c->dcType = pref.dcType;
            c->srvName = server;
            c->dbName = database;
            c->authType = uint8_t(std::clamp(authType, 0, 255));
            if (!(authType == 1 && (kind == dbSqlServer || kind == dbSybASE || kind == dbSybASA))) c->userName = user;
            c->dll = dll;
            c->encrypt = info.Get(L"encrypt") == L"1";
            c->srvPort = port;
            c->userPswd = DecodePwd64(info.Get(L"userpsw"));
            c->SetTimeOut1(IntOr(info.Get(L"timeout1"), c->TimeOut1()));
            c->SetTimeOut2(IntOr(info.Get(L"timeout2"), c->TimeOut2()));
            c->hiliColor = IntOr(info.Get(L"color"), c->hiliColor);
            c->custVals = info.Get(L"custvals");
            conns->AddKid(c);
            r.added = true;
            trm.DbSetConn(c);
        } else {
            trm.DbSetConn(c);
            if (!EqualIdentText(c->dbName, database) && trm.DbConnect()) trm.DbChangeDb(database);
        }
        r.conn = c;
        return r;
    }
    if (server.empty() && !database.empty() && trm.DbInterceptSqlServer()) trm.DbChangeDb(database);
    return r;
}

} // namespace qv
