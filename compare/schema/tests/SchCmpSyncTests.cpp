// The synchronisation script from a matched tree: which statements a node's state and flags
// give, their order, the delimiter, and the nodes the generator handles itself.
#include "compare/schema/tests/SchCmpTrees.h"

namespace qv {

namespace {
// The tests here share one order: Sides sets up the two databases, nodes go under Root(0) for the
// source and Root(1) for the target, Template adds rules for the target side, MatchSides pairs the
// trees, and only then is the script asked for. Changes to selection come after MatchSides,
// because they are made on the matched nodes.
class Sync : public SchCmpTrees {
protected:
    std::wstring Script() { return cmp.GenerateSyncSQL(); }
};
} // namespace

// A new table's CREATE covers its columns, keys and indexes; its comments and permissions are
// scripted apart, after it.
TEST_F(Sync, ANewTableIsOneCreateAndItsPartsFollow) {
    Sides(dbPostgre, dbPostgre);
    TSchCmpItem* t = Table(Root(0), L"t", {L"a:int"}, 0);
    Node(t, L"Index", L"t_i", 0);
    Node(t, L"Comment", L"c", 0, L"nice");
    Template(1, L"table", L"CREATE", L"Table", L"CREATE TABLE $NAME$ ($, |Column$)");
    Template(1, L"column", L"CREATE", L"Column", L"$NAME$ $Type$");
    // The index has a usable template, yet its text is absent from the expected script: a new
    // table's index is not scripted as a statement of its own, while the comment below is.
    Template(1, L"index", L"CREATE", L"Index", L"CREATE INDEX $NAME$");
    // On a comment node $OBJECT_NAME$ gives the table "t", not the comment's own name "c", and
    // $VALUE.STRING$ turns nice into 'nice'.
    Template(1, L"comment", L"CREATE", L"Comment", L"COMMENT ON TABLE $OBJECT_NAME$ IS $VALUE.STRING$;");
    MatchSides();
    EXPECT_EQ(Script(), L"CREATE TABLE \"t\" (\"a\" int)\r\nCOMMENT ON TABLE \"t\" IS 'nice';\r\n");
}

// Target-only objects go only when selected; a schema dropped apart from its children drops
// them first.
TEST_F(Sync, SelectedTargetOnlyNodesAreDroppedOnceChildrenFirst) {
    Sides(dbPostgre, dbPostgre);
    TSchCmpItem* s1 = Node(Root(1), L"Schema", L"old", 1);
    Attr(s1, L"SyncConfig", L"3", 1);
    Table(s1, L"t", {}, 1);
    Table(s1, L"u", {}, 1);
    Table(Root(1), L"kept", {}, 1);
    Template(1, L"drop schema", L"DROP", L"Schema", L"DROP SCHEMA $NAME$;");
    Template(1, L"drop table", L"DROP", L"Table", L"DROP TABLE $NAME$;");
    MatchSides();
    EXPECT_EQ(Script(), L"") << "nothing is dropped unasked";
    // The schema was built under the target root but is looked up under Root(0), because matching
    // brings target-only nodes into the source tree.
    TSchCmpItem* old = Find(Root(0), L"Schema", L"old");
    old->trgAction = 1;
    Find(old, L"Table", L"t")->trgAction = 1;
    // Table u stays unselected and gets no DROP although its schema is dropped; "kept" stays as
    // well. The table's statement comes before the schema's, although the schema is its parent and
    // was selected first.
    EXPECT_EQ(Script(), L"DROP TABLE \"t\";\r\nDROP SCHEMA \"old\";\r\n");
}

// Both cases have the same DROP template, but SQL Server leaves it unused and turns the leading
// CREATE of the source text into ALTER, while MySQL runs the drop and then the source text
// unchanged.
TEST_F(Sync, AChangedObjectIsAlteredByItsDdlOrRecreated) {
    const struct {
        const char* name;
        TDbType kind;
        const wchar_t* expected;
    } cases[] = {
        {"SQL Server alters", dbSqlServer, L"USE [db]\r\nGO\r\n\r\nALTER VIEW [src].[v] AS SELECT 2\r\n"},
        {"MySQL drops and creates", dbMySql, L"DROP VIEW `v`;\r\nCREATE VIEW `v` AS SELECT 2\r\n"},
    };
    // Each pass empties rules_[1] before adding its template, otherwise the rules of the previous
    // case would still take part in the choice.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        while (rules_[1].Count()) rules_[1].DelKid(rules_[1].Kid(0));
        Sides(k.kind, k.kind);
        for (int side = 0; side < 2; ++side) {
            TSchCmpItem* v = Node(Root(side), L"View", L"v", side);
            // The definitions are set by hand and flagged as loaded. They differ only in SELECT 2
            // for the source and SELECT 1 for the target, so the expected text also proves that
            // the source definition is the one written.
            v->DDLLoaded = 1;
            v->DDL[side] = side ? L"CREATE VIEW [src].[v] AS SELECT 1" : L"CREATE VIEW [src].[v] AS SELECT 2";
            if (k.kind == dbMySql)
                v->DDL[side] = side ? L"CREATE VIEW `v` AS SELECT 1" : L"CREATE VIEW `v` AS SELECT 2";
        }
        Template(1, L"drop view", L"DROP", L"View", L"DROP VIEW $NAME$;");
        MatchSides();
        EXPECT_EQ(Find(Root(0), L"View", L"v")->state, coDifferent);
        EXPECT_EQ(Script(), k.expected);
    }
}

// Columns: at the end they get their own statements; a changed column without an ALTER template
// gives nothing; a column in the middle makes the table's ALTER template run instead.
TEST_F(Sync, ColumnsAreAddedApartUnlessTheTableMustBeRebuilt) {
    // Every call starts from empty rules and fresh sides, so the column lists passed in are the
    // only thing that varies. Everything is selected after matching, which lets target-only
    // columns be dropped.
    auto run = [&](std::initializer_list<const wchar_t*> src, std::initializer_list<const wchar_t*> trg) {
        while (rules_[1].Count()) rules_[1].DelKid(rules_[1].Kid(0));
        Sides(dbPostgre, dbPostgre);
        Table(Root(0), L"t", src, 0);
        Table(Root(1), L"t", trg, 1);
        Template(1, L"add", L"CREATE", L"Column", L"ALTER TABLE $OBJECT_NAME$ ADD $NAME$ $Type$;");
        Template(1, L"drop", L"DROP", L"Column", L"ALTER TABLE $OBJECT_NAME$ DROP $NAME$;");
        // Column.target=name composes the list with the template captioned "name" below, so the
        // rebuilt table lists bare column names without types.
        Template(1, L"rebuild", L"ALTER", L"Table", L"REBUILD $NAME$ ($, |Column.target=name$);");
        Template(1, L"name", L"NAME", L"Column", L"$NAME$");
        MatchSides();
        SelectAll(Root(0));
        return Script();
    };
    EXPECT_EQ(run({L"a:int", L"b:int"}, {L"a:int"}), L"ALTER TABLE \"t\" ADD \"b\" int;\r\n");
    EXPECT_EQ(run({L"a:int"}, {L"a:int", L"z:int"}), L"ALTER TABLE \"t\" DROP \"z\";\r\n");
    // Here n stands before the existing a, so the table is rebuilt. That one statement replaces
    // both the ADD for n and the DROP for z; neither appears beside it.
    EXPECT_EQ(run({L"n:int", L"a:int"}, {L"a:int", L"z:int"}), L"REBUILD \"t\" (\"n\", \"a\");\r\n")
        << "the selected drop leaves the rebuilt table, the new column comes first";
    EXPECT_EQ(run({L"a:bigint"}, {L"a:int"}), L"REBUILD \"t\" (\"a\");\r\n") << "a retyped column";
    while (rules_[1].Count()) rules_[1].DelKid(rules_[1].Kid(0));
    // The same retyped column again, now with no rules at all: neither a column nor a table
    // template exists, and the script stays empty instead of falling back to a drop and an add.
    Sides(dbPostgre, dbPostgre);
    Table(Root(0), L"t", {L"a:bigint"}, 0);
    Table(Root(1), L"t", {L"a:int"}, 1);
    MatchSides();
    EXPECT_EQ(Script(), L"") << "no template: a column is never re-created";
}

// A foreign key to a table that comes later is deferred to the end; so is an object that
// depends on one created later, after it.
TEST_F(Sync, ForeignKeysAndDependentsComeAfterWhatTheyNeed) {
    Sides(dbPostgre, dbPostgre);
    TSchCmpItem* a = Table(Root(0), L"a", {L"x:int"}, 0);
    // Table a is created first, but its key refers to b, so the key cannot follow a directly. The
    // reference is a quoted schema and name, unlike the bare names of the nodes.
    Attr(Node(a, L"Foreign Key", L"a_fk", 0), L"Refer table", L"\"src\".\"b\"", 0);
    Table(Root(0), L"b", {L"x:int"}, 0);
    TSchCmpItem* v1 = Node(Root(0), L"View", L"v1", 0);
    Node(v1, L"Depend", L"\"src\".\"v2\"", 0);
    Node(Root(0), L"View", L"v2", 0);
    for (const wchar_t* t : {L"Table", L"View"}) Template(1, t, L"CREATE", t, L"CREATE $NAME$;");
    Template(1, L"fk", L"CREATE", L"Foreign Key", L"ADD FK $NAME$;");
    for (TSchCmpItem* fk : {Find(Root(0), L"Foreign Key", L"a_fk")}) {
        // A foreign key is scripted apart from its table.
        Attr(fk, L"SyncConfig", L"16", 0);
    }
    MatchSides();
    // Both tables come first, then v2, which was added after v1 but waits for nothing. The
    // deferred key follows, and v1 comes last because it depends on v2.
    EXPECT_EQ(Script(), L"CREATE \"a\";\r\nCREATE \"b\";\r\nCREATE \"v2\";\r\nADD FK \"a_fk\";\r\nCREATE \"v1\";\r\n");
}

// The delimiter goes on its own line after a statement, followed by a blank line. It is left out
// when none is set, when the text already ends with it (the check ignores case and trailing
// spaces, so "go  " counts) and when the text is nothing but a comment.
TEST_F(Sync, TheDelimiterFollowsStatementsThatNeedIt) {
    const struct {
        const wchar_t* delim;
        const wchar_t* text;
        const wchar_t* out;
    } cases[] = {
        {L"", L"CREATE x", L"CREATE x\r\n"},
        {L"GO", L"CREATE x", L"CREATE x\r\nGO\r\n\r\n"},
        {L"GO", L"CREATE x go  ", L"CREATE x go  \r\n"},
        {L"GO", L"-- only a comment", L"-- only a comment\r\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(EncodeUtf8(k.text));
        while (rules_[1].Count()) rules_[1].DelKid(rules_[1].Kid(0));
        apref_[1].batchDelim = k.delim;
        Sides(dbPostgre, dbPostgre);
        Node(Root(0), L"View", L"v", 0);
        Template(1, L"view", L"CREATE", L"View", k.text);
        MatchSides();
        EXPECT_EQ(Script(), k.out);
    }
}

// The header has neither a kind nor an object type and is written even when no other statement
// follows. These templates are added once, before both runs, so the rules are not emptied between
// them.
TEST_F(Sync, AHeaderOpensTheScriptAndRenamesNeedNoRecreate) {
    Template(1, L"(header)", L"", L"", L"SET check_function_bodies = false;\r\n");
    Template(1, L"rename", L"RENAME", L"Primary Key",
             L"ALTER TABLE $OBJECT_NAME$ RENAME CONSTRAINT $NAME.TRG$ TO $NAME$;");
    Template(1, L"drop", L"DROP", L"Primary Key", L"DROP $NAME$;");
    auto run = [&](int32_t flags) {
        Sides(dbPostgre, dbPostgre);
        cmp.ignoreFlags = flags;
        for (int side = 0; side < 2; ++side) {
            TSchCmpItem* t = Table(Root(side), L"t", {L"id:int"}, side);
            // The keys are matched by their column list "(id)", which is equal on both sides; the
            // constraint's real name is carried as the value. With linkByVal set, $NAME$ yields
            // that value, so t_pk and old_pk are seen as a rename and the DROP template stays
            // unused.
            TSchCmpItem* pk = Node(t, L"Primary Key", L"(id)", side, side ? L"old_pk" : L"t_pk");
            pk->linkByVal = 2;
        }
        MatchSides();
        return Script();
    };
    EXPECT_EQ(run(0),
              L"SET check_function_bodies = false;\r\nALTER TABLE \"t\" RENAME CONSTRAINT \"old_pk\" TO \"t_pk\";\r\n");
    EXPECT_EQ(run(kIgnoreRename), L"SET check_function_bodies = false;\r\n") << "names are not compared";
}

// A SQL Server target below its database level starts with the database, its name quoted.
TEST_F(Sync, ASqlServerScriptUsesTheTargetDatabaseQuoted) {
    Sides(dbSqlServer, dbSqlServer);
    // The closing bracket in the name must be doubled inside brackets: Sales]db becomes
    // [Sales]]db]. The USE line is followed by GO even though the view after it gets no delimiter.
    raws_[1][0].SetName(L"Sales]db");
    Node(Root(0), L"View", L"v", 0);
    Template(1, L"view", L"CREATE", L"View", L"CREATE VIEW $NAME$");
    MatchSides();
    EXPECT_EQ(Script(), L"USE [Sales]]db]\r\nGO\r\n\r\nCREATE VIEW [v]\r\n");
}

} // namespace qv
