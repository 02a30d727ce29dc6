// The dependencies wizard's engine on the real PostgreSQL, MariaDB and SQLite servers: a column
// and a routine renamed with every dependent view and routine rewritten, the backup written before
// anything is dropped, failures half-way that leave the database as it was or say what was made;
// and, without a server, the statements, the quoting of template values and the scanner's marks.
#include <gtest/gtest.h>

#include <set>

#include <filesystem>
#include <fstream>

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistTemplates.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "db/sql/dbUtils.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/FactoryPrefs.h"
#include "foundation/prefs/ToolPrefs.h"
#include "assist/cache/FactoryQueries.h"
#include "refactor/DependUnit.h"
#include "refactor/tests/DependDatabase.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

fs::path WorkDir(const char* leaf) {
#ifdef _WIN32
    fs::path p = fs::path("Z:/tmp/qv_depend_wine") / leaf;
#else
    fs::path p = fs::temp_directory_path() / "qv_depend" / leaf;
#endif
    fs::create_directories(p);
    return p;
}

TDbConnInfo SqliteConn() { return SqliteFileConnInfo((WorkDir("db") / "depend.db").generic_string()); }

struct TServer {
    const char* name;
    TDbType db;
    TDbConnInfo (*conn)();
    std::vector<std::wstring> fixture;
    std::wstring schema;          // the fixture's schema (MariaDB: its database)
    std::wstring routine, caller; // a routine reading the column and one calling it (none on SQLite)
    std::wstring callSql;         // runs the caller
};

std::vector<TServer> Servers() {
    return {
        {"PostgreSQL",
         dbPostgre,
         DependPgConnInfo,
         {L"DROP SCHEMA IF EXISTS qd CASCADE", L"CREATE SCHEMA qd",
          L"CREATE TABLE qd.qd_orders(id int, qty int NOT NULL DEFAULT 3, note text)",
          L"INSERT INTO qd.qd_orders VALUES (1, 5, 'a'), (2, 7, 'b')",
          L"CREATE VIEW qd.qd_v AS SELECT o.id, o.qty FROM qd.qd_orders o",
          L"CREATE FUNCTION qd.qd_total() RETURNS bigint LANGUAGE sql AS $$ SELECT sum(qty) FROM qd.qd_orders $$",
          L"CREATE FUNCTION qd.qd_caller() RETURNS bigint LANGUAGE sql AS $$ SELECT qd.qd_total() + 1 $$",
          // Same column name, another table: not a dependent.
          L"CREATE TABLE qd.qd_other(qty int)", L"CREATE VIEW qd.qd_w AS SELECT qty FROM qd.qd_other"},
         L"qd",
         L"qd_total",
         L"qd_caller",
         L"SELECT qd.qd_caller()"},
        {"MariaDB",
         dbMySql,
         MyConnInfo,
         {L"DROP DATABASE IF EXISTS qd", L"CREATE DATABASE qd",
          L"CREATE TABLE qd.qd_orders(id int AUTO_INCREMENT PRIMARY KEY, qty int NOT NULL DEFAULT 3 COMMENT "
          L"'amount', note varchar(20))",
          L"INSERT INTO qd.qd_orders(qty, note) VALUES (5, 'a'), (7, 'b')",
          L"CREATE VIEW qd.qd_v AS SELECT o.id, o.qty FROM qd.qd_orders o",
          L"CREATE FUNCTION qd.qd_total() RETURNS int READS SQL DATA RETURN (SELECT sum(qty) FROM qd.qd_orders)",
          L"CREATE PROCEDURE qd.qd_caller() SELECT qd.qd_total() + 1", L"CREATE TABLE qd.qd_other(qty int)",
          L"CREATE VIEW qd.qd_w AS SELECT qty FROM qd.qd_other"},
         L"qd",
         L"qd_total",
         L"qd_caller",
         L"CALL qd.qd_caller()"},
        {"SQLite",
         dbSqlite,
         SqliteConn,
         {L"DROP VIEW IF EXISTS qd_v", L"DROP VIEW IF EXISTS qd_w", L"DROP TABLE IF EXISTS qd_orders",
          L"DROP TABLE IF EXISTS qd_other", L"DROP TABLE IF EXISTS qd_sales",
          L"CREATE TABLE qd_orders(id int, qty int NOT NULL DEFAULT 3, note text)",
          L"INSERT INTO qd_orders VALUES (1, 5, 'a'), (2, 7, 'b')",
          L"CREATE VIEW qd_v AS SELECT o.id, o.qty FROM qd_orders o", L"CREATE TABLE qd_other(qty int)",
          L"CREATE VIEW qd_w AS SELECT qty FROM qd_other"},
         L"main",
         L"",
         L"",
         L""},
    };
}

void PrintTo(const TServer& s, std::ostream* os) { *os << s.name; }

struct TDepSuite : TFactoryManager {
    TServer s;
    TAssistData ad;
    std::vector<std::wstring> warnings;
    void Open(const TServer& srv) {
        s = srv;
        ASSERT_TRUE(Connect(s.db, s.conn()));
        ASSERT_TRUE(Executed(*am, s.fixture));
        am->cache->Clear(true);
    }
    // The request naming schema.object and, when given, its column or parameter.
    void Request(const std::wstring& object, const std::wstring& sub = {}) {
        ad = TAssistData();
        ASSERT_TRUE(am->InitAssistData(ad));
        ASSERT_TRUE(am->FindObject(s.schema + L"." + object, ad, 0, 2)) << EncodeUtf8(object);
        ASSERT_NE(ad.pobj[3], nullptr);
        if (sub.empty()) return;
        const TObjType t = ad.pobj[3]->OType();
        ad.qType = t == otTable || t == otView ? qtColumns : qtArgs;
        am->CacheGetData(ad);
        ad.pobj[4] = am->cache->FindObj(ad.pobj[3], sub, 0);
        ASSERT_NE(ad.pobj[4], nullptr) << EncodeUtf8(sub);
    }
    std::unique_ptr<TDependencies> Wizard(TScanObjType kind, const std::wstring& newName, const char* dir) {
        auto w = std::make_unique<TDependencies>(am.get(), &ad, kind, true);
        w->SetNewName(newName);
        const fs::path d = WorkDir(dir);
        for (auto& e : fs::directory_iterator(d)) fs::remove(e.path());
        // No trailing separator: the files still go inside the folder.
        w->backupDir = d.wstring();
        w->ui.warning = [this](const std::wstring& t) { warnings.push_back(t); };
        return w;
    }
    // The found object of that name (in database db when one is given).
    TdbObjectRec* Rec(TDependencies& w, const std::wstring& name, const std::wstring& db = {}) {
        for (auto& r : w.DepObjs)
            if (EqualText(r->name, name) && (db.empty() || EqualText(r->db, db))) return r.get();
        return nullptr;
    }
    // qty of qd_orders renamed to qty2, its dependents found.
    std::unique_ptr<TDependencies> SearchedColumnRename(const char* dir) {
        Request(L"qd_orders", L"qty");
        auto w = Wizard(soColumn, L"qty2", dir);
        EXPECT_TRUE(w->SearchDependencies());
        return w;
    }
    // The dependent that is dropped and created: the view (PostgreSQL, SQLite), the function (MariaDB).
    std::wstring Recreated() const { return s.db == dbMySql ? s.routine : L"qd_v"; }
    bool Runs(const std::wstring& sql) { return am->dbm->ExecNonQuery(sql); }
    std::wstring Sch() const { return s.db == dbSqlite ? L"" : s.schema + L"."; }
};

std::wstring FileText(const std::wstring& path) {
    std::wstring t;
    LoadFileText(path, t);
    return t;
}

std::wstring LogText(const TDependencies& w) {
    std::wstring t;
    for (const TLogLine& l : w.log) t += l.caption + L": " + l.text + L"\n";
    return t;
}

class Depend : public ::testing::TestWithParam<TServer> {};

} // namespace

// Renaming a table column: the view reading it and the routine summing it are found (the view of
// another table with a column of the same name is not), their preview shows the new name, and the
// change renames the column, rewrites both, and everything still runs. The backup holds the undo
// of the rename and each object's old code ahead of the DROP that recreates it; MariaDB keeps the
// column's whole definition.
TEST_P(Depend, RenameColumnRewritesItsDependents) {
    TDepSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    r.Request(L"qd_orders", L"qty");
    auto w = r.Wizard(soColumn, L"qty2", "rename_col");
    EXPECT_EQ(w->Title(), L"Refactoring - Rename Column");
    EXPECT_EQ(w->oldName, L"qty");
    EXPECT_EQ(w->MakeObjectScript(false), L"ALTER TABLE " + r.s.schema + L".qd_orders RENAME COLUMN qty TO qty2");
    // The editor's own text is searched and updated as well.
    std::wstring editor = L"-- report\r\nSELECT o.qty FROM " + r.Sch() + L"qd_orders o";
    w->ui.editorText = [&] { return editor; };
    w->ui.setEditorText = [&](const std::wstring& t) { editor = t; };
    ASSERT_TRUE(w->SearchDependencies());
    ASSERT_FALSE(w->DepObjs.empty());
    EXPECT_TRUE(w->DepObjs.front()->name.empty()); // the editor text comes first
    // The table itself is listed without a record (its change is the main statement).
    EXPECT_TRUE(w->selfListed);
    EXPECT_EQ(w->selfEntry.name, L"qd_orders");
    EXPECT_EQ(w->selfEntry.type, otTable);
    TdbObjectRec* v = r.Rec(*w, L"qd_v");
    std::wstring found;
    for (auto& d : w->DepObjs) found += d->FullName() + L" ";
    ASSERT_NE(v, nullptr) << EncodeUtf8(found);
    EXPECT_EQ(r.Rec(*w, L"qd_w"), nullptr);
    EXPECT_EQ(r.Rec(*w, L"qd_other"), nullptr);
    ASSERT_FALSE(v->foundPos.empty());
    for (const TTokenInfo& t : v->foundPos) {
        SCOPED_TRACE(EncodeUtf8(v->DDL));
        std::wstring at = v->DDL.substr(static_cast<size_t>(t.pos), static_cast<size_t>(t.len));
        if (at.size() > 2 && at[0] == L'`') at = at.substr(1, at.size() - 2);
        EXPECT_TRUE(EqualText(at, L"qty") || t.len == 0);
    }
    EXPECT_EQ(v->compl_ & 1, 1);
    TdbObjectRec preview = *v;
    EXPECT_NE(w->MakeNewDDL(preview, false).find(L"qty2"), std::wstring::npos);
    if (!r.s.routine.empty()) {
        TdbObjectRec* f = r.Rec(*w, r.s.routine);
        ASSERT_NE(f, nullptr) << EncodeUtf8(found) << w->scannedCount;
        EXPECT_EQ(f->foundPos.size(), 1u) << EncodeUtf8(f->DDL);
        EXPECT_EQ(r.Rec(*w, r.s.caller), nullptr); // it calls the routine, not the column
    }

    auto searchPath = [&] {
        std::wstring p;
        if (db == dbPostgre) EXPECT_TRUE(ExecuteTemplate(*r.am, L"SHOW search_path", &p, nullptr));
        return p;
    };
    const std::wstring pathBefore = searchPath();
    // A source-control project on this connection is told of every object changed.
    struct TWorkspace : IWorkspaceSync {
        const TAssistManager* on = nullptr;
        std::vector<TWorkspaceObject> got;
        bool ProjectOn(const TDbSession* session) override { return on && session == &on->session; }
        int UpdateObjects(const std::vector<TWorkspaceObject>& o) override {
            got = o;
            return int(o.size());
        }
    } workspace;
    workspace.on = r.am.get();
    SetWorkspaceSync(&workspace);
    struct TUninstall {
        ~TUninstall() { SetWorkspaceSync(nullptr); }
    } uninstall;
    // What the change writes counts into the target's typing statistics.
    int typed = 0;
    w->ui.countTyped = [&](int chars) { typed += chars; };
    ASSERT_TRUE(w->ApplyChanges()) << EncodeUtf8(LogText(*w));
    // Each "qty2" written counts 4, each object altered in place 10 more: the editor, the view and
    // the routine are written, one of them altered in place (SQLite: the editor and its view,
    // which is created again).
    EXPECT_EQ(typed, db == dbSqlite ? 2 * 4 : 3 * 4 + 10);
    // A changed object is scanned again: its preview marks nothing left to replace, and its
    // header is found in the new code.
    for (const std::wstring& name : {std::wstring(L"qd_v"), r.s.routine}) {
        if (name.empty()) continue;
        const TdbObjectRec* d = r.Rec(*w, name);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(EncodeUtf8(d->DDL));
        EXPECT_FALSE(d->HasAutoReplace());
        ASSERT_GT(d->createTok.len, 0);
        EXPECT_TRUE(EqualText(d->DDL.substr(size_t(d->createTok.pos), 6), L"CREATE") ||
                    EqualText(d->DDL.substr(size_t(d->createTok.pos), 5), L"ALTER"));
    }
    std::set<std::wstring> written;
    for (const TWorkspaceObject& o : workspace.got) written.insert(o.schema + L"." + o.name);
    EXPECT_TRUE(written.count(r.s.schema + L".qd_orders") && written.count(r.s.schema + L".qd_v"))
        << EncodeUtf8(LogText(*w));
    if (!r.s.routine.empty()) EXPECT_TRUE(written.count(r.s.schema + L"." + r.s.routine));
    EXPECT_NE(LogText(*w).find(L"Update modified objects in workspace"), std::wstring::npos);
    // The session keeps its settings, whatever the objects' code set on the way.
    EXPECT_EQ(searchPath(), pathBefore);
    EXPECT_TRUE(r.Runs(L"SELECT qty2 FROM " + r.Sch() + L"qd_orders")) << EncodeUtf8(r.am->dbm->lastError);
    // MariaDB's view names its columns by alias: the alias stays, the view keeps its column.
    const std::wstring viewCol = db == dbMySql ? L"qty" : L"qty2";
    EXPECT_TRUE(r.Runs(L"SELECT id, " + viewCol + L" FROM " + r.Sch() + L"qd_v")) << EncodeUtf8(r.am->dbm->lastError);
    if (!r.s.callSql.empty()) {
        EXPECT_TRUE(r.Runs(r.s.callSql)) << EncodeUtf8(r.am->dbm->lastError);
    }
    EXPECT_TRUE(v->Done());
    EXPECT_EQ(editor, L"-- report\r\nSELECT o.qty2 FROM " + r.Sch() + L"qd_orders o");
    const std::wstring log = LogText(*w);
    EXPECT_NE(log.find(L"Refactoring operation: Refactoring - Rename Column."), std::wstring::npos);
    EXPECT_NE(log.find(L"Status: Updated "), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_EQ(w->log.back().caption, L"End work");

    // The files went inside the chosen folder.
    ASSERT_FALSE(w->backupFile.empty());
    ASSERT_FALSE(w->logFile.empty());
    EXPECT_EQ(fs::path(w->backupFile).parent_path(), fs::path(w->backupDir));
    // Both named after the operation and the time.
    for (const auto& [file, ext] : {std::pair{w->backupFile, L".backup"}, std::pair{w->logFile, L".log"}}) {
        const std::wstring name = fs::path(file).filename().wstring();
        EXPECT_EQ(name.rfind(L"rename qty - qty2 ", 0), 0u) << EncodeUtf8(name);
        EXPECT_EQ(fs::path(file).extension().wstring(), ext) << EncodeUtf8(name);
    }
    const std::wstring bak = FileText(w->backupFile);
    EXPECT_NE(bak.find(L"RENAME COLUMN qty2 TO qty"), std::wstring::npos) << EncodeUtf8(bak);
    const size_t oldView = bak.find(db == dbMySql ? L"`o`.`qty` AS" : L"o.qty");
    EXPECT_NE(oldView, std::wstring::npos) << EncodeUtf8(bak);
    // The statements end as the server's own client wants them: no "/" lines outside Oracle.
    EXPECT_EQ(bak.find(L"\r\n/\r\n"), std::wstring::npos) << EncodeUtf8(bak);
    EXPECT_NE(bak.find(L"RENAME COLUMN qty2 TO qty;\r\n"), std::wstring::npos) << EncodeUtf8(bak);
    EXPECT_NE(FileText(w->logFile).find(L"Start work: "), std::wstring::npos);

    if (db == dbMySql) {
        // Nothing of the definition is lost by the rename.
        TDependencies q(r.am.get(), &r.ad, soColumn, true);
        std::wstring res;
        ASSERT_TRUE(ExecuteTemplate(*r.am, L"SHOW CREATE TABLE qd.qd_orders", &res, nullptr));
        EXPECT_NE(res.find(L"`qty2` int(11) NOT NULL DEFAULT 3 COMMENT 'amount'"), std::wstring::npos)
            << EncodeUtf8(res);
    }
}

// A backup asked for that cannot be made stops the refactoring before its first statement: the
// user is told why, and the column keeps its name.
TEST_P(Depend, ABackupThatCannotBeMadeStopsBeforeAnyChange) {
    TDepSuite r;
    r.Open(GetParam());
    auto w = r.SearchedColumnRename("no_backup");
    // The folder chosen is a file: nothing can be created inside it.
    const fs::path notDir = fs::path(w->backupDir) / "plain.txt";
    std::ofstream(notDir) << "x";
    w->backupDir = notDir.wstring();
    w->ScanFlags &= ~sfLog;
    std::vector<std::wstring> errors;
    w->ui.error = [&](const std::wstring& t) { errors.push_back(t); };
    EXPECT_FALSE(w->ApplyChanges());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"backup file"), std::wstring::npos) << EncodeUtf8(errors[0]);
    EXPECT_NE(errors[0].find(L"Nothing was changed"), std::wstring::npos);
    EXPECT_NE(LogText(*w).find(L"cannot be created"), std::wstring::npos);
    EXPECT_TRUE(r.Runs(L"SELECT qty FROM " + r.Sch() + L"qd_orders")) << "the column was not renamed";
    EXPECT_TRUE(w->backupFile.empty());
}

// Renaming a routine: the routine that calls it is rewritten to call the new name and still runs;
// the old name is gone. PostgreSQL renames in place; MariaDB creates the routine under the new name
// and drops the old one. SQLite has no routines: a table rename with its view stands in.
TEST_P(Depend, RenameRoutineRewritesItsCallers) {
    TDepSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    if (db == dbSqlite) {
        r.Request(L"qd_orders");
        auto w = r.Wizard(soTable, L"qd_sales", "rename_tbl");
        ASSERT_TRUE(w->SearchDependencies());
        ASSERT_NE(r.Rec(*w, L"qd_v"), nullptr);
        ASSERT_TRUE(w->ApplyChanges()) << EncodeUtf8(LogText(*w));
        EXPECT_TRUE(r.Runs(L"SELECT id, qty FROM qd_v")) << EncodeUtf8(r.am->dbm->lastError);
        EXPECT_TRUE(r.Runs(L"SELECT * FROM qd_sales"));
        EXPECT_FALSE(r.Runs(L"SELECT * FROM qd_orders"));
        return;
    }
    r.Request(r.s.routine);
    auto w = r.Wizard(soProc, L"qd_sum", "rename_fn");
    ASSERT_TRUE(w->SearchDependencies());
    TdbObjectRec* c = r.Rec(*w, r.s.caller);
    ASSERT_NE(c, nullptr) << EncodeUtf8(LogText(*w));
    ASSERT_EQ(c->foundPos.size(), 1u);
    EXPECT_EQ(c->DDL.substr(static_cast<size_t>(c->foundPos[0].pos), 8), L"qd_total");
    ASSERT_TRUE(w->ApplyChanges()) << EncodeUtf8(LogText(*w));
    const std::wstring call = db == dbMySql ? L"CALL qd.qd_caller()" : L"SELECT qd.qd_caller()";
    EXPECT_TRUE(r.Runs(call)) << EncodeUtf8(r.am->dbm->lastError + L"\n" + LogText(*w));
    EXPECT_TRUE(r.Runs(L"SELECT qd.qd_sum()"));
    EXPECT_FALSE(r.Runs(L"SELECT qd.qd_total()"));
    EXPECT_NE(c->DDL.find(L"qd_sum"), std::wstring::npos);
    const std::wstring bak = FileText(w->backupFile);
    EXPECT_NE(bak.find(L"/* rename qd_sum => qd_total */"), std::wstring::npos) << EncodeUtf8(bak);
}

// A routine rename whose own record the user unchecked changes nothing: with a rename statement
// the log says the object must be selected, without one that nothing was selected.
TEST_P(Depend, ARenameWithTheRoutineUncheckedChangesNothing) {
    TDepSuite r;
    r.Open(GetParam());
    if (r.s.db == dbSqlite) return; // SQLite has no routines
    r.Request(r.s.routine);
    auto w = r.Wizard(soProc, L"qd_sum", "rename_unchecked");
    ASSERT_TRUE(w->SearchDependencies());
    TdbObjectRec* own = r.Rec(*w, r.s.routine);
    ASSERT_NE(own, nullptr) << EncodeUtf8(LogText(*w));
    own->compl_ &= ~1;
    EXPECT_FALSE(w->ApplyChanges());
    const std::wstring log = LogText(*w);
    EXPECT_NE(log.find(w->RenameTemplate().empty() ? L"No objects selected in the dependencies tree. No changes made."
                                                   : L"Refactored object must be selected"),
              std::wstring::npos)
        << EncodeUtf8(log);
    EXPECT_TRUE(r.Runs(L"SELECT qd.qd_total()")) << "not renamed";
    EXPECT_FALSE(r.Runs(L"SELECT qd.qd_sum()"));
}

// A dependent whose new code the server refuses: it keeps its old code (one transaction on
// PostgreSQL and SQLite; on MariaDB the routine's old code is created again), and the status says
// that the column was renamed and how to undo it instead of "No changes made".
TEST_P(Depend, AFailedRecreateKeepsTheOldCodeAndReportsTheMainChange) {
    TDepSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    auto w = r.SearchedColumnRename("fail_recreate");
    TdbObjectRec* victim = r.Rec(*w, r.Recreated());
    ASSERT_NE(victim, nullptr);
    const std::wstring oldCode = victim->DDL;
    victim->svDDL = victim->DDL; // edited by hand, badly
    victim->DDL = db == dbMySql ? L"CREATE FUNCTION qd.qd_total() RETURNS int RETURN (SELEC 1)"
                                : L"CREATE VIEW " + r.Sch() + L"qd_v AS SELEC broken";
    EXPECT_FALSE(w->ApplyChanges());
    const std::wstring log = LogText(*w);
    EXPECT_NE(log.find(L"failed 1 object"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"The main change was made"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_NE(log.find(L"RENAME COLUMN qty2 TO qty"), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_EQ(log.find(L"No changes made"), std::wstring::npos);
    if (db == dbMySql) {
        EXPECT_NE(log.find(L"Restore object qd.qd_total"), std::wstring::npos) << EncodeUtf8(log);
        EXPECT_TRUE(r.Runs(L"SELECT qd.qd_total()")); // it exists again (its body names the old column)
    } else {
        EXPECT_NE(log.find(L"rolled back"), std::wstring::npos) << EncodeUtf8(log);
        EXPECT_TRUE(r.Runs(L"SELECT * FROM " + r.Sch() + L"qd_v")) << EncodeUtf8(r.am->dbm->lastError);
    }
    // The old code was saved before the DROP.
    const std::wstring bak = FileText(w->backupFile);
    const size_t mark = bak.find(L"/* Recreate object ");
    ASSERT_NE(mark, std::wstring::npos) << EncodeUtf8(bak);
    std::wstring firstLine = oldCode.substr(0, oldCode.find(L'\r'));
    EXPECT_NE(bak.find(firstLine, mark), std::wstring::npos) << EncodeUtf8(bak);
}

// A DROP that fails (the object went away behind the wizard's back) skips the CREATE: no object is
// made from the new code.
TEST_P(Depend, AFailedDropSkipsTheCreate) {
    TDepSuite r;
    r.Open(GetParam());
    const TDbType db = r.s.db;
    auto w = r.SearchedColumnRename("fail_drop");
    ASSERT_NE(r.Rec(*w, r.Recreated()), nullptr);
    ASSERT_TRUE(r.Runs(db == dbMySql ? L"DROP FUNCTION qd.qd_total" : L"DROP VIEW " + r.Sch() + L"qd_v"));
    EXPECT_FALSE(w->ApplyChanges());
    const std::wstring log = LogText(*w);
    EXPECT_NE(log.find(L"Drop object "), std::wstring::npos) << EncodeUtf8(log);
    EXPECT_FALSE(r.Runs(db == dbMySql ? L"SELECT qd.qd_total()" : L"SELECT * FROM " + r.Sch() + L"qd_v"));
}

// A parameter added to a routine and dropped again: the routine's own list changes and its
// caller passes NULL for the new parameter, then nothing once it is gone; the caller runs each
// time. (SQLite has no routines.)
TEST_P(Depend, AddingAndDroppingAParameterRewritesTheCalls) {
    TDepSuite r;
    r.Open(GetParam());
    if (r.s.db == dbSqlite) return;
    r.Request(r.s.routine);
    auto w = r.Wizard(soArgAdd, L"d int", "param_add");
    EXPECT_EQ(w->ArgIdx, 0);
    ASSERT_TRUE(w->SearchDependencies());
    TdbObjectRec* c = r.Rec(*w, r.s.caller);
    ASSERT_NE(c, nullptr) << EncodeUtf8(LogText(*w));
    ASSERT_TRUE(w->ApplyChanges()) << EncodeUtf8(LogText(*w));
    EXPECT_NE(c->DDL.find(L"qd_total(NULL)"), std::wstring::npos) << EncodeUtf8(c->DDL);
    EXPECT_TRUE(r.Runs(r.s.callSql)) << EncodeUtf8(r.am->dbm->lastError + L"\n" + LogText(*w));
    EXPECT_TRUE(r.Runs(L"SELECT qd.qd_total(1)")) << EncodeUtf8(r.am->dbm->lastError);

    r.am->cache->Clear(true);
    r.Request(r.s.routine, L"d");
    auto d = r.Wizard(soArgDel, L"", "param_drop");
    EXPECT_EQ(d->ArgIdx, 0);
    ASSERT_TRUE(d->SearchDependencies());
    c = r.Rec(*d, r.s.caller);
    ASSERT_NE(c, nullptr) << EncodeUtf8(LogText(*d));
    ASSERT_TRUE(d->ApplyChanges()) << EncodeUtf8(LogText(*d));
    EXPECT_NE(c->DDL.find(L"qd_total()"), std::wstring::npos) << EncodeUtf8(c->DDL);
    EXPECT_TRUE(r.Runs(r.s.callSql)) << EncodeUtf8(r.am->dbm->lastError + L"\n" + LogText(*d));
    EXPECT_TRUE(r.Runs(L"SELECT qd.qd_total()")) << EncodeUtf8(r.am->dbm->lastError);
}

namespace {

using TTemplateTexts = std::vector<std::pair<std::wstring, std::wstring>>; // caption, body

// The templates shipped for the kind (read from the source tree's query files).
TTemplateTexts ShippedTemplates(TDbType db) {
    std::vector<TFactoryTemplate> shipped;
    std::wstring err;
    EXPECT_TRUE(LoadFactoryTemplates(QV_QUERY_DIR, shipped, err)) << EncodeUtf8(err);
    TTemplateTexts out;
    for (const TFactoryTemplate& t : shipped)
        if (t.dbType == db) out.push_back({t.caption, t.body});
    return out;
}

// A refactoring rules group of the kind holding the templates.
std::unique_ptr<TrfRulesPref> RulesOf(TDbType db, const TTemplateTexts& ts) {
    auto g = std::make_unique<TrfRulesPref>(nullptr);
    g->dbType = db;
    for (const auto& [caption, body] : ts) {
        auto* t = static_cast<TrfRulePref*>(g->AddKid());
        t->FCaption = caption;
        t->body = body;
    }
    return g;
}

} // namespace

// With a search template the wizard reads and scans only the objects the template names: the
// shipped one finds what scanning every object finds; one of the user's that names the view
// alone leaves the routine out; one the server refuses is shown and the search goes on.
TEST_P(Depend, ASearchTemplateNamesTheObjectsToScan) {
    TDepSuite r;
    r.Open(GetParam());
    r.Request(L"qd_orders", L"qty");
    auto found = [&](TrfRulesPref& rules, std::vector<std::wstring>* errors) {
        TDependencies w(r.am.get(), &r.ad, soColumn, true, &rules);
        w.ui.error = [&](const std::wstring& e) {
            if (errors) errors->push_back(e);
        };
        EXPECT_NE(w.searchSQL, nullptr);
        EXPECT_TRUE(w.SearchDependencies());
        std::vector<std::wstring> names;
        for (auto& d : w.DepObjs) names.push_back(d->name);
        std::sort(names.begin(), names.end());
        return names;
    };
    auto factory = RulesOf(r.s.db, ShippedTemplates(r.s.db));
    std::vector<std::wstring> all{L"qd_v"};
    if (!r.s.routine.empty()) all.push_back(r.s.routine);
    std::sort(all.begin(), all.end());
    std::vector<std::wstring> none;
    EXPECT_EQ(found(*factory, &none), all);
    EXPECT_TRUE(none.empty()) << EncodeUtf8(none.front());

    auto viewOnly = RulesOf(r.s.db, {{L"Column Search", L"SELECT '" + r.s.schema + L"', 'qd_v'"}});
    EXPECT_EQ(found(*viewOnly, nullptr), std::vector<std::wstring>{L"qd_v"});

    std::vector<std::wstring> errors;
    auto broken = RulesOf(r.s.db, {{L"Column Search", L"SELECT nonsense FROM qd_nowhere"}});
    EXPECT_TRUE(found(*broken, &errors).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());

    // A view that another session drops while the search runs stops neither shipped search:
    // the search's snapshot still lists the view, the catalogue no longer has what it reads
    // (a REPEATABLE READ snapshot taken before the drop holds that moment still).
    if (r.s.db == dbPostgre) {
        ASSERT_TRUE(
            Executed(*r.am, std::vector<std::wstring>{L"DROP SCHEMA IF EXISTS qd_gone CASCADE",
                                                      L"CREATE SCHEMA qd_gone", L"CREATE TABLE qd_gone.t(qty int)",
                                                      L"CREATE VIEW qd_gone.v AS SELECT qty FROM qd_gone.t",
                                                      L"BEGIN ISOLATION LEVEL REPEATABLE READ", L"SELECT 1"}));
        TFactoryManager other;
        ASSERT_TRUE(other.Connect(dbPostgre, DependPgConnInfo()));
        ASSERT_TRUE(Executed(*other.am, std::vector<std::wstring>{L"DROP SCHEMA qd_gone CASCADE"}));
        std::vector<std::wstring> errors;
        EXPECT_EQ(found(*factory, &errors), all);
        EXPECT_TRUE(errors.empty()) << EncodeUtf8(errors.front());
        r.Request(r.s.routine);
        TDependencies w(r.am.get(), &r.ad, soProc, true, factory.get());
        w.ui.error = [&](const std::wstring& e) { errors.push_back(e); };
        EXPECT_TRUE(w.SearchDependencies());
        EXPECT_NE(r.Rec(w, r.s.caller), nullptr);
        EXPECT_TRUE(errors.empty()) << EncodeUtf8(errors.front());
        ASSERT_TRUE(Executed(*r.am, std::vector<std::wstring>{L"ROLLBACK"}));
    }
}

// A PostgreSQL view that a column rename drops and creates again keeps the privileges others
// held on it, given again from the shipped "copy grants" template (and written to the backup).
TEST(DependPg, ARecreatedViewKeepsItsGrants) {
    TDepSuite r;
    r.Open(Servers()[0]);
    ASSERT_TRUE(Executed(
        *r.am,
        std::vector<std::wstring>{L"DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'qd_reader') "
                                  L"THEN CREATE ROLE qd_reader; END IF; END $$",
                                  L"GRANT USAGE ON SCHEMA qd TO qd_reader", L"GRANT SELECT ON qd.qd_v TO qd_reader"}));
    auto rules = RulesOf(dbPostgre, ShippedTemplates(dbPostgre));
    r.Request(L"qd_orders", L"qty");
    TDependencies w(r.am.get(), &r.ad, soColumn, true, rules.get());
    ASSERT_NE(w.grantsSQL, nullptr);
    w.SetNewName(L"qty2");
    const fs::path d = WorkDir("grants");
    for (auto& e : fs::directory_iterator(d)) fs::remove(e.path());
    w.backupDir = d.wstring();
    ASSERT_TRUE(w.SearchDependencies());
    ASSERT_TRUE(w.ApplyChanges()) << EncodeUtf8(LogText(w));
    EXPECT_EQ(ExecQueryText(*r.am->dbm,
                            L"SELECT CASE WHEN has_table_privilege('qd_reader', 'qd.qd_v', 'SELECT') "
                            L"THEN 'kept' ELSE 'lost' END"),
              L"kept");
    EXPECT_NE(LogText(w).find(L"Grant: GRANT SELECT ON qd.qd_v TO qd_reader"), std::wstring::npos)
        << EncodeUtf8(LogText(w));
    EXPECT_NE(FileText(w.backupFile).find(L"GRANT SELECT ON qd.qd_v TO qd_reader"), std::wstring::npos);
}

// "Scan other databases" on PostgreSQL: a view of another database that reads a column of the
// same name is found there (its code read on a session of that database) and rewritten there;
// nothing is made in the wizard's own database, and its session ends where it began.
TEST(DependPg, AnotherDatabaseIsScannedAndChangedOnItsOwnSession) {
    TDepSuite r;
    r.Open(Servers()[0]);
    const TDbConnInfo oc = DependPgOtherConnInfo();
    std::unique_ptr<TDBManager> other = CreateDBManager(oc.dbType, oc.dcType);
    ASSERT_TRUE(other && other->Connect(oc)) << EncodeUtf8(other ? other->lastError : L"");
    for (const wchar_t* sql : {L"DROP SCHEMA IF EXISTS qd CASCADE", L"CREATE SCHEMA qd",
                               L"CREATE TABLE qd.qd_orders(id int, qty int, qty2 int)",
                               L"CREATE VIEW qd.qd_v2 AS SELECT o.id, o.qty FROM qd.qd_orders o"})
        ASSERT_TRUE(other->ExecNonQuery(sql)) << EncodeUtf8(other->lastError);
    r.am->cache->Clear(true);
    const std::wstring own = r.am->dbm->dbConn.dbName;
    r.Request(L"qd_orders", L"qty");
    auto w = r.Wizard(soColumn, L"qty2", "otherdb");
    std::vector<std::wstring> errors;
    w->ui.error = [&](const std::wstring& t) { errors.push_back(t); };
    // The own database alone first: the other one is not read.
    ASSERT_TRUE(w->SearchDependencies());
    EXPECT_EQ(r.Rec(*w, L"qd_v2"), nullptr);
    w->ScanFlags |= sfCurDb | sfAllDb;
    ASSERT_TRUE(w->SearchDependencies());
    // The test server is shared: other programs' databases may go while the scan lists them, and
    // such a database is told as one that cannot be opened. This test's two must read whole.
    for (const std::wstring& e : errors) {
        const std::wstring head = L"The database ", tail = L" cannot be opened";
        const size_t at = e.find(tail);
        const bool othersGone = e.rfind(head, 0) == 0 && at != std::wstring::npos &&
                                !EqualText(e.substr(head.size(), at - head.size()), own) &&
                                !EqualText(e.substr(head.size(), at - head.size()), oc.dbName);
        EXPECT_TRUE(othersGone) << EncodeUtf8(e);
    }
    EXPECT_EQ(r.am->dbm->dbConn.dbName, own) << "the session is back on its own database";
    TdbObjectRec* v2 = r.Rec(*w, L"qd_v2", oc.dbName);
    ASSERT_NE(v2, nullptr) << "the view of the other database";
    EXPECT_NE(v2->DDL.find(L"qd_v2"), std::wstring::npos) << EncodeUtf8(v2->DDL);
    EXPECT_NE(r.Rec(*w, L"qd_v", own), nullptr) << "the view of the wizard's own database";
    // What other programs left in the server's other databases stays out of the change.
    for (auto& rec : w->DepObjs)
        if (!EqualText(rec->db, own) && !EqualText(rec->db, oc.dbName)) rec->compl_ &= ~1;
    ASSERT_TRUE(w->ApplyChanges()) << EncodeUtf8(LogText(*w));
    EXPECT_EQ(r.am->dbm->dbConn.dbName, own);
    EXPECT_NE(ExecQueryText(*other, L"SELECT pg_get_viewdef('qd.qd_v2'::regclass)").find(L"qty2"), std::wstring::npos)
        << "rewritten in its own database";
    EXPECT_EQ(ExecQueryText(*r.am->dbm, L"SELECT count(*) FROM pg_views WHERE viewname = 'qd_v2'"), L"0")
        << "nothing made in the wizard's database";
    EXPECT_NE(FileText(w->backupFile).find(L"/* Database " + oc.dbName + L" */"), std::wstring::npos);
    other->Disconnect();
}

// A MariaDB routine is renamed by creating it under the new name and dropping the old one: the
// "copy grants" step runs between them with the new name (a template of the user's that marks
// the session stands in for the grant statements; the caller, recreated after it, runs it too),
// and the backup gets them for the old name.
TEST(DependMy, ARenameByCreateAndDropCopiesTheGrants) {
    TDepSuite r;
    r.Open(Servers()[1]);
    ASSERT_EQ(r.s.db, dbMySql);
    auto rules = RulesOf(dbMySql, {{L"Copy Grants",
                                    L"SELECT CONCAT('SET @qd_granted = CONCAT_WS('','', @qd_granted, ', "
                                    L"QUOTE(:REFACTORING_NEW_NAME), ')')"}});
    r.Request(r.s.routine);
    TDependencies w(r.am.get(), &r.ad, soProc, true, rules.get());
    ASSERT_NE(w.grantsSQL, nullptr);
    w.SetNewName(L"qd_sum");
    const fs::path d = WorkDir("rename_grants");
    for (auto& e : fs::directory_iterator(d)) fs::remove(e.path());
    w.backupDir = d.wstring();
    ASSERT_TRUE(w.SearchDependencies());
    ASSERT_TRUE(w.ApplyChanges()) << EncodeUtf8(LogText(w));
    EXPECT_EQ(ExecQueryText(*r.am->dbm, L"SELECT CAST(@qd_granted AS CHAR)"), L"qd_sum,qd_caller");
    EXPECT_NE(LogText(w).find(L"Copy grants: 1 grant rule applied"), std::wstring::npos) << EncodeUtf8(LogText(w));
    EXPECT_NE(FileText(w.backupFile).find(L"@qd_granted, 'qd_total');"), std::wstring::npos)
        << EncodeUtf8(FileText(w.backupFile));
    EXPECT_TRUE(r.Runs(L"SELECT qd.qd_sum()"));
}

// A PostgreSQL trigger that is dropped and created again keeps its disabled state.
TEST(DependPg, ARecreatedTriggerKeepsItsEnabledState) {
    TDepSuite r;
    r.Open(Servers()[0]);
    ASSERT_TRUE(Executed(
        *r.am, std::vector<std::wstring>{L"CREATE FUNCTION qd.qd_trg() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                         L"NEW.qty := NEW.qty + 1; RETURN NEW; END $$",
                                         L"CREATE TRIGGER qd_t BEFORE INSERT ON qd.qd_orders FOR EACH ROW EXECUTE "
                                         L"FUNCTION qd.qd_trg()",
                                         L"ALTER TABLE qd.qd_orders DISABLE TRIGGER qd_t"}));
    r.Request(L"qd_orders", L"qty");
    TDependencies w(r.am.get(), &r.ad, soColumn, true);
    TdbObjectRec rec;
    rec.name = L"qd_t";
    rec.schema = L"qd";
    rec.otype = otTrigger;
    rec.DDL = L"CREATE TRIGGER qd_t BEFORE INSERT ON qd.qd_orders FOR EACH ROW EXECUTE FUNCTION qd.qd_trg()";
    ASSERT_TRUE(w.RecreateObject(rec, rec.DDL)) << EncodeUtf8(LogText(w));
    std::wstring res;
    ASSERT_TRUE(ExecuteTemplate(*r.am, L"SELECT tgenabled FROM pg_trigger WHERE tgname = 'qd_t'", &res, nullptr));
    EXPECT_NE(res.find(L"D"), std::wstring::npos) << EncodeUtf8(res);
}

INSTANTIATE_TEST_SUITE_P(Servers, Depend, ::testing::ValuesIn(Servers()),
                         [](const ::testing::TestParamInfo<TServer>& i) { return std::string(i.param.name); });

// ---- Without a server ----

namespace {

// A model over names alone: no connection.
std::unique_ptr<TDependencies> Offline(TDbType db, TScanObjType kind, std::vector<std::wstring> levelNames) {
    auto w = std::make_unique<TDependencies>(nullptr, nullptr, kind, true);
    w->dbType = db;
    w->delim = GetDelimChar(db) ? GetDelimChar(db) : L'"';
    for (size_t i = 0; i < levelNames.size() && i < 4; ++i) w->names[i + 1] = levelNames[i];
    w->oldName = w->names[kScanKinds[kind].level];
    return w;
}

} // namespace

// Names that come from the catalogue or the user are quoted as identifiers, the closing delimiter
// doubled, wherever a template or a statement writes them; values that go into literals have their
// quotes doubled. A Sybase ASE object is always dropped by owner and name.
// Refactoring needs Oracle 9 or later (0x90000); other kinds, and a version not known, pass.
TEST(DependWizard, RefactoringNeedsOracleNine) {
    struct Case {
        TDbType db;
        uint32_t vsn;
        bool ok;
    };
    static const Case cases[] = {{dbOracle, 0x80107, false},  {dbOracle, 0x8FFFF, false}, {dbOracle, 0x90000, true},
                                 {dbOracle, 0x130000, true},  {dbOracle, 0, true},        {dbPostgre, 0x80000, true},
                                 {dbSqlServer, 0x70000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.db) << " " << std::hex << c.vsn);
        EXPECT_EQ(RefactoringSupportedOn(c.db, c.vsn), c.ok);
    }
}

TEST(DependStatements, NamesAndValuesAreQuotedForTheirContext) {
    auto w = Offline(dbPostgre, soTable, {L"db", L"sales", L"x\"; DROP TABLE t; --"});
    w->SetNewName(L"new\"name");
    EXPECT_EQ(w->MakeObjectScript(false), L"ALTER TABLE sales.\"x\"\"; DROP TABLE t; --\" RENAME TO \"new\"\"name\"");
    EXPECT_EQ(w->ReplaceBindMacros(L"SELECT 1 WHERE n = :REFACTORING_OLD_NAME AND m = ':x'::text"),
              L"SELECT 1 WHERE n = 'x\"; DROP TABLE t; --' AND m = ':x'::text");
    auto q = Offline(dbMySql, soColumn, {L"", L"shop", L"t", L"c"});
    q->oldName = L"it's";
    EXPECT_EQ(q->ReplaceBindMacros(L":REFACTORING_OLD_NAME"), L"N'it''s'");
    EXPECT_EQ(q->ExpandTemplate(L"ALTER TABLE $REFACTORING_SCHEMA$.$REFACTORING_OBJECT$"), L"ALTER TABLE shop.t");
    q->names[3] = L"a`b";
    EXPECT_EQ(q->ExpandTemplate(L"$REFACTORING_OBJECT$"), L"`a``b`");

    auto ase = Offline(dbSybASE, soDropTable, {L"pubs", L"dbo", L"v1"});
    EXPECT_EQ(ase->DropStatement(otView, L"dbo", L"v1", L""), L"DROP VIEW dbo.v1");
    EXPECT_EQ(ase->DropStatement(otProc, L"fred", L"my p]x", L""), L"DROP PROCEDURE fred.[my p]]x]");
    auto pg = Offline(dbPostgre, soDropProc, {L"db", L"s", L"f"});
    EXPECT_EQ(pg->DropStatement(otFunc, L"s", L"f", L"a integer"), L"DROP FUNCTION s.f(a integer)");
}

// A MySQL column's whole definition read from its CREATE TABLE text: what a rename by CHANGE
// COLUMN writes after the new name.
TEST(DependStatements, MySqlColumnDefinitionKeepsEverythingButTheName) {
    const std::wstring ct =
        L"CREATE TABLE `t` (\n  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
        L"  `qty` int(11) NOT NULL DEFAULT 3 COMMENT 'amount, total',\n"
        L"  `note` varchar(20) COLLATE utf8mb4_bin DEFAULT NULL,\n  PRIMARY KEY (`id`)\n)";
    EXPECT_EQ(MySqlColumnDefinition(ct, L"id"), L"int(11) NOT NULL AUTO_INCREMENT");
    EXPECT_EQ(MySqlColumnDefinition(ct, L"QTY"), L"int(11) NOT NULL DEFAULT 3 COMMENT 'amount, total'");
    EXPECT_EQ(MySqlColumnDefinition(ct, L"note"), L"varchar(20) COLLATE utf8mb4_bin DEFAULT NULL");
    EXPECT_EQ(MySqlColumnDefinition(ct, L"missing"), L"");
}

// The scanner's marks in code without a server: what is replaced, what only a comment or a string
// mentions, and what is left because it reads another table or is an alias.
TEST(DependScanner, MarksReferencesByTheirPlace) {
    struct Case {
        TDbType db;
        TScanObjType kind;
        std::vector<std::wstring> levels;
        std::wstring code;
        std::vector<std::wstring> marked; // the texts of the typ-0 references outside comments/strings
        int inCommentsOrStrings;
    } cases[] = {
        {dbMySql,
         soColumn,
         {L"", L"shop", L"orders", L"qty"},
         L"CREATE VIEW `v` AS select `o`.`id` AS `id`,`o`.`qty` AS `qty` from `shop`.`orders` `o`",
         {L"`qty`"},
         0},
        {dbPostgre,
         soColumn,
         {L"db", L"s", L"orders", L"qty"},
         L"CREATE VIEW s.v AS SELECT qty FROM s.other UNION ALL SELECT qty FROM s.orders",
         {L"qty"},
         0},
        {dbPostgre,
         soColumn,
         {L"db", L"s", L"orders", L"qty"},
         L"CREATE FUNCTION s.f() RETURNS int LANGUAGE sql AS $b$ -- qty here\nSELECT max(o.qty) FROM s.orders o "
         L"WHERE note = 'qty' $b$",
         {L"qty"},
         2},
        {dbPostgre,
         soProc,
         {L"db", L"s", L"calc"},
         L"CREATE VIEW s.v AS SELECT s.calc(1), other.calc(2), calcx(3)",
         {L"calc"},
         0},
        {dbSqlite,
         soTable,
         {L"", L"main", L"orders"},
         L"CREATE TRIGGER t AFTER INSERT ON orders BEGIN UPDATE orders SET qty = 1; END",
         {L"orders", L"orders"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.code));
        auto w = Offline(c.db, c.kind, c.levels);
        w->ScanFlags &= ~uint32_t(sfCmtContext); // comments and strings searched word by word
        TdbObjectRec rec;
        rec.DDL = c.code;
        rec.name = L"v";
        rec.schema = c.levels[1];
        rec.db = c.levels[0];
        rec.otype = c.code.find(L"TRIGGER") != std::wstring::npos ? otTrigger : otView;
        EXPECT_TRUE(w->ScanObjectCode(rec));
        std::vector<std::wstring> marked;
        int cs = 0;
        for (const TTokenInfo& t : rec.foundPos) {
            if (t.flag == kInStrOrCmt) {
                ++cs;
                continue;
            }
            EXPECT_EQ(t.typ, 0);
            marked.push_back(c.code.substr(static_cast<size_t>(t.pos), static_cast<size_t>(t.len)));
        }
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(cs, c.inCommentsOrStrings);
        EXPECT_GT(rec.createTok.len, 0);
    }
}

} // namespace qv

namespace qv {

// A new parameter's declaration names the parameter and its type before anything is
// changed: a mode word may come first, PostgreSQL and DB2 take a lone type, quotes and a
// bracketed group are read past.
TEST(DependStatements, ANewParameterNeedsANameAndAType) {
    struct Case {
        TDbType db;
        const wchar_t* spec;
        const wchar_t* error;
    } cases[] = {
        {dbMySql, L"IN qty INT", L""},
        {dbMySql, L"qty", L"Data type must be specified."},
        {dbMySql, L"IN", L"Invalid parameter name"},
        {dbMySql, L"`my qty` decimal(10,2)", L""},
        {dbPostgre, L"int", L""},
        {dbPostgre, L"VARIADIC vals int[]", L""},
        {dbPostgre, L"\"Qty\" numeric", L""},
        {dbOracle, L"p IN NOCOPY number", L""},
        {dbOracle, L"p IN", L"Data type must be specified."},
        {dbSqlServer, L"p int", L""},
        {dbSqlServer, L"@p", L"Data type must be specified."},
        {dbMySql, L"(10) ", L"Invalid parameter name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.spec));
        auto w = Offline(c.db, soArgAdd, {L"db", L"s", L"p"});
        w->SetNewName(c.spec);
        EXPECT_EQ(w->ValidateNewName(), c.error);
    }
    auto w = Offline(dbMySql, soArgAdd, {L"db", L"s", L"p"});
    w->SetNewName(L"  ");
    EXPECT_EQ(w->ValidateNewName(),
              L"New procedure/function parameter specification (example: my_var CHAR(10)) must be specified.");
}

// The schema object search reads its text as a LIKE mask ("%", "_", bracket sets on SQL Server
// only), and a reference between its quotes takes them along; with the context search a word in
// a comment is read as a name, so a qualifier naming another object rules it out.
TEST(DependScanner, TheObjectSearchTakesAMaskAndTheContextSearchReadsNames) {
    struct MaskCase {
        TDbType db;
        const wchar_t* mask;
        const wchar_t* code;
        std::vector<std::wstring> hits;
    } masks[] = {
        {dbPostgre,
         L"ord%s",
         L"SELECT * FROM orders JOIN ordinals ON ORDERS.id = 1",
         {L"orders", L"ordinals", L"ORDERS"}},
        {dbPostgre, L"o_d", L"SELECT odd, old, oxd FROM t", {L"odd", L"old", L"oxd"}},
        {dbPostgre, L"calc", L"SELECT \"calc\"(1), calcx(2)", {L"\"calc\"", L"calc"}},
        {dbSqlServer, L"t[12]", L"SELECT * FROM t1, t2, t3", {L"t1", L"t2"}},
        {dbPostgre, L"t[12]", L"SELECT * FROM t1, t[12]", {L"t[12]"}},
        {dbPostgre, L"zzz%", L"SELECT 1", {}},
    };
    for (const MaskCase& c : masks) {
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.mask) + L" in " + c.code));
        auto w = Offline(c.db, soCode, {L"db", L"s", L"x"});
        w->oldName = c.mask;
        TdbObjectRec rec;
        rec.DDL = c.code;
        rec.otype = otView;
        EXPECT_EQ(w->ScanObjectCode(rec), !c.hits.empty());
        std::vector<std::wstring> hits;
        for (const TTokenInfo& t : rec.foundPos) {
            EXPECT_EQ(t.typ, 3);
            hits.push_back(rec.DDL.substr(static_cast<size_t>(t.pos), static_cast<size_t>(t.len)));
        }
        EXPECT_EQ(hits, c.hits);
    }

    const std::wstring code = L"CREATE VIEW s.v AS SELECT 1 -- reads s.calc and other.calc, also calc\n";
    for (bool context : {false, true}) {
        SCOPED_TRACE(context ? "context search" : "word search");
        auto w = Offline(dbPostgre, soProc, {L"db", L"s", L"calc"});
        w->ScanFlags |= sfComments;
        if (context)
            w->ScanFlags |= sfCmtContext;
        else
            w->ScanFlags &= ~uint32_t(sfCmtContext);
        TdbObjectRec rec;
        rec.DDL = code;
        rec.db = L"db";
        rec.schema = L"s";
        rec.otype = otView;
        EXPECT_TRUE(w->ScanObjectCode(rec));
        std::vector<int> at;
        for (const TTokenInfo& t : rec.foundPos) at.push_back(t.pos);
        const int own = static_cast<int>(code.find(L"s.calc")) + 2,
                  other = static_cast<int>(code.find(L"other.calc")) + 6, bare = static_cast<int>(code.rfind(L"calc"));
        const std::vector<int> want = context ? std::vector<int>{own, bare} : std::vector<int>{own, other, bare};
        EXPECT_EQ(at, want);
    }
}

} // namespace qv

namespace qv {

// Adding and dropping a parameter rewrite the routine's own list and every call of it: a new
// argument after the last one (with DEFAULT for the parameters a call leaves out, by name where
// the call names its arguments, in new parentheses after a bare name), a dropped one removed
// with exactly one separating comma wherever it stands.
TEST(DependScanner, ParameterChangesRewriteTheListAndTheCalls) {
    struct Case {
        TDbType db;
        TScanObjType kind;
        std::vector<std::wstring> levels; // database, schema, routine, parameter
        int argIdx;
        std::wstring spec; // the new parameter
        bool own;          // the routine's own code
        std::wstring code, expected;
    } cases[] = {
        {dbPostgre,
         soArgAdd,
         {L"db", L"s", L"p"},
         3,
         L"d int",
         false,
         L"CREATE VIEW s.v AS SELECT s.p(1) AS x",
         L"CREATE VIEW s.v AS SELECT s.p(1, DEFAULT, DEFAULT, NULL) AS x"},
        {dbPostgre,
         soArgAdd,
         {L"db", L"s", L"p"},
         0,
         L"d int",
         false,
         L"CREATE VIEW s.v AS SELECT s.p() AS x, s.other(1)",
         L"CREATE VIEW s.v AS SELECT s.p(NULL) AS x, s.other(1)"},
        {dbPostgre,
         soArgAdd,
         {L"db", L"s", L"p"},
         2,
         L"d int",
         true,
         L"CREATE FUNCTION s.p(a int, b int) RETURNS int LANGUAGE sql AS $$ SELECT a + s.p(b, 1) $$",
         L"CREATE FUNCTION s.p(a int, b int,\r\n\td int) RETURNS int LANGUAGE sql AS $$ SELECT a + s.p(b, 1, NULL) $$"},
        {dbPostgre,
         soArgAdd,
         {L"db", L"s", L"p"},
         0,
         L"d int",
         true,
         L"CREATE FUNCTION s.p() RETURNS int LANGUAGE sql AS $$ SELECT 1 $$",
         L"CREATE FUNCTION s.p(d int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$"},
        {dbPostgre,
         soArgDel,
         {L"db", L"s", L"p", L"a"},
         0,
         L"",
         true,
         L"CREATE FUNCTION s.p(a int, b int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$",
         L"CREATE FUNCTION s.p(b int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$"},
        {dbPostgre,
         soArgDel,
         {L"db", L"s", L"p", L"b"},
         1,
         L"",
         true,
         L"CREATE FUNCTION s.p(a int, b int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$",
         L"CREATE FUNCTION s.p(a int) RETURNS int LANGUAGE sql AS $$ SELECT 1 $$"},
        {dbPostgre,
         soArgDel,
         {L"db", L"s", L"p", L"a"},
         0,
         L"",
         false,
         L"CREATE VIEW s.v AS SELECT s.p(1, (2 + 3)) AS x",
         L"CREATE VIEW s.v AS SELECT s.p((2 + 3)) AS x"},
        {dbPostgre,
         soArgDel,
         {L"db", L"s", L"p", L"b"},
         1,
         L"",
         false,
         L"CREATE VIEW s.v AS SELECT s.p(1, (2 + 3)) AS x",
         L"CREATE VIEW s.v AS SELECT s.p(1) AS x"},
        {dbMySql,
         soArgDel,
         {L"", L"shop", L"p", L"a"},
         0,
         L"",
         true,
         L"CREATE PROCEDURE `shop`.`p`(IN a int) BEGIN SELECT 1; END",
         L"CREATE PROCEDURE `shop`.`p`() BEGIN SELECT 1; END"},
        {dbMySql,
         soArgAdd,
         {L"", L"shop", L"p"},
         0,
         L"d int",
         false,
         L"CREATE PROCEDURE `shop`.`q`() BEGIN CALL p; END",
         L"CREATE PROCEDURE `shop`.`q`() BEGIN CALL p(NULL); END"},
        {dbSqlServer,
         soArgAdd,
         {L"db", L"dbo", L"p"},
         1,
         L"@d int",
         false,
         L"CREATE PROCEDURE dbo.q AS EXEC dbo.p @a = 1",
         L"CREATE PROCEDURE dbo.q AS EXEC dbo.p @a = 1, @d = NULL"},
        {dbSqlServer,
         soArgDel,
         {L"db", L"dbo", L"p", L"@a"},
         0,
         L"",
         true,
         L"CREATE PROCEDURE dbo.p @a int, @b int AS SELECT @b",
         L"CREATE PROCEDURE dbo.p @b int AS SELECT @b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.code) + " / " + std::to_string(int(c.kind)));
        auto w = Offline(c.db, c.kind, c.levels);
        w->oldName = c.levels[2];
        w->ArgIdx = c.argIdx;
        w->newName = c.spec;
        TdbObjectRec rec;
        rec.DDL = c.code;
        rec.name = c.own ? c.levels[2] : L"v";
        rec.schema = c.levels[1];
        rec.db = c.levels[0];
        rec.otype = c.own ? otFunc : otView;
        rec.isRenamed = c.own;
        EXPECT_TRUE(w->ScanObjectCode(rec));
        EXPECT_EQ(w->MakeNewDDL(rec, false), c.expected);
    }
}

} // namespace qv

namespace qv {

// The preview's message of each found position says what changes there, by the operation.
TEST(DependMessages, EachKindSaysWhatChangesAtAPosition) {
    auto rec = [](std::initializer_list<TTokenInfo> found) {
        TdbObjectRec r;
        r.foundPos = found;
        return r;
    };
    const struct {
        TScanObjType kind;
        bool rename;
        TTokenInfo tok;
        const wchar_t* text;
    } cases[] = {
        {soColumn, true, {0, 3, 0, 0}, L"Line 4: rename qty to qty_total."},
        {soProc, false, {0, 3, 0, 0}, L"Line 4: item 2 of 2."},
        {soCode, false, {0, 3, 2, 0}, L"Line 4: Match 2 of 2."},
        {soColumn, true, {0, 3, 2, 0}, L"Line 4: alter \"qty\" usage."},
        {soColumnDel, true, {0, 3, 0, 0}, L"Line 4: column \"qty\" deleted."},
        {soArgAdd, true, {0, 0, 0, 0x10}, L"Line 4: add parameter value, use default NULL value."},
        {soArgAdd, true, {0, 0, 0, 0xFF00}, L"Line 4: added parameter."},
        {soArgDel, true, {0, 3, 0, 1}, L"Line 4: delete parameter definition."},
        {soArgDel, true, {0, 3, 0, 0}, L"Line 4: delete parameter value."},
        {soDropTable, true, {0, 3, 0, 0}, L"Line 4: object qty deleted."},
        {soSchema, true, {0, 3, 0, 0}, L"Line 4"},
    };
    for (const auto& c : cases) {
        TDependencies d(nullptr, nullptr, c.kind, c.rename);
        d.dbType = dbPostgre;
        d.oldName = L"qty";
        d.newName = L"qty_total";
        const TdbObjectRec r = rec({{0, 1, 0, 0}, c.tok});
        EXPECT_EQ(d.ChangeMessageText(r, 1, 3), c.text) << int(c.kind);
    }
}

} // namespace qv
