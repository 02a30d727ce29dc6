// The comment statements per database kind, with names and comments that try to break out.
#include "explorer/DbComment.h"

#include "foundation/TextCodec.h"

#include <gtest/gtest.h>

namespace qv {

// Pins down the SQL text that CommentStatement builds from a TCommentTarget, as plain string
// comparisons with no server involved. The tests fill a fresh target from literal rows and compare
// the whole statement, so spacing and clause order count too. An empty result is the agreed answer
// for a target that gets no statement. A MySQL column takes two steps: MySqlColumnDefinition first
// cuts the definition out of the table's code into columnDef, and only then can CommentStatement
// restate it.
TEST(DbComment, StatementsQuoteEveryNameAndTheComment) {
    struct Case {
        TDbType db;
        TObjType kind;
        const wchar_t *schema, *object, *column, *comment;
        // Goes into hasComment, which together with the new text picks the SQL Server procedure:
        // false with "new" adds, true with "chg" updates, true with an empty text drops. The
        // PostgreSQL schema row shows that an empty text there still gives a statement, ending in
        // IS ''.
        bool stored;
        // Quoting differs by position. A quoted identifier doubles its own quote character, so a"b
        // becomes "a""b" and t`x becomes `t``x`. A MySQL comment doubles backslashes as well as
        // apostrophes, turning a\'b into a\\''b. SQL Server receives names as string literals, so
        // t]x keeps its single bracket while c' becomes N'c'''.
        const wchar_t* want;
    } cases[] = {
        {dbPostgre, otTable, L"s", L"a\"b", L"", L"it's", false, L"COMMENT ON TABLE \"s\".\"a\"\"b\" IS 'it''s'"},
        {dbPostgre, otView, L"s", L"v", L"c", L"x", false, L"COMMENT ON COLUMN \"s\".\"v\".\"c\" IS 'x'"},
        {dbPostgre, otSchema, L"s", L"", L"", L"", false, L"COMMENT ON SCHEMA \"s\" IS ''"},
        {dbOracle, otView, L"S", L"V", L"", L"x", false, L"COMMENT ON TABLE \"S\".\"V\" IS 'x'"},
        {dbMySql, otTable, L"d", L"t`x", L"", L"a\\'b", false, L"ALTER TABLE `d`.`t``x` COMMENT = 'a\\\\''b'"},
        {dbMySql, otProc, L"d", L"p", L"", L"x", false, L"ALTER PROCEDURE `d`.`p` COMMENT 'x'"},
        {dbSqlServer, otTable, L"dbo", L"t]x", L"", L"", true,
         L"EXECUTE sys.sp_dropextendedproperty @name = N'MS_Description', @level0type = N'SCHEMA', @level0name = "
         L"N'dbo', @level1type = N'TABLE', @level1name = N't]x'"},
        {dbSqlServer, otTable, L"dbo", L"t", L"c'", L"new", false,
         L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = N'new', @level0type = N'SCHEMA', "
         L"@level0name = N'dbo', @level1type = N'TABLE', @level1name = N't', @level2type = N'COLUMN', @level2name = "
         L"N'c'''"},
        {dbSqlServer, otView, L"dbo", L"v", L"", L"chg", true,
         L"EXECUTE sys.sp_updateextendedproperty @name = N'MS_Description', @value = N'chg', @level0type = "
         L"N'SCHEMA', @level0name = N'dbo', @level1type = N'VIEW', @level1name = N'v'"},
        {dbSqlite, otTable, L"main", L"t", L"", L"x", false, L""},
        {dbMySql, otView, L"d", L"v", L"", L"x", false, L""},
    };
    for (const auto& c : cases) {
        // Built anew for each row, so a column or stored flag from one row can't leak into the
        // next.
        TCommentTarget t;
        t.dbType = c.db;
        t.kind = c.kind;
        t.schema = c.schema;
        t.object = c.object;
        t.column = c.column;
        t.hasComment = c.stored;
        EXPECT_EQ(EncodeUtf8(CommentStatement(t, c.comment)), EncodeUtf8(c.want));
    }
    // dbType is left at its default here, and the expected text has the same form as the
    // PostgreSQL rows.
    TCommentTarget f;
    f.kind = otFunc;
    f.schema = L"s";
    f.object = L"f";
    // Argument types are joined with a comma and a space and stay unquoted; they are part of the
    // function's identity, because overloads share a name.
    f.argTypes = {L"integer", L"text"};
    EXPECT_EQ(CommentStatement(f, L"x"), L"COMMENT ON FUNCTION \"s\".\"f\"(integer, text) IS 'x'");
}

// The nodes that stand where a schema or an object would: SQL Server's level-0 kinds and
// parameters, DB2's aliases and routines by their specific names, and what no other kind names.
TEST(DbComment, LevelZeroNodesAliasesAndSpecificRoutines) {
    // Common start of the SQL Server rows. hasComment is not set in this test, so the add
    // procedure is expected, and the database row wants this text alone because a database has no
    // level arguments.
    const std::wstring add = L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = N'x'";
    struct Case {
        TDbType db;
        // kind says where the node stands in the tree and nodeKind what it really is. With kind
        // otSchema, a login yields level 0 USER, a trigger yields TRIGGER, and a role yields no
        // statement.
        TObjType kind, nodeKind;
        const wchar_t *schema, *object, *column;
        // A DB2 routine is addressed by its specific name instead of its object name: F with
        // SQL2301"1 gives "S"."SQL2301""1", and without a specific name there is no statement. The
        // type code TT turns an otObjType into a TABLE_TYPE.
        const wchar_t *specific, *typeCode;
        // Adds the FOR clause of a DB2 alias: a sequence gives FOR SEQUENCE, a package FOR MODULE,
        // and a table no clause.
        TObjType aliasOf;
        std::wstring want;
    } cases[] = {
        {dbSqlServer, otDatabase, otNone, L"", L"", L"", L"", L"", otNone, add},
        {dbSqlServer, otSchema, otLogin, L"b'ob", L"", L"", L"", L"", otNone,
         add + L", @level0type = N'USER', @level0name = N'b''ob'"},
        {dbSqlServer, otSchema, otTrigger, L"audit", L"", L"", L"", L"", otNone,
         add + L", @level0type = N'TRIGGER', @level0name = N'audit'"},
        {dbSqlServer, otSchema, otRole, L"r", L"", L"", L"", L"", otNone, L""},
        {dbSqlServer, otObjType, otNone, L"dbo", L"tt", L"", L"", L"TT", otNone,
         add + L", @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'TABLE_TYPE', @level1name = N'tt'"},
        {dbSqlServer, otProc, otNone, L"dbo", L"p", L"@a", L"", L"", otNone,
         add + L", @level0type = N'SCHEMA', @level0name = N'dbo', @level1type = N'PROCEDURE', @level1name = N'p', "
               L"@level2type = N'PARAMETER', @level2name = N'@a'"},
        {dbDB2, otSynonym, otNone, L"S", L"A", L"", L"", L"", otSequence,
         L"COMMENT ON ALIAS \"S\".\"A\" FOR SEQUENCE IS 'x'"},
        {dbDB2, otSynonym, otNone, L"S", L"M", L"", L"", L"", otPackage,
         L"COMMENT ON ALIAS \"S\".\"M\" FOR MODULE IS 'x'"},
        {dbDB2, otSynonym, otNone, L"S", L"T", L"", L"", L"", otTable, L"COMMENT ON ALIAS \"S\".\"T\" IS 'x'"},
        {dbDB2, otFunc, otNone, L"S", L"F", L"", L"SQL2301\"1", L"", otNone,
         L"COMMENT ON SPECIFIC FUNCTION \"S\".\"SQL2301\"\"1\" IS 'x'"},
        {dbDB2, otProc, otNone, L"S", L"P", L"", L"P1", L"", otNone,
         L"COMMENT ON SPECIFIC PROCEDURE \"S\".\"P1\" IS 'x'"},
        {dbDB2, otProc, otNone, L"S", L"P", L"", L"", L"", otNone, L""},
        // A role listed among the schemas is not commented as a schema of that name.
        {dbPostgre, otSchema, otRole, L"admin", L"", L"", L"", L"", otNone, L""},
    };
    for (const Case& c : cases) {
        TCommentTarget t;
        t.dbType = c.db;
        t.kind = c.kind;
        t.nodeKind = c.nodeKind;
        t.schema = c.schema;
        t.object = c.object;
        t.column = c.column;
        t.specificName = c.specific;
        t.typeCode = c.typeCode;
        t.aliasOf = c.aliasOf;
        // Several rows share the same db/kind pair, such as the three SQL Server otSchema ones, so
        // the compared texts are needed to tell which row failed.
        EXPECT_EQ(EncodeUtf8(CommentStatement(t, L"x")), EncodeUtf8(c.want)) << int(c.db) << "/" << int(c.kind);
    }
}

// A MySQL column is restated from the table's code: its whole definition, whatever commas,
// parentheses and quotes it holds, without its old comment.
TEST(DbComment, MySqlColumnsAreRestatedFromTheTablesCode) {
    // Each part is a trap for a simple split: the table and a column are both named c, the enum
    // holds a comma and a closing parenthesis inside quotes, the old comment holds a doubled
    // quote, and the default of note contains the word COMMENT as data, which must survive.
    const std::wstring ddl =
        L"CREATE TABLE `c` (\n  `id` int(11) NOT NULL,\n  `c` enum('a,b','c)') DEFAULT 'a,b' "
        L"COMMENT 'it''s, (old)',\n  `note` varchar(20) DEFAULT 'COMMENT ''x''',\n  PRIMARY KEY "
        L"(`id`)\n) ENGINE=InnoDB COMMENT='t'";
    struct Case {
        // Lookup ignores case, yet the result keeps the spelling of the code: ID finds `id`.
        const wchar_t* column;
        const wchar_t* def; // nullptr: not found
    } cases[] = {
        {L"c", L"`c` enum('a,b','c)') DEFAULT 'a,b'"},
        {L"ID", L"`id` int(11) NOT NULL"},
        {L"note", L"`note` varchar(20) DEFAULT 'COMMENT ''x'''"},
        {L"missing", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring def;
        EXPECT_EQ(MySqlColumnDefinition(ddl, c.column, def), c.def != nullptr) << EncodeUtf8(c.column);
        if (c.def) EXPECT_EQ(EncodeUtf8(def), EncodeUtf8(c.def));
    }
    TCommentTarget t;
    t.dbType = dbMySql;
    t.kind = otTable;
    t.schema = L"d";
    t.object = L"c";
    t.column = L"c";
    EXPECT_EQ(CommentStatement(t, L"new"), L"") << "no statement without the column's definition";
    // Fills columnDef in place; the next check depends on it, hence ASSERT.
    ASSERT_TRUE(MySqlColumnDefinition(ddl, t.column, t.columnDef));
    // The first `c` names the column to change and the second opens the restated definition. The
    // old comment is already cut off, so only one COMMENT clause remains.
    EXPECT_EQ(EncodeUtf8(CommentStatement(t, L"n'ew")),
              "ALTER TABLE `d`.`c` CHANGE COLUMN `c` `c` enum('a,b','c)') DEFAULT 'a,b' COMMENT 'n''ew'");
}

// Table sub-objects by kind: where each kind's COMMENT ON names them, SQL Server's third
// level, and the kinds that comment none.
TEST(DbComment, TableSubObjectsAreCommentedThroughTheirTable) {
    struct Case {
        TDbType db;
        // The path to a sub-object varies: a PostgreSQL constraint is named ON its table, an index
        // through the schema alone, a DB2 check through schema and table, and the dbSybASA primary
        // key without its own name.
        TTblObjType sub;
        const wchar_t* want;
    } cases[] = {
        {dbPostgre, totPrimaryKey, L"COMMENT ON CONSTRAINT \"k\"\"1\" ON \"s\".\"t\" IS 'x'"},
        {dbPostgre, totTrigger, L"COMMENT ON TRIGGER \"k\"\"1\" ON \"s\".\"t\" IS 'x'"},
        {dbPostgre, totIndex, L"COMMENT ON INDEX \"s\".\"k\"\"1\" IS 'x'"},
        {dbPostgre, totDefault, L""},
        {dbDB2, totCheck, L"COMMENT ON CONSTRAINT \"s\".\"t\".\"k\"\"1\" IS 'x'"},
        {dbDB2, totTrigger, L"COMMENT ON TRIGGER \"s\".\"k\"\"1\" IS 'x'"},
        {dbSybASA, totPrimaryKey, L"COMMENT ON PRIMARY KEY ON \"s\".\"t\" IS 'x'"},
        {dbSybASA, totIndex, L""},
        {dbSqlServer, totDefault,
         L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = N'x', @level0type = N'SCHEMA', "
         L"@level0name = N's', @level1type = N'TABLE', @level1name = N't', @level2type = N'CONSTRAINT', "
         L"@level2name = N'k\"1'"},
        {dbSqlServer, totStatistic, L""},
        {dbOracle, totPrimaryKey, L""},
        {dbMySql, totIndex, L""},
    };
    for (const Case& c : cases) {
        TCommentTarget t;
        t.dbType = c.db;
        t.kind = otTable;
        t.schema = L"s";
        t.object = L"t";
        t.subKind = c.sub;
        // The quote is doubled in quoted identifiers but stays single inside SQL Server's N'k"1'.
        t.subName = L"k\"1";
        EXPECT_EQ(EncodeUtf8(CommentStatement(t, L"x")), EncodeUtf8(c.want)) << int(c.db) << "/" << int(c.sub);
        // An empty want starts with the terminating zero, so one column serves both checks and
        // keeps the predicate in step with the statements really built.
        EXPECT_EQ(CanCommentSubObject(c.db, c.sub), *c.want != 0) << int(c.db) << "/" << int(c.sub);
    }
}

} // namespace qv
