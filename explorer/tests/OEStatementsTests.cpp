// The explorer's DROP, generated and statistics statements: their text per database kind with
// names that try to break out of their quotes, and the statements run on the test servers
// (scripts/servers.sh): PostgreSQL, MariaDB and SQLite through ODBC. A missing server fails.
#include "assist/cache/SchCmpTypes.h"
#include "compare/schema/SchCmpTemplateLoader.h"
#include "explorer/OEStatements.h"

#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/DbTree.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace qv {

namespace fs = std::filesystem;

// Checks the statement builders twice: as text per database kind, with no connection, and then by
// running their statements on three servers. The text tests fill a target by hand and compare
// whole strings. The server tests share a fixture whose parameter picks the server: SetUp creates
// the objects and the tree, a test finds a node, gets a target and a statement from it, runs the
// statement and counts what is left in the server's catalogue. A drop rebuilds the tree, so nodes
// are looked up again after it, and objects created past the cache need the cache cleared first.
TEST(OEDrop, StatementsPerKindQuoteEveryNameWithItsDelimiterDoubled) {
    struct Case {
        TDbType db;
        TObjType kind;
        TTblObjType tbl;
        const wchar_t *name, *want, *question;
        bool switchDb, notify;
    } cases[] = {
        {dbPostgre, otSchema, totUnknown, L"s\"x", L"DROP SCHEMA \"s\"\"x\"",
         L"Are you sure you want to drop schema \"s\"\"x\"?", true, true},
        {dbOracle, otSchema, totUnknown, L"S", L"DROP USER \"S\" CASCADE",
         L"Are you sure you want to drop schema \"S\"?", true, true},
        {dbDB2, otSchema, totUnknown, L"S", L"DROP SCHEMA \"S\" RESTRICT", nullptr, true, true},
        {dbSqlite, otSchema, totUnknown, L"main", L"", nullptr, false, false},
        {dbMySql, otDatabase, totUnknown, L"d`b", L"DROP DATABASE `d``b`",
         L"Are you sure you want to drop database `d``b`?", false, true},
        {dbSqlServer, otTrigger, totUnknown, L"t]r", L"DROP TRIGGER [t]]r] ON DATABASE",
         L"Are you sure you want to drop DDL trigger [t]]r]?", true, false},
        {dbOracle, otSynPublic, totUnknown, L"P", L"DROP PUBLIC SYNONYM \"P\"", nullptr, false, false},
        {dbSqlServer, otSynonym, totUnknown, L"y", L"DROP SYNONYM [s].[y]", nullptr, true, false},
        {dbSqlServer, otSequence, totUnknown, L"q", L"DROP SEQUENCE [d].[s].[q]", nullptr, false, false},
        {dbPostgre, otSequence, totUnknown, L"q", L"DROP SEQUENCE \"s\".\"q\"", nullptr, true, false},
        {dbPostgre, otObjType, totUnknown, L"ty", L"DROP TYPE \"s\".\"ty\"", nullptr, true, false},
        {dbOracle, otPackage, totUnknown, L"PK", L"DROP PACKAGE \"s\".\"PK\"", nullptr, false, false},
        {dbPostgre, otTable, totUnknown, L"t", L"", nullptr, false, false}, // tables go through the wizard
        // Sybase ASE brackets a name that is not a plain word, doubling its "]".
        {dbSybASE, otSequence, totUnknown, L"a]b", L"DROP SEQUENCE d.s.[a]]b]", nullptr, false, false},
        {dbSybASE, otNone, totIndex, L"ix", L"DROP INDEX [t x].ix", nullptr, true, false},
        {dbSqlServer, otNone, totIndex, L"i]x", L"DROP INDEX [i]]x] ON [d].[s].[t x]",
         L"Are you sure you want to drop index [i]]x]?", false, false},
        {dbPostgre, otNone, totIndex, L"i\"x", L"DROP INDEX \"s\".\"i\"\"x\"", nullptr, true, false},
        {dbMySql, otNone, totIndex, L"i`x", L"DROP INDEX `i``x` ON `s`.`t x`", nullptr, false, false},
        {dbSqlite, otNone, totIndex, L"ix", L"DROP INDEX \"s\".\"ix\"", nullptr, false, false},
        {dbMySql, otNone, totPrimaryKey, L"PRIMARY", L"ALTER TABLE `s`.`t x` DROP PRIMARY KEY",
         L"Are you sure you want to drop primary key `PRIMARY`?", false, false},
        {dbSqlite, otNone, totPrimaryKey, L"pk", L"", nullptr, false, false},
        {dbOracle, otNone, totPrimaryKey, L"PK", L"ALTER TABLE \"s\".\"t x\" DROP CONSTRAINT \"PK\"", nullptr, false,
         false},
        {dbSqlServer, otNone, totForeignKey, L"fk", L"ALTER TABLE [d].[s].[t x] DROP CONSTRAINT [fk]", nullptr, false,
         false},
        {dbMySql, otNone, totForeignKey, L"fk", L"ALTER TABLE `s`.`t x` DROP FOREIGN KEY `fk`", nullptr, false, false},
        {dbMySql, otNone, totUniqueKey, L"u", L"ALTER TABLE `s`.`t x` DROP KEY `u`", nullptr, false, false},
        {dbSybASA, otNone, totUniqueKey, L"u", L"DROP INDEX \"s\".\"t x\".\"u\"", nullptr, false, false},
        {dbMySql, otNone, totCheck, L"c", L"", nullptr, false, false},
        {dbPostgre, otNone, totCheck, L"c", L"ALTER TABLE \"s\".\"t x\" DROP CONSTRAINT \"c\"",
         L"Are you sure you want to drop check constraint \"c\"?", true, false},
        {dbPostgre, otNone, totDefault, L"col", L"ALTER TABLE \"s\".\"t x\" ALTER COLUMN \"col\" DROP DEFAULT", nullptr,
         true, false},
        {dbSybASA, otNone, totDefault, L"col", L"ALTER TABLE \"s\".\"t x\" ALTER \"col\" DROP DEFAULT", nullptr, false,
         false},
        {dbSqlServer, otNone, totDefault, L"df", L"ALTER TABLE [d].[s].[t x] DROP CONSTRAINT [df]", nullptr, false,
         false},
        {dbPostgre, otNone, totTrigger, L"tr", L"DROP TRIGGER \"tr\" ON \"s\".\"t x\"", nullptr, true, false},
        {dbSybASA, otNone, totTrigger, L"tr", L"DROP TRIGGER \"s\".\"t x\".\"tr\"", nullptr, true, false},
        {dbMySql, otNone, totTrigger, L"tr", L"DROP TRIGGER `s`.`tr`", nullptr, true, false},
        {dbSqlServer, otNone, totStatistic, L"st", L"DROP STATISTICS [s].[t x].[st]",
         L"Are you sure you want to drop statistics [st]?", true, false},
    };
    // The cases share database d, schema s and table t x. The blank in the table name forces
    // quotes even where plain words stay bare: the Sybase ASE index gives [t x].ix, while its
    // sequence keeps d.s. as it is.
    for (const auto& c : cases) {
        TOEDropTarget t;
        t.dbType = c.db;
        t.kind = c.kind;
        // A case for an object with its own tree entry leaves tbl at totUnknown and is chosen by
        // kind. With another value the target is a part of table t x, and tblKind chooses the
        // statement.
        t.tableObject = c.tbl != totUnknown;
        t.tblKind = c.tbl;
        t.database = L"d";
        t.schema = L"s";
        t.table = L"t x";
        t.name = c.name;
        const TOEDropStatement s = OEDropStatement(t);
        SCOPED_TRACE(EncodeUtf8(c.want));
        EXPECT_EQ(EncodeUtf8(s.sql), EncodeUtf8(c.want));
        // A null question leaves the text unchecked for that case; it does not mean that nothing
        // is asked.
        if (c.question) EXPECT_EQ(EncodeUtf8(s.question), EncodeUtf8(c.question));
        // On SQL Server the flag can be read off the names: the synonym [s].[y] has no database
        // part and expects true, the sequence [d].[s].[q] names its database and expects false.
        EXPECT_EQ(s.switchDb, c.switchDb);
        EXPECT_EQ(s.notifyTarget, c.notify);
    }
    TOEDropTarget bare;
    bare.dbType = dbSqlite;
    bare.tableObject = true;
    bare.tblKind = totIndex;
    bare.schema = L"main";
    bare.name = L"sqlite_autoindex_t_1";
    // The SQLite index case in the table above leaves this flag at its default and gets a DROP
    // INDEX. With false the builder answers empty text, as it does for the kinds that have no drop
    // statement.
    bare.indexHasColumns = false;
    EXPECT_EQ(OEDropStatement(bare).sql, L""); // an index without column information
}

TEST(OEGenerate, ListsCallsAndPlaceholdersPerKind) {
    // The third field steers INSERT and UPDATE: L'Y' gives NULL, L'N' gives a placeholder, and
    // L'A' leaves the column out of both while SELECT still lists it. qty is L'N' but carries the
    // default 7, so 7 is written in place of a placeholder.
    std::vector<TOEGenColumn> cols = {{L"id", L"int", L'N'},
                                      {L"au*/to", L"int", L'A'},
                                      {L"n*/x", L"varchar(10)", L'N'},
                                      {L"note", L"text", L'Y'},
                                      {L"qty", L"int", L'N', L"7", true}};
    TOEGenTarget t;
    t.dbType = dbSqlServer;
    t.database = L"d]b";
    t.schema = L"dbo";
    t.object = L"t";
    EXPECT_EQ(OEGenerateStatement(t, oskSelect, cols, {}),
              L"SELECT\r\n\t[id],\r\n\t[au*/to],\r\n\t[n*/x],\r\n\t[note],\r\n\t[qty]\r\nFROM\r\n\t[d]]b].[dbo].[t]");
    EXPECT_EQ(OEGenerateStatement(t, oskInsert, cols, {}),
              L"INSERT INTO [d]]b].[dbo].[t]\r\n(\r\n\t[id],\r\n\t[n*/x],\r\n\t[note],\r\n\t[qty]\r\n)\r\nVALUES\r\n("
              L"\r\n\t/*{ id }*/,\r\n\t/*{ n* /x }*/,\r\n\tNULL,\r\n\t7\r\n)");
    EXPECT_EQ(OEGenerateStatement(t, oskUpdate, cols, {}),
              L"UPDATE [d]]b].[dbo].[t]\r\nSET\r\n\t[id] = /*{ id }*/,\r\n\t[n*/x] = /*{ n* /x }*/,\r\n\t[note] = "
              L"NULL,\r\n\t[qty] = 7");
    // A DELETE has no column list and is complete without columns. A SELECT without columns has
    // nothing to list and gives empty text.
    EXPECT_EQ(OEGenerateStatement(t, oskDelete, {}, {}), L"DELETE FROM [d]]b].[dbo].[t]");
    EXPECT_EQ(OEGenerateStatement(t, oskSelect, {}, {}), L"");

    // The last field is the direction. L'R' gets no place in the EXEC, L'I' is passed as NULL, and
    // L'O' and L'B' each need a declared variable, of which just the L'B' one is set to NULL
    // first. Variable and argument names lose characters that cannot stand in them: @o'x becomes
    // @ox and @varox.
    const std::vector<TOEGenArg> args = {
        {L"@ret", L"int", L'R'}, {L"@a", L"int", L'I'}, {L"@o'x", L"int", L'O'}, {L"@b", L"varchar(5)", L'B'}};
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, args),
              L"USE [d]]b]\r\nGO\r\n\r\nDECLARE @varox int\r\nDECLARE @varb varchar(5)\r\nSET @varb = NULL\r\nEXEC "
              L"[dbo].[t]\r\n\t@a = NULL,\r\n\t@ox = @varox OUTPUT,\r\n\t@b = @varb OUTPUT\r\nGO");
    t.dbType = dbOracle;
    t.schema = L"S";
    t.object = L"PK";
    t.subObject = L"P";
    t.isPackage = true;
    // L'U' is treated here as L'B' is elsewhere: varB is declared with a NULL start value and
    // passed by name. The package flag makes the called name three parts long, with subObject
    // last.
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {{L"A", L"NUMBER", L'I'}, {L"B", L"VARCHAR2", L'U'}}),
              L"DECLARE\r\n\tvarB VARCHAR2 := NULL;\r\nBEGIN\r\n\t\"S\".\"PK\".\"P\"\r\n\t(\r\n\t\tA => NULL,\r\n\t\tB "
              L"=> varB\r\n\t);\r\nEND;");
    // subObject is still set, but without the package flag the name has two parts. An empty
    // argument list also drops the parentheses, unlike the DB2 call further down, which keeps
    // them.
    t.isPackage = false;
    t.object = L"P";
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {}), L"BEGIN\r\n\t\"S\".\"P\";\r\nEND;");
    t.dbType = dbMySql;
    t.schema = L"d";
    t.object = L"f`n";
    // A return argument makes this a function, which MySQL calls inside a SELECT. The next check
    // has no L'R' and gets a CALL, with the session variable @varbc for the output argument b`c,
    // its backquote removed.
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {{L"", L"int", L'R'}, {L"a", L"int", L'I'}}),
              L"SELECT `d`.`f``n`(NULL);");
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {{L"a", L"int", L'I'}, {L"b`c", L"int", L'O'}}),
              L"CALL `d`.`f``n`(NULL,@varbc);");
    // Schema d and object f`n are left from the MySQL checks. DB2 quotes with double quotes, so
    // the backquote is an ordinary character here and is not doubled.
    t.dbType = dbDB2;
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {{L"A", L"INT", L'I'}, {L"B", L"INT", L'B'}}),
              L"CREATE VARIABLE varB INT;\r\nSET varB = NULL;\r\nCALL \"d\".\"f`n\"\r\n(\tNULL,\r\n\tvarB\r\n)");
    EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {}), L"CALL \"d\".\"f`n\"()");
    t.dbType = dbPostgre;
    t.object = L"f\"x";
    // PostgreSQL returns output arguments as result columns, so they get no place in the call:
    // four arguments with two outputs give two NULLs.
    EXPECT_EQ(
        OEGenerateStatement(t, oskExecute, {},
                            {{L"a", L"int", L'I'}, {L"b", L"int", L'I'}, {L"o", L"int", L'O'}, {L"p", L"int", L'O'}}),
        L"SELECT * FROM \"d\".\"f\"\"x\"(NULL,NULL)");
    // For these kinds the builder has no execute statement and answers empty text, even with an
    // argument given.
    for (TDbType none : {dbSqlite, dbAccess, dbNetezza, dbTeradata}) {
        t.dbType = none;
        EXPECT_EQ(OEGenerateStatement(t, oskExecute, {}, {{L"a", L"int", L'I'}}), L"");
    }
}

TEST(OEUpdateStat, RowsCaptionsAndPlaceholdersEscapedForTheirQuotes) {
    EXPECT_EQ(UpdateStatRows(dbPostgre).size(), 3u);
    // The lists hold pointers, so this asks for the very same row objects for Greenplum, not for
    // copies with equal text.
    EXPECT_EQ(UpdateStatRows(dbGreenplum), UpdateStatRows(dbPostgre));
    EXPECT_EQ(UpdateStatRows(dbOracle).size(), 3u);
    EXPECT_EQ(UpdateStatRows(dbSqlServer).size(), 3u);
    EXPECT_EQ(UpdateStatRows(dbSybASE).size(), 3u);
    EXPECT_EQ(UpdateStatRows(dbSqlite).size(), 2u);
    EXPECT_EQ(UpdateStatRows(dbMySql).size(), 2u);
    for (TDbType none : {dbDB2, dbSybASA, dbAccess, dbTeradata}) EXPECT_FALSE(UpdateStatSupports(none));
    // The flag picks plural or singular: the same row ends in "tables" for true and in "table" for
    // false.
    EXPECT_EQ(UpdateStatCaption(*UpdateStatRows(dbPostgre)[1], true),
              L"VACUUM (reclaim free space) and ANALYZE tables");
    EXPECT_EQ(UpdateStatCaption(*UpdateStatRows(dbPostgre)[1], false),
              L"VACUUM (reclaim free space) and ANALYZE table");
    EXPECT_EQ(UpdateStatFormCaption(dbSqlServer, L"d", L"dbo", L"t]x"),
              L"Update Statistics for Table [d].[dbo].[t]]x]");
    // An empty table name turns the caption to the schema. The database x does not appear for
    // MySQL, while the SQL Server caption above shows all three parts.
    EXPECT_EQ(UpdateStatFormCaption(dbMySql, L"x", L"s`y", L""), L"Update Statistics for Schema `s``y`");
    // A larger argument gives a smaller percentage: 2000000 gives 5, while 1000000 still gives 20,
    // so the step lies between them. -1 is answered like a small value and does not fail.
    EXPECT_EQ(UpdateStatSample(2000000), 5);
    EXPECT_EQ(UpdateStatSample(1000000), 20);
    EXPECT_EQ(UpdateStatSample(-1), 20);

    // Between them the two names hold a single quote, a double quote, a closing bracket and a
    // backquote, so whichever quote a template uses, one of them needs care. The ;-- would end the
    // statement and turn the rest into a comment if a quote were left open.
    const std::wstring s = L"s'\"]`", o = L"t\"x';--";
    EXPECT_EQ(UpdateStatStatement(UpdateStatRows(dbPostgre)[0]->templ, dbPostgre, L"", s, o, 0),
              L"ANALYZE \"s'\"\"]`\".\"t\"\"x';--\"");
    EXPECT_EQ(UpdateStatStatement(UpdateStatRows(dbMySql)[0]->templ, dbMySql, L"", s, o, 0),
              L"ANALYZE TABLE `s'\"]```.`t\"x';--`");
    // This template uses the names in two roles. As identifiers in the ALTER TABLE their double
    // quote is doubled and the single quote stays; as string literals in the ownname and tabname
    // arguments it is the other way round.
    const std::wstring ora = UpdateStatStatement(UpdateStatRows(dbOracle)[1]->templ, dbOracle, L"", s, o, 0);
    EXPECT_NE(ora.find(L"ALTER TABLE \"s'\"\"]`\".\"t\"\"x';--\" ENABLE ROW MOVEMENT"), std::wstring::npos);
    EXPECT_NE(ora.find(L"ownname => 's''\"]`' , tabname => 't\"x'';--'"), std::wstring::npos);
    // CLEANTABLE takes schema and table together in one double-quoted string, so there the double
    // quote is doubled and the bracket is not. The two statements after it use brackets, where ]
    // is doubled and the double quote stays. The last argument, 5, becomes the sample percentage.
    EXPECT_EQ(
        UpdateStatStatement(UpdateStatRows(dbSqlServer)[2]->templ, dbSqlServer, L"d]b", s, o, 5),
        L"DBCC CLEANTABLE ([d]]b], \"s'\"\"]`.t\"\"x';--\", 0); ALTER INDEX ALL ON [s'\"]]`].[t\"x';--] REORGANIZE; "
        L"UPDATE STATISTICS [s'\"]]`].[t\"x';--] WITH SAMPLE 5 PERCENT, ALL");
    // The template brackets both parts, dbo included, unlike the ASE drop statements, which leave
    // a plain word bare.
    EXPECT_EQ(UpdateStatStatement(UpdateStatRows(dbSybASE)[2]->templ, dbSybASE, L"", L"dbo", L"a]b", 0),
              L"REORG REBUILD [dbo].[a]]b]");
}

// ---- On the servers

namespace {

// db_ chooses the expected texts, schema_ is where Object looks, and fixture_ holds the statements
// that Open gets. Parameter 0 is PostgreSQL, 1 is MariaDB, and SetUp takes other values as SQLite.
class OEServer : public ::testing::TestWithParam<int>, protected TTreeServer {
protected:
    void SetUp() override {
        // Extended objects are dropped through the compare rules' templates, as in the engine.
        InstallSchCmpTemplateLoader();
        const TDbConnInfo c = ConnInfo(GetParam(), "qv_explorer_oe");
        if (GetParam() == 0) {
            db_ = dbPostgre;
            // The drops come first because a run that was stopped may have left the schemas
            // behind, and the CREATE statements would then fail. Several names carry the server's
            // own closing quote, so a builder that does not double it produces a statement the
            // server rejects.
            fixture_ = {
                L"DROP SCHEMA IF EXISTS q7o_main CASCADE",
                L"DROP SCHEMA IF EXISTS \"q7o\"\"s\" CASCADE",
                L"CREATE SCHEMA q7o_main",
                L"CREATE SCHEMA \"q7o\"\"s\"",
                L"CREATE TABLE q7o_main.\"odd\"\"name\" (id int PRIMARY KEY, \"a]b\" text, \"a`b\" int DEFAULT 7, "
                L"\"c\"\"d\" date)",
                L"CREATE TABLE q7o_main.plain (id int NOT NULL, n text)",
                L"CREATE SEQUENCE q7o_main.\"seq\"\"x\"",
                L"CREATE FUNCTION q7o_main.\"f\"\"n\"(a int, b text, OUT o int, OUT p text) LANGUAGE sql AS "
                L"'select 1, ''x'''"};
            schema_ = L"q7o_main";
        } else if (GetParam() == 1) {
            db_ = dbMySql;
            fixture_ = {L"DROP DATABASE IF EXISTS q7o_main",
                        L"DROP DATABASE IF EXISTS `q7o``s`",
                        L"CREATE DATABASE q7o_main",
                        L"CREATE DATABASE `q7o``s`",
                        L"CREATE TABLE q7o_main.`odd\"name` (id int PRIMARY KEY, `a]b` text, `a``b` int DEFAULT 7, "
                        L"`c\"d` date)",
                        L"CREATE TABLE q7o_main.plain (id int NOT NULL, n text)",
                        L"CREATE PROCEDURE q7o_main.`p``r`(IN a int, OUT b int) BEGIN SET b = a; END"};
            schema_ = L"q7o_main";
        } else {
            db_ = dbSqlite;
            // The objects go into main, and there is no second schema to drop here. The index on
            // a]b serves the drop test as its target instead.
            fixture_ = {
                L"CREATE TABLE \"odd\"\"name\" (id INTEGER PRIMARY KEY, \"a]b\" TEXT, \"a`b\" INTEGER DEFAULT 7, "
                L"\"c\"\"d\" DATE)",
                L"CREATE TABLE plain (id INTEGER NOT NULL, n TEXT)",
                L"CREATE INDEX \"i\"\"x\" ON \"odd\"\"name\" (\"a]b\")"};
            schema_ = L"main";
        }
        ASSERT_TRUE(Open(db_, c, fixture_));
        // This option gives a table its group folders; the drop test on SQLite reaches its index
        // through the one named "Indexes".
        model->SetOptions(DtoBit(dtoFolders));
        model->Init(am.get(), dtkDBExplorer);
        ASSERT_EQ(model->lastError, L"");
    }
    void TearDown() override { Close(); }
    PVirtualNode Schema(const std::wstring& schema) { return ExplorerSchema(*model, schema, db_ == dbPostgre); }
    // Looks the node up anew on each call, so it can be used again after a drop has rebuilt the
    // tree. The result is null when the schema is not found as well as when the object is not.
    PVirtualNode Object(const std::wstring& name) {
        PVirtualNode s = Schema(schema_);
        return s ? model->FindChild(s, name, false) : nullptr;
    }
    // Reports a failure with the statement and the server's error and returns false, so a caller
    // can go on with EXPECT_TRUE or stop with ASSERT_TRUE without adding a message of its own.
    bool Runs(const std::wstring& sql) {
        const bool ok = ExecScript(*am->dbm, sql, L"", nullptr);
        if (!ok) ADD_FAILURE() << EncodeUtf8(sql + L": " + am->dbm->lastError);
        return ok;
    }
    // The text is trimmed, so a count can be compared with a plain "0" or "1" whatever blanks
    // surround it.
    std::wstring Scalar(const std::wstring& sql) {
        bool ok = true;
        return TrimStr(ExecQueryText(*am->dbm, sql, &ok));
    }

    TDbType db_ = dbPostgre;
    std::vector<std::wstring> fixture_;
    std::wstring schema_;
};

} // namespace

// A drop is proved twice here: the catalogue count shows that the server has lost the object, and
// a lookup that returns null shows that the tree has been refreshed.
TEST_P(OEServer, DropFromTheTreeRemovesTheObjectAndRefreshesTheTree) {
    // A schema (a database on MariaDB) whose name carries the closing quote.
    const std::wstring odd = db_ == dbPostgre ? L"q7o\"s" : L"q7o`s";
    if (db_ == dbSqlite) {
        PVirtualNode main = Schema(L"main");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(OEBuildDrop(*model, main).sql, L""); // SQLite has no DROP SCHEMA: the entry is off
        // The index under the table's "Indexes" folder.
        PVirtualNode t = Object(L"odd\"name");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(tree.Expand(t));
        PVirtualNode folder = model->FindChild(t, L"Indexes", true);
        ASSERT_NE(folder, nullptr);
        PVirtualNode ix = model->FindChild(folder, L"i\"x", true);
        ASSERT_NE(ix, nullptr);
        TOEDropTarget target;
        ASSERT_TRUE(OEDropTargetOf(*model, ix, target));
        const TOEDropStatement s = OEDropStatement(target);
        EXPECT_EQ(s.sql, L"DROP INDEX \"main\".\"i\"\"x\"");
        std::wstring err;
        ASSERT_TRUE(OERunDrop(*model, target, s, err)) << EncodeUtf8(err);
        EXPECT_EQ(Scalar(L"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'i\"x'"), L"0");
        // The table node is fetched and expanded again, since the drop has rebuilt the tree and
        // the earlier pointer belongs to the old one.
        t = Object(L"odd\"name");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(tree.Expand(t));
        // The dropped index was the table's single one: an INTEGER PRIMARY KEY is SQLite's rowid
        // and has no index of its own. With nothing left to hold, the folder is gone too.
        EXPECT_EQ(model->FindChild(t, L"Indexes", true), nullptr);
        return;
    }
    PVirtualNode sch = Schema(odd);
    ASSERT_NE(sch, nullptr);
    TOEDropTarget target;
    ASSERT_TRUE(OEDropTargetOf(*model, sch, target));
    TOEDropStatement s = OEBuildDrop(*model, sch);
    // The MariaDB node counts as a schema and not as a database, so the text says DROP SCHEMA,
    // which MariaDB takes as another word for DROP DATABASE.
    EXPECT_EQ(s.sql, db_ == dbPostgre ? L"DROP SCHEMA \"q7o\"\"s\"" : L"DROP SCHEMA `q7o``s`");
    // In the text cases this flag is expected just for schemas and databases; the drops of smaller
    // objects there expect false.
    EXPECT_TRUE(s.notifyTarget);
    std::wstring err;
    ASSERT_TRUE(OERunDrop(*model, target, s, err)) << EncodeUtf8(err);
    EXPECT_EQ(Schema(odd), nullptr);
    // The other schema has to survive the refresh: this would fail if the tree had merely been
    // emptied.
    EXPECT_NE(Schema(schema_), nullptr);
    const std::wstring gone = db_ == dbPostgre
                                  ? L"SELECT count(*) FROM pg_namespace WHERE nspname = 'q7o\"s'"
                                  : L"SELECT count(*) FROM information_schema.schemata WHERE schema_name = 'q7o`s'";
    EXPECT_EQ(Scalar(gone), L"0");
    if (db_ != dbPostgre) return;
    // A sequence, from its node; a failing drop reports the server's error.
    PVirtualNode seq = Object(L"seq\"x");
    ASSERT_NE(seq, nullptr);
    s = OEBuildDrop(*model, seq);
    EXPECT_EQ(s.sql, L"DROP SEQUENCE \"q7o_main\".\"seq\"\"x\"");
    ASSERT_TRUE(OEDropTargetOf(*model, seq, target));
    ASSERT_TRUE(OERunDrop(*model, target, s, err)) << EncodeUtf8(err);
    EXPECT_EQ(Scalar(L"SELECT count(*) FROM pg_class WHERE relname = 'seq\"x'"), L"0");
    EXPECT_EQ(Object(L"seq\"x"), nullptr);
    // The same statement a second time: the sequence no longer exists, so the server refuses and
    // err receives its message.
    EXPECT_FALSE(OERunDrop(*model, target, s, err));
    EXPECT_NE(err, L"");
}

// A DROP asks the target's refactoring template of its kind first: its result rows are the
// statement, the built-in one stands when the rules have none for the server's version, and a
// template that would change the database itself is never run before the question.
TEST_P(OEServer, ADropAsksTheRefactoringTemplateFirst) {
    // Builds a rules group for the tested database with a single template in it. A minVer of 0
    // suits whatever version the server has, and 0xFFFFFFFF is above it, which makes the template
    // count as too new.
    auto rulesWith = [this](const wchar_t* body, uint32_t minVer) {
        auto g = std::make_unique<TrfRulesPref>(nullptr);
        g->dbType = db_;
        auto* t = static_cast<TrfRulePref*>(g->AddKid());
        t->FCaption = L"schema drop";
        t->body = body;
        t->minVer = minVer;
        return g;
    };
    if (db_ == dbSqlite) {
        // No built-in statement: only a template makes the entry available.
        PVirtualNode main = Schema(L"main");
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(OECanDropNode(*model, main, nullptr));
        // The group is a temporary that lives to the end of the full expression, so the pointer
        // from get() stays valid for the whole call.
        EXPECT_TRUE(OECanDropNode(*model, main, rulesWith(L"SELECT 'DETACH DATABASE x'", 0).get()));
        return;
    }
    const std::wstring odd = db_ == dbPostgre ? L"q7o\"s" : L"q7o`s";
    // The table makes the schema non-empty. PostgreSQL refuses a plain DROP SCHEMA in that case,
    // so there the drop at the end can succeed just with the template's CASCADE.
    ASSERT_TRUE(Runs(L"CREATE TABLE " + DelimName(odd, db_) + L".kept (id int)"));
    // The table was created past the cache and the tree, so both are brought up to date before the
    // node is looked up.
    am->cache->Clear(true);
    model->Rebuild();
    PVirtualNode sch = Schema(odd);
    ASSERT_NE(sch, nullptr);
    const std::wstring builtIn = L"DROP SCHEMA " + DelimName(odd, db_);
    // PostgreSQL binds the name; MariaDB's template writes it quoted into its text.
    const wchar_t* query = db_ == dbPostgre ? L"-- the schema and what it holds\r\nSELECT 'DROP SCHEMA ' || "
                                              L"quote_ident(:REFACTORING_SCHEMA) || ' CASCADE'"
                                            : L"SELECT 'DROP DATABASE $REFACTORING_SCHEMA$'";
    EXPECT_EQ(OEBuildDrop(*model, sch, rulesWith(query, 0xFFFFFFFFu).get()).sql, builtIn) << "too new a template";
    // This template is the drop itself and not a query that returns one. Run while the statement
    // is being built, it would remove the schema before the user was asked, so the built-in text
    // is used instead. The PostgreSQL query above opens with a comment line, so telling a query
    // from other statements has to look past such a line.
    EXPECT_EQ(OEBuildDrop(*model, sch, rulesWith(L"DROP SCHEMA $REFACTORING_SCHEMA$ CASCADE", 0).get()).sql, builtIn);
    EXPECT_NE(Schema(odd), nullptr) << "a template that is not a query ran";
    auto rules = rulesWith(query, 0);
    const TOEDropStatement s = OEBuildDrop(*model, sch, rules.get());
    EXPECT_EQ(s.sql, db_ == dbPostgre ? L"DROP SCHEMA \"q7o\"\"s\" CASCADE" : L"DROP DATABASE `q7o``s`");
    // The question keeps the built-in wording and does not follow the template's text: it says
    // "schema" on MariaDB too, where the statement says DATABASE.
    EXPECT_EQ(s.question, L"Are you sure you want to drop schema " + DelimName(odd, db_) + L"?");
    EXPECT_TRUE(s.notifyTarget);
    TOEDropTarget target;
    ASSERT_TRUE(OEDropTargetOf(*model, sch, target));
    std::wstring err;
    ASSERT_TRUE(OERunDrop(*model, target, s, err)) << EncodeUtf8(err);
    EXPECT_EQ(Schema(odd), nullptr) << "dropped with the table it held";
}

TEST_P(OEServer, TableSubObjectDropsRunWithOddNames) {
    // Index, trigger and key statements as the builder writes them for a table node's children.
    TOEDropTarget t;
    t.dbType = db_;
    t.schema = schema_;
    // On MariaDB a schema is a database, so both fields get the same name; on the other two the
    // database stays empty.
    t.database = db_ == dbMySql ? schema_ : L"";
    t.table = L"odd\"name";
    t.tableObject = true;
    t.tblKind = totIndex;
    // Each name holds its server's own closing quote: the backquote on MariaDB, the double quote
    // on PostgreSQL and SQLite.
    t.name = db_ == dbMySql ? L"i`x" : L"i]x\"";
    const std::wstring qt = DelimName(schema_, db_) + L"." + DelimName(t.table, db_);
    // SQLite does not accept a schema before the table in CREATE INDEX, so the table name stands
    // alone there.
    ASSERT_TRUE(Runs(L"CREATE INDEX " + DelimName(t.name, db_) + L" ON " +
                     (db_ == dbSqlite ? DelimName(t.table, db_) : qt) + L" (id)"));
    std::wstring err;
    ASSERT_TRUE(OERunDrop(*model, t, OEDropStatement(t), err)) << EncodeUtf8(OEDropStatement(t).sql + L": " + err);
    const std::wstring lit = t.name;
    std::wstring count = db_ == dbPostgre ? L"SELECT count(*) FROM pg_class WHERE relname = '" + lit + L"'"
                         : db_ == dbMySql
                             ? L"SELECT count(*) FROM information_schema.statistics WHERE index_name = 'i`x'"
                             : L"SELECT count(*) FROM sqlite_master WHERE name = 'i]x\"'";
    EXPECT_EQ(Scalar(count), L"0");
    if (db_ == dbSqlite) return; // keys and checks cannot be dropped on SQLite
    t.tblKind = totPrimaryKey;
    // Neither name is given in the fixture. MariaDB calls a primary key PRIMARY on whatever table
    // it is; PostgreSQL builds the name from the table, so odd"name gives odd"name_pkey.
    t.name = db_ == dbMySql ? L"PRIMARY" : L"odd\"name_pkey";
    ASSERT_TRUE(OERunDrop(*model, t, OEDropStatement(t), err)) << EncodeUtf8(OEDropStatement(t).sql + L": " + err);
    count = db_ == dbPostgre ? L"SELECT count(*) FROM pg_constraint WHERE conname = 'odd\"name_pkey'"
                             : L"SELECT count(*) FROM information_schema.table_constraints WHERE table_schema = "
                               L"'q7o_main' AND constraint_type = 'PRIMARY KEY'";
    EXPECT_EQ(Scalar(count), L"0");
    t.tblKind = totDefault;
    // For a default the target's name is the column: a`b is the one the fixture creates with
    // DEFAULT 7.
    t.name = L"a`b";
    ASSERT_TRUE(OERunDrop(*model, t, OEDropStatement(t), err)) << EncodeUtf8(OEDropStatement(t).sql + L": " + err);
    // A column without a default reads as SQL NULL on PostgreSQL, while MariaDB gives the text
    // NULL for a nullable one. Both are left out, so 0 means that the default is gone on either
    // server.
    count =
        L"SELECT count(*) FROM information_schema.columns WHERE table_schema = 'q7o_main' AND column_name = 'a`b' "
        L"AND column_default IS NOT NULL AND column_default <> 'NULL'";
    EXPECT_EQ(Scalar(count), L"0");
}

// One row goes through the four statements: the INSERT creates it with id 1, the UPDATE changes
// that to 2 and the DELETE removes it. Each step relies on the one before, so the first failure
// may bring later ones with it.
TEST_P(OEServer, GeneratedStatementsAreAcceptedByTheServer) {
    PVirtualNode t = Object(L"odd\"name");
    ASSERT_NE(t, nullptr);
    const std::wstring select = OEGenerateForNode(*model, t, oskSelect, 0);
    const std::wstring qa = DelimName(L"a]b", db_);
    EXPECT_NE(select.find(qa), std::wstring::npos) << EncodeUtf8(select);
    EXPECT_NE(select.find(DelimName(L"odd\"name", db_)), std::wstring::npos) << EncodeUtf8(select);
    EXPECT_TRUE(Runs(select));
    std::wstring insert = OEGenerateForNode(*model, t, oskInsert, 0);
    // The key column is not nullable and has no listed default: a placeholder the user fills
    // (SQLite's rowid key is nullable: it numbers itself).
    if (db_ != dbSqlite) EXPECT_NE(insert.find(L"/*{ id }*/"), std::wstring::npos) << EncodeUtf8(insert);
    // Where a placeholder stands the generated text has a comment and no value, so it cannot run
    // until a value is put there, as the user would do.
    ReplaceAllStr(insert, L"/*{ id }*/", L"1");
    EXPECT_TRUE(Runs(insert));
    EXPECT_EQ(Scalar(L"SELECT count(*) FROM " + DelimName(schema_, db_) + L"." + DelimName(L"odd\"name", db_)), L"1");
    if (db_ == dbSqlite) {
        // SQLite lists the column's default: the INSERT writes it.
        EXPECT_EQ(Scalar(L"SELECT \"a`b\" FROM \"odd\"\"name\""), L"7") << EncodeUtf8(insert);
    }
    std::wstring update = OEGenerateForNode(*model, t, oskUpdate, 0);
    ReplaceAllStr(update, L"/*{ id }*/", L"2");
    ReplaceAllStr(update, L"id = NULL", L"id = 2"); // SQLite's rowid key is listed as nullable
    EXPECT_TRUE(Runs(update));
    EXPECT_EQ(Scalar(L"SELECT id FROM " + DelimName(schema_, db_) + L"." + DelimName(L"odd\"name", db_)), L"2");
    const std::wstring del = OEGenerateForNode(*model, t, oskDelete, 0);
    EXPECT_TRUE(Runs(del));
    EXPECT_EQ(Scalar(L"SELECT count(*) FROM " + DelimName(schema_, db_) + L"." + DelimName(L"odd\"name", db_)), L"0");
    // A table cannot be executed, so the answer is empty text; the last check of the test is its
    // mirror, a SELECT asked of a routine.
    EXPECT_EQ(OEGenerateForNode(*model, t, oskExecute, 0), L"");
    if (db_ == dbSqlite) return; // no routines
    PVirtualNode r = Object(db_ == dbPostgre ? L"f\"n" : L"p`r");
    ASSERT_NE(r, nullptr);
    const std::wstring call = OEGenerateForNode(*model, r, oskExecute, 0);
    // The PostgreSQL function has two input and two output arguments and gets two NULLs. The
    // MariaDB procedure has one of each, and @varb takes up the output b.
    EXPECT_EQ(call, db_ == dbPostgre ? L"SELECT * FROM \"q7o_main\".\"f\"\"n\"(NULL,NULL)"
                                     : L"CALL `q7o_main`.`p``r`(NULL,@varb);");
    EXPECT_TRUE(Runs(call));
    EXPECT_EQ(OEGenerateForNode(*model, r, oskSelect, 0), L"");
}

TEST_P(OEServer, UpdateStatisticsRunsOnATableAndOnEveryTableOfASchema) {
    TAssistData ad;
    ASSERT_TRUE(am->InitAssistData(ad));
    // The search fills the slots of ad down to the table, which the check below expects in
    // pobj[3].
    ASSERT_TRUE(am->FindObject(schema_ + L"." + DelimName(L"odd\"name", db_), ad, ObjBit(otTable), 2));
    ASSERT_NE(ad.pobj[3], nullptr);
    std::wstring text;
    // A table's line comes without a line end because its result follows on the same line. The log
    // is put together the same way here, so a finished table reads as its name, " ... OK" and then
    // the line end.
    auto log = [&text](const std::wstring& s, TStatLogKind k) { text += s + (k == slTable ? L"" : L"\n"); };
    for (const TUpdateStatRow* row : UpdateStatRows(db_)) {
        text.clear();
        EXPECT_TRUE(RunUpdateStatistics(*am, ad, *row, log, nullptr, nullptr)) << EncodeUtf8(text);
        EXPECT_NE(text.find(schema_ + L".odd\"name ... OK\n"), std::wstring::npos) << EncodeUtf8(text);
        EXPECT_NE(text.find(L"Completed successfully"), std::wstring::npos);
    }
    // The whole schema: both tables, progress after each; a stop before the first runs none.
    TAssistData sch = ad;
    // With these two slots empty the schema is the lowest level left, and the same call now works
    // through the tables in it.
    sch.pobj[3] = sch.pobj[4] = nullptr;
    text.clear();
    int last = 0, total = 0;
    EXPECT_TRUE(RunUpdateStatistics(
        *am, sch, *UpdateStatRows(db_)[0], log, [&](int done, int all) { last = done, total = all; }, nullptr))
        << EncodeUtf8(text);
    // The fixture creates two tables, odd"name and plain. The last progress call has to report 2
    // of 2, so progress is told after a table is done and not before.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(last, 2);
    EXPECT_NE(text.find(schema_ + L".plain ... OK"), std::wstring::npos) << EncodeUtf8(text);
    // The flag is set before the call, so no table is started. A stop counts as success: the call
    // returns true, and the closing line is the only one in the log.
    std::atomic<bool> stop{true};
    text.clear();
    EXPECT_TRUE(RunUpdateStatistics(*am, sch, *UpdateStatRows(db_)[0], log, nullptr, &stop));
    EXPECT_EQ(text, L"Completed successfully\n");
    if (db_ == dbPostgre) {
        // PostgreSQL fills last_analyze for an ANALYZE that was asked for and keeps its automatic
        // runs in another column, so a background run cannot make this check pass.
        EXPECT_EQ(Scalar(L"SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = 'q7o_main' AND "
                         L"relname = 'odd\"name' AND last_analyze IS NOT NULL"),
                  L"1");
        // A schema without user tables.
        ASSERT_TRUE(Runs(L"DROP TABLE q7o_main.plain; DROP TABLE q7o_main.\"odd\"\"name\""));
        // The tables were dropped past the cache, which could still list them; the assist data is
        // then filled anew for the schema alone.
        am->cache->Clear(true);
        ASSERT_TRUE(am->InitAssistData(sch));
        ASSERT_TRUE(am->FindObject(L"q7o_main", sch, 0, 1));
        text.clear();
        EXPECT_TRUE(RunUpdateStatistics(*am, sch, *UpdateStatRows(db_)[0], log, nullptr, nullptr));
        EXPECT_EQ(text, L"No tables found\nCompleted successfully\n");
    }
}

// An extended object (one only the schema-compare rules know) is dropped by its type's "DROP"
// template with its names quoted; a type the rules have no template for gets the warning.
TEST_P(OEServer, AnExtendedObjectIsDroppedByItsTypesTemplate) {
    if (db_ != dbPostgre) return; // the catalogue lists extended objects on PostgreSQL
    // Two extended objects of different types: the rules built below get a DROP template for the
    // collation and none for the text search configuration.
    ASSERT_TRUE(Runs(L"CREATE COLLATION q7o_main.\"co\"\"l\" FROM \"C\""));
    ASSERT_TRUE(Runs(L"CREATE TEXT SEARCH CONFIGURATION q7o_main.tsc (COPY = simple)"));
    TPrefsRoot root(L"");
    auto* rules = static_cast<TSchemaComparePref*>(root.schemaCmp->AddKid());
    rules->FCaption = L"PostgreSQL";
    rules->dbType = dbPostgre;
    auto* r = static_cast<TSchemaCompareQueryPref*>(rules->AddKid());
    r->FCaption = L"Drop collation";
    r->qType = 3;
    r->templType = L"DROP";
    r->oType = L"COLLATION";
    r->query = L"DROP COLLATION $SCHEMA_NAME$.$NAME$";
    TPrefRoot* oldRoot = am->pref->root;
    am->pref->root = &root;
    // What the cache holds was read before the new objects existed and under the other
    // preferences, so it is read again.
    am->cache->Clear(true);
    // The fixture asks for folders alone; the second option makes the tree list the extended
    // objects as well.
    model->SetOptions(DtoBit(dtoFolders) | DtoBit(dtoAdvObjects));
    PVirtualNode coll = Object(L"co\"l");
    ASSERT_NE(coll, nullptr);
    ASSERT_NE(coll->Parent(), nullptr);
    EXPECT_EQ(model->NodeName(coll->Parent()), L"Collations") << "the group folder of its type";
    EXPECT_EQ(model->NodeName(Object(L"tsc")->Parent()), L"Text Search Configurations");
    std::wstring warning;
    const TOEDropStatement s = OEExObjectDrop(*model, coll, warning);
    EXPECT_EQ(warning, L"");
    EXPECT_EQ(s.sql, L"DROP COLLATION \"q7o_main\".\"co\"\"l\"");
    // The question for an extended object names its type and shows the name without quotes, unlike
    // the built-in questions, which quote it; the statement above does quote it.
    EXPECT_EQ(s.question, L"Are you sure you want to drop COLLATION co\"l?");
    EXPECT_FALSE(s.switchDb);
    EXPECT_FALSE(s.notifyTarget);
    TOEDropTarget t;
    ASSERT_TRUE(OEDropTargetOf(*model, coll, t));
    std::wstring err;
    EXPECT_TRUE(OERunDrop(*model, t, s, err)) << EncodeUtf8(err);
    EXPECT_EQ(Scalar(L"SELECT count(*) FROM pg_collation WHERE collname = 'co\"l'"), L"0");
    EXPECT_EQ(Object(L"co\"l"), nullptr);
    PVirtualNode tsc = Object(L"tsc");
    ASSERT_NE(tsc, nullptr);
    EXPECT_EQ(OEExObjectDrop(*model, tsc, warning).sql, L"");
    EXPECT_EQ(warning, L"DROP template is not found for object type TEXT SEARCH CONFIGURATION");
    am->pref->root = oldRoot;
}

// The shipped factory options drop every extended object type the tree shows, on the server and
// in the tree: names that try to break out of their quotes, objects at schema and database level,
// and an operator whose name has two forms, which is refused rather than dropped whole.
TEST_P(OEServer, TheShippedOptionsDropEveryExtendedObjectTypeTheTreeShows) {
    // One row per type and server. find looks for the object inside owner's schema, or under the
    // database node when owner is null. The count queries spell the same names as string literals,
    // so a single quote is doubled there and a double quote is not. The operator <=# is not listed
    // because its drop has to fail.
    struct TExCase {
        TDbType db;
        const wchar_t* type;
        const wchar_t* owner; // the schema holding it; nullptr: the connection's database
        const wchar_t* name;
        const wchar_t* count; // how many are left on the server
    } cases[] = {
        {dbPostgre, L"AGGREGATE", L"q7o_main", L"a\"g'g", L"SELECT count(*) FROM pg_proc WHERE proname = 'a\"g''g'"},
        {dbPostgre, L"COLLATION", L"q7o_main", L"co\"l", L"SELECT count(*) FROM pg_collation WHERE collname = 'co\"l'"},
        {dbPostgre, L"OPERATOR", L"q7o\"s", L"=#=", L"SELECT count(*) FROM pg_operator WHERE oprname = '=#='"},
        {dbPostgre, L"TEXT SEARCH CONFIGURATION", L"q7o_main", L"t's\"c",
         L"SELECT count(*) FROM pg_ts_config WHERE cfgname = 't''s\"c'"},
        {dbPostgre, L"EVENT TRIGGER", nullptr, L"e\"t",
         L"SELECT count(*) FROM pg_event_trigger WHERE evtname = 'e\"t'"},
        {dbPostgre, L"SERVER", nullptr, L"s'v\"r", L"SELECT count(*) FROM pg_foreign_server WHERE srvname = 's''v\"r'"},
        {dbPostgre, L"FOREIGN DATA WRAPPER", nullptr, L"w\"d",
         L"SELECT count(*) FROM pg_foreign_data_wrapper WHERE fdwname = 'w\"d'"},
        {dbPostgre, L"EXTENSION", nullptr, L"uuid-ossp",
         L"SELECT count(*) FROM pg_extension WHERE extname = 'uuid-ossp'"},
        {dbMySql, L"EVENT", L"q7o_main", L"e`v'x",
         L"SELECT count(*) FROM information_schema.EVENTS WHERE EVENT_NAME = 'e`v''x'"},
    };
    if (db_ == dbPostgre) {
        // A wrapper belongs to the database, so dropping the fixture's schemas does not remove one
        // left by a stopped run; CASCADE takes the server built on it along. The extension may
        // already be installed in another schema, which would make the CREATE below fail.
        ASSERT_TRUE(
            Runs(L"DROP EXTENSION IF EXISTS \"uuid-ossp\"; DROP FOREIGN DATA WRAPPER IF EXISTS \"w\"\"d\" CASCADE"));
        ASSERT_TRUE(Runs(L"CREATE AGGREGATE q7o_main.\"a\"\"g'g\"(int) (SFUNC = int4pl, STYPE = int)"));
        ASSERT_TRUE(Runs(L"CREATE COLLATION q7o_main.\"co\"\"l\" FROM \"C\""));
        ASSERT_TRUE(Runs(L"CREATE OPERATOR \"q7o\"\"s\".=#= (FUNCTION = int4eq, LEFTARG = int, RIGHTARG = int)"));
        // Two operators with one name, for int and for int8: the name alone does not say which of
        // them is meant. The last part of the test relies on this pair.
        ASSERT_TRUE(
            Runs(L"CREATE OPERATOR q7o_main.<=# (FUNCTION = int4eq, LEFTARG = int, RIGHTARG = int);"
                 L"CREATE OPERATOR q7o_main.<=# (FUNCTION = int8eq, LEFTARG = int8, RIGHTARG = int8)"));
        ASSERT_TRUE(Runs(L"CREATE TEXT SEARCH CONFIGURATION q7o_main.\"t's\"\"c\" (COPY = simple)"));
        // The trigger fires at the end of the DDL commands that follow while it exists, so its
        // function does nothing. The function lies in q7o_main, and dropping that schema with
        // CASCADE takes the trigger along.
        ASSERT_TRUE(
            Runs(L"CREATE FUNCTION q7o_main.evt() RETURNS event_trigger LANGUAGE plpgsql AS 'BEGIN END';"
                 L"CREATE EVENT TRIGGER \"e\"\"t\" ON ddl_command_end EXECUTE FUNCTION q7o_main.evt()"));
        ASSERT_TRUE(Runs(
            L"CREATE FOREIGN DATA WRAPPER \"w\"\"d\"; CREATE SERVER \"s'v\"\"r\" FOREIGN DATA WRAPPER \"w\"\"d\""));
        ASSERT_TRUE(Runs(L"CREATE EXTENSION \"uuid-ossp\" SCHEMA q7o_main"));
    } else if (db_ == dbMySql) {
        // DISABLE keeps the scheduler from running the event: the test needs just its entry in the
        // catalogue.
        ASSERT_TRUE(Runs(L"CREATE EVENT q7o_main.`e``v'x` ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"));
    }
    TPrefsRoot root(DecodeUtf8(QV_FACTORY_FILE));
    ASSERT_TRUE(root.Load());
    TPrefRoot* oldRoot = am->pref->root;
    am->pref->root = &root;
    am->cache->Clear(true);
    model->SetOptions(DtoBit(dtoFolders) | DtoBit(dtoAdvObjects));
    // The connection's database node (a drop rebuilds the tree, so found again each time).
    auto database = [&]() -> PVirtualNode {
        // A null parent stands for the top level of the tree.
        for (unsigned i = 0; i < tree.ChildCount(nullptr); ++i)
            if (PVirtualNode top = tree.Child(nullptr, i); model->NodeData(top)->type == otDatabase &&
                                                           EqualIdentText(model->NodeName(top), am->dbm->dbConn.dbName))
                return top;
        return nullptr;
    };
    // Also returns null when the owner is not found, so the check before each drop covers a
    // missing schema as well as a missing object.
    auto find = [&](const TExCase& c) -> PVirtualNode {
        PVirtualNode owner = c.owner ? Schema(c.owner) : database();
        return owner ? model->FindChild(owner, c.name, false) : nullptr;
    };
    // The types the tree shows in the test's database and schemas are the ones this test drops.
    std::vector<std::wstring> shown;
    // Walks the tree depth first and notes each type name once. It is a std::function because the
    // lambda calls itself by name.
    std::function<void(PVirtualNode)> walk = [&](PVirtualNode p) {
        for (unsigned i = 0; i < tree.ChildCount(p); ++i) {
            PVirtualNode n = tree.Child(p, i);
            const TDbTreeNode* d = model->NodeData(n);
            if (d->nodeType == dbeObject && d->type == otExObject) {
                const std::wstring t = d->obj->GetObjTypeName(db_);
                if (std::find(shown.begin(), shown.end(), t) == shown.end()) shown.push_back(t);
            }
            // Keeps the walk inside the connection's own database, the q7o schemas and the
            // folders. Other databases or schemas on the server may hold extended objects of their
            // own, which would add types that this test does not drop.
            const bool ours = d->type == otDatabase ? n == database()
                              : d->type == otSchema ? model->NodeName(n).rfind(L"q7o", 0) == 0
                                                    : d->nodeType == dbeFolder;
            if (ours) {
                tree.Expand(n);
                walk(n);
            }
        }
    };
    walk(nullptr);
    // An extended object of a type the schema compare knows shows that type's picture.
    for (const TExCase& c : cases) {
        if (c.db != db_) continue;
        PVirtualNode n = find(c);
        ASSERT_NE(n, nullptr) << EncodeUtf8(c.name);
        const int e = SchCmpTypeIndex(c.type);
        // The picture number is the type's index in the schema compare list plus 15, so index 0
        // gives 15. A type that list does not know has a negative index and expects 0.
        EXPECT_EQ(model->NodeImage(n).exImage, e >= 0 ? e + 15 : 0) << EncodeUtf8(c.type);
    }
    std::vector<std::wstring> dropped;
    for (const TExCase& c : cases)
        if (c.db == db_) dropped.push_back(c.type);
    // The tree and the table have their own orders, so both lists are sorted before they are
    // compared. A type stands once in shown, so the table has to keep one row per type for a
    // server.
    std::sort(shown.begin(), shown.end());
    std::sort(dropped.begin(), dropped.end());
    // Fails in both directions: when the tree shows a type that no case drops, and when a case
    // names a type that the tree does not show.
    EXPECT_EQ(shown, dropped);
    // The table's order matters: the server goes before the wrapper it was created on, since
    // PostgreSQL refuses to drop a wrapper in use unless CASCADE is given.
    for (const TExCase& c : cases) {
        if (c.db != db_) continue;
        SCOPED_TRACE(EncodeUtf8(std::wstring(c.type) + L" " + c.name));
        PVirtualNode node = find(c);
        ASSERT_NE(node, nullptr);
        std::wstring warning, err;
        const TOEDropStatement s = OEExObjectDrop(*model, node, warning);
        EXPECT_EQ(warning, L"");
        TOEDropTarget t;
        ASSERT_TRUE(OEDropTargetOf(*model, node, t));
        EXPECT_TRUE(OERunDrop(*model, t, s, err)) << EncodeUtf8(s.sql + L": " + err);
        EXPECT_EQ(Scalar(c.count), L"0");
        EXPECT_EQ(find(c), nullptr) << "the tree is refreshed";
    }
    if (db_ == dbPostgre) {
        PVirtualNode twice = model->FindChild(Schema(L"q7o_main"), L"<=#", false);
        ASSERT_NE(twice, nullptr);
        std::wstring warning, err;
        const TOEDropStatement s = OEExObjectDrop(*model, twice, warning);
        TOEDropTarget t;
        ASSERT_TRUE(OEDropTargetOf(*model, twice, t));
        // The refusal comes when the drop is run and not when its statement is built. The message
        // gives the number of forms, and the count of 2 afterwards shows that neither operator was
        // removed.
        EXPECT_FALSE(OERunDrop(*model, t, s, err));
        EXPECT_NE(err.find(L"has 2 forms"), std::wstring::npos) << EncodeUtf8(err);
        EXPECT_EQ(Scalar(L"SELECT count(*) FROM pg_operator WHERE oprname = '<=#'"), L"2");
    }
    am->pref->root = oldRoot;
}

// Runs each test of the fixture on the three servers; a test that does not apply to one returns
// early and counts as passed there.
INSTANTIATE_TEST_SUITE_P(Servers, OEServer, ::testing::Values(0, 1, 2), TreeServerName);

} // namespace qv
