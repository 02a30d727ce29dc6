// Catalogue query rewriting per client and the preparation steps that need no server.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/SqliteCatalog.h"
#include "assist/cache/tests/FakeDbm.h"
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefsRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

namespace qv {

namespace {

// Narrows character by character, which is enough for the plain ASCII texts here. The result goes
// only into failure messages and is never compared.
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// Records what the loading asks of a connection; every statement then fails, as a lost server would.
using TRecordingDbm = TFakeDbm;

} // namespace

TEST(CatalogRewrite, BindsPerClientKind) {
    // Three names here are real binds, one of them in small letters. The others are decoys that
    // must survive: one in a line comment, one in a block comment, one in a literal, an unknown
    // name, and a "::" cast whose second colon must not start a bind.
    const std::wstring q =
        L"select 1 from t where s = :SCHEMA_NAME and x = :schema_name -- :OBJECT_NAME\n"
        L"and o = :OBJECT_ID /* :DB_NAME */ and c = ':OBJECT_NAME' and k = :UNKNOWN and y::text = 'a'";
    // first, second and third are the markers expected in place of the three real binds, in the
    // order they stand in the query.
    struct Case {
        TDcType dc;
        TDbType db;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* third;
        size_t binds;
    };
    // The marker follows the client, and for ADO.NET also the database kind: the same client gives
    // "?", ":b0" or "@b0". PostgreSQL counts from $1, the other numbered forms from 0, and OCI
    // keeps the names as written.
    const Case cases[] = {
        {dcPgLib, dbPostgre, L"$1", L"$2", L"$3", 3},
        {dcOdbc, dbSqlServer, L"?", L"?", L"?", 3},
        {dcMySql, dbMySql, L"?", L"?", L"?", 3},
        {dcAdoNet, dbTeradata, L"?", L"?", L"?", 3},
        {dcAdoNet, dbOracle, L":b0", L":b1", L":b2", 3},
        {dcAdoNet, dbSqlServer, L"@b0", L"@b1", L"@b2", 3},
        {dcOci, dbOracle, L":SCHEMA_NAME", L":schema_name", L":OBJECT_ID", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.dc) << "/" << int(c.db));
        TCatalogRewrite r = RewriteCatalogQuery(q, c.dc, c.db);
        EXPECT_EQ(r.text.size(), q.size()); // names are overwritten in place, padded with blanks
        // Searching with the text before the marker ties each one to its place; a bare "?" would
        // be found anywhere.
        EXPECT_NE(r.text.find(std::wstring(L"s = ") + c.first), std::wstring::npos) << N(r.text);
        EXPECT_NE(r.text.find(std::wstring(L"x = ") + c.second), std::wstring::npos) << N(r.text);
        EXPECT_NE(r.text.find(std::wstring(L"o = ") + c.third), std::wstring::npos) << N(r.text);
        EXPECT_NE(r.text.find(L"-- :OBJECT_NAME"), std::wstring::npos);
        EXPECT_NE(r.text.find(L"/* :DB_NAME */"), std::wstring::npos);
        EXPECT_NE(r.text.find(L"':OBJECT_NAME'"), std::wstring::npos);
        EXPECT_NE(r.text.find(L":UNKNOWN"), std::wstring::npos);
        ASSERT_EQ(r.queryMap.size(), c.binds);
        // queryMap lists, in marker order, which value each marker takes. Both spellings of the
        // schema name give 2, and the object gives 1.
        EXPECT_EQ(r.queryMap[0], 2);
        if (c.binds == 3) {
            EXPECT_EQ(r.queryMap[1], 2);
            EXPECT_EQ(r.queryMap[2], 1);
        }
    }
}

TEST(CatalogRewrite, BindsInsideANameOrAnEscapedLiteralStayText) {
    const TCatalogRewrite r = RewriteCatalogQuery(
        L"select \":OBJECT_NAME\" from t where a = E'\\' :DB_NAME' and s = :SCHEMA_NAME", dcPgLib, dbPostgre);
    // The backslash in the E literal escapes the quote after it, so the literal runs on over
    // :DB_NAME and that name stays. :SCHEMA_NAME has 12 characters, so "$1" is followed by ten
    // blanks.
    EXPECT_EQ(r.text, L"select \":OBJECT_NAME\" from t where a = E'\\' :DB_NAME' and s = $1          ");
    EXPECT_EQ(r.queryMap, (std::vector<uint8_t>{2}));
}

TEST(CatalogRewrite, MacrosAreTakenOutAndRecorded) {
    // Unlike binds, macros are cut out and the text gets shorter. $x$ is no known name and stays
    // where it is.
    TCatalogRewrite r = RewriteCatalogQuery(L"select * from $db_name$.sys.objects where n = '$OBJECT_NAME$' and $x$",
                                            dcOdbc, dbSqlServer);
    EXPECT_EQ(r.text, L"select * from .sys.objects where n = '' and $x$");
    ASSERT_EQ(r.queryInsMap.size(), 4u);
    // The map holds pairs of position and value code. 14 is the length of "select * from ", the
    // place where the database name was cut out; its code is 5, and the object name's code is 3.
    EXPECT_EQ(r.queryInsMap[0], 14);
    EXPECT_EQ(r.queryInsMap[1], 5);
    EXPECT_EQ(r.queryInsMap[3], 3);
    EXPECT_TRUE(r.queryMap.empty());
}

namespace {

// One query, three cache levels and a manager with a fake connection. The manager and the objects
// point into this struct's own members, so it must stay where it was built. am is declared after
// what it points to and is therefore destroyed first. dbm only observes the connection that am
// holds.
struct TFixture {
    TAssistPref pref{nullptr};
    TQueryPref q{nullptr};
    std::vector<TCacheRaw> rows = std::vector<TCacheRaw>(3);
    TCacheObject db{}, sch{}, tbl{};
    std::unique_ptr<TAssistManager> am;
    TRecordingDbm* dbm = nullptr;

    // vsn packs a server version with the major number in the high 16 bits. Two of the names are
    // awkward on purpose: "Sales]DB" contains a closing bracket and "o'brien" an apostrophe, so
    // missing escapes show in the prepared text.
    TFixture(TDbType t, TDcType dc, TQueryType qt, const std::wstring& text, uint32_t vsn = 0) {
        std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(TCacheRaw));
        rows[0].SetName(L"Sales]DB");
        rows[1].SetName(L"dbo");
        rows[2].SetName(L"o'brien");
        rows[2].SetTyp("TA");
        db.raw = &rows[0];
        sch.raw = &rows[1];
        tbl.raw = &rows[2];
        pref.dbType = t;
        q.FCaption = L"Q";
        q.queryType = qt;
        q.queryText = text;
        pref.query[qt] = &q;
        am = std::make_unique<TAssistManager>(&pref);
        auto m = std::make_unique<TRecordingDbm>(t, dc, vsn);
        dbm = m.get();
        am->dbm = std::move(m);
    }
    // Levels 1 to 3 are the database, schema and object. Every request points to the same three
    // objects, so a change made through one request can be seen in the fixture.
    TAssistData Request(TQueryType qt) {
        TAssistData ad;
        ad.qType = qt;
        ad.dbType = pref.dbType;
        ad.pobj[1] = &db;
        ad.pobj[2] = &sch;
        ad.pobj[3] = &tbl;
        return ad;
    }
};

} // namespace

TEST(CatalogPrepare, DatabasePrefixMacrosAndQuotedNames) {
    TFixture f(dbSqlServer, dcOdbc, qtColumns,
               L"select name from /*db.*/sys.columns c where object_name(c.object_id) = '$OBJECT_NAME$' and s = "
               L"$SCHEMA_NAME$");
    TAssistData ad = f.Request(qtColumns);
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    ASSERT_EQ(f.dbm->prepared.size(), 1u);
    EXPECT_EQ(f.dbm->prepared[0],
              L"select name from [Sales]]DB].sys.columns c where object_name(c.object_id) = 'o''brien' and s = [dbo]");
    // The options' text stays as written.
    EXPECT_NE(f.q.queryText.find(L"$OBJECT_NAME$"), std::wstring::npos);

    // No database level: the prefix cannot be made and the level is reported empty.
    TAssistData noDb = f.Request(qtColumns);
    noDb.pobj[1] = nullptr;
    EXPECT_FALSE(f.am->CachePrepare(noDb, false));
    TAssistData noObj = f.Request(qtColumns);
    // The query names the object in a macro, so without level 3 there is nothing to put there and
    // the preparation must fail.
    noObj.pobj[3] = nullptr;
    EXPECT_FALSE(f.am->CachePrepare(noObj, false));
}

TEST(CatalogPrepare, AQuoteInACommentOpensNoLiteral) {
    // The value after it is still a quoted name, never the bare text.
    TFixture f(dbSqlServer, dcOdbc, qtColumns, L"select name -- the schema's columns\nfrom t where s = $SCHEMA_NAME$");
    TAssistData ad = f.Request(qtColumns);
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    ASSERT_EQ(f.dbm->prepared.size(), 1u);
    // The line break ends the comment, so the macro after it stands in plain code and gets
    // brackets. Counting the apostrophe in "schema's" would have put it inside a literal and
    // written dbo without them.
    EXPECT_EQ(f.dbm->prepared[0], L"select name -- the schema's columns\nfrom t where s = [dbo]");
}

TEST(CatalogPrepare, Db2VersionSwitchAndCatalogInterface) {
    struct Case {
        uint32_t vsn;
        const wchar_t* expected;
    };
    const Case cases[] = {{0x80000, L"select a   /* old */ from t"}, {0x90007, L"select a --   old */ from t"}};
    for (const Case& c : cases) {
        TFixture f(dbDB2, dcOdbc, qtObjects, L"select a --/* old */ from t", c.vsn);
        TAssistData ad = f.Request(qtObjects);
        ASSERT_TRUE(f.am->CachePrepare(ad, false));
        EXPECT_EQ(f.dbm->prepared.back(), c.expected);
    }
    TFixture f(dbSqlServer, dcOdbc, qtColumns, L"#USE CATALOG API;");
    TAssistData ad = f.Request(qtColumns);
    EXPECT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_TRUE(ad.isCatalog);
    // This text asks for the client's catalogue functions instead of a statement, so nothing is
    // prepared. The object name goes out as an argument, not as SQL, and its apostrophe is
    // therefore not doubled.
    EXPECT_TRUE(f.dbm->prepared.empty());
    ASSERT_EQ(f.dbm->catalogTables.size(), 1u);
    EXPECT_EQ(f.dbm->catalogTables[0], L"o'brien");
}

TEST(CatalogPrepare, ClientChangeRewritesFromTheOriginalText) {
    TFixture f(dbPostgre, dcOdbc, qtObjects, L"select 1 where a = :SCHEMA_NAME");
    TAssistData ad = f.Request(qtObjects);
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select 1 where a = ?           ");
    // The connection now reports another client. The manager has to notice this and start again
    // from the options' text, because the earlier rewrite holds only "?" and no longer says which
    // name stood there.
    f.dbm->dcType = dcPgLib;
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select 1 where a = $1          ");
    EXPECT_EQ(f.q.queryText, L"select 1 where a = :SCHEMA_NAME");
    // The options' text changed (edited in the options dialog): prepared again from it.
    f.q.queryText = L"select 2 where b = :SCHEMA_NAME";
    // The client is the same as before and only the source text differs, so comparing the client
    // kind alone would bring back the old statement.
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select 2 where b = $1          ");
}

// Saving the options after catalogue loads stores the texts as loaded, never a client's rewrite.
TEST(CatalogPrepare, SavedOptionsKeepTheLoadedText) {
    // The module version is set before any preferences root is created, both for the saving and
    // for the reading back.
    SetPrefsModuleVersion(9, 2, 0);
    // A failed ASSERT leaves the test before the directory is removed. The next run copes with
    // that, as create_directories accepts an existing one.
    const auto dir = std::filesystem::temp_directory_path() / "qv_rewrite_save";
    std::filesystem::create_directories(dir);
    const std::wstring file = (dir / "a.qvs").wstring();
    // The text holds a bind and a macro, so both kinds of rewrite are tried against the stored
    // query.
    const std::wstring text = L"select name from t where s = :SCHEMA_NAME and o = $OBJECT_NAME$";
    {
        TPrefsRoot root(file);
        auto* q = static_cast<TQueryPref*>(root.queries->AddKid());
        q->FCaption = L"Columns";
        q->queryType = qtColumns;
        q->queryText = text;
        auto* pref = static_cast<TAssistPref*>(root.assists->AddKid());
        pref->dbType = dbPostgre;
        pref->query[qtColumns] = q;
        // Two clients use the same query one after the other, so a rewrite left behind by the
        // first would show at the latest when the second has prepared.
        for (TDcType dc : {dcPgLib, dcOdbc}) {
            TAssistManager am(pref);
            am.dbm = std::make_unique<TRecordingDbm>(dbPostgre, dc);
            TCacheRaw rows[4] = {};
            TCacheObject lv[4] = {};
            // Levels start at 1, so entry 0 is only a filler that keeps the names in step with
            // rows, lv and pobj.
            const wchar_t* names[4] = {L"", L"db", L"app", L"orders"};
            TAssistData ad;
            ad.qType = qtColumns;
            for (int i = 1; i < 4; ++i) {
                rows[i].SetName(names[i]);
                lv[i].raw = &rows[i];
                ad.pobj[i] = &lv[i];
            }
            ASSERT_TRUE(am.CachePrepare(ad, false));
            EXPECT_EQ(q->queryText, text);
        }
        ASSERT_TRUE(root.Save());
    }
    // A second root reads the file afresh. The first is gone by now with its block, so the text
    // compared can only come from what was saved.
    TPrefsRoot back(file);
    ASSERT_TRUE(back.Load());
    ASSERT_EQ(back.queries->Count(), 1);
    EXPECT_EQ(static_cast<TQueryPref*>(back.queries->Kid(0))->queryText, text);
    std::filesystem::remove_all(dir);
}

// Worker clones prepare on their own: the options' query they share is only read, and each
// manager keeps the text for its own client.
TEST(CatalogPrepare, ClonesOnThreadsLeaveTheSharedQueryAlone) {
    TFixture f(dbPostgre, dcPgLib, qtObjects, L"select 1 where a = :SCHEMA_NAME and b = :OBJECT_NAME");
    const std::wstring text = f.q.queryText;
    std::vector<std::unique_ptr<TAssistManager>> clones;
    std::vector<TRecordingDbm*> dbms;
    for (int i = 0; i < 4; ++i) {
        clones.push_back(f.am->Clone(true));
        // Odd clones get ODBC and even ones the PostgreSQL library, so clones running side by side
        // need different texts from the one shared query.
        auto m = std::make_unique<TRecordingDbm>(dbPostgre, i % 2 ? dcOdbc : dcPgLib);
        // Kept to read the results later; the connection itself moves into the clone, so this
        // pointer is good only as long as clones lives.
        dbms.push_back(m.get());
        clones.back()->dbm = std::move(m);
    }
    std::vector<std::thread> threads;
    for (auto& c : clones)
        threads.emplace_back([&f, m = c.get()] {
            // The return value is not looked at inside the thread. Exactly 200 statements on each
            // connection, counted after the join, show that every call got through to its own
            // client.
            for (int k = 0; k < 200; ++k) {
                TAssistData ad = f.Request(qtObjects);
                m->CachePrepare(ad, false);
            }
        });
    // The statement lists are filled by the threads without a lock, so they may be read only once
    // all threads have ended.
    for (auto& t : threads) t.join();
    EXPECT_EQ(f.q.queryText, text);
    for (size_t i = 0; i < dbms.size(); ++i) {
        ASSERT_EQ(dbms[i]->prepared.size(), 200u);
        EXPECT_EQ(dbms[i]->prepared.back(), i % 2 ? L"select 1 where a = ?            and b = ?           "
                                                  : L"select 1 where a = $1           and b = $2          ");
    }
    // The manager the clones came from still prepares for its own client, untouched by the ODBC
    // text of its clones.
    TAssistData ad = f.Request(qtObjects);
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select 1 where a = $1           and b = $2          ");
}

TEST(CatalogPrepare, KeysVariantOfTheColumnsQuery) {
    // The keys query is found by its caption, that of the base query followed by " + Keys". The
    // server version here is 15.
    TFixture f(dbPostgre, dcPgLib, qtColumns, L"select plain", 15u << 16);
    TQueryPref keys(nullptr);
    keys.FCaption = L"Q + Keys";
    keys.queryText = L"select with keys";
    std::vector<TQueryPref*> all = {&f.q, &keys};
    // The manager keeps a pointer to the list, so all must outlive its use, and the new contents
    // assigned further down are seen without setting it again.
    f.am->queryList = &all;
    TAssistData ad = f.Request(qtColumns);
    ad.isKeyCols = true;
    ASSERT_TRUE(f.am->CachePrepare(ad, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select with keys");
    // A disabled variant counts as missing, and the request falls back to the plain columns query
    // although isKeyCols is set.
    keys.enabled = false;
    TAssistData ad2 = f.Request(qtColumns);
    ad2.isKeyCols = true;
    ASSERT_TRUE(f.am->CachePrepare(ad2, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select plain");
    // Of several siblings, the one for this server's version.
    keys.enabled = true;
    TQueryPref newer(nullptr), future(nullptr);
    newer.FCaption = future.FCaption = L"Q + Keys";
    newer.queryText = L"select with keys, newer";
    newer.minVer = 9u << 16;
    future.queryText = L"select with keys, future";
    future.minVer = 99u << 16;
    // Version 99 lies above the server's 15 and is out. Of the other two, the variant with minimum
    // 9 beats the one with no minimum set. The answer stands last, so taking the first match would
    // fail.
    all = {&f.q, &future, &keys, &newer};
    TAssistData ad3 = f.Request(qtColumns);
    ad3.isKeyCols = true;
    ASSERT_TRUE(f.am->CachePrepare(ad3, false));
    EXPECT_EQ(f.dbm->prepared.back(), L"select with keys, newer");
}

TEST(CatalogLoad, AFailedLoadLeavesTheLevelToRetry) {
    TFixture f(dbPostgre, dcPgLib, qtColumns, L"select 1");
    TAssistData ad = f.Request(qtColumns);
    // The fake connection fails the statement, so the load must give back what it took: the number
    // of raw arrays is the same afterwards. The table's subId also stays 0, which leaves the level
    // unloaded for the next request.
    size_t raws = f.am->cache->raw.size();
    EXPECT_EQ(f.am->CacheSetData(ad), 0);
    EXPECT_EQ(f.am->cache->raw.size(), raws);
    EXPECT_EQ(f.tbl.subId, 0);
}

TEST(CatalogVersions, GreatestMinimumNotAboveTheServer) {
    TFixture f(dbOracle, dcOci, qtObjects, L"v0", 11u << 16);
    TQueryPref v9(nullptr), v9b(nullptr), v12(nullptr);
    for (auto* p : {&v9, &v9b, &v12}) {
        p->FCaption = L"q";
        p->queryText = L"t";
    }
    f.q.FCaption = L"Q";
    v9.FCaption = v9b.FCaption = v12.FCaption = L"q";
    v9.minVer = 9u << 16;
    v9b.minVer = 9u << 16;
    v12.minVer = 12u << 16;
    // With server 11 the query for 12 is out although it comes before the others. v9 and v9b tie
    // at 9 and the earlier one in the list wins. The captions "Q" and "q" differ in case and still
    // belong together.
    std::vector<TQueryPref*> all = {&f.q, &v12, &v9, &v9b};
    f.am->queryList = &all;
    f.am->SelectVersionQueries();
    EXPECT_TRUE(f.am->isVsnDepend);
    EXPECT_EQ(f.am->queryVsn[qtObjects], &v9);
    v9.enabled = false;
    // The choice is made once and stored in queryVsn, so a change to a query counts only after
    // this call. With v9 disabled the tie goes to v9b. The columns kind has no query at all and
    // stays null.
    f.am->SelectVersionQueries();
    EXPECT_EQ(f.am->queryVsn[qtObjects], &v9b);
    EXPECT_EQ(f.am->queryVsn[qtColumns], nullptr);
}

TEST(SqliteCatalog, StatementsQuoteCatalogueNames) {
    TFixture f(dbSqlite, dcOdbc, qtColumns, L"");
    // These statements reach the connection through Execute, so it is overridden to note the text
    // in prepared and then fail. No result rows are needed to check how the names were written.
    struct TRec : TRecordingDbm {
        using TRecordingDbm::TRecordingDbm;
        bool Execute(const std::wstring& t, bool, bool) override {
            prepared.push_back(t);
            return false;
        }
    };
    auto m = std::make_unique<TRec>(dbSqlite, dcOdbc);
    TRec* rec = m.get();
    // From here on rec is the connection to look at; the one f.dbm points to has been replaced in
    // the manager and is gone.
    f.am->dbm = std::move(m);
    TAssistCache& c = *f.am->cache;
    int r = c.AllocRaw(1, false);
    c.raw[size_t(r)][0].SetName(L"t\"x");
    c.raw[size_t(r)][0].SetTyp("TA");
    // Called straight after the new row was named, with -1 in place of a raw array number, it
    // makes the object for that row. The index it returns is then set as the schema's child array.
    int objs = c.FillObj(-1);
    f.sch.raw->SetName(L"my\"db");
    f.sch.subId = uint16_t(objs);
    TAssistData ad = f.Request(qtColumns);
    // The request now points to the cache's own object instead of the fixture's table. The pointer
    // is taken after FillObj has built the array it leads into.
    ad.pobj[3] = &c.obj[size_t(objs)][0];
    f.am->CacheSetData(ad);
    ASSERT_FALSE(rec->prepared.empty());
    // Both names are written as identifiers in double quotes, so a double quote inside is doubled:
    // my"db becomes "my""db".
    EXPECT_EQ(rec->prepared[0], L"PRAGMA \"my\"\"db\".table_info(\"t\"\"x\")");

    // Emptied so that the loop below sees only the statements of the call that follows.
    rec->prepared.clear();
    f.am->LoadTableObjects(ad);
    bool sawMaster = false;
    // One match among all statements is enough, whatever its order. The table name is a literal
    // here, so its double quote stays single, while the schema is still an identifier and has it
    // doubled.
    for (auto& s : rec->prepared)
        sawMaster |= s ==
                     L"select type, name, sql from \"my\"\"db\".sqlite_master where tbl_name = 't\"x' AND (type = "
                     L"'index' OR type = 'trigger')";
    EXPECT_TRUE(sawMaster);
}

TEST(CatalogConnKey, FieldsOfTheKeyByDatabaseKind) {
    struct Case {
        TDbType db;
        uint8_t auth;
        const wchar_t* srv;
        const wchar_t* dbName;
        int port;
        const wchar_t* key;
    };
    // The leading number stands for the database kind, and the rest depends on it. SQL Server and
    // Oracle add server, user and login type, DB2 also the database. PostgreSQL has the port in
    // place of the login type, and its database name does not appear. SQLite uses just the file,
    // from the database name or, when that is empty, from the server name.
    const Case cases[] = {
        {dbSqlServer, 0, L"srv1", L"", 0, L"1.srv1.user1.0"},
        {dbOracle, 1, L"orcl", L"", 0, L"0.orcl.user1.1"}, // as SYSDBA: not the cache of the plain login
        {dbDB2, 2, L"srv", L"sample", 0, L"3.srv.user1.2.sample"},
        {dbPostgre, 0, L"pg", L"db", 5433, L"7.pg.user1.5433"},
        {dbSqlite, 0, L"", L"/data/a.db", 0, L"9./data/a.db"}, // the ODBC driver names the file as the database
        {dbSqlite, 0, L"b.db", L"", 0, L"9.b.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(N(c.key));
        TFixture f(c.db, dcOdbc, qtColumns, L"");
        f.dbm->dbConn.authType = c.auth;
        f.dbm->dbConn.srvName = c.srv;
        f.dbm->dbConn.dbName = c.dbName;
        f.dbm->dbConn.userName = L"user1";
        f.dbm->dbConn.srvPort = c.port;
        EXPECT_EQ(f.am->GetConnKey(), c.key);
    }
}

TEST(CatalogVersions, TheShippedFileGivesEachServerVersionItsVariant) {
    SetPrefsModuleVersion(9, 2, 0);
    const auto file =
        std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "Quorvane.setup.qvs";
    TPrefsRoot root(file.wstring());
    ASSERT_TRUE(root.Load());
    TAssistPref* pg = root.FindAssist(dbPostgre);
    ASSERT_NE(pg, nullptr);
    ASSERT_NE(pg->query[qtObjects], nullptr);
    struct Case {
        uint32_t server;
        uint32_t minVer;
    };
    // Minor numbers sit in the low bits: 10 shifted by 16 plus 23 is 655383, still below 720896
    // for version 11, so the base query with minimum 0 is chosen. Version 16 has no variant of its
    // own and takes the one for 11.
    const Case cases[] = {{10u << 16, 0}, {(10u << 16) + 23, 0}, {11u << 16, 11u << 16}, {16u << 16, 11u << 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // A new manager for each version, all over the same loaded preferences, so no choice made
        // for one server carries over to the next.
        TAssistManager am(pg);
        am.dbm = std::make_unique<TRecordingDbm>(dbPostgre, dcPgLib, c.server);
        am.SelectVersionQueries();
        ASSERT_NE(am.queryVsn[qtObjects], nullptr);
        EXPECT_EQ(am.queryVsn[qtObjects]->minVer, c.minVer);
        EXPECT_FALSE(am.queryVsn[qtObjects]->queryText.empty());
        EXPECT_EQ(am.queryVsn[qtJoins], pg->query[qtJoins]); // no variant: the base at every version
    }
}

} // namespace qv
