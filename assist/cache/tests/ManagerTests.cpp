// The completion manager's side of loading that needs no server: the wait after the host's
// execute key, and the levels and binds of a request for a packaged routine's arguments.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FakeDbm.h"
#include "db/DbClient.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace qv {

namespace {

// Remembers the text of each bind; nothing executes.
class TBindLogDbm : public TFakeDbm {
public:
    explicit TBindLogDbm(TDbType t) : TFakeDbm(t, dcOdbc, 0xB0000) {}
    std::vector<std::wstring> binds;
    bool Bind(void* data) override {
        auto& r = *static_cast<TOdbcBindRec*>(data);
        std::wstring text;
        if (r.ValueType == SQL_C_WCHAR_ && r.ParValue)
            for (const char16_t* p = static_cast<const char16_t*>(r.ParValue);
                 p < static_cast<const char16_t*>(r.ParValue) + r.BufLen / 2; ++p)
                text += wchar_t(*p);
        binds.push_back(text);
        return true;
    }
};

uint32_t gFakeTick = 0;

} // namespace

TEST(AssistManager, WaitsOnlyUntilASecondAfterTheExecuteKey) {
    TAssistPref pref(nullptr);
    TAssistManager am(&pref);
    const auto saved = SysSeams().tickCount;
    SysSeams().tickCount = [] { return gFakeTick; };
    struct Restore {
        decltype(saved) s;
        ~Restore() { SysSeams().tickCount = s; }
    } restore{saved};
    gFakeTick = 50000;
    struct Case {
        uint32_t ago;
        int atLeastMs, belowMs;
    };
    // The key a second or more ago: no wait at all; 700 ms ago: the remaining 300.
    for (const Case& k : {Case{1000, 0, 700}, Case{4000, 0, 700}, Case{700, 250, 5000}}) {
        SCOPED_TRACE(k.ago);
        am.tickF5Press = gFakeTick - k.ago;
        TAssistData ad;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(am.CacheGetContext(ad)); // no connection
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_GE(ms, k.atLeastMs);
        EXPECT_LT(ms, k.belowMs);
        EXPECT_EQ(am.tickF5Press, 0u);
    }
}

TEST(AssistManager, PackagedRoutineArgumentsBindTheRoutineAndItsPackage) {
    struct Case {
        TDbType db;
        bool swapped;
        std::vector<std::wstring> binds;
    };
    const Case cases[] = {
        // DB2 tells overloads apart by the routine's specific name.
        {dbDB2, true, {L"APP", L"P_OVER_2", L"PKG"}},
        {dbOracle, true, {L"APP", L"P_OVER", L"PKG"}},
        // Other kinds keep the levels as they come.
        {dbSqlServer, false, {L"APP", L"PKG", L"P_OVER"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.db));
        TAssistPref pref(nullptr);
        pref.dbType = k.db;
        TQueryPref q(nullptr);
        q.FCaption = L"Arguments";
        q.queryType = qtArgs;
        q.queryText = L"SELECT a, b, c FROM args WHERE s = :SCHEMA_NAME AND o = :OBJECT_NAME AND p = :PACKAGE_NAME";
        pref.query[qtArgs] = &q;
        TAssistManager am(&pref);
        auto m = std::make_unique<TBindLogDbm>(k.db);
        TBindLogDbm* dbm = m.get();
        am.dbm = std::move(m);

        std::vector<TCacheRaw> rows(5);
        std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(TCacheRaw));
        rows[0].SetName(L"srv");
        rows[1].SetName(L"SALES");
        rows[1].SetTyp("DB");
        rows[2].SetName(L"APP");
        rows[2].SetTyp("SC");
        rows[3].SetName(L"PKG");
        rows[3].SetTyp("PA");
        // The routine's name, a NUL, then its specific name.
        const std::u16string routine = u"P_OVER";
        const std::u16string specific = u"P_OVER_2";
        std::memcpy(rows[4].name, routine.data(), routine.size() * 2);
        std::memcpy(rows[4].name + routine.size() + 1, specific.data(), specific.size() * 2);
        rows[4].SetTyp("FN");
        TCacheObject lv[5] = {};
        TAssistData ad;
        ad.qType = qtArgs;
        for (int i = 0; i < 5; ++i) lv[i].raw = &rows[size_t(i)];
        ad.ctxSrv = &lv[0];
        for (int i = 1; i < 5; ++i) ad.pobj[i] = &lv[i];

        EXPECT_EQ(am.CacheGetData(ad), 0); // nothing executes here
        EXPECT_EQ(ad.pobj[3], k.swapped ? &lv[4] : &lv[3]);
        EXPECT_EQ(ad.pobj[4], k.swapped ? &lv[3] : &lv[4]);
        EXPECT_EQ(dbm->binds, k.binds);
        // A failed load leaves the routine to be tried again.
        EXPECT_EQ(ad.pobj[3]->subId, 0);
    }
}

namespace {

// Each Fetch plays the next entry: a row count (a short one ends the data), kFail (the client
// reports an error) or kThrow (the connection goes away mid-read).
class TScriptDbm : public TFakeDbm {
public:
    static constexpr int kFail = -1, kThrow = -2;
    TScriptDbm(TDbType t, std::vector<int> script) : TFakeDbm(t, dcOdbc, 0xB0000), rounds(std::move(script)) {
        noLogCnt = 1;
    }
    std::vector<int> rounds;
    size_t next = 0;
    bool Execute() override { return true; }
    bool Execute(const std::wstring&, bool, bool) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        const uint32_t asked = cnt;
        cnt = 0;
        if (next >= rounds.size()) return false;
        const int r = rounds[next++];
        if (r == kThrow) throw std::runtime_error("connection lost");
        if (r == kFail) {
            std::runtime_error e("fetch failed");
            LogError(L"Fetch", &e);
            return false;
        }
        cnt = uint32_t(r);
        return cnt == asked;
    }
};

// A request down to one table of one schema, over rows of its own.
struct TLevels {
    std::vector<TCacheRaw> rows = std::vector<TCacheRaw>(4);
    TCacheObject lv[4] = {};
    TLevels() {
        std::memset(static_cast<void*>(rows.data()), 0, rows.size() * sizeof(TCacheRaw));
        const wchar_t* names[4] = {L"srv", L"SALES", L"APP", L"ORDERS"};
        const char* codes[4] = {"", "DB", "SC", "TA"};
        for (int i = 0; i < 4; ++i) {
            rows[size_t(i)].SetName(names[i]);
            if (*codes[i]) rows[size_t(i)].SetTyp(codes[i]);
            lv[i].raw = &rows[size_t(i)];
        }
    }
    void Fill(TAssistData& ad, int deepest) {
        ad.ctxSrv = &lv[0];
        for (int i = 1; i <= deepest; ++i) ad.pobj[i] = &lv[i];
    }
};

struct TScripted {
    TAssistPref pref{nullptr};
    TQueryPref q{nullptr};
    std::unique_ptr<TAssistManager> am;
    TScriptDbm* dbm = nullptr;
    TScripted(TDbType db, TQueryType qt, const std::wstring& text, std::vector<int> script) {
        pref.dbType = db;
        q.FCaption = L"scripted";
        q.queryType = qt;
        q.queryText = text;
        pref.query[qt] = &q;
        am = std::make_unique<TAssistManager>(&pref);
        auto m = std::make_unique<TScriptDbm>(db, std::move(script));
        dbm = m.get();
        am->dbm = std::move(m);
    }
};

} // namespace

TEST(AssistManagerLoad, AFailedOrBrokenRoundLeavesNoPartLevelBehind) {
    const std::wstring text = L"SELECT name, code FROM objs WHERE sch = :SCHEMA_NAME";
    for (int last : {TScriptDbm::kFail, TScriptDbm::kThrow, 3}) {
        SCOPED_TRACE(last);
        TScripted s(dbMySql, qtObjects, text, {512, last});
        TLevels lv;
        TAssistData ad;
        ad.qType = qtObjects;
        lv.Fill(ad, 2);
        const size_t rawBefore = s.am->cache->raw.size();
        if (last == TScriptDbm::kThrow) {
            EXPECT_THROW(s.am->CacheSetData(ad), std::runtime_error);
        } else if (last == TScriptDbm::kFail) {
            EXPECT_EQ(s.am->CacheSetData(ad), 0); // not loaded: the next request tries again
        } else {
            int id = s.am->CacheSetData(ad);
            ASSERT_GT(id, 1);
            EXPECT_EQ(s.am->cache->obj[size_t(id)].size(), 515u);
            continue;
        }
        EXPECT_EQ(s.am->cache->raw.size(), rawBefore);
        // The next level filled takes only its own rows.
        TScripted t(dbMySql, qtObjects, text, {2});
        t.am->cache = s.am->cache;
        int id = t.am->CacheSetData(ad);
        ASSERT_GT(id, 1);
        EXPECT_EQ(s.am->cache->obj[size_t(id)].size(), 2u);
    }
}

TEST(AssistManagerLoad, CatalogueJoinsAskForTheOtherDirectionAfterAShortRound) {
    // The table's own keys fill less than one round; the keys that point at it follow.
    TScripted s(dbSqlServer, qtJoins, L"#USE CATALOG API;", {3, 2});
    TLevels lv;
    TAssistData ad;
    ad.qType = qtJoins;
    lv.Fill(ad, 3);
    s.am->CacheSetData(ad);
    EXPECT_EQ(s.dbm->catalogCalls, 2);
    EXPECT_EQ(s.dbm->next, 2u);
}

TEST(AssistManagerLoad, IdMacrosKeepTheSignOfTheirKind) {
    struct Case {
        TDbType db;
        int32_t id;
        const wchar_t* expect;
    };
    const Case cases[] = {
        {dbSqlServer, -1073624922, L"= -1073624922"},       // a system object's id
        {dbPostgre, int32_t(0xFFFFFFFEu), L"= 4294967294"}, // object ids are unsigned
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.db));
        TScripted s(k.db, qtColumns, L"SELECT a, b, c FROM cols WHERE id = $OBJECT_ID$", {});
        TLevels lv;
        lv.rows[3].objId = k.id;
        TAssistData ad;
        ad.qType = qtColumns;
        lv.Fill(ad, 3);
        ASSERT_TRUE(s.am->CachePrepare(ad, false));
        ASSERT_EQ(s.dbm->prepared.size(), 1u);
        EXPECT_NE(s.dbm->prepared[0].find(k.expect), std::wstring::npos)
            << std::string(s.dbm->prepared[0].begin(), s.dbm->prepared[0].end());
    }
}

TEST(AssistManagerLoad, APackageRecordsFieldsComeFromTheParsedSource) {
    TScripted s(dbOracle, qtColumns, L"SELECT a, b, c FROM cols", {});
    TLevels lv;
    lv.rows[3].SetTyp("PA");
    TCacheRaw recRow;
    std::memset(static_cast<void*>(&recRow), 0, sizeof recRow);
    recRow.SetName(L"r_emp");
    recRow.SetTyp("Pr");
    recRow.subId = 9; // set by the package parser
    TCacheObject rec = {};
    rec.raw = &recRow;
    TAssistData ad;
    ad.qType = qtColumns;
    lv.Fill(ad, 3);
    ad.pobj[4] = &rec;
    EXPECT_EQ(s.am->CacheGetData(ad), 9);
    EXPECT_EQ(ad.pobj[3], &rec);
    EXPECT_EQ(ad.pobj[4], &lv.lv[3]);
    EXPECT_TRUE(s.dbm->prepared.empty()); // nothing asked of the server
}

namespace {

// A package query answers one routine row; the package source query answers its lines, one
// record per fetch, written where the define points as a client would.
class TPackageDbm : public TFakeDbm {
public:
    explicit TPackageDbm(std::vector<std::wstring> src) : TFakeDbm(dbOracle, dcOdbc, 0xC0000), source(std::move(src)) {}
    std::vector<std::wstring> source;
    uint8_t* target = nullptr;
    bool sourceMode = false;
    size_t next = 0;
    bool Prepare(const std::wstring& t, bool) override {
        prepared.push_back(t);
        sourceMode = t.find(L"src") != std::wstring::npos;
        target = nullptr;
        next = 0;
        return true;
    }
    bool Execute() override { return true; }
    bool Execute(const std::wstring&, bool, bool) override { return true; }
    bool Define(void* d) override {
        // Every round binds a fresh array: the first column's buffer is where its rows go.
        auto& r = *static_cast<TOdbcDefRec*>(d);
        if (r.ColNumber == 1) target = static_cast<uint8_t*>(r.TargetValue);
        return true;
    }
    bool Fetch(uint32_t& cnt) override {
        const uint32_t asked = cnt;
        cnt = 0;
        if (sourceMode) {
            if (next >= source.size()) return false;
            std::u16string line(source[next].begin(), source[next].end());
            ++next;
            std::memcpy(target, line.c_str(), (line.size() + 1) * 2);
            cnt = 1;
            return cnt == asked;
        }
        if (next++ > 0) return false;
        const std::u16string name = u"PROC_A";
        std::memcpy(target, name.c_str(), (name.size() + 1) * 2);
        std::memcpy(target + 264, "P ", 3);
        cnt = 1;
        return cnt == asked;
    }
};

} // namespace

TEST(AssistManagerLoad, PackageMembersComeFromItsRoutinesAndItsParsedSource) {
    TPrefsRoot root(L"");
    auto& pkgQ = *static_cast<TQueryPref*>(root.queries->AddKid());
    pkgQ.FCaption = L"Package (Oracle)";
    pkgQ.queryType = qtPackage;
    pkgQ.queryText = L"SELECT name, code FROM routines WHERE pkg = :OBJECT_NAME";
    auto& srcQ = *static_cast<TQueryPref*>(root.queries->AddKid());
    srcQ.FCaption = L"Package Source (Oracle)";
    srcQ.queryType = qtPackage2;
    srcQ.queryText = L"SELECT text FROM src WHERE name = :OBJECT_NAME ORDER BY line";
    auto& pref = *static_cast<TAssistPref*>(root.assists->AddKid());
    pref.dbType = dbOracle;
    pref.query[qtPackage] = &pkgQ;
    ASSERT_TRUE(pref.IsPackage2());
    TAssistManager am(&pref);
    auto m = std::make_unique<TPackageDbm>(std::vector<std::wstring>{
        L"PACKAGE pkg AS\n", L"  v_count NUMBER := 0;\n", L"  c_max CONSTANT NUMBER := 10;\n",
        L"  PROCEDURE proc_a(x NUMBER);\n", L"  CURSOR\n", L"    cur1 IS SELECT 1 FROM dual;\n", L"END pkg;\n"});
    TPackageDbm* dbm = m.get();
    am.dbm = std::move(m);

    TLevels lv;
    lv.rows[3].SetTyp("PA");
    TAssistData ad;
    ad.qType = qtPackage;
    lv.Fill(ad, 3);
    const int id = am.CacheSetData(ad);
    ASSERT_GT(id, 1);
    ASSERT_EQ(dbm->prepared.size(), 2u); // the routines, then the source
    struct Exp {
        const wchar_t* name;
        TObjType t;
    };
    // Sorted as the cache sorts: upper-cased, so "_" comes after the letters.
    const Exp exp[] = {{L"cur1", otPackCur}, {L"c_max", otPackConst}, {L"PROC_A", otProc}, {L"v_count", otPackVar}};
    auto& arr = am.cache->obj[size_t(id)];
    ASSERT_EQ(arr.size(), std::size(exp));
    for (size_t i = 0; i < arr.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(arr[i].name(), exp[i].name);
        EXPECT_EQ(arr[i].OType(), exp[i].t);
    }
    // The source's fetch rounds are parsed, not kept.
    EXPECT_EQ(am.cache->rawCnt, int(am.cache->raw.size()));
}

namespace {

// The catalogue's columns result: a driver writes each column where its define points and its
// indicator where the define's indicator points (row-wise, one row apart per record).
class TCatColumnsDbm : public TScriptDbm {
public:
    TCatColumnsDbm() : TScriptDbm(dbAccess, {}) {}
    uint8_t* base = nullptr;
    std::vector<intptr_t> indicatorOffsets;
    bool Define(void* d) override {
        auto& r = *static_cast<TOdbcDefRec*>(d);
        if (r.ColNumber == 4) base = static_cast<uint8_t*>(r.TargetValue);
        indicatorOffsets.push_back(r.StrInd ? reinterpret_cast<uint8_t*>(r.StrInd) - base : -1);
        return true;
    }
    bool Fetch(uint32_t& cnt) override {
        if (next++ > 0) {
            cnt = 0;
            return false;
        }
        struct Col {
            std::u16string name, nullable;
        };
        const Col cols[] = {{u"id", u"N"}, {u"note", u"Y"}};
        for (size_t i = 0; i < 2; ++i) {
            uint8_t* row = base + i * sizeof(TCacheRaw);
            std::memcpy(row, cols[i].name.c_str(), (cols[i].name.size() + 1) * 2);
            std::memcpy(row + 240, cols[i].nullable.c_str(), 4);
            const intptr_t nullRadix = -1; // SQL_NULL_DATA, as written for a text column's radix
            std::memcpy(row + 264, &nullRadix, sizeof nullRadix);
        }
        cnt = 2;
        return false;
    }
};

} // namespace

TEST(AssistManagerLoad, CatalogueColumnsCarryAnIndicatorAndTheirNullability) {
    TAssistPref pref(nullptr);
    pref.dbType = dbAccess;
    TQueryPref q(nullptr);
    q.FCaption = L"Columns (MS Access)";
    q.queryType = qtColumns;
    q.queryText = L"#USE CATALOG API;";
    pref.query[qtColumns] = &q;
    TAssistManager am(&pref);
    auto m = std::make_unique<TCatColumnsDbm>();
    TCatColumnsDbm* dbm = m.get();
    am.dbm = std::move(m);
    TLevels lv;
    TAssistData ad;
    ad.qType = qtColumns;
    lv.Fill(ad, 3);
    const int id = am.CacheSetData(ad);
    ASSERT_GT(id, 1);
    EXPECT_EQ(dbm->catalogCalls, 1);
    for (intptr_t off : dbm->indicatorOffsets) EXPECT_EQ(off, 264);
    auto& cols = am.cache->obj[size_t(id)];
    ASSERT_EQ(cols.size(), 2u);
    EXPECT_EQ(cols[0].name(), L"id");
    EXPECT_EQ(cols[0].raw->col_isnull, 'N');
    EXPECT_EQ(cols[1].raw->col_isnull, 'Y');
    for (auto& c : cols) {
        EXPECT_EQ(c.raw->subId, 0);
        EXPECT_EQ(c.raw->objId, 0);
        EXPECT_EQ(c.raw->typ[0], 0);
    }
}

// SQL Server keeps comments as extended properties: one statement per level lists the kinds
// with UNION ALL, names as literals; "MS_Description" is the comment, other properties lines.
TEST(AssistManager, SqlServerExtendedPropertiesBecomeCommentsAndProps) {
    const std::vector<std::wstring> table = MsCommentStatements(3, otTable, L"dbo", L"O'Brien");
    ASSERT_EQ(table.size(), 1u);
    const std::wstring head = L"select * FROM fn_listextendedproperty(default, 'SCHEMA', 'dbo', 'TABLE', 'O''Brien', '";
    EXPECT_EQ(table[0], L"\r\n" + head + L"COLUMN', default)\r\nUNION ALL\r\n\r\n" + head +
                            L"CONSTRAINT', default)\r\nUNION ALL\r\n\r\n" + head +
                            L"INDEX', default)\r\nUNION ALL\r\n\r\n" + head + L"TRIGGER', default)");
    EXPECT_EQ(MsCommentStatements(3, otProc, L"dbo", L"p")[0],
              L"\r\nselect * FROM fn_listextendedproperty(default, 'SCHEMA', 'dbo', 'PROCEDURE', 'p', 'PARAMETER', "
              L"default)");
    EXPECT_NE(MsCommentStatements(2, otSchema, L"dbo", L"")[0].find(L"'SYNONYM'"), std::wstring::npos);
    EXPECT_NE(MsCommentStatements(1, otDatabase, L"", L"")[0].find(L"'USER'"), std::wstring::npos);
    EXPECT_TRUE(MsCommentStatements(3, otSequence, L"dbo", L"s").empty());

    TAssistPref pref(nullptr);
    pref.dbType = dbSqlServer;
    TAssistManager am(&pref);
    // A cache of its own: the shared one of unconnected managers stays as the other tests need it.
    TAssistCacheEx c;
    c.Init();
    struct Restore {
        TAssistManager& am;
        TAssistCacheEx* was;
        ~Restore() { am.cache = was; }
    } restore{am, am.cache};
    am.cache = &c;
    const int r = c.AllocRaw(3, false);
    c.raw[size_t(r)][0].SetName(L"orders");
    c.raw[size_t(r)][0].SetTyp("TA");
    c.raw[size_t(r)][1].SetColName(L"id");
    c.raw[size_t(r)][2].SetColName(L"total");
    const int cols = c.AllocObj(2);
    c.obj[size_t(cols)][0].raw = &c.raw[size_t(r)][1];
    c.obj[size_t(cols)][1].raw = &c.raw[size_t(r)][2];
    const int objs = c.AllocObj(1);
    PCacheObject orders = &c.obj[size_t(objs)][0];
    orders->raw = &c.raw[size_t(r)][0];
    orders->subId = uint16_t(cols);
    am.ApplyComments(orders, 3,
                     {{L"TABLE", L"orders", L"MS_Description", L"one row per order", true},
                      {L"TABLE", L"orders", L"Owner", L"sales", true},
                      {L"COLUMN", L"TOTAL", L"MS_Description", L"with tax", false},
                      {L"COLUMN", L"total", L"Unit", L"EUR", false},
                      {L"COLUMN", L"gone", L"MS_Description", L"no such column", false},
                      {L"TRIGGER", L"id", L"MS_Description", L"a trigger is no column", false}});
    EXPECT_EQ(orders->GetComment(), L"one row per order");
    EXPECT_EQ(c.GetExProps(orders)->props, L"Owner = sales");
    EXPECT_EQ(c.obj[size_t(cols)][1].GetComment(), L"with tax");
    EXPECT_EQ(c.GetExProps(&c.obj[size_t(cols)][1])->props, L"Unit = EUR");
    EXPECT_EQ(c.obj[size_t(cols)][0].GetComment(), L"");
}

namespace {
std::vector<std::wstring> gBoxes;
}

// The edit, DDL and references commands hand the object to their target; the commands whose windows are not built do
// nothing; a refactoring command on a synonym that leads nowhere says so and runs nothing.
TEST(AssistManager, ContextCommandsReachTheTargetOrSayWhy) {
    struct TEditTarget : TAssistTarget {
        std::vector<std::wstring> opened;
        TEditManager* EditMng() override { return nullptr; }
        int GetDbContext(TDbConnInfo&, bool) override { return 0; }
        TConnectPref* AutoConn() override { return nullptr; }
        bool EditObjectCode(TAssistManager&, TAssistData& ad) override {
            opened.push_back(ad.pobj[3] ? ad.pobj[3]->name() : L"");
            return true;
        }
        bool ShowObjectDdl(TAssistManager&, TAssistData& ad) override {
            opened.push_back(L"ddl " + ad.pobj[3]->name());
            return true;
        }
        bool ShowReferences(TAssistManager&, const std::wstring& name) override {
            opened.push_back(L"references " + name);
            return true;
        }
    } t;
    TAssistPref pref(nullptr);
    pref.dbType = dbOracle;
    TAssistManager am(&pref);
    am.dbm = std::make_unique<TFakeDbm>(dbOracle);
    TCacheRaw rows[2] = {TCacheRaw::Zero(), TCacheRaw::Zero()};
    rows[0].SetName(L"EMP");
    rows[0].SetTyp("TA");
    rows[1].SetName(L"EMP_SYN");
    rows[1].SetTyp("SN");
    TCacheObject emp{}, syn{};
    emp.raw = &rows[0];
    syn.raw = &rows[1];
    const auto saved = SysSeams().msgBox;
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        gBoxes.push_back(text);
        return 1;
    };
    struct Restore {
        decltype(saved) s;
        ~Restore() { SysSeams().msgBox = s; }
    } restore{saved};
    gBoxes.clear();
    TAssistData ad;
    ad.pobj[3] = &emp;
    am.ExecuteQVCommand(&t, 61084, ad, 0);
    am.ExecuteQVCommand(&t, 60983, ad, 0); // this target has no dependencies wizard
    am.ExecuteQVCommand(&t, 60903, ad, 0);
    am.ExecuteQVCommand(&t, 60989, ad, 0); // the references window, the object at the caret ticked
    EXPECT_EQ(t.opened, (std::vector<std::wstring>{L"EMP", L"ddl EMP", L"references EMP"}));
    // Without a target the object goes to the handler the target layer installs (the tabbed
    // editor's start); without one nothing happens.
    static std::wstring edited;
    SetEditWithoutTarget([](TAssistManager&, TAssistData& d) {
        edited = d.pobj[3]->name();
        return true;
    });
    am.EditDBObject(nullptr, ad);
    EXPECT_EQ(edited, L"EMP");
    SetEditWithoutTarget(nullptr);
    edited.clear();
    am.EditDBObject(nullptr, ad);
    EXPECT_EQ(edited, L"");
    TAssistData none;
    am.ExecuteQVCommand(&t, 60903, none, 0); // no object: nothing to show
    EXPECT_EQ(t.opened.size(), 3u);
    EXPECT_EQ(am.trm, &t);
    EXPECT_TRUE(gBoxes.empty());
    ad.pobj[3] = &syn;
    am.ExecuteQVCommand(&t, 60983, ad, 0); // dependencies: through the synonym, which leads nowhere
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0], L"Failed to get referenced by synonym object.");
    am.ExecuteQVCommand(&t, 60979, ad, 0); // renaming acts on the synonym itself
    EXPECT_EQ(gBoxes.size(), 1u);
}

} // namespace qv
