// Typing into the in-memory adapter against the PostgreSQL test server's catalogue: the context,
// level, filter and context items each key asks for, the forced second pass and the hints, and
// editor text that is only described, never run.
#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CacheManager.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "assist/cache/tests/TypingTarget.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/tests/CaretMark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

namespace qv {

namespace {

const wchar_t* const kFixture[] = {
    L"DROP SCHEMA IF EXISTS h9_cpl CASCADE",
    L"CREATE SCHEMA h9_cpl",
    L"CREATE TABLE h9_cpl.dept (id serial PRIMARY KEY, code varchar(10), name text)",
    L"CREATE TABLE h9_cpl.emp (id bigint PRIMARY KEY, dept_id int REFERENCES h9_cpl.dept(id), name text, "
    L"salary numeric(10,2))",
    L"CREATE TABLE h9_cpl.audit (id int, note text)",
    L"CREATE SEQUENCE h9_cpl.seq1",
    L"CREATE PROCEDURE h9_cpl.pr(v int) LANGUAGE sql AS 'select 1'",
    L"CREATE FUNCTION h9_cpl.fn(v int) RETURNS int LANGUAGE sql AS 'select v'",
    L"CREATE VIEW h9_cpl.v_emp AS SELECT id, salary FROM h9_cpl.emp",
};

class PgTyping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, dbPostgre, queries_, view_));
        TAssistManager setup(&pref_);
        ASSERT_TRUE(Connected(setup, PgConnInfo()));
        ASSERT_TRUE(Executed(setup, kFixture));
    }
    static void TearDownTestSuite() { queries_.clear(); }

    void SetUp() override {
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, PgConnInfo()));
        am->cache->Clear(true);
        t.am = am.get();
    }
    std::wstring Query(const std::wstring& sql) {
        bool ok = false;
        std::wstring r = TrimStr(ExecQueryText(*am->dbm, sql, &ok));
        EXPECT_TRUE(ok) << EncodeUtf8(am->dbm->lastError);
        return r;
    }
    std::vector<std::wstring> Captions() const {
        std::vector<std::wstring> r;
        for (auto& i : t.items) r.push_back(i.caption);
        return r;
    }

    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TTypingTarget t{dbPostgre};
};

} // namespace

TEST_F(PgTyping, DottedNamesAndAliasesOpenTheirLevel) {
    struct Case {
        const wchar_t* text;
        wchar_t key;
        TQueryType qt;
        const wchar_t* level; // the object (columns) or schema (objects) the list shows
        const wchar_t* has;
    };
    const Case cases[] = {
        {L"SELECT * FROM h9_cpl|", L'.', qtObjects, L"h9_cpl", L"emp"},
        {L"SELECT * FROM h9_cpl.emp|", L'.', qtColumns, L"emp", L"salary"},
        {L"SELECT * FROM h9_cpl.emp e WHERE e|", L'.', qtColumns, L"emp", L"dept_id"},
        {L"SELECT e| FROM h9_cpl.emp e, h9_cpl.dept d", L'.', qtColumns, L"emp", L"salary"},
        {L"SELECT d| FROM h9_cpl.emp e, h9_cpl.dept d", L'.', qtColumns, L"dept", L"code"},
        {L"SELECT * FROM h9_cpl.dept AS d (k, c) WHERE d|", L'.', qtColumns, L"dept", L"code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        t.Type(c.text, c.key);
        EXPECT_TRUE(t.shown);
        EXPECT_EQ(t.ad.qType, c.qt);
        EXPECT_EQ(t.Level(c.qt == qtObjects ? 2 : 3), c.level);
        EXPECT_TRUE(t.Has(c.has));
    }
    // Column aliases after a table's alias name its first columns.
    t.Type(L"SELECT * FROM h9_cpl.dept AS d (k, c) WHERE d|", L',');
    ASSERT_FALSE(t.items.empty());
    std::vector<std::wstring> aliased;
    for (auto& o : am->cache->obj[size_t(t.items.back().subId)]) aliased.push_back(o.name());
    EXPECT_EQ(aliased, (std::vector<std::wstring>{L"k", L"c"}));
    // The column list of an INSERT offers the columns of its table.
    t.Type(L"INSERT INTO h9_cpl.emp|", L'(');
    EXPECT_EQ(t.ad.ctxType, ctxInsert);
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].caption, L"h9_cpl.emp");
    EXPECT_EQ(am->cache->obj[size_t(t.items[0].subId)].size(), 4u);
    // An unknown qualifier opens nothing.
    t.Type(L"SELECT * FROM nosuch|", L'.');
    EXPECT_FALSE(t.shown);
}

TEST_F(PgTyping, TriggerWordsGiveTheirClauseAndContextItems) {
    t.Type(L"SELECT * FROM|", L' ');
    EXPECT_EQ(t.ad.ctxType, ctxFrom);
    EXPECT_EQ(t.ad.qType, qtObjects);

    t.Type(L"SELECT * FROM h9_cpl.emp e JOIN|", L' ');
    EXPECT_EQ(t.ad.ctxType, ctxJoin);
    EXPECT_EQ(t.ad.qType, qtObjects);
    ASSERT_FALSE(t.items.empty());
    EXPECT_EQ(t.items.back().caption, L"h9_cpl.emp -- joins");
    EXPECT_EQ(t.items.back().alias, L"e.");
    EXPECT_EQ(t.items.back().qType, qtJoins);

    // After ON: the columns of both tables, and the equal names of the two offered as joins.
    t.Type(L"SELECT * FROM h9_cpl.emp e JOIN h9_cpl.dept d ON|", L' ');
    EXPECT_EQ(t.ad.ctxType, ctxJoinOn);
    auto caps = Captions();
    EXPECT_NE(std::find(caps.begin(), caps.end(), L"e -- alias for h9_cpl.emp"), caps.end());
    EXPECT_NE(std::find(caps.begin(), caps.end(), L"d -- alias for h9_cpl.dept"), caps.end());
    auto match = std::find_if(t.items.begin(), t.items.end(),
                              [](const TAssistCtxData& i) { return i.caption == L"e -- column name matches"; });
    ASSERT_NE(match, t.items.end());
    std::vector<std::wstring> joined;
    for (auto& r : am->cache->obj[size_t(match->subId)]) joined.push_back(r.join_col());
    EXPECT_EQ(joined, (std::vector<std::wstring>{L"id", L"name"}));

    // The columns of the statement's tables follow SELECT.
    t.Type(L"SELECT | FROM h9_cpl.emp e", L',');
    caps = Captions();
    EXPECT_NE(std::find(caps.begin(), caps.end(), L"e -- alias for h9_cpl.emp"), caps.end());
}

TEST_F(PgTyping, ForcedSecondPassAndTheNoMatchHint) {
    // A comma right after a table name: the first pass finds nothing, the forced one completes it.
    t.Type(L"SELECT * FROM h9_cpl.emp|", L',');
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(std::wstring(t.ad.filter), L"emp");
    EXPECT_TRUE(t.Has(L"emp"));
    EXPECT_FALSE(t.Has(L"dept"));

    t.Type(L"SELECT * FROM h9_cpl.emp e WHERE e.zzz|", L',');
    EXPECT_FALSE(t.shown);
    EXPECT_EQ(t.hints, (std::vector<std::wstring>{L"No matching column names found, this text cannot be completed."}));
    // An empty prefix shows no hint.
    t.Type(L"SELECT * FROM h9_cpl.audit a WHERE a|", L'.');
    EXPECT_TRUE(t.hints.empty());
}

TEST_F(PgTyping, EditorQueriesAreDescribedNeverRun) {
    const std::wstring before = Query(L"SELECT is_called FROM h9_cpl.seq1");
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> cols;
    };
    const Case cases[] = {
        {L"SELECT * FROM (SELECT id, code FROM h9_cpl.dept) d WHERE d|", {L"id", L"code"}},
        // Running this would advance the sequence.
        {L"SELECT * FROM (SELECT nextval('h9_cpl.seq1') AS n) q WHERE q|", {L"n"}},
        {L"WITH c (x, y) AS (SELECT id, name FROM h9_cpl.dept) SELECT c| FROM c", {L"x", L"y"}},
        // A temporary table of the script, from its column list.
        {L"CREATE TEMP TABLE tt (a int, b text);\nSELECT tt| FROM tt", {L"a", L"b"}},
        // Running this would insert a row.
        {L"WITH c AS (INSERT INTO h9_cpl.audit VALUES (7, 'x') RETURNING id, note) SELECT c| FROM c", {L"id", L"note"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        t.Type(c.text, L'.');
        EXPECT_TRUE(t.shown);
        EXPECT_EQ(t.ad.qType, qtColumns);
        EXPECT_EQ(t.names, c.cols);
        ASSERT_NE(t.ad.pobj[3], nullptr);
        for (auto& col : am->cache->obj[t.ad.pobj[3]->subId]) EXPECT_FALSE(col.raw->ColumnType().empty());
    }
    // The CTE's named columns take the types of its query.
    t.Type(L"WITH c (x, y) AS (SELECT id, name FROM h9_cpl.dept) SELECT c| FROM c", L'.');
    ASSERT_NE(t.ad.pobj[3], nullptr);
    EXPECT_EQ(am->cache->obj[t.ad.pobj[3]->subId][1].raw->ColumnType(), L"text");
    EXPECT_EQ(Query(L"SELECT count(*) FROM h9_cpl.audit"), L"0");
    EXPECT_EQ(Query(L"SELECT is_called FROM h9_cpl.seq1"), before);
}

TEST_F(PgTyping, ValuesListShowsTheInsertColumnsInOrder) {
    t.Type(L"INSERT INTO h9_cpl.emp (salary, name) VALUES (|", L',');
    ASSERT_TRUE(t.shown);
    EXPECT_EQ(t.names, (std::vector<std::wstring>{L"salary", L"name"}));
    ASSERT_NE(t.ad.pobj[3], nullptr);
    EXPECT_EQ(am->cache->obj[t.ad.pobj[3]->subId][0].raw->ColumnType(), L"numeric(10,2)");
}

TEST_F(PgTyping, ConnectingThroughTheTargetsStoredConnection) {
    TConnectPref conn(nullptr);
    const TDbConnInfo ci = PgConnInfo();
    conn.dbType = dbPostgre;
    conn.dcType = dcPgLib;
    conn.srvName = ci.srvName;
    conn.srvPort = std::to_wstring(ci.srvPort);
    conn.dbName = ci.dbName;
    conn.userName = ci.userName;
    conn.userPswd = ci.userPswd;
    conn.FCaption = L"Pg test";
    TAssistManager fresh(&pref_);
    fresh.queryList = &view_;
    TTypingTarget ft(dbPostgre);
    ft.am = &fresh;
    ft.conn = &conn;
    EXPECT_FALSE(fresh.Connected());
    // Typing connects from the stored connection and binds the cache of its key.
    ft.Type(L"SELECT * FROM h9_cpl|", L'.');
    EXPECT_TRUE(ft.shown);
    ASSERT_TRUE(fresh.dbm && fresh.dbm->connected);
    EXPECT_EQ(fresh.cache, am->cache);
    EXPECT_EQ(fresh.GetConnName(), L"Pg test(" + ci.srvName + L")");
    const std::wstring info = fresh.GetConnInfo(true, nullptr);
    EXPECT_NE(info.find(L"name=Pg test"), std::wstring::npos);
    EXPECT_EQ(info.find(L"userpsw"), std::wstring::npos);
    EXPECT_EQ(fresh.GetConnInfo(false, L"-"), L"dbtype=" + std::to_wstring(int(dbPostgre)) + L";dctype=" +
                                                  std::to_wstring(int(dcPgLib)) + L";connected=1;name=Pg test");
    // The editor of an object's code gets the connection's caption, never its password.
    const std::wstring params = StandaloneEditorParams(fresh, L"C:\\tmp\\emp.sql");
    EXPECT_EQ(params, L"-c:\"Pg test\" \"C:\\tmp\\emp.sql\"");
    EXPECT_EQ(params.find(EncodePwd64(ci.userPswd)), std::wstring::npos);
}

TEST_F(PgTyping, TemplatesBindMacrosAndNameRealProcedures) {
    TAssistData ad;
    t.Type(L"SELECT * FROM h9_cpl.emp|", L'.');
    ad = t.ad;
    ASSERT_NE(ad.pobj[3], nullptr);
    int asked = 0;
    TTemplateHelper h;
    h.ad = &ad;
    auto macro = [&](int id, std::wstring& v) {
        ++asked;
        h.GetMacro(id, v);
    };
    ASSERT_TRUE(
        ExecuteTemplate(*am,
                        L"INSERT INTO h9_cpl.audit (id, note) VALUES (1, :REFACTORING_OBJECT || :REFACTORING_OBJECT);\n"
                        L"UPDATE h9_cpl.audit SET note = note || '/' || :REFACTORING_SCHEMA::text WHERE id = 1",
                        nullptr, macro))
        << EncodeUtf8(am->dbm->lastError);
    EXPECT_EQ(asked, 2); // each macro once per statement
    EXPECT_EQ(Query(L"SELECT note FROM h9_cpl.audit"), L"empemp/h9_cpl");
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DELETE FROM h9_cpl.audit"));
    // A failing statement stops the run.
    EXPECT_FALSE(
        ExecuteTemplate(*am, L"SELECT * FROM h9_cpl.nosuch; INSERT INTO h9_cpl.audit VALUES (2, 'x')", nullptr, macro));
    EXPECT_EQ(Query(L"SELECT count(*) FROM h9_cpl.audit"), L"0");

    t.Type(L"SELECT * FROM h9_cpl|", L'.');
    PCacheObject pr = nullptr, fn = nullptr;
    for (auto& o : am->cache->obj[t.ad.pobj[2]->subId]) {
        if (o.name() == L"pr") pr = &o;
        if (o.name() == L"fn") fn = &o;
    }
    ASSERT_TRUE(pr && fn);
    EXPECT_EQ(ObjectTypeKeyword(*pr, dbPostgre, am->dbm->ServerVsn), L"PROCEDURE");
    EXPECT_EQ(ObjectTypeKeyword(*pr, dbPostgre, 10u << 16), L"FUNCTION");
    EXPECT_EQ(ObjectTypeKeyword(*fn, dbPostgre, am->dbm->ServerVsn), L"FUNCTION");
}

TEST_F(PgTyping, HintsOfObjectsColumnsAndSchemas) {
    t.Type(L"SELECT * FROM h9_cpl.emp|", L'.');
    TAssistData ad = t.ad;
    TAssistHint h;
    ASSERT_TRUE(am->PrepareHint(ad, h, L""));
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.title, L"emp");
    EXPECT_EQ(h.txt, L"id\r\ndept_id\r\nname\r\nsalary");
    EXPECT_EQ(h.txtArr[0], L"bigint\r\ninteger\r\ntext\r\nnumeric(10,2)");
    EXPECT_EQ(h.txtArr[1], L"not null\r\n\r\n\r\n");
    EXPECT_EQ(h.lineIcons, (std::vector<int>{'P', 'F', 0, 0}));
    EXPECT_TRUE(h.cmdLinks[0].enabled && h.cmdLinks[1].enabled);
    EXPECT_FALSE(h.cmdLinks[3].enabled); // tables are not edited as code
    EXPECT_EQ(h.title2.rfind(L"Est. ", 0), 0u) << EncodeUtf8(h.title2);

    ad.pobj[4] = am->cache->FindObjIn(ad.pobj[3]->subId, L"salary", 0);
    ASSERT_TRUE(am->PrepareHint(ad, h, L""));
    EXPECT_EQ(h.title, L"emp.salary");
    EXPECT_EQ(h.txt, L"numeric(10,2)");
    EXPECT_EQ(h.txtArr[0], L"nullable");

    ad.pobj[3] = ad.pobj[4] = nullptr;
    ASSERT_TRUE(am->PrepareHint(ad, h, L""));
    EXPECT_EQ(h.code, 8);
    EXPECT_EQ(h.title, PgConnInfo().dbName + L".h9_cpl");
    // The schema's objects are loaded: their counts per kind, and no counting in the menu.
    EXPECT_NE(h.txt.find(L"3 \ttables\r\n1 \tview"), std::wstring::npos) << EncodeUtf8(h.txt);
    ASSERT_FALSE(h.txtMenu.empty());
    EXPECT_EQ(h.txtMenu.front().first, L"-");
    EXPECT_EQ(h.txtMenu.size(), 8u);
    // A schema whose objects were never loaded offers to count them first.
    am->cache->Clear(true);
    t.Type(L"SELECT * FROM h9_cpl|", L'.');
    ASSERT_TRUE(t.ad.pobj[2]);
    ad = t.ad;
    ad.pobj[3] = ad.pobj[4] = nullptr;
    ad.pobj[2]->subId = 0;
    ASSERT_TRUE(am->PrepareHint(ad, h, L""));
    EXPECT_EQ(h.txt, L" ");
    ASSERT_EQ(h.txtMenu.size(), 9u);
    EXPECT_EQ(h.txtMenu.front().second, 61042);
}

// The three export commands open the export dialog on the name at the caret, on nothing when
// the caret is on no name, and a schema hint's "Script table data..." on all of the schema's.
TEST_F(PgTyping, ExportCommandsReachTheTargetsExportWithTheirNames) {
    struct Case {
        const wchar_t* text; // caret at '|'
        int cmd;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"SELECT * FROM h9_cpl.e|mp", cmdExportTo, L"h9_cpl.emp"},
        {L"SELECT * FROM h9_cpl.v_e|mp", cmdScriptData, L"h9_cpl.v_emp"},
        {L"SELECT h9_cpl.f|n(1)", cmdScriptDdl, L"h9_cpl.fn"},
        {L"SELECT * FROM h9_cpl.emp  |  ", cmdScriptDdl, L""},
        {L"|", cmdExportTo, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const TCaretMarked m = SplitCaretMark(c.text);
        t.Mem().SetText(m.text);
        t.Mem().SetCaret(m.caret);
        t.exports.clear();
        EXPECT_EQ(am->ShowDDL(&t, nullptr, c.cmd, nullptr), 1);
        ASSERT_EQ(t.exports.size(), 1u);
        EXPECT_EQ(t.exports[0].first, c.cmd);
        EXPECT_EQ(t.exports[0].second, c.name);
    }
    // The schema hint's menu item, run on the hint's object.
    t.Type(L"SELECT * FROM h9_cpl|", L'.');
    ASSERT_TRUE(t.ad.pobj[2]);
    t.exports.clear();
    am->trm = &t;
    am->HintCmd(t.ad.pobj[2], cmdScriptData);
    ASSERT_EQ(t.exports.size(), 1u);
    EXPECT_EQ(t.exports[0], std::make_pair(int(cmdScriptData), std::wstring(L"h9_cpl.*")));
}

TEST_F(PgTyping, NamesUnderTheCaretClassifiedAndHinted) {
    struct Case {
        const wchar_t* text; // caret at '|'
        int code;
    };
    const Case cases[] = {
        {L"SELECT * FROM h9_cpl.e|mp", 4},
        {L"SELECT * FROM h9_cpl.v_e|mp", 5},
        {L"SELECT sal|ary FROM h9_cpl.v_emp", 5 + 16},
        {L"SELECT e.sal|ary FROM h9_cpl.emp e", 4 + 16},
        {L"SELECT h9_cpl.f|n(1)", 7},
        {L"SELECT nextval('x') FROM h9_cpl.se|q1", 8},
        {L"SELECT * FROM h9_c|pl.emp", 3},
        {L"SELECT * FROM h9_cpl.nos|uch", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const TCaretMarked m = SplitCaretMark(c.text);
        t.Mem().SetText(m.text);
        t.Mem().SetCaret(m.caret);
        t.em.declVars.Clear();
        EXPECT_EQ(am->ShowDDL(&t, nullptr, -1, nullptr), c.code);
    }
    // The hover hint through the request: the column under the mouse.
    t.Mem().SetText(L"SELECT salary FROM h9_cpl.emp");
    TEditPos at{9, 0, 9, 0};
    TAssistHint h;
    am->PrepareHint(t, &at, &h);
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.title, L"emp.salary");
}

} // namespace qv

#include "assist/list/AssistList.h"

namespace qv {

namespace {
// The rows the list model makes of the request the typing produced.
std::vector<std::wstring> ListRows(TAssistManager& am, TAssistPref& pref, TTypingTarget& t) {
    TAssistListModel list;
    list.cache = am.cache;
    list.aPref = &pref;
    list.aData = t.ad;
    list.ctxItems = &t.items;
    list.loadLevel = [&am](TAssistData& a) { return am.CacheGetData(a); };
    std::vector<std::wstring> rows;
    if (!list.MapInit()) return rows;
    if (t.ad.filter && *t.ad.filter && !list.SetFilter(t.ad.filter)) return rows;
    for (int i = 0; i < list.dataLen; ++i) {
        TAPMap* m = list.RowMap(i);
        PCacheObject o = list.RowObject(i);
        if (o)
            rows.push_back(o->name());
        else if (m && m->ctxData)
            rows.push_back(L"[" + m->ctxData->caption + L"]");
    }
    return rows;
}
bool HasRow(const std::vector<std::wstring>& rows, const std::wstring& r) {
    return std::find(rows.begin(), rows.end(), r) != rows.end();
}
} // namespace

TEST_F(PgTyping, RequestsLocatedAtACacheObject) {
    t.Type(L"SELECT * FROM h9_cpl.emp|", L'.');
    const TAssistData typed = t.ad;
    ASSERT_TRUE(typed.pobj[1] && typed.pobj[2] && typed.pobj[3]);
    const std::wstring db = PgConnInfo().dbName;
    struct Case {
        PCacheObject obj;
        const wchar_t* pattern;
    };
    const Case cases[] = {{typed.pobj[3], L"h9_cpl.emp"}, {typed.pobj[2], L"h9_cpl.*"}, {typed.pobj[1], L"*.*"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.pattern));
        TAssistData ad;
        ad.dbType = dbPostgre;
        ASSERT_TRUE(am->FindObjContext(ad, c.obj, true));
        EXPECT_EQ(ScriptDataPattern(ad), db + L"." + c.pattern);
    }
    // A column sits below its table.
    TAssistData ad;
    PCacheObject col = am->cache->FindObjIn(typed.pobj[3]->subId, L"salary", 0);
    ASSERT_TRUE(am->FindObjContext(ad, col, true));
    EXPECT_EQ(ad.pobj[3], typed.pobj[3]);
    EXPECT_EQ(ad.pobj[4], col);
    // An object that is in no cache array is not located.
    TCacheObject stray{};
    EXPECT_FALSE(am->FindObjContext(ad, &stray, true));
}

TEST_F(PgTyping, TheListModelShowsWhatTheRequestAsks) {
    t.Type(L"SELECT * FROM h9_cpl|", L'.');
    auto rows = ListRows(*am, pref_, t);
    EXPECT_TRUE(HasRow(rows, L"emp") && HasRow(rows, L"dept") && HasRow(rows, L"v_emp"));
    t.Type(L"SELECT * FROM h9_cpl.emp|", L',');
    rows = ListRows(*am, pref_, t);
    EXPECT_TRUE(HasRow(rows, L"emp"));
    EXPECT_FALSE(HasRow(rows, L"dept"));
    t.Type(L"SELECT | FROM h9_cpl.emp e", L',');
    rows = ListRows(*am, pref_, t);
    EXPECT_TRUE(HasRow(rows, L"[e -- alias for h9_cpl.emp]"));
    EXPECT_TRUE(HasRow(rows, L"salary"));
}

} // namespace qv

namespace qv {

namespace {

// An editor of 8 x 16 pixel cells, so that the mouse finds names.
class TGridEdit : public TMemEditCtrl {
public:
    TGridEdit() { lineH = 16; }
    TPoint GetCoord(int line, int pos) override { return {(pos - GetLinePos(line)) * 8, line * 16}; }
    TPoint GetCoordPos(int x, int y) override {
        const int line = y / 16;
        if (x < 0 || y < 0 || line >= GetLineCount()) return {-1, -1};
        return {GetLinePos(line) + std::min(x / 8, GetLineLen(line)), line};
    }
    int GetLineHeight() override { return 16; }
};

// A target that records what hover hot tracking does to it.
class THoverTarget : public TTypingTarget {
public:
    THoverTarget() : TTypingTarget(dbPostgre) {
        delete em.ec;
        em.ec = new TGridEdit();
    }
    THotMouse mouse;
    bool focus = true, varHint = true;
    std::vector<TRect> underlined;
    int restored = 0, hidden = 0;
    TAssistHint hint;
    TPoint hintAt{-1, -1};
    std::vector<std::wstring> ddlView;

    bool HotMouse(THotMouse& m) override {
        m = mouse;
        return true;
    }
    bool HotTrackOn() override { return true; }
    bool VarHintOn() override { return varHint; }
    bool HasFocus() override { return focus; }
    void HotUnderline(const TRect& r) override { underlined.push_back(r); }
    void HotRestore() override { ++restored; }
    void ShowHint(const TAssistHint& h, int x, int y, const TRect&) override {
        hint = h;
        hintAt = {x, y};
    }
    void HideHint() override { ++hidden; }
    bool ShowDdlView(const std::wstring& text, const std::wstring&) override {
        ddlView.push_back(text);
        return true;
    }
    std::vector<std::wstring> refWords; // the words the SQL reference was asked for
    std::wstring refKeyword;            // the one word it knows
    bool ShowSqlRefKeyword(const std::wstring& word) override {
        refWords.push_back(word);
        return word == refKeyword;
    }
    // The mouse over column col of line 0 (Ctrl held), a move or a press.
    void Mouse(int col, unsigned msg = 512, int lastKey = 17) { mouse = {col * 8 + 3, 5, msg, lastKey}; }
};

} // namespace

TEST_F(PgTyping, CtrlHoverUnderlinesANameWithItsHintAndCtrlClickRunsItsAction) {
    THoverTarget h;
    h.am = am.get();
    h.Mem().SetText(L"SELECT salary FROM h9_cpl.emp WHERE nosuchword > 0");
    h.Mem().SetCaret(0);
    // Over "emp": the name's cells underlined and the table's hint at the mouse, 5 pixels above
    // the name's bottom.
    h.Mouse(27);
    EXPECT_FALSE(am->HotTrack(&h));
    ASSERT_EQ(h.underlined.size(), 1u);
    EXPECT_EQ(h.underlined[0].left, 26 * 8);
    EXPECT_EQ(h.underlined[0].right, 29 * 8);
    EXPECT_EQ(h.hint.code, 5);
    EXPECT_EQ(h.hint.title, L"emp");
    EXPECT_EQ(h.hintAt.x, 27 * 8 + 3);
    EXPECT_EQ(h.hintAt.y, 16 - 5);
    // Over the column: its own hint.
    h.Mouse(9);
    am->HotTrack(&h);
    EXPECT_EQ(h.hint.title, L"emp.salary");

    // In a focused editor whose last key was not Ctrl, nothing is tracked; without the hint
    // option only the underline comes.
    const size_t before = h.underlined.size();
    h.Mouse(27, 512, 'A');
    am->HotTrack(&h);
    EXPECT_EQ(h.underlined.size(), before);
    h.varHint = false;
    h.hint = TAssistHint();
    h.Mouse(27);
    am->HotTrack(&h);
    EXPECT_EQ(h.underlined.size(), before + 1);
    EXPECT_EQ(h.hint.code, 0);
    h.varHint = true;

    // A name inside the selection, or no name, removes the underline.
    TEditPos sel{19, 0, 29, 0};
    h.em.ec->SetCurSel(&sel);
    const int restored = h.restored;
    h.Mouse(27);
    EXPECT_FALSE(am->HotTrack(&h));
    EXPECT_EQ(h.restored, restored + 1);
    h.Mem().SetCaret(0);
    h.mouse = {3, 40, 512, 17}; // below the text
    am->HotTrack(&h);
    EXPECT_EQ(h.restored, restored + 2);

    // Ctrl+click on a name the catalogue does not know: the DDL pane says so.
    h.Mouse(40, 513);
    EXPECT_TRUE(am->HotTrack(&h));
    ASSERT_EQ(h.ddlView.size(), 1u);
    EXPECT_EQ(h.ddlView[0],
              L"/*\r\n'nosuchword' is not recognized as a valid object name in the current database.\r\n*/");
    ASSERT_EQ(h.refWords.size(), 1u) << "the SQL reference was asked first";
    EXPECT_EQ(h.refWords[0], L"nosuchword");
    // A word the SQL reference knows opens it instead of the DDL pane.
    h.refKeyword = L"nosuchword";
    EXPECT_TRUE(am->HotTrack(&h));
    EXPECT_EQ(h.refWords.size(), 2u);
    EXPECT_EQ(h.ddlView.size(), 1u) << "no second comment";
}

} // namespace qv

namespace qv {

// The argument of a routine call under the caret, by its place or, written "@name", by its name.
TEST_F(PgTyping, TheArgumentOfACallUnderTheCaretByPlaceOrByName) {
    ASSERT_TRUE(
        am->dbm->ExecNonQuery(L"CREATE OR REPLACE PROCEDURE h9_cpl.pp(a int, b text) LANGUAGE sql AS 'select 1'"));
    ASSERT_TRUE(am->dbm->ExecNonQuery(
        L"CREATE OR REPLACE FUNCTION h9_cpl.f2(x int, y int) RETURNS int LANGUAGE sql AS 'select x'"));
    struct Case {
        const wchar_t* text; // caret at '|'
        const wchar_t* routine;
        const wchar_t* arg; // nullptr: no argument there
    };
    const Case cases[] = {
        {L"CALL h9_cpl.pp(1, 2|", L"pp", L"b"},
        {L"CALL h9_cpl.pp(|1, 2)", L"pp", L"a"},
        // A function's return value comes first in its argument list and is passed over.
        {L"SELECT h9_cpl.f2(1, y|y)", L"f2", L"y"},
        {L"SELECT h9_cpl.f2(abs(1), 2|", L"f2", L"y"}, // brackets inside the call are skipped
        {L"EXEC h9_cpl.pp @b = 1, @a|", L"pp", L"a"},
        {L"EXEC h9_cpl.pp\n  @B = 1, @a = 2|", L"pp", L"b"}, // a value is no name: by place, 2nd
        {L"CALL h9_cpl.pp(1, 2, 3|", L"pp", nullptr},        // past the last argument
        {L"SELECT x|x FROM h9_cpl.emp", nullptr, nullptr},   // a statement keyword first
        {L"CALL h9_cpl.nosuch(1|", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        const TCaretMarked m = SplitCaretMark(c.text);
        t.Mem().SetText(m.text);
        t.Mem().SetCaret(m.caret);
        TEditToken tkn;
        tkn.pos = TEditPos{m.caret, 0, m.caret, 0};
        // The word under the caret, as the hint and the Ctrl+click take it.
        const std::wstring& s = m.text;
        int b = m.caret, e = m.caret;
        while (b > 0 && (iswalnum(s[size_t(b - 1)]) || s[size_t(b - 1)] == L'_')) --b;
        while (e < int(s.size()) && (iswalnum(s[size_t(e)]) || s[size_t(e)] == L'_')) ++e;
        const int line = int(std::count(s.begin(), s.begin() + b, L'\n'));
        tkn.pos = TEditPos{b, line, e, line};
        tkn.SetText(s.substr(size_t(b), size_t(e - b)));
        tkn.len = e - b;
        TAssistData ad;
        const bool found = am->CheckProcParam(&t, tkn, ad);
        EXPECT_EQ(found, c.arg != nullptr);
        if (c.routine && c.arg) {
            ASSERT_NE(ad.pobj[3], nullptr);
            EXPECT_EQ(ad.pobj[3]->name(), c.routine);
            ASSERT_NE(ad.pobj[4], nullptr);
            EXPECT_EQ(ad.pobj[4]->name(), c.arg);
        }
    }
    // Through the name classification: an argument of a function.
    const TCaretMarked m = SplitCaretMark(L"CALL h9_cpl.pp(1, 2|");
    t.Mem().SetText(m.text);
    t.Mem().SetCaret(m.caret);
    t.em.declVars.Clear();
    EXPECT_EQ(am->ShowDDL(&t, nullptr, -1, nullptr), 6 + 32);
}

} // namespace qv
