// Stored database connections ("conns", which owns them) and connection groups ("connGrs",
// whose kids share the connections list and mark their members in `assoc`).
#pragma once
#include "foundation/prefs/PrefTree.h"
#include "foundation/prefs/PrefTypes.h"

namespace qv {

class TConnectPref : public TPref {
public:
    int32_t FtimeOut1 = 10;
    int32_t FtimeOut2 = 0;
    TDbType dbType = dbOracle;
    TDcType dcType = dcOdbc;
    uint8_t authType = 0;
    bool encrypt = false;
    std::wstring srvName, srvPort, dbName, userName, userPswd, dll, connStr;
    bool auto_ = false; // "auto" in the system's own naming; a keyword here
    bool doValDBT = true;
    std::wstring custVals;
    bool isTemporary = false;
    int32_t hiliColor = 0;
    TAppPlatform appPlatform = pfAny;

    using TPref::TPref;
    int32_t TimeOut1() const { return FtimeOut1; }
    void SetTimeOut1(int32_t v) {
        if (v >= 0) FtimeOut1 = v;
    }
    int32_t TimeOut2() const { return FtimeOut2; }
    void SetTimeOut2(int32_t v) {
        if (v >= 0) FtimeOut2 = v;
    }

    std::wstring DefaultCaption() const override;
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override { return CloneOf<TConnectPref>(p); }

    bool IsEqv(const TConnectPref& c) const;
    bool IsDbName(const std::wstring& name) const;
    bool IsUserName(const std::wstring& name) const;
    // This entry is the connection described: the same kind, client kind and authentication,
    // the server and user ignoring case (the user not compared for operating-system
    // authentication, authType 1, except on Oracle) and the database by the identifier rule.
    bool Describes(int kind, TDcType client, const std::wstring& srv, const std::wstring& db, int auth,
                   const std::wstring& user) const;
    void Assign(const TConnectPref& o);
    // 0 save, 1 rename, 2 add, 3 delete: straight into the stored options. True when saved.
    bool PrefSaveConnect(int oper, const std::wstring& newName = {}) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TConnectPref>(o); }
};

// Stored forms of a password: the per-user protected form where the system has one,
// else the scrambled form; readers accept protected, scrambled and plain values.
std::string EncodeStoredPassword(const std::wstring& pwd);
std::wstring DecodeStoredPassword(const std::string& stored);

class TConnectGrPref : public TPrefGroup {
public:
    bool stopOnError = true, showDialog = true, parallel = false, outScreen = true;
    uint8_t outFile = 1;
    std::wstring outDir;
    std::wstring assoc; // "1" member / "0" not, one per stored connection in list order

    explicit TConnectGrPref(TPref* parent);
    TMyPrefList* Load(const std::wstring& name) override;
    TMyPrefList* Save(const std::wstring& name) override;
    void Merge(TPref* old) override;
    TPref* Clone(TPref* p) const override;
    TPref* AddKid(TPref* kid) override;
    using TPrefGroup::AddKid;
    void DelKid(TPref* kid) override;

    // True for the root's "conns" (the owner of the connections).
    bool IsConnsRoot() const { return parent == nullptr; }
    TConnectPref* FindConn(const std::wstring& caption, int dbType) const;
    // The enabled connection that Describes the one given, searched from the last to the first;
    // nullptr when none.
    TConnectPref* FindDescribing(int kind, TDcType client, const std::wstring& srv, const std::wstring& db, int auth,
                                 const std::wstring& user) const;
    bool GetAssoc(const TPref* pr) const;
    void SetAssoc(const TPref* pr, bool val);
    void SetAutoConn(TConnectPref* conn);
    void ConnMoved(int idxOld, int idxNew);
    TConnectPref* Conn(int i) const { return static_cast<TConnectPref*>(Kid(i)); }

private:
    void ForEachGroup(void (*f)(TConnectGrPref& g, int arg), int arg) const;

protected:
    bool ExchangeContent(TPref& o) override { return ExchangeOf<TConnectGrPref>(o); }
};

} // namespace qv
