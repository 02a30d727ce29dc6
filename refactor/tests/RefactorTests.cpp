// The editor refactorings on the real PostgreSQL, MariaDB and SQLite servers: names qualified
// through the catalogue cache and the result run there, a local variable renamed, and views and
// procedures extracted, created for real and called in place of the selection.
#include <gtest/gtest.h>

#include <filesystem>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "edit/MemEditCtrl.h"
#include "foundation/MySysUtils.h"
#include "refactor/RefactUnit.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

fs::path SqliteDir() {
#ifdef _WIN32
    return fs::path("Z:/tmp/qv_refactor_sqlite_wine");
#else
    return fs::temp_directory_path() / "qv_refactor_sqlite";
#endif
}

TDbConnInfo SqliteConn() { return SqliteFileConnInfo(SqliteDir().generic_string() + "/refactor.db"); }

struct TServer {
    const char* name;
    TDbType db;
    TDbConnInfo (*conn)();
    std::vector<std::wstring> fixture;
    std::wstring schema; // the connection's schema as a prefix shows it
};

std::vector<TServer> Servers() {
    return {
        {"PostgreSQL",
         dbPostgre,
         PgConnInfo,
         {L"DROP SCHEMA IF EXISTS qr_b CASCADE", L"DROP TABLE IF EXISTS qr_orders CASCADE",
          L"DROP VIEW IF EXISTS qr_v1, \"qr v\"\"x\" CASCADE", L"DROP PROCEDURE IF EXISTS qr_p1",
          L"DROP FUNCTION IF EXISTS qr_outer", L"CREATE TABLE qr_orders(id int, qty int)",
          L"INSERT INTO qr_orders VALUES (1, 5), (2, 0)", L"CREATE SCHEMA qr_b",
          L"CREATE TABLE qr_b.qr_orders(id int, qty int)", L"CREATE TABLE qr_b.qr_items(item int)"},
         L"public"},
        {"MariaDB",
         dbMySql,
         MyConnInfo,
         {L"DROP DATABASE IF EXISTS qr_b", L"DROP TABLE IF EXISTS qr_orders", L"DROP VIEW IF EXISTS qr_v1",
          L"DROP VIEW IF EXISTS `qr v\"x`", L"DROP PROCEDURE IF EXISTS qr_p1", L"DROP PROCEDURE IF EXISTS qr_outer",
          L"CREATE TABLE qr_orders(id int, qty int)", L"INSERT INTO qr_orders VALUES (1, 5), (2, 0)",
          L"CREATE DATABASE qr_b", L"CREATE TABLE qr_b.qr_orders(id int, qty int)",
          L"CREATE TABLE qr_b.qr_items(item int)"},
         L""},
        {"SQLite",
         dbSqlite,
         SqliteConn,
         {L"DROP VIEW IF EXISTS qr_v1", L"DROP VIEW IF EXISTS \"qr v\"\"x\"", L"DROP TABLE IF EXISTS qr_orders",
          L"CREATE TABLE qr_orders(id int, qty int)", L"INSERT INTO qr_orders VALUES (1, 5), (2, 0)"},
         L"main"},
    };
}

void PrintTo(const TServer& s, std::ostream* os) { *os << s.name; }

struct TRefSuite : TFactoryManager {
    TServer s;
    void Open(const TServer& srv) {
        s = srv;
        if (s.db == dbSqlite) fs::create_directories(SqliteDir());
        pref.batchDelim = L"/";
        ASSERT_TRUE(Connect(s.db, s.conn()));
        ASSERT_TRUE(Executed(*am, s.fixture));
        am->cache->Clear(true);
    }
    std::wstring Schema() const {
        // MariaDB's schema level is the connection's database.
        return s.db == dbMySql ? MyConnInfo().dbName : s.schema;
    }
    std::wstring Q(const std::wstring& name) const {
        TAssistData a;
        a.dbType = s.db;
        return QuoteObjName(a, 0, name);
    }
};

class Refactor : public ::testing::TestWithParam<TServer> {};

// An editor over a text whose selection is marked by [ and ].
struct TEditor {
    TEditManager em{new TMemEditCtrl()};
    TMemEditCtrl* mem = static_cast<TMemEditCtrl*>(em.ec);
    TEditor(const std::wstring& marked, TDbType db) {
        const size_t a = marked.find(L'['), b = marked.find(L']');
        std::wstring text = marked;
        text.erase(b, 1);
        text.erase(a, 1);
        mem->SetText(text);
        em.dbType = db;
        TEditPos p;
        auto at = [&](size_t off, int& line, int& pos) {
            line = 0;
            size_t ls = 0;
            for (size_t i = 0; i < off; ++i)
                if (text[i] == L'\n') ++line, ls = i + 1;
            (void)ls;
            pos = int(off); // positions are offsets into the whole text
        };
        at(a, p.sLine, p.sPos);
        at(b - 1, p.eLine, p.ePos);
        mem->SetCurSel(&p);
    }
};

} // namespace

// Names get the prefixes of the catalogue: the schema of their own object (the one schema that
// has it, the current one first), columns their FROM item's alias or name, quoted; CTE names,
// unknown and temporary names stay; the schema of a created routine holds up to the batch end.
// Every qualified text still runs on its server.
TEST_P(Refactor, QualifyNamesThroughTheCatalogue) {
    TRefSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    const std::wstring sch = r.Schema();
    const std::wstring S = sch.empty() ? L"" : r.Q(sch) + L".";
    struct Case {
        std::wstring in, want;
        bool runs;
    };
    std::vector<Case> cases = {
        {L"SELECT qty FROM qr_orders", L"SELECT qr_orders.qty FROM " + S + L"qr_orders", true},
        {L"SELECT qty FROM qr_orders o WHERE id = 1", L"SELECT o.qty FROM " + S + L"qr_orders o WHERE o.id = 1", true},
        // An alias that needs quotes is quoted in the column's prefix too.
        {L"SELECT qty FROM qr_orders AS \"my o\"", L"SELECT \"my o\".qty FROM " + S + L"qr_orders AS \"my o\"",
         db != dbMySql},
        {L"WITH x AS (SELECT id FROM qr_orders) SELECT * FROM x",
         L"WITH x AS (SELECT qr_orders.id FROM " + S + L"qr_orders) SELECT * FROM x", true},
        {L"SELECT * FROM qr_unknown", L"SELECT * FROM qr_unknown", false},
        // The assigned column keeps no prefix where the server refuses one (PostgreSQL, SQLite).
        {L"UPDATE qr_orders SET qty = 0 WHERE id = 5",
         L"UPDATE " + S + L"qr_orders SET " + (db == dbMySql ? L"qr_orders." : L"") + L"qty = 0 WHERE qr_orders.id = 5",
         true},
        {L"DELETE FROM qr_orders WHERE qty = 3", L"DELETE FROM " + S + L"qr_orders WHERE qr_orders.qty = 3", true},
    };
    if (db == dbMySql) // MySQL quotes names in back quotes
        cases[2] = {L"SELECT qty FROM qr_orders AS `my o`", L"SELECT `my o`.qty FROM " + S + L"qr_orders AS `my o`",
                    true};
    if (db != dbSqlite) {
        // Only schema qr_b has qr_items: it is found there.
        cases.push_back({L"SELECT item FROM qr_items", L"SELECT qr_items.item FROM qr_b.qr_items", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        std::wstring out = c.in;
        std::vector<TInsPos> ins;
        const int n = QualifyNames(r.am.get(), db, qwSchema, 0, L"/", c.in, out, &ins);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(n, int(ins.size()));
        for (const TInsPos& i : ins) EXPECT_TRUE(i.pos >= 0 && i.pos < int(c.in.size())); // 0-based offsets
        if (c.runs) {
            EXPECT_TRUE(r.am->dbm->ExecNonQuery(out)) << EncodeUtf8(out + L": " + r.am->dbm->lastError);
        }
    }
    if (db == dbSqlite) return;
    // A routine created in qr_b: its body's names take qr_b up to the batch delimiter, then the
    // connection's schema again.
    const std::wstring script = db == dbMySql
                                    ? L"CREATE VIEW qr_b.qv AS SELECT id FROM qr_orders\n/\nSELECT id FROM qr_orders"
                                    : L"CREATE VIEW qr_b.qv AS SELECT id FROM qr_orders\n/\nSELECT id FROM qr_orders";
    std::wstring out;
    ASSERT_GT(QualifyNames(r.am.get(), db, qwSchema, 0, L"/", script, out), 0);
    EXPECT_EQ(out, L"CREATE VIEW qr_b.qv AS SELECT qr_orders.id FROM qr_b.qr_orders\n/\nSELECT qr_orders.id FROM " + S +
                       L"qr_orders");
    // Database prefixes where the kind has databases above its schemas.
    if (db == dbPostgre) {
        std::wstring d;
        ASSERT_EQ(QualifyNames(r.am.get(), db, qwDb, 0, L"/", L"DROP TABLE qr_b.qr_items", d), 1);
        EXPECT_EQ(d, L"DROP TABLE " + r.Q(PgConnInfo().dbName) + L".qr_b.qr_items");
    }
}

// A selected query becomes a view: its code from the template, the object created on the server
// under the name the user typed (quoted, the quote inside doubled), the selection replaced by its
// call, which runs. A selection with a variable is refused.
TEST_P(Refactor, ExtractViewCreatesAndCallsIt) {
    TRefSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    std::vector<std::wstring> errors;
    TRefactorUi ui;
    ui.error = [&](const std::wstring& e, bool) { errors.push_back(e); };
    int refreshed = 0;
    ui.refreshCache = [&] { ++refreshed; };
    for (const std::wstring& name : {std::wstring(L"qr_v1"), std::wstring(L"qr v\"x")}) {
        SCOPED_TRACE(EncodeUtf8(name));
        TEditor ed(L"-- report\n[SELECT id, qty FROM qr_orders WHERE qty > 1]\n-- end", db);
        TExtractView v(&ed.em, r.am.get(), nullptr, ui);
        ASSERT_TRUE(v.CheckSelection());
        EXPECT_EQ(v.sel, L"SELECT id, qty FROM qr_orders WHERE qty > 1");
        const std::wstring code = v.GetSQL(name);
        const std::wstring quoted = name == L"qr_v1" ? name : DelimName(name, db);
        EXPECT_EQ(code, L"CREATE VIEW " + quoted + L" AS\r\nSELECT id, qty FROM qr_orders WHERE qty > 1");
        ASSERT_TRUE(v.Execute(code)) << EncodeUtf8(v.LastError());
        EXPECT_EQ(ed.mem->GetText(), L"-- report\nSELECT * FROM " + quoted + L"\n-- end");
        EXPECT_TRUE(r.am->dbm->ExecNonQuery(L"SELECT * FROM " + quoted)) << EncodeUtf8(r.am->dbm->lastError);
    }
    EXPECT_EQ(refreshed, 2);

    // Creating it again fails: the server's error, the editor untouched.
    TEditor again(L"[SELECT id FROM qr_orders]", db);
    TExtractView v(&again.em, r.am.get(), nullptr, ui);
    ASSERT_TRUE(v.CheckSelection());
    EXPECT_FALSE(v.Execute(v.GetSQL(L"qr_v1")));
    EXPECT_FALSE(v.LastError().empty());
    EXPECT_EQ(again.mem->GetText(), L"SELECT id FROM qr_orders");

    TEditor vars(L"[SELECT id FROM qr_orders WHERE id = @p]", db);
    TExtractView withVar(&vars.em, r.am.get(), nullptr, ui);
    EXPECT_FALSE(withVar.CheckSelection());
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().find(L"The selected query contains variables"), 0u);
    TEditor none(L"SELECT 1[]", db);
    TExtractView empty(&none.em, r.am.get(), nullptr, ui);
    EXPECT_FALSE(empty.CheckSelection());
    EXPECT_EQ(errors.back(), L"Nothing is selected");
}

// A selection inside a routine becomes a procedure whose parameters are the routine's variables
// that the selection uses (each once); the procedure is created and the routine with its call in
// place of the selection runs. SQLite has no procedures: no template, nothing to extract.
TEST_P(Refactor, ExtractProcedureWithItsParameters) {
    TRefSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    TRefactorUi ui;
    if (db == dbSqlite) {
        TEditor ed(L"[SELECT 1]", db);
        TExtractProcedure p(&ed.em, r.am.get(), nullptr, ui);
        EXPECT_EQ(p.GetTemplate(p.GetCaptions(-1)), L"");
        return;
    }
    const std::wstring outer =
        db == dbMySql
            ? L"CREATE PROCEDURE qr_outer(IN a INT, IN b INT)\nBEGIN\n  DECLARE x INT DEFAULT 1;\n"
              L"  [UPDATE qr_orders SET qty = a + x WHERE id = a AND qty < b];\nEND"
            : L"CREATE FUNCTION qr_outer(a int, b int) RETURNS int LANGUAGE plpgsql AS $$\nDECLARE x int := 1;\nBEGIN\n"
              L"  [UPDATE qr_orders SET qty = a + x WHERE id = a AND qty < b];\n  RETURN 1;\nEND $$";
    TEditor ed(outer, db);
    TExtractProcedure p(&ed.em, r.am.get(), nullptr, ui);
    ASSERT_TRUE(p.CheckSelection());
    const std::wstring intType = db == dbMySql ? L"INT" : L"int";
    EXPECT_EQ(p.pVars, L"a " + intType + L",\r\nx " + intType + L",\r\nb " + intType);
    EXPECT_EQ(p.cVars, L"a, x, b");
    const std::wstring code = p.GetSQL(L"qr_p1");
    ASSERT_TRUE(p.Execute(code)) << EncodeUtf8(code + L": " + p.LastError());
    const std::wstring text = ed.mem->GetText();
    EXPECT_NE(text.find(L"  CALL qr_p1(a, x, b);\n"), std::wstring::npos) << EncodeUtf8(text);
    ASSERT_TRUE(r.am->dbm->ExecNonQuery(text)) << EncodeUtf8(text + L": " + r.am->dbm->lastError);
    ASSERT_TRUE(r.am->dbm->ExecNonQuery(db == dbMySql ? L"CALL qr_outer(1, 10)" : L"SELECT qr_outer(1, 10)"))
        << EncodeUtf8(r.am->dbm->lastError);
    // The extracted procedure set qty to a + x = 2 (the value read as the third column of a
    // four-column row).
    std::wstring c1, c2, qty, c4;
    ASSERT_TRUE(
        r.am->dbm->GetContext(L"SELECT 'a', 'b', CONCAT(qty, ''), 'd' FROM qr_orders WHERE id = 1", c1, c2, qty, c4));
    EXPECT_EQ(qty, L"2");

    // An object named in another schema or database is created there and called through it.
    TEditor other(L"[SELECT item FROM qr_b.qr_items]", db);
    TExtractView v(&other.em, r.am.get(), nullptr, ui);
    ASSERT_TRUE(v.CheckSelection());
    const std::wstring vcode = v.GetSQL(L"qr_b.qr_v2");
    ASSERT_TRUE(v.Execute(vcode)) << EncodeUtf8(v.LastError());
    EXPECT_EQ(other.mem->GetText(), L"SELECT * FROM qr_b.qr_v2");
    if (db == dbPostgre) {
        // A database part differing from the connection's is kept for the call.
        v.SetObjName(L"otherdb.qr_b.qr_v3");
        EXPECT_EQ(v.FStmtDb, L"otherdb");
        EXPECT_EQ(v.GetCallText(), L"SELECT * FROM \"otherdb\".qr_b.qr_v3");
        // The current schema written out is left out of the call, as no schema would be.
        v.SetObjName(L"PUBLIC.qr_v4");
        EXPECT_EQ(v.FStmtDb, L"");
        EXPECT_EQ(v.GetCallText(), L"SELECT * FROM qr_v4");
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, Refactor, ::testing::ValuesIn(Servers()),
                         [](const ::testing::TestParamInfo<TServer>& i) { return std::string(i.param.name); });

// Every place of a variable is renamed, the "@" kept; a name that is no variable only says so.
TEST(RefactorText, RenameLocalVariable) {
    struct Case {
        const wchar_t* text;
        TDbType db;
        const wchar_t* typed;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"DECLARE @Total int\nset @Total = 1\nselect @Total + @Total", dbSqlServer, L"Sum",
         L"DECLARE @Sum int\nset @Sum = 1\nselect @Sum + @Sum"},
        {L"DECLARE @Total int\nset @Total = 1\nselect @Total + @Total", dbSqlServer, L"@Sum",
         L"DECLARE @Sum int\nset @Sum = 1\nselect @Sum + @Sum"},
        {L"CREATE PROCEDURE p(IN a INT)\nBEGIN\n  DECLARE x INT;\n  SET x = a;\n  SELECT x;\nEND", dbMySql, L"total",
         L"CREATE PROCEDURE p(IN a INT)\nBEGIN\n  DECLARE total INT;\n  SET total = a;\n  SELECT total;\nEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        TEditManager em(new TMemEditCtrl());
        auto* mem = static_cast<TMemEditCtrl*>(em.ec);
        mem->SetText(c.text);
        em.dbType = c.db;
        const std::wstring t = c.text;
        const size_t at = t.rfind(c.db == dbMySql ? L"x;" : L"@Total");
        TEditToken tok;
        int line = 0;
        size_t ls = 0;
        for (size_t i = 0; i < at; ++i)
            if (t[i] == L'\n') ++line, ls = i + 1;
        const std::wstring name = c.db == dbMySql ? L"x" : L"@Total";
        (void)ls;
        tok.pos = {int(at), line, int(at + name.size()), line};
        tok.txt.assign(name.begin(), name.end());
        tok.txt.push_back(0);
        tok.len = int(name.size());
        std::wstring asked;
        TRefactorUi ui;
        ui.prompt = [&](const std::wstring&, const std::wstring& prompt, std::wstring& v) {
            asked = prompt + L"|" + v;
            v = c.typed;
            return true;
        };
        EXPECT_GT(RenameLocalVar(em, tok, ui), 1);
        EXPECT_EQ(mem->GetText(), c.want);
        const std::wstring shown = c.db == dbMySql ? L"x" : L"Total";
        EXPECT_EQ(asked, L"Enter new name for variable \"" + shown + L"\"|" + shown);
    }
    TEditManager em(new TMemEditCtrl());
    static_cast<TMemEditCtrl*>(em.ec)->SetText(L"select col from t");
    em.dbType = dbSqlServer;
    TEditToken tok;
    tok.pos = {7, 0, 10, 0};
    tok.txt = {L'c', L'o', L'l', 0};
    tok.len = 3;
    std::wstring said;
    TRefactorUi ui;
    ui.info = [&](const std::wstring& s) { said = s; };
    ui.prompt = [](const std::wstring&, const std::wstring&, std::wstring&) { return ADD_FAILURE(), false; };
    EXPECT_EQ(RenameLocalVar(em, tok, ui), 0);
    EXPECT_EQ(said, L"\"col\" is not a variable/parameter name");
    EXPECT_EQ(static_cast<TMemEditCtrl*>(em.ec)->GetText(), L"select col from t");
}

} // namespace qv

namespace qv {

// Without a catalogue every name counts as known: the prefixes come from the names a USE made
// current, quoted with the closing delimiter doubled; offsets are 0-based into the text.
TEST(RefactorText, QualifyFromTheScriptsOwnContext) {
    struct Case {
        TDbType db;
        TQualifyType mode;
        const wchar_t* in;
        const wchar_t* want;
    };
    const Case cases[] = {
        {dbSqlServer, qwDb, L"USE [a]]b]\nSELECT * FROM t", L"USE [a]]b]\nSELECT * FROM [a]]b].dbo.t"},
        {dbMySql, qwSchema, L"USE `x``y`;\nDELETE FROM t WHERE id = 1",
         L"USE `x``y`;\nDELETE FROM `x``y`.t WHERE id = 1"},
        {dbSqlServer, qwSchema, L"USE d\nSELECT * FROM #tmp JOIN @v ON 1 = 1",
         L"USE d\nSELECT * FROM #tmp JOIN @v ON 1 = 1"},
        {dbAccess, qwSchema, L"SELECT * FROM t", L"SELECT * FROM t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.in));
        std::wstring out = c.in;
        std::vector<TInsPos> ins;
        QualifyNames(nullptr, c.db, c.mode, 0, L"GO", c.in, out, &ins);
        EXPECT_EQ(out, c.want);
        if (!ins.empty()) {
            EXPECT_EQ(ins[0].pos, int(std::wstring(c.in).rfind(L"t")));
        }
    }
}

// The preview's name change replaces every case-sensitive occurrence of the whole name, also
// when the new name holds the old one.
TEST(RefactorText, NameChangeInTheCode) {
    EXPECT_EQ(ReplaceObjName(L"CREATE VIEW View1 AS SELECT 1 -- View1 view1 View10", L"View1", L"dbo.View1x"),
              L"CREATE VIEW dbo.View1x AS SELECT 1 -- dbo.View1x view1 View10");
    EXPECT_EQ(ReplaceObjName(L"CREATE VIEW \"a b\" AS SELECT 1", L"\"a b\"", L"v"), L"CREATE VIEW v AS SELECT 1");
    EXPECT_EQ(ReplaceObjName(L"abc", L"", L"x"), L"abc");
}

} // namespace qv
