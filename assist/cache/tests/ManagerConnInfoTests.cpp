// The completion manager's part of the connection-info string: the writer's two forms, and
// the names the manager resolves for them from its connection.
#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/ManagerConnInfo.h"
#include "assist/cache/tests/FakeDbm.h"
#include "db/DbConnect.h"
#include "foundation/ConnInfoText.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {

TEST(ManagerConnInfo, FormsKeepTheirKeysAndTheirOrder) {
    TConnectPref c(nullptr);
    c.FCaption = L"prod";
    c.dbType = dbPostgre;
    c.dcType = dcPgLib;
    c.userPswd = L"s3cr;et\"pw";
    c.srvPort = L"5432";
    c.custVals = L"a;b";
    c.hiliColor = 255;
    TConnInfoState st;
    st.dbType = dbPostgre;
    st.dcType = dcPgLib;
    st.connected = true;
    st.name = c.Caption();
    st.pref = &c;
    st.srvName = L"pg1";
    st.dbName = L"app";
    st.userName = L"me";
    st.serverSb = L"pg1 (me)";
    st.sessionId = L"4711";

    TConnInfo full;
    WriteManagerConnInfo(full, st, false, L"other");
    std::vector<std::wstring> keys;
    for (const auto& kv : full.Pairs()) keys.push_back(kv.first);
    const std::vector<std::wstring> want = {L"dbtype",  L"dctype",   L"connected", L"name",     L"userpsw",
                                            L"srvport", L"timeout1", L"timeout2",  L"custvals", L"authtype",
                                            L"encrypt", L"color",    L"server",    L"database", L"username"};
    EXPECT_EQ(keys, want);
    const std::wstring text = full.Text();
    EXPECT_EQ(text.find(L"s3cr"), std::wstring::npos); // never the password in the clear
    const TConnInfo back = TConnInfo::Parse(text);
    EXPECT_EQ(DecodePwd64(back.Get(L"USERPSW")), L"s3cr;et\"pw");
    EXPECT_EQ(back.Get(L"custvals"), L"a;b");
    EXPECT_EQ(back.Get(L"database"), L"other");
    EXPECT_EQ(back.Get(L"missing"), L"");

    TConnInfo disp;
    WriteManagerConnInfo(disp, st, true, L"noDb");
    const TConnInfo d = TConnInfo::Parse(disp.Text());
    EXPECT_FALSE(d.Has(L"userpsw"));
    EXPECT_EQ(d.Get(L"hilicolour"), L"255");
    EXPECT_EQ(d.Get(L"sessionid"), L"4711");
    EXPECT_EQ(d.Get(L"database"), L"app");

    TConnInfo shortForm;
    WriteManagerConnInfo(shortForm, st, false, L"-");
    EXPECT_EQ(shortForm.Text(), L"dbtype=7;dctype=4;connected=1;name=prod");
}

// The manager on a disconnected connection (no session query): what it writes in each form.
TEST(ManagerConnInfo, TheManagerResolvesItsNamesAndQuotesWhatItWrites) {
    struct Case {
        const char* what;
        TDbType dbType;
        TDcType dcType;
        const wchar_t* srv;
        const wchar_t* dll;
        bool stored, temporary, dispOnly;
        const wchar_t* dbn; // nullptr: none given
        const wchar_t* expect;
    };
    const std::wstring pw = EncodePwd64(L"pw");
    const std::wstring fullRest =
        L";srvport=5432;timeout1=10;timeout2=0;custvals=\"a=1;b=2\";authtype=0;encrypt=0;color=0;"
        L"server=pg1;database=app;username=me";
    const Case cases[] = {
        {"a stored connection's custom values keep their ';'", dbPostgre, dcPgLib, L"pg1", L"", true, false, false,
         nullptr, nullptr},
        {"'-' ends after name even without a stored connection", dbPostgre, dcPgLib, L"pg1", L"", false, false, false,
         L"-", L"dbtype=7;dctype=4;connected=0"},
        {"a saved SQLite file shows its caption and, for the status bar, its file name", dbSqlite, dcOdbc,
         L"C:\\data\\shop.db", L"", true, false, true, nullptr,
         L"dbtype=9;dctype=0;connected=0;name=prod;hilicolour=0;server_sb=shop.db;server=prod(C:\\data\\shop.db);"
         L"database=app;username=me"},
        {"a temporary connection shows the bare server", dbPostgre, dcPgLib, L"pg1", L"", true, true, true, L"noDb",
         L"dbtype=7;dctype=4;connected=0;name=prod;hilicolour=0;server_sb=pg1;server=pg1;database=app;username=me"},
        {"an ODBC data source shows its name as the server", dbPostgre, dcOdbc, L"", L"DSN=Sales", false, false, true,
         L"other", L"dbtype=7;dctype=0;connected=0;server_sb=Sales;server=Sales;database=other;username=me"},
        {"a connection of the manager's own carries its fields but no name", dbPostgre, dcPgLib, L"pg1", L"", false,
         false, false, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TAssistPref pref(nullptr);
        TAssistManager am(&pref);
        auto dbm = std::make_unique<TFakeDbm>(k.dbType, k.dcType);
        dbm->connected = false;
        dbm->dbConn.dbType = k.dbType;
        dbm->dbConn.dcType = k.dcType;
        dbm->dbConn.srvName = k.srv;
        dbm->dbConn.dll = k.dll;
        dbm->dbConn.dbName = L"app";
        dbm->dbConn.userName = L"me";
        dbm->dbConn.userPswd = L"pw";
        dbm->dbConn.srvPort = 5432;
        am.dbm = std::move(dbm);
        TConnectPref c(nullptr); // the stored connection the manager's record was made from
        c.FCaption = L"prod";
        c.isTemporary = k.temporary;
        c.dbType = k.dbType;
        c.dcType = k.dcType;
        c.srvName = k.srv;
        c.dbName = L"app";
        c.userName = L"me";
        c.userPswd = L"pw";
        c.srvPort = L"5432";
        c.custVals = L"a=1;b=2";
        if (k.stored) am.connPref = &c;
        const std::wstring info = am.GetConnInfo(k.dispOnly, k.dbn);
        if (k.expect) {
            EXPECT_EQ(EncodeUtf8(info), EncodeUtf8(k.expect));
        } else if (k.stored) {
            EXPECT_EQ(EncodeUtf8(info),
                      EncodeUtf8(L"dbtype=7;dctype=4;connected=0;name=prod;userpsw=" + pw + fullRest));
            EXPECT_EQ(TConnInfo::Parse(info).Get(L"custvals"), L"a=1;b=2");
        } else {
            const TConnInfo back = TConnInfo::Parse(info);
            EXPECT_FALSE(back.Has(L"name")) << EncodeUtf8(info);
            EXPECT_EQ(DecodePwd64(back.Get(L"userpsw")), L"pw");
            EXPECT_EQ(back.Get(L"srvport"), L"5432");
            EXPECT_EQ(back.Get(L"server"), L"pg1");
        }
    }
    TAssistPref pref(nullptr);
    TAssistManager none(&pref);
    EXPECT_EQ(none.GetConnInfo(false, nullptr), L"") << "no database manager, nothing to tell";
}

// A manager whose connection the host's context moved (the host's editor names another server)
// names the stored connection that connection now is, found among the stored ones, not the
// target's own entry it started from; a database switched on the same server keeps the entry.
// The display name of the connection says the same.
TEST(ManagerConnInfo, AConnectionTakenFromTheHostsContextNamesTheStoredOneItMatches) {
    // Connecting records the connection, as the client managers do.
    struct TRecordingDbm : TFakeDbm {
        TRecordingDbm() : TFakeDbm(dbPostgre, dcPgLib) {}
        bool Connect(const TDbConnInfo& conn) override {
            dbConn = conn;
            hasConn = true;
            return TFakeDbm::Connect(conn);
        }
    };
    struct THostTarget : TAssistTarget {
        TConnectPref* own = nullptr;
        std::wstring srv, db;
        int change = 2;
        int notified = 0;
        TAssistManager* mng = nullptr;
        TEditManager* EditMng() override { return nullptr; }
        TAssistManager* AssistMng() override { return mng; }
        void NotifyCtxChanged() override { ++notified; }
        int GetDbContext(TDbConnInfo& conn, bool) override {
            conn.srvName = srv;
            conn.dbName = db;
            return change;
        }
        TConnectPref* AutoConn() override { return own; }
    };
    TPrefsRoot root(L"");
    auto stored = [&](const wchar_t* caption, const wchar_t* srv, const wchar_t* db, bool enabled = true) {
        auto* c = new TConnectPref(root.conns.get());
        c->FCaption = caption;
        c->dbType = dbPostgre;
        c->dcType = dcPgLib;
        c->srvName = srv;
        c->dbName = db;
        c->userName = L"me";
        c->userPswd = std::wstring(caption) + L"-pw";
        c->enabled = enabled;
        root.conns->AddKid(c);
        return c;
    };
    TConnectPref* prod = stored(L"prod", L"pg1", L"app");
    stored(L"reports", L"pg2", L"sales");
    stored(L"reports again", L"pg2", L"sales");
    stored(L"switched off", L"pg4", L"app", false);
    stored(L"other database", L"pg1", L"sales");
    struct Case {
        const char* what;
        int change;
        const wchar_t *srv, *db;
        const wchar_t* name; // nullptr: none
        bool moved;          // the change is told (WM_APP_CONNCHANGED to the target's window)
    };
    const Case cases[] = {
        {"another server that a stored connection describes: the last of them", 2, L"PG2", L"Sales", L"reports again",
         true},
        {"another server that no stored connection describes", 2, L"pg3", L"app", nullptr, true},
        {"a disabled stored connection is not taken", 2, L"pg4", L"app", nullptr, true},
        {"back on the target's own server", 2, L"pg1", L"app", L"prod", false},
        {"the database switched on the target's own server", 1, L"pg1", L"sales", L"prod", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TAssistPref pref(nullptr);
        pref.dbType = dbPostgre;
        pref.root = &root;
        TAssistManager am(&pref);
        auto dbm = std::make_unique<TRecordingDbm>();
        std::wstring err;
        ASSERT_TRUE(ConnInfoFromPref(*prod, dbm->dbConn, err)) << EncodeUtf8(err);
        am.dbm = std::move(dbm);
        am.connPref = prod;
        THostTarget t;
        t.own = prod;
        t.srv = k.srv;
        t.db = k.db;
        t.change = k.change;
        t.mng = &am;
        ASSERT_TRUE(am.DbConnect(&t, false, false, false));
        ASSERT_EQ(am.dbm->dbConn.srvName, k.srv) << "the manager is on the host's connection";
        EXPECT_EQ(t.notified, k.moved ? 1 : 0) << "connected before and after: told only when it moved";
        const TConnInfo full = TConnInfo::Parse(am.GetConnInfo(false, nullptr));
        const std::wstring params = StandaloneEditorParams(am, L"C:\\tmp\\a.sql");
        if (k.name) {
            EXPECT_EQ(full.Get(L"name"), k.name);
            EXPECT_EQ(DecodePwd64(full.Get(L"userpsw")), std::wstring(k.name) + L"-pw");
            EXPECT_EQ(params, L"-c:\"" + std::wstring(k.name) + L"\" \"C:\\tmp\\a.sql\"");
        } else {
            EXPECT_FALSE(full.Has(L"name")) << EncodeUtf8(full.Text());
            EXPECT_EQ(params, L"\"C:\\tmp\\a.sql\"") << "no caption of another server on the command line";
        }
        EXPECT_EQ(full.Get(L"server"), k.srv);
        EXPECT_EQ(full.Get(L"database"), k.db);
        // The name the panes' captions show follows the connection too.
        EXPECT_EQ(am.GetConnName(), k.name ? std::wstring(k.name) + L"(" + k.srv + L")" : std::wstring(k.srv));
        EXPECT_EQ(TConnInfo::Parse(am.GetConnInfo(true, nullptr)).Get(L"server"), am.GetConnName());
        EXPECT_EQ(am.GetConnInfo(false, L"-"),
                  std::wstring(L"dbtype=7;dctype=4;connected=1") + (k.name ? L";name=" + std::wstring(k.name) : L""));
    }
}

} // namespace qv
