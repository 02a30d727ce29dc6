#include "foundation/prefs/ConnectPref.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <algorithm>

namespace qv {

namespace {
// Decoded "userPswd" bytes that begin with this are a per-user protected blob. Scrambled
// values begin with byte 1, and no typed password begins with byte 5.
const std::string kProtectedMark = std::string("\x05", 1) + "QVDP";
} // namespace

std::string EncodeStoredPassword(const std::wstring& pwd) {
    if (pwd.empty()) return {};
    std::string sealed;
    if (PrefsProtectAvailable() && PrefsProtect(PrefUtf8Encode(pwd), sealed)) return kProtectedMark + sealed;
    // UTF-8 before scrambling: the ANSI code page would lose what it cannot hold.
    return ScramblePwd(pwd);
}

std::wstring DecodeStoredPassword(const std::string& stored) {
    if (stored.compare(0, kProtectedMark.size(), kProtectedMark) == 0) {
        std::string plain;
        if (PrefsUnprotect(stored.substr(kProtectedMark.size()), plain)) return PrefUtf8Decode(plain);
        PrefsReport(pmLogWarning, L"A stored password cannot be unprotected for this user; it is left empty.");
        return {};
    }
    return UnscramblePwd(stored);
}

// ---- TConnectPref ----

std::wstring TConnectPref::DefaultCaption() const {
    return srvName + L" (" + DcTypeNames[dcType < kDcTypeCount ? dcType : 0] + L")";
}

TMyPrefList* TConnectPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPref::Load(name);
    if (!l) return l;
    dbType = ReadEnumT(*l, "dbType", kDbTypeCount, dbOracle);
    dcType = ReadEnumT(*l, "dcType", kDcTypeCount, dcOdbc);
    authType = static_cast<uint8_t>(l->GetInt("authType", 0));
    srvName = l->GetHexStr("srvName", L"");
    srvPort = l->GetHexStr("srvPort", L"");
    dbName = l->GetHexStr("dbName", L"");
    userName = l->GetHexStr("userName", L"");
    userPswd = DecodeStoredPassword(l->GetHexStrA("userPswd", ""));
    dll = l->GetHexStr("dll", L"");
    SetTimeOut1(l->GetInt("timeOut1", 10));
    SetTimeOut2(l->GetInt("timeOut2", 0));
    encrypt = l->GetBool("encrypt", false);
    doValDBT = l->GetInt("doValDBT", 1) != 0;
    custVals = l->GetHexStr("custVals", L"");
    hiliColor = l->GetInt("hiliColor", 0);
    appPlatform = ReadEnumT(*l, "appPlatform", 3, pfAny);
    return l;
}

TMyPrefList* TConnectPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPref::Save(name);
    if (!l) return l;
    l->SetInt("dbType", dbType);
    l->SetInt("dcType", dcType);
    l->SetInt("authType", authType);
    l->SetHexStr("srvName", srvName, true);
    l->SetHexStr("srvPort", srvPort, true);
    l->SetHexStr("dbName", dbName, true);
    l->SetHexStr("userName", userName, true);
    // Never the readable coding: the value is binary.
    l->SetHexStrA("userPswd", EncodeStoredPassword(userPswd), false);
    l->SetHexStr("dll", dll, true);
    l->SetInt("timeOut1", FtimeOut1);
    l->SetInt("timeOut2", FtimeOut2);
    l->SetBool("encrypt", encrypt);
    l->SetInt("doValDBT", doValDBT ? 1 : 0);
    l->SetHexStr("custVals", custVals, true);
    l->SetInt("hiliColor", hiliColor);
    l->SetInt("appPlatform", appPlatform);
    return l;
}

void TConnectPref::Merge(TPref* old) {
    TPref::Merge(old);
    auto* o = dynamic_cast<TConnectPref*>(old);
    if (!o) return;
    dbType = o->dbType;
    dcType = o->dcType;
    authType = o->authType;
    srvName = o->srvName;
    srvPort = o->srvPort;
    dbName = o->dbName;
    userName = o->userName;
    userPswd = o->userPswd;
    dll = o->dll;
    SetTimeOut1(o->FtimeOut1);
    SetTimeOut2(o->FtimeOut2);
    encrypt = o->encrypt;
    doValDBT = o->doValDBT;
    custVals = o->custVals;
    hiliColor = o->hiliColor;
    appPlatform = o->appPlatform;
}

bool TConnectPref::IsEqv(const TConnectPref& c) const {
    return dbType == c.dbType && dcType == c.dcType && authType == c.authType && FtimeOut1 == c.FtimeOut1 &&
           FtimeOut2 == c.FtimeOut2 && encrypt == c.encrypt && srvName == c.srvName && srvPort == c.srvPort &&
           dbName == c.dbName && userName == c.userName && userPswd == c.userPswd && dll == c.dll &&
           custVals == c.custVals && hiliColor == c.hiliColor && IsCaptionAuto() == c.IsCaptionAuto();
}

bool TConnectPref::IsDbName(const std::wstring& name) const { return EqualIdentText(dbName, name); }
bool TConnectPref::IsUserName(const std::wstring& name) const { return PrefEqualText(userName, name); }

bool TConnectPref::Describes(int kind, TDcType client, const std::wstring& srv, const std::wstring& db, int auth,
                             const std::wstring& user) const {
    if (dbType != kind || dcType != client || authType != auth || !EqualText(srvName, srv)) return false;
    if (!(auth == 1 && kind != dbOracle) && !EqualText(userName, user)) return false;
    return EqualIdentText(dbName, db);
}

void TConnectPref::Assign(const TConnectPref& o) {
    dbType = o.dbType;
    dcType = o.dcType;
    authType = o.authType;
    encrypt = o.encrypt;
    auto_ = o.auto_;
    doValDBT = o.doValDBT;
    isTemporary = o.isTemporary;
    hiliColor = o.hiliColor;
    FCaption = o.Caption();
    srvName = o.srvName;
    srvPort = o.srvPort;
    dbName = o.dbName;
    userName = o.userName;
    userPswd = o.userPswd;
    dll = o.dll;
    custVals = o.custVals;
    connStr = o.connStr;
}

bool TConnectPref::PrefSaveConnect(int oper, const std::wstring& newName) const {
    if (!root) return false;
    // Read, change and write under the file's save lock: a connection stored by another process
    // between the read and the write would be lost otherwise.
    TPrefsSaveLock lock(root->raw_file);
    std::unique_ptr<TPrefRoot> copy = root->LoadNew();
    auto* conns = dynamic_cast<TConnectGrPref*>(copy->TopGroup(L"conns"));
    if (!conns) return false;
    TConnectPref* found = conns->FindConn(Caption(), dbType);
    switch (oper) {
        case 1:
            if (!found) return false;
            found->FCaption = newName;
            break;
        case 3:
            if (!found) return false;
            found->Delete();
            break;
        case 0:
            if (found) {
                if (found->IsEqv(*this)) return false;
                found->Merge(const_cast<TConnectPref*>(this));
                break;
            }
            [[fallthrough]];
        default:
            conns->AddKid(Clone(conns));
            break;
    }
    return copy->SaveChange();
}

// ---- TConnectGrPref ----

TConnectGrPref::TConnectGrPref(TPref* parent_) : TPrefGroup(parent_, &PrefClassOf<TConnectPref>) {
    if (parent_ && root)
        if (TPrefGroup* conns = root->TopGroup(L"conns")) {
            ShareKids(conns->prefs);
            assoc.assign(static_cast<size_t>(Count()), L'0');
        }
}

TMyPrefList* TConnectGrPref::Load(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Load(name);
    if (!l || IsConnsRoot()) return l;
    stopOnError = l->GetBool("stopOnError", true);
    showDialog = l->GetBool("showDialog", true);
    parallel = l->GetBool("parallel", false);
    outScreen = l->GetBool("outScreen", true);
    outFile = static_cast<uint8_t>(l->GetInt("outFile", 1));
    outDir = l->GetStr("outDir", L"");
    assoc = l->GetStr("assoc", L"");
    if (static_cast<int>(assoc.size()) != Count()) assoc.assign(static_cast<size_t>(Count()), L'0');
    return l;
}

TMyPrefList* TConnectGrPref::Save(const std::wstring& name) {
    TMyPrefList* l = TPrefGroup::Save(name);
    if (!l || IsConnsRoot()) return l;
    l->SetBool("stopOnError", stopOnError);
    l->SetBool("showDialog", showDialog);
    l->SetBool("parallel", parallel);
    l->SetBool("outScreen", outScreen);
    l->SetInt("outFile", outFile);
    l->SetStr("outDir", outDir);
    l->SetStr("assoc", assoc);
    return l;
}

namespace {
// Memberships of `src` (over its own root's connections) carried onto `dst`'s list by
// connection caption: positions differ between two options files.
std::wstring RemapAssoc(const TConnectGrPref& src, const TConnectGrPref& dst) {
    std::wstring out(static_cast<size_t>(dst.Count()), L'0');
    for (int i = 0; i < dst.Count(); ++i) {
        int j = src.FindKidIndex(dst.Kid(i)->Caption());
        if (j >= 0 && j < static_cast<int>(src.assoc.size()) && src.assoc[static_cast<size_t>(j)] == L'1')
            out[static_cast<size_t>(i)] = L'1';
    }
    return out;
}
} // namespace

void TConnectGrPref::Merge(TPref* old) {
    if (IsConnsRoot()) {
        TPrefGroup::Merge(old);
        return;
    }
    auto* o = dynamic_cast<TConnectGrPref*>(old);
    if (!o) return;
    TPref::Merge(old);
    for (int i = 0; i < o->Count(); ++i)
        if (!FindKid(o->Kid(i)->Caption())) AddClone(o->Kid(i));
    if (MergeVersion(old) > 40000) {
        stopOnError = o->stopOnError;
        showDialog = o->showDialog;
        parallel = o->parallel;
        outScreen = o->outScreen;
        outFile = o->outFile;
        outDir = o->outDir;
        assoc = RemapAssoc(*o, *this);
    }
}

TPref* TConnectGrPref::Clone(TPref* p) const {
    if (IsConnsRoot()) return CloneGroup<TConnectGrPref>(p);
    auto* c = new TConnectGrPref(*this);
    c->BindClone(p);
    TPrefGroup* conns = c->root ? c->root->TopGroup(L"conns") : nullptr;
    if (conns) {
        c->ShareKids(conns->prefs);
        c->assoc = (c->root == root) ? assoc : RemapAssoc(*this, *c);
        if (static_cast<int>(c->assoc.size()) != c->Count()) c->assoc.assign(static_cast<size_t>(c->Count()), L'0');
    }
    return c;
}

void TConnectGrPref::ForEachGroup(void (*f)(TConnectGrPref& g, int arg), int arg) const {
    TPrefGroup* grs = root ? root->TopGroup(L"connGrs") : nullptr;
    if (!grs) return;
    for (int i = 0; i < grs->Count(); ++i)
        if (auto* g = dynamic_cast<TConnectGrPref*>(grs->Kid(i))) f(*g, arg);
}

TPref* TConnectGrPref::AddKid(TPref* kid) {
    TPrefGroup::AddKid(kid);
    ForEachGroup([](TConnectGrPref& g, int) { g.assoc += L'0'; }, 0);
    return kid;
}

void TConnectGrPref::DelKid(TPref* kid) {
    int idx = prefs->IndexOf(kid);
    if (idx < 0) return;
    ForEachGroup(
        [](TConnectGrPref& g, int i) {
            if (i < static_cast<int>(g.assoc.size())) g.assoc.erase(static_cast<size_t>(i), 1);
        },
        idx);
    prefs->Extract(kid);
    delete kid;
}

TConnectPref* TConnectGrPref::FindConn(const std::wstring& caption, int dbType) const {
    for (int i = 0; i < Count(); ++i) {
        TConnectPref* c = Conn(i);
        if (c->enabled && c->Caption() == caption && c->dbType == dbType) return c;
    }
    return nullptr;
}

TConnectPref* TConnectGrPref::FindDescribing(int kind, TDcType client, const std::wstring& srv, const std::wstring& db,
                                             int auth, const std::wstring& user) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TConnectPref* c = Conn(i);
        if (c->enabled && c->Describes(kind, client, srv, db, auth, user)) return c;
    }
    return nullptr;
}

bool TConnectGrPref::GetAssoc(const TPref* pr) const {
    int i = prefs->IndexOf(pr);
    return i >= 0 && i < static_cast<int>(assoc.size()) && assoc[static_cast<size_t>(i)] == L'1';
}

void TConnectGrPref::SetAssoc(const TPref* pr, bool val) {
    int i = prefs->IndexOf(pr);
    if (i >= 0 && i < static_cast<int>(assoc.size())) assoc[static_cast<size_t>(i)] = val ? L'1' : L'0';
}

void TConnectGrPref::SetAutoConn(TConnectPref* conn) {
    for (int i = 0; i < Count(); ++i) Conn(i)->auto_ = Conn(i) == conn;
}

void TConnectGrPref::ConnMoved(int idxOld, int idxNew) {
    TPrefGroup* grs = root ? root->TopGroup(L"connGrs") : nullptr;
    if (!grs) return;
    for (int i = 0; i < grs->Count(); ++i) {
        auto* g = dynamic_cast<TConnectGrPref*>(grs->Kid(i));
        if (!g || idxOld < 0 || idxOld >= static_cast<int>(g->assoc.size())) continue;
        wchar_t c = g->assoc[static_cast<size_t>(idxOld)];
        g->assoc.erase(static_cast<size_t>(idxOld), 1);
        size_t to = std::min(static_cast<size_t>(idxNew < 0 ? 0 : idxNew), g->assoc.size());
        g->assoc.insert(to, 1, c);
    }
}

} // namespace qv
