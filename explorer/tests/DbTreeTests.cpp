// The object tree model and the column chooser's rows over the catalogue of the test servers
// (scripts/servers.sh; source build/servers/env.sh): PostgreSQL, MariaDB and SQLite through
// ODBC. A missing server fails, nothing skips.
#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/SchCmpTypes.h"
#include "explorer/DbTree.h"
#include "explorer/DbTreeMenu.h"
#include "explorer/ExplorerCmds.h"
#include "foundation/CommandTable.h"
#include "explorer/FileAssoc.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/MyFileIO.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"

#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

// Masks must cover the whole name and ignore case: "emp" matches "EMP", while "em" does not match
// "emp". A star takes any run of characters, including none, and "?" takes exactly one, so "?mp"
// fails on "mp". "e*p" fails on "empty" because "ty" is left over after the last literal. In
// "aXbYbZc" the second star takes "YbZ".
TEST(DbTreeNameMatches, Masks) {
    struct Case {
        const wchar_t* mask;
        const wchar_t* name;
        bool match;
    } cases[] = {
        {L"*", L"", true},      {L"*", L"emp", true},         {L"emp", L"EMP", true},       {L"em", L"emp", false},
        {L"e*p", L"emp", true}, {L"e*p", L"empty", false},    {L"*p*", L"dept", true},      {L"?mp", L"emp", true},
        {L"?mp", L"mp", false}, {L"a*b*c", L"aXbYbZc", true}, {L"a*b*c", L"aXbYcZ", false}, {L"", L"x", false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // mask and name tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(DbTreeNameMatches(c.mask, c.name), c.match) << EncodeUtf8(c.mask) << " ~ " << EncodeUtf8(c.name);
}

// An extended-object type's picture: the compare table's own type (ignoring case), else the
// rules' mapping line (lines end at CR or LF); a line naming the type without "|" ends the search.
TEST(DbTreeExObjects, ATypesPictureComesFromTheCompareTableOrTheRules) {
    // The text mixes CRLF, LF and a lone CR on purpose, so that each has to end a line. "Event
    // Trigger" stands first without a bar and then with one: the bare line stops the search, which
    // is why its expected picture is 0 although a mapping follows. "Foo " and "  Index " carry
    // blanks that must not spoil the comparison.
    const std::wstring rules =
        L"Schema\r\nOwned Sequence|Sequence\nEvent Trigger\r\nEvent Trigger|DDL Trigger\rFoo | Nothing\r\nBar|  Index ";
    // Pictures are expected at the type's index in the compare table plus 15, leaving 0 for "no
    // picture". The assertion after it guards the expectations themselves: if "Sequence" were
    // looked up as 0 or below, seq would be at most 15 and the "Owned Sequence" row would compare
    // against a meaningless number.
    const int seq = SchCmpTypeIndex(L"Sequence") + 15, coll = SchCmpTypeIndex(L"Collation") + 15;
    ASSERT_GT(seq, 15);
    // A null rules pointer leaves just the compare table. "COLLATION" is still found there,
    // whereas "Owned Sequence" needs the mapping line and so gives 0 without rules and the picture
    // of "Sequence" with them.
    struct Case {
        const wchar_t* type;
        const std::wstring* rules;
        int image;
    } cases[] = {
        {L"COLLATION", nullptr, coll},
        {L"Collation", &rules, coll},
        {L"owned sequence", &rules, seq},
        {L"Event Trigger", &rules, 0},
        {L"Foo", &rules, 0},
        {L"Bar", &rules, SchCmpTypeIndex(L"Index") + 15},
        {L"Owned Sequence", nullptr, 0},
        {L"", &rules, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ExObjectTypeImage(c.type, c.rules), c.image) << EncodeUtf8(c.type);
}

namespace {

// What one server contributes to the shared tests: the label for failure messages, the kind the
// tests branch on, the SQL that prepares the catalogue, and the two schema names from which
// expected values are built. The fixture statements depend on their order, since the view needs
// its table and each table needs its schema.
struct TServer {
    const char* label;
    TDbType dbType;
    std::vector<std::wstring> fixture;
    std::wstring schema, other; // the test schema and a second one holding an "emp" too
};

// The test parameter picks the server. SetUp connects and prepares the catalogue but does not fill
// the tree: a test calls Init on the model itself, after setting the options, check boxes or
// preferences that the first fill has to take into account.
class DbTree : public ::testing::TestWithParam<int>, protected TTreeServer {
protected:
    // Parameters 0, 1 and 2 are PostgreSQL, MariaDB and SQLite. The remainder by 3 sends 3 back to
    // the PostgreSQL branch and 4 to the MariaDB one, and the block after the switch then changes
    // just the client. A further parameter value needs its own handling in both places, as 5 would
    // land in the SQLite branch.
    void SetUp() override {
        TDbConnInfo c;
        // 3 and 4: PostgreSQL and MariaDB again, through their ODBC drivers.
        switch (GetParam() % 3) {
            case 0:
                // The DROP statements come first, so schemas left behind by an interrupted run do
                // not make CREATE SCHEMA fail, and CASCADE takes their tables, view and function
                // along. Column types are chosen for the tests below: a number, a text and a
                // binary column are told apart by picture.
                c = PgConnInfo();
                srv_ = {"PostgreSQL",
                        dbPostgre,
                        {L"DROP SCHEMA IF EXISTS q7t_main CASCADE", L"DROP SCHEMA IF EXISTS q7t_other CASCADE",
                         L"CREATE SCHEMA q7t_main", L"CREATE SCHEMA q7t_other",
                         L"CREATE TABLE q7t_main.dept (id int PRIMARY KEY, name varchar(30))",
                         L"CREATE TABLE q7t_main.emp (id int, dept_id int, salary numeric(10,2), photo bytea)",
                         L"CREATE VIEW q7t_main.v_q7t AS SELECT id, salary FROM q7t_main.emp",
                         L"CREATE FUNCTION q7t_main.f(a int, b text) RETURNS text LANGUAGE sql AS 'select b'",
                         L"CREATE TABLE q7t_other.emp (code text)"},
                        L"q7t_main",
                        L"q7t_other"};
                break;
            case 1:
                // MariaDB has no schema level below the database, so two databases play the parts
                // of the two schemas. The function is declared DETERMINISTIC because a server with
                // binary logging can refuse a function that does not state its characteristics.
                c = MyConnInfo();
                // Databases of their own: other tests share the connection's database.
                srv_ = {"MariaDB",
                        dbMySql,
                        {L"DROP DATABASE IF EXISTS q7t_main", L"DROP DATABASE IF EXISTS q7t_other",
                         L"CREATE DATABASE q7t_main", L"CREATE DATABASE q7t_other",
                         L"CREATE TABLE q7t_main.dept (id int PRIMARY KEY, name varchar(30))",
                         L"CREATE TABLE q7t_main.emp (id int, dept_id int, salary decimal(10,2), photo blob)",
                         L"CREATE VIEW q7t_main.v_q7t AS SELECT id, salary FROM q7t_main.emp",
                         L"CREATE FUNCTION q7t_main.f(a int, b varchar(20)) RETURNS varchar(20) DETERMINISTIC RETURN b",
                         L"CREATE TABLE q7t_other.emp (code text)"},
                        L"q7t_main",
                        L"q7t_other"};
                break;
            default: {
                // SQLite has no CREATE SCHEMA: the first schema is its built-in "main", and the
                // second is another database file attached under the name q7t_other. ATTACH holds
                // for one connection only, so it has to run on the connection under test and
                // before the table in it is created. The tables are created without a DROP, which
                // requires an empty database, and there is no function in this fixture.
                c = ConnInfo(2, "qv_explorer_tree");
                const std::string dir = sqliteDir;
                srv_ = {"SQLite",
                        dbSqlite,
                        {L"CREATE TABLE dept (id INTEGER PRIMARY KEY, name VARCHAR(30))",
                         L"CREATE TABLE emp (id INTEGER, dept_id INTEGER, salary NUMERIC(10,2), photo BLOB)",
                         L"CREATE VIEW v_q7t AS SELECT id, salary FROM emp",
                         L"ATTACH DATABASE '" + DecodeUtf8(dir + "/other.db") + L"' AS q7t_other",
                         L"CREATE TABLE q7t_other.emp (code TEXT)"},
                        L"main",
                        L"q7t_other"};
            }
        }
        // Only the client and the driver change here; the SQL, the kind and the schema names stay
        // those of the branch taken above, so both clients have to produce the same tree. The
        // driver text must be the name under which the ODBC driver is registered on the machine.
        if (GetParam() >= 3) {
            c.dcType = dcOdbc;
            c.driver = GetParam() == 3 ? L"PostgreSQL Unicode" : L"MariaDB Unicode";
        }
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use the model and the connection without checking them again. TearDown still runs.
        ASSERT_TRUE(Open(srv_.dbType, c, srv_.fixture)) << srv_.label;
        // Without this check an ODBC run that ended up on the native client would pass unnoticed
        // and test the same path twice.
        ASSERT_EQ(am->dbm->dcType, c.dcType) << "the connection's own client";
    }
    void TearDown() override { Close(); }

    // Looks among the top nodes only and compares the shown text exactly, case included. That
    // suits the dtkDBObjects tree, where schemas are at the top; the dtkDBExplorer tests go
    // through ExplorerSchema, since databases can stand above the schemas there. Gives null when
    // nothing matches, so callers assert before they use the node.
    PVirtualNode Top(const std::wstring& name) {
        for (unsigned i = 0; i < tree.ChildCount(nullptr); ++i)
            if (tree.GetText(tree.Child(nullptr, i)) == name) return tree.Child(nullptr, i);
        return nullptr;
    }
    // The captions of the direct children in tree order, which lets a test check content and order
    // in one comparison. Some tests call it on a schema they never expanded, so asking for the
    // children has to be enough to load them.
    std::vector<std::wstring> Kids(PVirtualNode n) {
        std::vector<std::wstring> out;
        for (unsigned i = 0; i < tree.ChildCount(n); ++i) out.push_back(tree.GetText(tree.Child(n, i)));
        return out;
    }

    TServer srv_;
};

} // namespace

TEST_P(DbTree, SchemasHoldTheListedKindsInNameOrder) {
    model->Init(am.get(), dtkDBObjects);
    ASSERT_EQ(model->lastError, L"");
    PVirtualNode sch = Top(srv_.schema);
    ASSERT_NE(sch, nullptr) << EncodeUtf8(srv_.schema);
    ASSERT_NE(Top(srv_.other), nullptr);
    std::vector<std::wstring> all = {L"dept", L"emp", L"v_q7t"};
    // The function goes between "emp" and "v_q7t", at index 2, because the kinds are mixed and
    // ordered by name: dept, emp, f, v_q7t.
    if (srv_.dbType != dbSqlite) all.insert(all.begin() + 2, L"f");
    EXPECT_EQ(Kids(sch), all);

    // The schema is looked up again afterwards instead of reusing sch, so the test holds even when
    // changing the kinds replaces the nodes.
    model->SetObjectTypes(ObjBit(otTable));
    EXPECT_EQ(Kids(Top(srv_.schema)), (std::vector<std::wstring>{L"dept", L"emp"}));

    // A schema tree: schemas without children.
    model->SetObjectTypes(ObjBit(otSchema));
    EXPECT_FALSE(tree.HasChildren(Top(srv_.schema)));
}

TEST_P(DbTree, NamesWithWildcardsSelectAndGiveBackQualifiedNames) {
    model->Init(am.get(), dtkDBObjects);
    // Single selection: the first match only, its schema expanded.
    EXPECT_EQ(model->SelectObjects(L" nothing.here , *.EMP", false), 1);
    PVirtualNode sel = model->GetFirstSelected();
    ASSERT_NE(sel, nullptr);
    EXPECT_TRUE(tree.Expanded(sel->Parent()));
    const auto names = model->GetSelectedObjects(true);
    ASSERT_EQ(names.size(), 1u);
    // Only the part from the dot on is compared, because which schema's "emp" comes first depends
    // on the server's schema order.
    EXPECT_EQ(names[0].substr(names[0].find(L'.')), L".emp");
    // Loading sub-items brought the object's columns into the cache.
    EXPECT_GT(model->NodeData(sel)->obj->subId, 1);

    // Check boxes: every match is checked; a selection does not count.
    model->SetCheckBoxes(true);
    // Three names give three checks: one "emp" in each schema, and the view, which is named
    // without a schema. The upper-case spellings must match as well, and the names read back below
    // carry the catalogue's spelling, not the typed one.
    EXPECT_EQ(model->SelectObjects(srv_.schema + L".emp," + srv_.other + L".EMP,V_Q7T", true), 3);
    auto checked = model->GetSelectedObjects(false);
    std::vector<std::wstring> want{srv_.schema + L".emp", srv_.schema + L".v_q7t", srv_.other + L".emp"};
    // Both lists are sorted because only the set of checked objects matters here, not the order in
    // which the tree returns them.
    std::sort(checked.begin(), checked.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(checked, want);

    // A schema tree takes "schema.*" as the schema itself.
    model->SetCheckBoxes(false);
    model->SetObjectTypes(ObjBit(otSchema));
    EXPECT_EQ(model->SelectObjects(srv_.other + L".*", false), 1);
    EXPECT_EQ(model->GetSelectedObjects(false), std::vector<std::wstring>{srv_.other});
    // A search that finds nothing also clears what was selected before: the second schema was
    // selected by the previous call, and afterwards no node is.
    EXPECT_EQ(model->SelectObjects(L"no_such_schema.*", false), 0);
    EXPECT_EQ(model->GetFirstSelected(), nullptr);
}

TEST_P(DbTree, FilterKeepsMatchingObjectsAndEverySchema) {
    model->Init(am.get(), dtkDBObjects);
    // Upper case on purpose: the filter ignores case, so "DEP" has to find "dept".
    model->SetFilter(L"DEP");
    ASSERT_TRUE(tree.IsVisible(Top(srv_.schema)));
    // A schema whose objects are all filtered out stays; its objects do not.
    ASSERT_TRUE(tree.IsVisible(Top(srv_.other)));
    // The second schema holds one object, "emp", so its first child is the one that must disappear
    // while the schema node itself stays.
    EXPECT_FALSE(tree.IsVisible(tree.Child(Top(srv_.other), 0)));
    std::vector<std::wstring> shown;
    PVirtualNode sch = Top(srv_.schema);
    for (unsigned i = 0; i < tree.ChildCount(sch); ++i)
        if (tree.IsVisible(tree.Child(sch, i))) shown.push_back(tree.GetText(tree.Child(sch, i)));
    EXPECT_EQ(shown, std::vector<std::wstring>{L"dept"});
    // The matched characters are marked for the highlight, by the filter's method; a schema,
    // which the filter does not judge, has none.
    using TMarks = std::vector<std::pair<size_t, size_t>>;
    PVirtualNode dept = model->FindChild(sch, L"dept", false);
    ASSERT_NE(dept, nullptr);
    model->SetFilterHighlight(0x0000FF);
    // A mark is a pair of start and length. "DEP" covers the first three characters of "dept",
    // hence one pair, 0 and 3.
    EXPECT_EQ(model->FilterMarks(dept, L"dept"), (TMarks{{0, 3}}));
    EXPECT_TRUE(model->FilterMarks(sch, srv_.schema).empty());
    model->SetFilterStyle(dfsAbbrev);
    model->SetFilter(L"dt");
    // By abbreviation the letters of "dt" may lie apart in the name: "d" at 0 and "t" at 3 give
    // two marks of length 1, and the "ep" between them stays unmarked.
    EXPECT_EQ(model->FilterMarks(dept, L"dept"), (TMarks{{0, 1}, {3, 1}}));
    model->SetFilterHighlight(0);
    EXPECT_TRUE(model->FilterMarks(dept, L"dept").empty()) << "no highlight colour, no marks";
    model->SetFilterHighlight(0x0000FF);
    model->SetFilterStyle(dfsStartsWith);
    // An empty filter brings everything back and leaves no marks, even though the highlight colour
    // is set.
    model->SetFilter(L"");
    EXPECT_TRUE(model->FilterMarks(dept, L"dept").empty());
    EXPECT_TRUE(tree.IsVisible(Top(srv_.other)));
}

TEST_P(DbTree, ColumnsOfATableAndParametersOfAFunction) {
    model->Init(am.get(), dtkDBObjects);
    PVirtualNode sch = Top(srv_.schema);
    ASSERT_NE(sch, nullptr);
    TAssistData ad;
    ASSERT_TRUE(am->InitAssistData(ad));
    TDbTreeNode* sd = model->NodeData(sch);
    // Fetches the cache object behind a direct child of the schema by its exact caption, or null.
    // The object belongs to the cache, so it must not be kept across a clearing of the cache.
    auto find = [&](const wchar_t* name) -> PCacheObject {
        for (unsigned i = 0; i < tree.ChildCount(sch); ++i)
            if (tree.GetText(tree.Child(sch, i)) == name) return model->NodeData(tree.Child(sch, i))->obj;
        return nullptr;
    };
    std::vector<TColParRow> rows;
    bool columns = false;
    // An empty context names no object, and the call has to report that by its result rather than
    // deliver rows.
    EXPECT_FALSE(ColumnOrParamRows(*am, ad, rows, columns)); // no object named

    ad.pobj[2] = sd->obj;
    ad.pobj[3] = find(L"emp");
    ASSERT_NE(ad.pobj[3], nullptr);
    ad.pobj[1] = nullptr;
    {
        // FindObjContext works out the whole context from the cached object. It fills a fresh
        // structure that then replaces ad, so that nothing set earlier can mix with the result.
        TAssistData full;
        ASSERT_TRUE(am->FindObjContext(full, ad.pobj[3], true));
        ad = full;
    }
    ASSERT_TRUE(ColumnOrParamRows(*am, ad, rows, columns)) << EncodeUtf8(am->dbm->lastError);
    EXPECT_TRUE(columns);
    std::vector<std::wstring> names;
    for (const auto& r : rows) names.push_back(r.name);
    // Catalogue order, not name order: sorted by name, "dept_id" would come before "id".
    EXPECT_EQ(names, (std::vector<std::wstring>{L"id", L"dept_id", L"salary", L"photo"}));
    EXPECT_EQ(rows[0].image, 1); // a number
    EXPECT_EQ(rows[3].image, 2); // binary: other
    EXPECT_FALSE(rows[2].type.empty());

    if (srv_.dbType == dbSqlite) return; // no functions in SQLite's catalogue
    TAssistData fd;
    // The same rows vector and flag are passed again after the table's run. The exact comparison
    // below therefore also requires the call to drop the earlier columns and to turn the flag to
    // false.
    ASSERT_TRUE(am->FindObjContext(fd, find(L"f"), true));
    ASSERT_TRUE(ColumnOrParamRows(*am, fd, rows, columns)) << EncodeUtf8(am->dbm->lastError);
    EXPECT_FALSE(columns);
    names.clear();
    for (const auto& r : rows) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b"})); // without the return value
    // The first argument is an int on both servers and gets picture 1, as the numeric column did.
    // The second is text or varchar and gets 0.
    EXPECT_EQ(rows[0].image, 1);
    EXPECT_EQ(rows[1].image, 0);
}

// A table function opens into its "return" node, which holds the table it returns; its
// own arguments stay beside it.
TEST_P(DbTree, ATableFunctionsReturnNodeHoldsItsResultColumns) {
    if (srv_.dbType != dbPostgre) return; // the one kind here with table functions
    ASSERT_TRUE(
        am->dbm->ExecNonQuery(L"CREATE FUNCTION q7t_main.tf(n int) RETURNS TABLE (a int, \"b c\" text) "
                              L"LANGUAGE sql AS 'select 1, ''x'''"))
        << EncodeUtf8(am->dbm->lastError);
    // The function was created after the connection was opened, so the cache is emptied to make
    // the next fill read the catalogue again instead of showing an earlier state.
    am->cache->Clear(true);
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema, true);
    ASSERT_NE(sch, nullptr);
    PVirtualNode tf = model->FindChild(sch, L"tf", false);
    ASSERT_NE(tf, nullptr);
    EXPECT_EQ(model->NodeData(tf)->type, otTblFunc);
    ASSERT_TRUE(tree.Expand(tf));
    // The order counts: the "return" node comes first and the input argument after it. The result
    // columns a and "b c" must not appear on this level.
    ASSERT_EQ(Kids(tf), (std::vector<std::wstring>{L"return", L"n"}));
    PVirtualNode ret = tree.Child(tf, 0);
    ASSERT_TRUE(tree.Expand(ret));
    EXPECT_EQ(Kids(ret), (std::vector<std::wstring>{L"a", L"b c"}));
    PVirtualNode col = tree.Child(ret, 1);
    // The path is made without folders and looked up the same way, demanding a full match. The
    // column name holds a blank, which must survive the round trip, and the result has to be the
    // very same node, not just one with the same caption.
    EXPECT_EQ(model->NodeFromPath(model->NodePath(col, false), false, true), col) << "found again by its path";
}

// The Type and Attributes columns of a table's sub-objects, by kind.
TEST(DbTreeCells, TheCommentColumnJoinsTheCommentAndThePropertiesLines) {
    // The cell is a single line, so each line break in the properties, CRLF or LF, becomes "; ",
    // and the comment is joined the same way. The hint keeps the properties' own breaks and only
    // puts a CRLF between comment and properties. In the third row this gives "staff; owner = hr;
    // keep = yes" as the cell. An empty side adds no separator.
    struct Case {
        const wchar_t *comment, *props, *cell, *hint;
    } cases[] = {
        {L"staff", L"", L"staff", L"staff"},
        {L"", L"owner = hr\r\nreviewed = 2026", L"owner = hr; reviewed = 2026", L"owner = hr\r\nreviewed = 2026"},
        {L"staff", L"owner = hr\nkeep = yes", L"staff; owner = hr; keep = yes", L"staff\r\nowner = hr\nkeep = yes"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDbTreeModel::CommentCellText(c.comment, c.props), c.cell) << EncodeUtf8(c.props);
        EXPECT_EQ(TDbTreeModel::CommentHint(c.comment, c.props), c.hint) << EncodeUtf8(c.props);
    }
}

TEST(DbTreeCells, TableSubObjectsShowTheirColumnsAndDefinitions) {
    // The letter in typ decides which fields feed which cell. For "D", the columns "qty" and a
    // definition spread over two lines give "qty: 0 + 1": runs of blanks and line breaks shrink to
    // one blank, and the prefix is dropped when there is no column. "C" shows the definition alone
    // even though it has a column, "F" joins both with an arrow, and "P" and "U" leave both cells
    // empty.
    struct TCase {
        const wchar_t *typ, *cols, *def, *type, *attrs;
    } cases[] = {
        {L"T", L"INSERT, UPDATE", L"BEGIN END", L"INSERT, UPDATE", L""},
        {L"D", L"qty", L"0   +\r\n  1", L"", L"qty: 0 + 1"},
        {L"D", L"", L"now()", L"", L"now()"},
        {L"C", L"qty", L"qty > 0", L"", L"qty > 0"},
        {L"S", L"a, b", L"(a, b)", L"", L"(a, b)"},
        {L"F", L"dept_id", L"dept(id)", L"", L"(dept_id) -> (dept(id))"},
        {L"I", L"a, b", L"CREATE INDEX", L"", L"a, b"},
        {L"P", L"id", L"PRIMARY KEY (id)", L"", L""},
        {L"U", L"code", L"UNIQUE (code)", L"", L""},
    };
    for (const TCase& c : cases) {
        TTableObjectData t;
        t.typ = c.typ;
        t.colInfo = c.cols;
        t.definition = c.def;
        // Cell index 1 is the Type column and 2 the Attributes column, the same numbering CellText
        // uses on nodes.
        EXPECT_EQ(TDbTreeModel::TableObjectCellText(t, 1), c.type) << EncodeUtf8(c.typ);
        EXPECT_EQ(TDbTreeModel::TableObjectCellText(t, 2), c.attrs) << EncodeUtf8(c.typ);
    }
    // A file's last change; none for a file that is not there.
    const auto file = std::filesystem::temp_directory_path() / "qv_dbtree_cell.txt";
    // The stream is a temporary, closed at the end of this statement, so the file is written
    // before its time is read on the next line.
    std::ofstream(file) << "x";
    EXPECT_FALSE(TDbTreeModel::FileTimeText(file.wstring()).empty());
    std::filesystem::remove(file);
    // A missing file has to give an empty text and must not throw, since a linked file can
    // disappear while the tree still shows it.
    EXPECT_EQ(TDbTreeModel::FileTimeText(file.wstring()), L"");
}

TEST_P(DbTree, WithoutAConnectionTheTreeIsEmptyAndSaysWhy) {
    // The connection is closed before the first fill, so the model has nothing to fall back on:
    // Init must leave an empty tree and put the reason in lastError. Asking for the selection of
    // such a tree has to work too and give an empty list.
    am->DbDisconnect();
    model->Init(am.get(), dtkDBObjects);
    EXPECT_EQ(tree.ChildCount(nullptr), 0u);
    EXPECT_FALSE(model->lastError.empty());
    EXPECT_TRUE(model->GetSelectedObjects(true).empty());
}

// The explorer's schema node: databases at the top unless the connection has no such level.
TEST_P(DbTree, ExplorerFoldersHoldTheirKindsAndObjectsOpenIntoColumnsAndArguments) {
    // Set before Init so that the first fill already builds the folders.
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    ASSERT_EQ(model->lastError, L"");
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    // The comparison is exact, so a folder for a kind of which the fixture has no object would
    // fail it as well.
    std::vector<std::wstring> folders{L"Tables", L"Views"};
    if (srv_.dbType != dbSqlite) folders.push_back(L"Functions");
    EXPECT_EQ(Kids(sch), folders);
    PVirtualNode tables = model->FindChild(sch, L"Tables", true);
    EXPECT_EQ(Kids(tables), (std::vector<std::wstring>{L"dept", L"emp"}));
    // With false as the last argument FindChild also looks inside the folders, which is how it
    // reaches "emp" below "Tables" from the schema; the upper-case name shows that it ignores
    // case. With true, as for "Tables" above, the search is for a direct child.
    PVirtualNode emp = model->FindChild(sch, L"EMP", false);
    ASSERT_NE(emp, nullptr);
    EXPECT_TRUE(model->NotExpanded(emp));
    ASSERT_TRUE(tree.Expand(emp));
    EXPECT_EQ(Kids(emp), std::vector<std::wstring>{L"Columns"});
    PVirtualNode cols = tree.Child(emp, 0);
    EXPECT_EQ(Kids(cols), (std::vector<std::wstring>{L"id", L"dept_id", L"salary", L"photo"}));
    EXPECT_FALSE(model->CellText(tree.Child(cols, 2), 1).empty()); // the column's type
    EXPECT_EQ(model->CellText(tree.Child(cols, 2), 2), L"nullable");
    // Cutting off the schema's own path leaves the part that is the same on each server. Without
    // folders the path is "|emp|id"; with them each folder appears in it, as in
    // "|Tables|emp|Columns|id". A path has to be looked up with the same folder flag it was made
    // with.
    EXPECT_EQ(model->NodePath(tree.Child(cols, 0), false).substr(model->NodePath(sch, false).size()), L"|emp|id");
    EXPECT_EQ(model->NodePath(tree.Child(cols, 0), true).substr(model->NodePath(sch, true).size()),
              L"|Tables|emp|Columns|id");
    EXPECT_EQ(model->NodeFromPath(model->NodePath(tree.Child(cols, 3), true), true, true), tree.Child(cols, 3));
    // The last argument demands a full match. For a path ending in a name that does not exist,
    // true gives null and false gives the deepest node still found, here the table.
    EXPECT_EQ(model->NodeFromPath(model->NodePath(sch, false) + L"|emp|nope", false, true), nullptr);
    EXPECT_EQ(model->NodeFromPath(model->NodePath(sch, false) + L"|emp|nope", false, false), emp);
    if (srv_.dbType != dbSqlite) {
        PVirtualNode f = model->FindChild(sch, L"f", false);
        ASSERT_NE(f, nullptr);
        auto args = Kids(f);
        // Taking the last two entries needs at least two of them, hence the fatal check. Counting
        // from the end allows for an entry before the arguments, such as one for the return value.
        ASSERT_GE(args.size(), 2u);
        EXPECT_EQ(std::vector<std::wstring>(args.end() - 2, args.end()), (std::vector<std::wstring>{L"a", L"b"}));
        EXPECT_EQ(model->CellText(tree.Child(f, unsigned(args.size() - 1)), 2), L"in") << "an argument's direction";
    }
    // The primary key of dept in "Keys", listing its column (the factory queries read table
    // sub-objects for SQLite only so far).
    if (srv_.dbType == dbSqlite) {
        PVirtualNode dept = model->FindChild(sch, L"dept", false);
        ASSERT_NE(dept, nullptr);
        PVirtualNode keys = model->FindChild(dept, L"Keys", true);
        ASSERT_NE(keys, nullptr);
        ASSERT_GE(tree.ChildCount(keys), 1u);
        EXPECT_EQ(model->NodeData(tree.Child(keys, 0))->nodeType, dbeTblObject);
        EXPECT_EQ(Kids(tree.Child(keys, 0)), std::vector<std::wstring>{L"id"});
    }
    // Without folders the objects sit in the schema itself.
    model->SetOptions(0);
    sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    EXPECT_NE(model->FindChild(sch, L"v_q7t", true), nullptr);
}

// Every database node shows its own schemas: PostgreSQL reads another database's catalogue on a
// session of that database (once every database showed the connection's schemas, and a DROP
// from there ran against the wrong database), and the connection stays on its own.
TEST_P(DbTree, ADatabaseOtherThanTheConnectionsShowsItsOwnSchemas) {
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    ASSERT_EQ(model->lastError, L"");
    const std::wstring own = am->dbm->dbConn.dbName;
    int others = 0;
    for (unsigned i = 0; i < tree.ChildCount(nullptr); ++i) {
        PVirtualNode top = tree.Child(nullptr, i);
        // Nodes that are not databases are passed over, because some servers show schemas at the
        // top, and so is the connection's own database, which does hold the test schema.
        if (model->NodeData(top)->type != otDatabase || EqualIdentText(model->NodeName(top), own)) continue;
        ++others;
        tree.Expand(top);
        EXPECT_EQ(model->FindChild(top, srv_.schema, true), nullptr) << EncodeUtf8(model->NodeName(top));
    }
    // Without this the loop above could pass on PostgreSQL without having looked at a single
    // database.
    if (srv_.dbType == dbPostgre) EXPECT_GE(others, 1) << "the server has its postgres database";
    bool ok = false;
    // Asks the server itself, not the model, which database the session is in after the others
    // were opened. TrimStr removes blanks and line ends around the query's text result.
    if (srv_.dbType == dbPostgre) EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT current_database()", &ok)), own);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    ASSERT_TRUE(tree.Expand(sch));
    EXPECT_NE(model->FindChild(sch, L"emp", false), nullptr);
}

// What each node looks like: its kind's picture, a key column's mark, a column's type and
// nullability colours, and the connection's own database drawn bold.
TEST_P(DbTree, NodesShowTheirKindsPictureTheirKeyMarksAndTheCurrentDatabaseInBold) {
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema, true);
    ASSERT_NE(sch, nullptr);
    EXPECT_EQ(model->NodeImage(sch).glyph, dgSchema);
    PVirtualNode tables = model->FindChild(sch, L"Tables", true);
    EXPECT_EQ(model->NodeImage(tables).glyph, dgFolder);
    PVirtualNode dept = model->FindChild(tables, L"dept", true);
    ASSERT_NE(dept, nullptr);
    EXPECT_EQ(model->NodeImage(dept).glyph, dgTable);
    EXPECT_EQ(model->CellStyle(dept, 0).color, KindColor(otTable));
    EXPECT_EQ(model->NodeImage(model->FindChild(sch, L"v_q7t", false)).glyph, dgView);
    ASSERT_TRUE(tree.Expand(dept));
    // The key column and a plain one are checked side by side, so a mark given to every column
    // would fail on "name" and a missing one on "id".
    PVirtualNode id = model->FindChild(dept, L"id", false), name = model->FindChild(dept, L"name", false);
    ASSERT_NE(id, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(model->NodeImage(id).glyph, dgColumn);
    EXPECT_EQ(model->NodeImage(id).mark, dmPrimaryKey);
    EXPECT_EQ(model->NodeImage(name).mark, dmNone);
    EXPECT_EQ(model->CellStyle(name, 1).color, 0x404040u); // its type
    EXPECT_EQ(model->CellStyle(name, 2).color, 0xC0C0C0u); // nullable
    if (srv_.dbType != dbSqlite) {
        PVirtualNode f = model->FindChild(sch, L"f", false);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(model->NodeImage(f).glyph, dgFunc);
        ASSERT_TRUE(tree.Expand(f));
        EXPECT_EQ(model->NodeImage(model->FindChild(f, L"a", false)).glyph, dgArgument);
    }
    // The connection's own database is bold, another one is not.
    int bold = 0, plain = 0;
    for (unsigned i = 0; i < tree.ChildCount(nullptr); ++i) {
        PVirtualNode top = tree.Child(nullptr, i);
        if (model->NodeData(top)->type != otDatabase) continue;
        const bool own = EqualIdentText(model->NodeName(top), model->CurrentDatabase());
        EXPECT_EQ(model->CellStyle(top, 0).bold, own) << EncodeUtf8(model->NodeName(top));
        (own ? bold : plain) += 1;
    }
    if (srv_.dbType == dbPostgre) {
        EXPECT_EQ(bold, 1);
        EXPECT_GE(plain, 1);
    }
}

// A search path or USE run in the editor moves the connection to another schema: the next
// check of the cache moves the bold name without a refill; an unchanged context changes nothing.
TEST_P(DbTree, AnotherCurrentSchemaTurnsBoldWithoutARefill) {
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode main = ExplorerSchema(*model, srv_.schema, true), other = ExplorerSchema(*model, srv_.other, true);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(other, nullptr);
    // Two counters tell the cases apart. Generation has to stay the same as long as no nodes are
    // replaced, while ChangeStamp has to grow when the view needs drawing again. A check that
    // finds the same context may not touch the first.
    const auto removals = tree.Generation();
    EXPECT_TRUE(model->CheckCache());
    EXPECT_EQ(tree.Generation(), removals) << "the same context refills nothing";
    const wchar_t* move = srv_.dbType == dbPostgre ? L"SET search_path TO q7t_other"
                          : srv_.dbType == dbMySql ? L"USE q7t_other"
                                                   : nullptr;
    if (!move) return; // a file database keeps its "main"
    ASSERT_TRUE(am->dbm->ExecNonQuery(move)) << EncodeUtf8(am->dbm->lastError);
    const auto stamp = tree.ChangeStamp();
    // The result is still true, because the loaded objects remain valid; only the current schema
    // has changed. For the same reason the node pointers fetched at the start can be used for the
    // style checks below.
    EXPECT_TRUE(model->CheckCache());
    EXPECT_EQ(tree.Generation(), removals) << "no refill";
    EXPECT_GT(tree.ChangeStamp(), stamp) << "the view repaints";
    EXPECT_TRUE(EqualIdentText(model->CurrentSchema(), L"q7t_other")) << EncodeUtf8(model->CurrentSchema());
    EXPECT_TRUE(model->CellStyle(other, 0).bold);
    EXPECT_FALSE(model->CellStyle(main, 0).bold);
}

// The source-control state: binding never opens the connection dialog, asking for the option
// does and keeps it only with a project; then edited and new objects carry a mark, objects
// changed in the database or gone are coloured, asked by database, schema, kind and name.
TEST_P(DbTree, TheSourceControlStateShowsOnlyWithAProject) {
    bool project = false;
    std::vector<bool> asks;
    std::vector<TDbTreeScsKey> keys;
    // The first hook answers whether there is a project and logs whether a dialog was allowed; the
    // second logs the key of each object asked about and gives "emp", "dept" and "v_q7t" a
    // different state each. Both capture local variables by reference, so they must not outlive
    // this test.
    SetDbTreeScsHooks({[&](TAssistManager* a, bool ask) {
                           EXPECT_EQ(a, am.get());
                           asks.push_back(ask);
                           return project;
                       },
                       [&](TAssistManager*, const TDbTreeScsKey& k) {
                           keys.push_back(k);
                           return k.name == L"emp"     ? dssModified
                                  : k.name == L"dept"  ? dssDelDB
                                  : k.name == L"v_q7t" ? dssConflict
                                                       : dssNone;
                       }});
    // Removes the hooks on every way out, including an early return from a failed ASSERT. It is
    // declared after the variables the hooks refer to and is therefore destroyed before them.
    struct TUnhook {
        ~TUnhook() { SetDbTreeScsHooks({}); }
    } unhook;
    // The stored preference asks for the option, yet there is no project at first: Init has to
    // leave it off, after one quiet question.
    pref_.dbeSyncSCS = poYes;
    model->Init(am.get(), dtkDBExplorer);
    EXPECT_FALSE(model->HasOption(dtoSyncSCS));
    EXPECT_EQ(asks, std::vector<bool>{false}) << "binding asks without the dialog";
    PVirtualNode schema = ExplorerSchema(*model, srv_.schema, true);
    ASSERT_NE(schema, nullptr);
    PVirtualNode emp = model->FindChild(schema, L"emp", false);
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(model->NodeImage(emp).mark, dmNone);
    model->ToggleOption(dtoSyncSCS); // the dialog cancelled
    EXPECT_FALSE(model->HasOption(dtoSyncSCS));
    EXPECT_EQ(asks, (std::vector<bool>{false, true}));
    // As long as the option is off no object's state may be looked up at all.
    EXPECT_TRUE(keys.empty());

    project = true;
    model->ToggleOption(dtoSyncSCS);
    ASSERT_TRUE(model->HasOption(dtoSyncSCS));
    // Another option changing keeps the state without asking again.
    model->ToggleOption(dtoShowHints);
    EXPECT_TRUE(model->HasOption(dtoSyncSCS));
    // The last question has to be a quiet one: changing an unrelated option must not be able to
    // bring up the dialog.
    EXPECT_EQ(asks.back(), false);
    emp = model->FindChild(schema, L"emp", false);
    PVirtualNode dept = model->FindChild(schema, L"dept", false), view = model->FindChild(schema, L"v_q7t", false);
    ASSERT_NE(dept, nullptr);
    ASSERT_NE(view, nullptr);
    // The three states show differently. The modified table gets a mark, the table gone from the
    // database a mark and a grey name, and the conflicting view a colour without a mark. Colours
    // hold red in the lowest byte, so 0x000080 is a dark red.
    EXPECT_EQ(model->NodeImage(emp).mark, dmScsModified);
    EXPECT_EQ(model->NodeImage(dept).mark, dmScsDelDB);
    EXPECT_EQ(model->CellStyle(dept, 0).color, 0xC0C0C0u);
    EXPECT_EQ(model->CellStyle(view, 0).color, 0x000080u) << "maroon";
    EXPECT_EQ(model->NodeImage(view).mark, dmNone);
    ASSERT_FALSE(keys.empty());
    // This refers into the vector, so it may not be used after keys is cleared further down.
    const TDbTreeScsKey& k = keys.front();
    PVirtualNode dbNode = schema->Parent();
    // Where no database node stands above the schema, the key carries the fixed word "Database" in
    // its place, so the database part is never empty.
    const std::wstring db =
        dbNode && model->NodeData(dbNode)->type == otDatabase ? model->NodeName(dbNode) : L"Database";
    EXPECT_EQ(k.db, db);
    EXPECT_TRUE(EqualIdentText(k.schema, srv_.schema)) << EncodeUtf8(k.schema);
    EXPECT_EQ(k.kind, otTable);
    // A column has no file of its own: it is not asked for.
    ASSERT_TRUE(tree.Expand(emp));
    keys.clear();
    PVirtualNode col = model->FindChild(emp, L"salary", false);
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(model->NodeImage(col).mark, dmNone);
    EXPECT_TRUE(keys.empty());
    // A tree of several connections never shows states.
    TVirtualTree t2;
    TDbTreeModel multi(t2);
    multi.InitConnections({{L"own", am.get(), -1, {}}});
    EXPECT_FALSE(multi.CanSyncSCS(true));
    multi.SetOptions(DtoBit(dtoSyncSCS));
    EXPECT_FALSE(multi.HasOption(dtoSyncSCS));
}

// Check boxes on containers: a schema checks every object below it (loading them), one
// unchecked object leaves the schema partly checked, and a refill brings the states back.
// Objects a run reported as failed show as checked error nodes, a missing schema as a chain,
// until they are removed.
// A name holding "." comes back quoted, so it splits into the same parts again; a name with
// a database part picks in that database only, one without it in the connection's own.
TEST_P(DbTree, NamesHoldingADotComeBackQuotedAndADatabasePartPicksInThatDatabase) {
    // DelimName adds the quotes of the server at hand, so the expected names can be written once
    // for all servers. Left unquoted, "a.b" would read as object b in schema a.
    const std::wstring odd = DelimName(L"a.b", srv_.dbType);
    const std::wstring sch = srv_.dbType == dbSqlite ? std::wstring() : srv_.schema + L".";
    ASSERT_TRUE(Executed(*am, std::vector<std::wstring>{L"CREATE TABLE " + sch + odd + L" (x int)"}));
    am->cache->Clear(true);
    model->SetCheckBoxes(true);
    model->Init(am.get(), dtkDBObjects);
    ASSERT_EQ(model->lastError, L"");
    EXPECT_EQ(model->SelectObjects(srv_.schema + L"." + odd + L", " + srv_.schema + L".dept", true), 2);
    auto names = model->GetSelectedObjects(false);
    // After sorting, the quoted name comes first: both names share the schema prefix, and the
    // identifier quote characters have lower codes than the "d" of "dept". The indexes used below
    // rely on that.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], srv_.schema + L"." + odd);
    EXPECT_EQ(names[1], srv_.schema + L".dept");
    // Splitting takes the quotes off again and gives two parts, not three, which is what makes the
    // returned names usable as input.
    EXPECT_EQ(SplitQualName(names[0], true), (TStringArr{srv_.schema, L"a.b"}));
    PVirtualNode ab = model->NodeFromObjName(names[0]);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(model->NodeName(ab), L"a.b");
    EXPECT_EQ(tree.CheckState(ab), csCheckedNormal);
    // The lookup ignores case, and a name with an unknown schema or no text at all gives null
    // instead of the nearest node.
    EXPECT_EQ(model->NodeFromObjName(srv_.other + L".EMP"), model->FindChild(Top(srv_.other), L"emp", false));
    EXPECT_EQ(model->NodeFromObjName(L"no_such_s.emp"), nullptr);
    EXPECT_EQ(model->NodeFromObjName(L""), nullptr);
    // The caller splits the picked names again: the quoted part stays one.
    model->UncheckAll();
    EXPECT_EQ(model->SelectObjects(names[0], true), 1);
    EXPECT_EQ(model->GetSelectedObjects(false), std::vector<std::wstring>{names[0]});

    if (srv_.dbType != dbPostgre) return; // databases with schemas of their own: PostgreSQL
    model->SetCheckBoxes(false);
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    const std::wstring own = am->dbm->dbConn.dbName;
    // The database exists on the server but lacks the test schema. The result 0 shows that the
    // database part restricts the search instead of being skipped in favour of the connection's
    // own database.
    EXPECT_EQ(model->SelectObjects(L"postgres." + srv_.schema + L".emp", false), 0) << "not in that database";
    EXPECT_EQ(model->SelectObjects(own + L"." + srv_.schema + L".emp", false), 1);
    PVirtualNode emp = model->GetFirstSelected();
    ASSERT_NE(emp, nullptr);
    // In the explorer tree the returned names carry the database as well, unlike those of the
    // object tree above, which start at the schema.
    EXPECT_EQ(model->GetSelectedObjects(false), std::vector<std::wstring>{own + L"." + srv_.schema + L".emp"});
    EXPECT_EQ(model->NodeFromObjName(own + L"." + srv_.schema + L".emp"), emp) << "through the Tables folder";
    // Without a database part: the connection's own database.
    EXPECT_EQ(model->SelectObjects(srv_.other + L".emp", false), 1);
    EXPECT_EQ(model->GetSelectedObjects(false), std::vector<std::wstring>{own + L"." + srv_.other + L".emp"});
}

TEST_P(DbTree, ContainersCheckTheirObjectsAndErrorObjectsShowAsCheckedErrorNodes) {
    model->SetCheckBoxes(true);
    model->Init(am.get(), dtkDBObjects);
    PVirtualNode sch = model->FindChild(nullptr, srv_.schema, true);
    ASSERT_NE(sch, nullptr);
    EXPECT_EQ(tree.CheckType(sch), ctTriStateCheckBox);
    // The objects are not loaded yet when the schema is checked on the next line, so setting its
    // state has to load them first; otherwise nothing below it would be checked.
    EXPECT_TRUE(model->NotExpanded(sch));
    ASSERT_TRUE(tree.SetCheckState(sch, csCheckedNormal));
    PVirtualNode emp = model->FindChild(sch, L"emp", false), dept = model->FindChild(sch, L"dept", false);
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(tree.CheckState(emp), csCheckedNormal);
    EXPECT_EQ(tree.CheckState(dept), csCheckedNormal);
    auto names = model->GetSelectedObjects(false);
    EXPECT_NE(std::find(names.begin(), names.end(), srv_.schema + L".dept"), names.end());
    // The state also travels upwards: one unchecked object turns the schema to mixed, and checking
    // it again turns the schema back to fully checked. The object is then unchecked once more so
    // that the rebuild below has a mixed state to restore.
    tree.SetCheckState(emp, csUncheckedNormal);
    EXPECT_EQ(tree.CheckState(sch), csMixedNormal);
    tree.SetCheckState(emp, csCheckedNormal);
    EXPECT_EQ(tree.CheckState(sch), csCheckedNormal);
    tree.SetCheckState(emp, csUncheckedNormal);
    ASSERT_TRUE(model->Rebuild());
    // The rebuild replaces the nodes, so both the schema and its objects are looked up anew. "emp"
    // has to come back unchecked: restoring only the schema's check would tick it again.
    sch = model->FindChild(nullptr, srv_.schema, true);
    EXPECT_EQ(tree.CheckState(sch), csMixedNormal);
    EXPECT_EQ(tree.CheckState(model->FindChild(sch, L"dept", false)), csCheckedNormal);
    EXPECT_EQ(tree.CheckState(model->FindChild(sch, L"emp", false)), csUncheckedNormal);

    model->UncheckAll();
    // An object missing from its schema, and one in a schema that does not exist.
    PVirtualNode gone = model->AddErrorObject(srv_.schema + L".gone_t", otTable);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(model->NodeData(gone)->nodeType, dbeErrorObj);
    EXPECT_EQ(gone->Parent(), model->FindChild(nullptr, srv_.schema, true));
    EXPECT_EQ(tree.CheckState(gone), csCheckedNormal);
    EXPECT_EQ(model->NodeImage(gone).mark, dmError);
    EXPECT_EQ(model->NodeImage(gone).glyph, dgTable);
    // Here the schema is missing too, so an error node of type otSchema is made to hold the
    // object.
    PVirtualNode remote = model->AddErrorObject(L"no_such_s.t1", otView);
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(remote->Parent(), nullptr);
    EXPECT_EQ(model->NodeData(remote->Parent())->nodeType, dbeErrorObj);
    EXPECT_EQ(model->NodeData(remote->Parent())->type, otSchema);
    EXPECT_EQ(model->NodeName(remote->Parent()), L"no_such_s");
    // A refill shows them again, checked.
    ASSERT_TRUE(model->Rebuild());
    gone = model->FindChild(model->FindChild(nullptr, srv_.schema, true), L"gone_t", false);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(model->NodeData(gone)->nodeType, dbeErrorObj);
    EXPECT_EQ(tree.CheckState(gone), csCheckedNormal);
    EXPECT_NE(model->NodeFromPath(L"no_such_s|t1", false, true), nullptr);
    // Removal has to take the schema node that was made only to hold an error object, not just the
    // objects themselves.
    model->RemoveErrorObjects();
    EXPECT_EQ(model->FindChild(model->FindChild(nullptr, srv_.schema, true), L"gone_t", false), nullptr);
    EXPECT_EQ(model->FindChild(nullptr, L"no_such_s", true), nullptr);
}

TEST_P(DbTree, AReloadedCacheRefillsAndRestoresExpansionSelectionAndChecks) {
    model->SetOptions(DtoBit(dtoFolders));
    model->SetCheckBoxes(true);
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    PVirtualNode emp = model->FindChild(sch, L"emp", false);
    ASSERT_NE(emp, nullptr);
    // Opens the table and each node above it up to the top, so that the refill has a whole chain
    // of expansions to bring back.
    for (PVirtualNode p = emp; p; p = p->Parent()) tree.Expand(p);
    tree.SetCheckState(model->FindChild(sch, L"dept", false), csCheckedNormal);
    PVirtualNode view = model->FindChild(sch, L"v_q7t", false);
    ASSERT_NE(view, nullptr);
    tree.SetCheckState(view, csCheckedNormal);
    // The state is noted as paths, because the node pointers do not survive the refill. The
    // checked objects are noted without folders and the selected table with them, so both forms
    // are looked up afterwards.
    const std::wstring deptPath = model->NodePath(model->FindChild(sch, L"dept", false), false),
                       viewPath = model->NodePath(view, false);
    model->SelectNode(emp);
    const std::wstring empPath = model->NodePath(emp, true);
    EXPECT_TRUE(model->CheckCache());

    // The owner hears of the fill once, when the checks are back and the vanished view's is gone.
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DROP VIEW " + srv_.schema + L".v_q7t")) << EncodeUtf8(am->dbm->lastError);
    int fills = 0;
    bool deptBack = false, viewKept = true;
    // The handler runs inside CheckCache and records what the owner would see at that moment.
    // Testing after the call would not show whether the checks were back before the notification
    // or only later.
    model->onRestoreState = [&] {
        ++fills;
        deptBack = model->CheckedPaths().count(deptPath) == 1 &&
                   tree.CheckState(model->NodeFromPath(deptPath, false, true)) == csCheckedNormal;
        viewKept = model->CheckedPaths().count(viewPath) == 1;
    };
    am->cache->Clear(true); // what a refresh does: the load counter moves
    // False means that the cache had moved and the tree was filled again; the same call at the end
    // of the test gives true, as nothing has changed since.
    EXPECT_FALSE(model->CheckCache());
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(deptBack);
    EXPECT_FALSE(viewKept);
    // The handler captures local variables by reference, so it is taken off before they go out of
    // scope.
    model->onRestoreState = nullptr;
    PVirtualNode again = model->NodeFromPath(empPath, true, true);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(tree.Expanded(again));
    EXPECT_TRUE(tree.Expanded(again->Parent()));
    ASSERT_EQ(tree.SelectedNodes().size(), 1u);
    EXPECT_EQ(tree.SelectedNodes()[0], again);
    PVirtualNode dept = model->FindChild(ExplorerSchema(*model, srv_.schema), L"dept", false);
    EXPECT_EQ(tree.CheckState(dept), csCheckedNormal);
    EXPECT_TRUE(model->CheckCache());
}

TEST_P(DbTree, ABusyConnectionIsNeverWaitedOn) {
    bool busy = false;
    // The function reads the local variable by reference, so setting busy switches the connection
    // between occupied and free without running a real query.
    am->isBgExecuting = [&busy] { return busy; };
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    busy = true;
    // Expanding needs the catalogue, so it has to fail at once rather than wait, and leave the
    // node as not yet loaded. Marking it as loaded would show the schema as empty for good.
    EXPECT_FALSE(tree.Expand(sch));
    EXPECT_TRUE(model->NotExpanded(sch)); // still expandable later
    model->SetFilter(L"emp");             // the filter only touches what is loaded
    EXPECT_TRUE(model->NotExpanded(sch));
    // A rebuild during a busy period is refused as well. Once the connection is free the same call
    // succeeds, and the schema is fetched again because its node was replaced.
    EXPECT_FALSE(model->Rebuild());
    EXPECT_TRUE(model->Busy());
    busy = false;
    EXPECT_TRUE(model->Rebuild());
    sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_TRUE(tree.Expand(sch));
    EXPECT_FALSE(model->NotExpanded(sch));
}

TEST_P(DbTree, FilterHidesObjectsAndEmptiedFoldersButKeepsContainersAndColumns) {
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    PVirtualNode views = model->FindChild(sch, L"Views", true);
    PVirtualNode emp = model->FindChild(sch, L"emp", false);
    tree.Expand(emp);
    // The first child of the table is its Columns folder. It is opened before the filter is set so
    // that there are loaded columns the filter could wrongly hide.
    tree.Expand(tree.Child(emp, 0));
    model->SetFilterStyle(dfsStartsWith);
    model->SetFilter(L"EM");
    EXPECT_TRUE(tree.IsVisible(sch));
    EXPECT_FALSE(tree.IsVisible(views)); // its only view does not match
    EXPECT_TRUE(tree.IsVisible(emp));
    EXPECT_FALSE(tree.IsVisible(model->FindChild(sch, L"dept", false)));
    // The first column is "id", which does not start with "EM" and must stay visible all the same.
    EXPECT_TRUE(tree.IsVisible(tree.Child(tree.Child(emp, 0), 0))); // columns are never filtered
    model->SetFilter(L"");
    EXPECT_TRUE(tree.IsVisible(views));
}

TEST_P(DbTree, HeaderClicksSortUpThenDownThenBackToCatalogueOrder) {
    model->Init(am.get(), dtkDBObjects);
    PVirtualNode sch = Top(srv_.schema);
    ASSERT_NE(sch, nullptr);
    // The order before any sorting is kept, to compare with after the third click. The expected
    // order is a plain sort by character code, which agrees with the alphabet here since the
    // fixture's names are lower case.
    const auto catalogue = Kids(sch);
    auto sorted = catalogue;
    std::sort(sorted.begin(), sorted.end());
    model->HeaderClick(0);
    EXPECT_EQ(Kids(Top(srv_.schema)), sorted);
    model->HeaderClick(0);
    EXPECT_EQ(Kids(Top(srv_.schema)), std::vector<std::wstring>(sorted.rbegin(), sorted.rend()));
    model->HeaderClick(0);
    // Minus one stands for no sort column.
    EXPECT_EQ(tree.SortColumn(), -1);
    EXPECT_EQ(Kids(Top(srv_.schema)), catalogue);
    // Best match: a name starting with the key first, whatever the alphabet says.
    model->SetFilterStyle(dfsContainsBest);
    model->HeaderClick(0);
    model->SetFilter(L"e");
    auto shown = Kids(Top(srv_.schema));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), L"emp");
}

TEST_P(DbTree, LinkedFilesShowInAFilesFolderFirst) {
    // The parameter is part of the directory name, so the runs for different servers do not share
    // files. Leftovers of an earlier run are deleted first, as an old list would add links of its
    // own.
    const fs::path dir = fs::temp_directory_path() / ("qv_tree_files_" + std::to_string(GetParam()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::wstring script = (dir / "emp.sql").wstring();
    SaveFileBytes(script, "select * from emp;");
    TFileAssocManager files(dir / "qvDBEFiles.lst");
    model->SetFileAssoc(&files);
    // The preferences are set before Init, which takes the options from them. The exact comparison
    // after it shows that folders stay off while files and hints are on.
    am->pref->dbeShowFolders = poNo;
    am->pref->dbeShowFiles = poYes;
    model->Init(am.get(), dtkDBExplorer);
    EXPECT_EQ(model->Options(), DtoBit(dtoShowHints) | DtoBit(dtoFiles));
    PVirtualNode emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
    ASSERT_NE(emp, nullptr);
    // The result counts the links added: the same path given twice counts once. A null node stands
    // for the connection, whose "Files" folder then appears as the first node of the tree.
    EXPECT_EQ(model->AddFiles(emp, {script, script}), 1); // the same file once
    EXPECT_EQ(model->AddFiles(nullptr, {script}), 1);     // the connection itself
    EXPECT_EQ(model->NodeName(tree.Child(nullptr, 0)), L"Files");
    // Adding files can rebuild the tree, so the table's node is fetched again before its children
    // are read.
    emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
    ASSERT_NE(emp, nullptr);
    ASSERT_GE(tree.ChildCount(emp), 2u);
    PVirtualNode folder = tree.Child(emp, 0);
    EXPECT_EQ(model->NodeName(folder), L"Files");
    EXPECT_EQ(Kids(folder), std::vector<std::wstring>{L"emp.sql"});
    EXPECT_EQ(model->NodeData(tree.Child(folder, 0))->file, script);
    // With its last file removed the folder has to go too; the first child is then an ordinary
    // one.
    EXPECT_TRUE(model->RemoveFile(tree.Child(folder, 0)));
    emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
    EXPECT_NE(model->NodeName(tree.Child(emp, 0)), L"Files");
    // Without the option no folder shows.
    model->SetOptions(0);
    EXPECT_NE(model->NodeName(tree.Child(nullptr, 0)), L"Files");
    // The model only borrows the manager, which is a local variable here, so the link is cut
    // before it is destroyed.
    model->SetFileAssoc(nullptr);
    fs::remove_all(dir);
}

TEST_P(DbTree, TheFrameMenuChecksASchemasObjectsAndSwitchesTheTree) {
    model->SetCheckBoxes(true);
    model->Init(am.get(), dtkDBObjects);
    PVirtualNode sch = Top(srv_.schema);
    ASSERT_NE(sch, nullptr);
    PVirtualNode emp = model->FindChild(sch, L"emp", false);
    // The second argument says whether there is a current schema; without one the schema items are
    // greyed out, as the first item shows further down.
    auto items = DbTreeMenuItems(*model, model->GetSchemaNode(emp) != nullptr);
    // Searches the items and one level of submenus by caption. It holds items by reference, so
    // after the list is assigned anew it searches the new one. A caption that is not found is
    // recorded as a failure, and an empty item keeps the test going.
    auto find = [&items](const std::wstring& caption) -> TDbTreeMenuItem {
        for (const auto& it : items) {
            if (it.caption == caption) return it;
            for (const auto& s : it.sub)
                if (s.caption == caption) return s;
        }
        ADD_FAILURE() << EncodeUtf8(caption);
        return {};
    };
    EXPECT_TRUE(find(L"Select All in Current Schema").enabled);
    EXPECT_EQ(find(L"Select All Materialized Views in Current Schema").tag, otMView);
    EXPECT_FALSE(DbTreeMenuItems(*model, false)[0].enabled);
    RunDbTreeMenuItem(*model, tree, find(L"Select All Tables in Current Schema"), emp);
    auto checked = model->GetSelectedObjects(false);
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, (std::vector<std::wstring>{srv_.schema + L".dept", srv_.schema + L".emp"}));
    RunDbTreeMenuItem(*model, tree, find(L"Select All in Current Schema"), emp);
    // The three objects each server has, dept, emp and the view, and the function as a fourth
    // where there is one.
    EXPECT_EQ(model->GetSelectedObjects(false).size(), srv_.dbType == dbSqlite ? 3u : 4u);
    RunDbTreeMenuItem(*model, tree, find(L"Unselect All"), emp);
    EXPECT_TRUE(model->GetSelectedObjects(false).empty());
    RunDbTreeMenuItem(*model, tree, find(DbTreeFilterCaption(dfsAbbrevBest)), nullptr);
    EXPECT_EQ(model->FilterStyle(), dfsAbbrevBest);
    items = DbTreeMenuItems(*model, false);
    EXPECT_TRUE(find(DbTreeFilterCaption(dfsAbbrevBest)).checked);
    RunDbTreeMenuItem(*model, tree, find(L"Show System Objects"), nullptr);
    EXPECT_TRUE(model->ShowSystem());
    // With one kind of object only the two schema items are there.
    model->SetObjectTypes(ObjBit(otTable));
    // With a single kind the entries per kind fall away, so the two schema items are followed
    // directly by the separator at index 2 and "Unselect All" at index 3.
    EXPECT_EQ(DbTreeMenuItems(*model, true)[2].caption, L"-");
    EXPECT_EQ(DbTreeMenuItems(*model, true)[3].caption, L"Unselect All");
}

TEST_P(DbTree, ACommentIsWrittenToTheServerAndShownFromTheCache) {
    // SQLite stores no comments on objects, so editing is not offered, and a change attempted all
    // the same must report failure.
    if (srv_.dbType == dbSqlite) {
        model->Init(am.get(), dtkDBExplorer);
        PVirtualNode emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
        EXPECT_FALSE(model->CanEditComment(emp));
        EXPECT_FALSE(model->ChangeComment(emp, L"x"));
        return;
    }
    // A name that needs its quote doubled, and a comment with a quote and a backslash.
    const std::wstring odd = srv_.dbType == dbPostgre ? L"odd\"name" : L"odd`name";
    const std::wstring create = srv_.dbType == dbPostgre ? L"CREATE TABLE q7t_main.\"odd\"\"name\" (x int)"
                                                         : L"CREATE TABLE q7t_main.`odd``name` (x int)";
    ASSERT_TRUE(am->dbm->ExecNonQuery(create)) << EncodeUtf8(am->dbm->lastError);
    am->cache->Clear(true);
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode node = model->FindChild(ExplorerSchema(*model, srv_.schema), odd, false);
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(model->CanEditComment(node));
    // The quote has to be doubled inside the literal. The backslash is an escape character in
    // MariaDB's string literals by default but not in PostgreSQL's, so each server needs its own
    // treatment for the same text to arrive.
    const std::wstring text = L"it's a \\ test";
    ASSERT_TRUE(model->ChangeComment(node, text)) << EncodeUtf8(model->lastError);
    // Cell 3 is the comment. It must show the new text without the cache being cleared, and the
    // query below then reads it from the server's catalogue, so the cell cannot pass on the cached
    // text alone.
    EXPECT_EQ(model->CellText(node, 3), text);
    const std::wstring read = srv_.dbType == dbPostgre ? L"SELECT obj_description('q7t_main.\"odd\"\"name\"'::regclass)"
                                                       : L"SELECT table_comment FROM information_schema.tables WHERE "
                                                         L"table_schema = 'q7t_main' AND table_name = 'odd`name'";
    bool ok = true;
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, read, &ok)), text);
    // A column of a table; MariaDB restates the column, which keeps its type, default and
    // nullability.
    if (srv_.dbType == dbMySql)
        ASSERT_TRUE(
            am->dbm->ExecNonQuery(L"ALTER TABLE q7t_main.emp MODIFY salary decimal(10,2) NOT NULL DEFAULT "
                                  L"'1.50' COMMENT 'old, (kept) ''text'''"));
    PVirtualNode emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
    PVirtualNode salary = model->FindChild(emp, L"salary", false);
    ASSERT_NE(salary, nullptr);
    ASSERT_TRUE(model->CanEditComment(salary));
    ASSERT_TRUE(model->ChangeComment(salary, L"pay, it's")) << EncodeUtf8(model->lastError);
    // PostgreSQL addresses the column by position: salary is the third column of emp. The MariaDB
    // query also returns type, nullability and default, because its ALTER TABLE replaces the whole
    // definition: any part left out would be lost, and "decimal(10,2)|NO|1.50" shows that all
    // three survived.
    const std::wstring readCol =
        srv_.dbType == dbPostgre
            ? L"SELECT col_description('q7t_main.emp'::regclass, 3)"
            : L"SELECT concat_ws('|', column_type, is_nullable, column_default, column_comment) FROM "
              L"information_schema.columns WHERE table_schema = 'q7t_main' AND table_name = 'emp' "
              L"AND column_name = 'salary'";
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, readCol, &ok)),
              srv_.dbType == dbPostgre ? L"pay, it's" : L"decimal(10,2)|NO|1.50|pay, it's");
    if (srv_.dbType != dbPostgre) return;
    // A table's key, through its table: COMMENT ON CONSTRAINT ... ON the table, shown at once.
    PVirtualNode dept = model->FindChild(ExplorerSchema(*model, srv_.schema), L"dept", false);
    ASSERT_NE(dept, nullptr);
    PVirtualNode keys = model->FindChild(dept, L"Keys", true);
    ASSERT_NE(keys, nullptr);
    ASSERT_GE(tree.ChildCount(keys), 1u);
    // The fixture gives dept one constraint, its primary key, so the first entry is the one the
    // query below selects by contype 'p'.
    PVirtualNode pk = tree.Child(keys, 0);
    ASSERT_EQ(model->NodeData(pk)->nodeType, dbeTblObject);
    ASSERT_TRUE(model->CanEditComment(pk));
    ASSERT_TRUE(model->ChangeComment(pk, L"one row a department")) << EncodeUtf8(model->lastError);
    EXPECT_EQ(model->CellText(pk, 3), L"one row a department");
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm,
                                    L"SELECT obj_description(oid, 'pg_constraint') FROM pg_constraint WHERE conrelid "
                                    L"= 'q7t_main.dept'::regclass AND contype = 'p'",
                                    &ok)),
              L"one row a department");
}

// The explorer opens with the Hide/Show choices of the completion options, and with "Show
// Extended Properties" the comments already stored on the server are read once per level.
TEST_P(DbTree, TheExplorerTakesItsChoicesFromTheOptionsAndShowsTheStoredComments) {
    am->pref->dbeShowFolders = poNo;
    am->pref->dbeShowSystem = poAlways;
    am->pref->dbeShowCmt = poYes;
    model->Init(am.get(), dtkDBExplorer);
    // Both poYes and poAlways switch an option on. The comparison covers the whole set, so an
    // option turned on without being asked for would show as well.
    EXPECT_EQ(model->Options(), DtoBit(dtoShowSystem) | DtoBit(dtoShowHints) | DtoBit(dtoComments));
    StoreExplorerOption(*am->pref, dtoShowSystem, false);
    EXPECT_EQ(am->pref->dbeShowSystem, poAlways) << "an option the menu does not offer stays";
    StoreExplorerOption(*am->pref, dtoFolders, true);
    EXPECT_EQ(am->pref->dbeShowFolders, poYes);
    if (srv_.dbType == dbSqlite) return; // no comments
    // MariaDB has no separate statement for column comments, so the column is restated with its
    // type; PostgreSQL uses COMMENT ON for both.
    const std::vector<std::wstring> comment =
        srv_.dbType == dbPostgre
            ? std::vector<std::wstring>{L"COMMENT ON TABLE q7t_main.emp IS 'staff, stored'",
                                        L"COMMENT ON COLUMN q7t_main.emp.salary IS 'pay'"}
            : std::vector<std::wstring>{L"ALTER TABLE q7t_main.emp COMMENT 'staff, stored'",
                                        L"ALTER TABLE q7t_main.emp MODIFY salary decimal(10,2) COMMENT 'pay'"};
    ASSERT_TRUE(Executed(*am, comment));
    am->pref->dbeShowFolders = poYes;
    // The comments were written straight to the server, past the cache, so it is emptied to have
    // them read with the next fill.
    am->cache->Clear(true);
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode emp = model->FindChild(ExplorerSchema(*model, srv_.schema), L"emp", false);
    ASSERT_NE(emp, nullptr);
    EXPECT_EQ(model->CellText(emp, 3), L"staff, stored");
    TCacheExProps* ex = am->cache->GetExProps(model->NodeData(emp)->obj);
    ASSERT_NE(ex, nullptr);
    // The properties are put directly into the cache entry, with nothing stored on the server. The
    // cell has to pick them up without a refill, so it must be put together when asked for.
    ex->props = L"owner = hr";
    EXPECT_EQ(model->CellText(emp, 3), L"staff, stored; owner = hr");
    EXPECT_EQ(model->NodeHint(emp, 3), L"staff, stored\r\nowner = hr");
    ex->props.clear();
    PVirtualNode dept = model->FindChild(ExplorerSchema(*model, srv_.schema), L"dept", false);
    EXPECT_EQ(model->CellText(dept, 3), L"");
    ASSERT_TRUE(tree.Expand(emp));
    PVirtualNode salary = model->FindChild(emp, L"salary", false);
    ASSERT_NE(salary, nullptr);
    EXPECT_EQ(model->CellText(salary, 3), L"pay");
}

TEST_P(DbTree, RoutinesOfOneNameShareAGroupThatShowsTheirSignatures) {
    if (srv_.dbType != dbPostgre) return; // overloading by name: PostgreSQL's catalogue
    // Same name, different arguments: two overloads. The second has an OUT parameter, which also
    // sets its return type, so no RETURNS clause is needed.
    ASSERT_TRUE(Executed(
        *am, std::vector<std::wstring>{L"CREATE FUNCTION q7t_main.g(a int) RETURNS int LANGUAGE sql AS 'select a'",
                                       L"CREATE FUNCTION q7t_main.g(a text, OUT b int) LANGUAGE sql AS 'select 1'"}));
    am->cache->Clear(true);
    am->pref->dbeShowFolders = poNo; // the group right under the schema
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    // The caption is compared exactly, including both blanks after the number.
    PVirtualNode group = model->FindChild(sch, L"g (2  overloads)", true);
    ASSERT_NE(group, nullptr) << EncodeUtf8(Kids(sch).back());
    ASSERT_TRUE(tree.Expand(group));
    std::vector<std::wstring> sigs = Kids(group);
    ASSERT_EQ(sigs.size(), 2u);
    std::sort(sigs.begin(), sigs.end());
    for (const auto& g : sigs) EXPECT_EQ(g.substr(0, 2), L"g(") << EncodeUtf8(g);
    // After sorting it is not known which signature has the OUT parameter. The positions differ
    // when one text contains "out " and the other does not, as the latter gives npos; if it were
    // in neither, both would be npos and the check would fail.
    EXPECT_NE(sigs[0].find(L"out "), sigs[1].find(L"out ")) << EncodeUtf8(sigs[0] + L" / " + sigs[1]);
}

// The numbers are what SetUp reads with GetParam, and TreeServerName supplies the test names'
// suffix. GoogleTest combines tests and values at start-up, so a test of this suite defined
// further down runs for all five values too.
INSTANTIATE_TEST_SUITE_P(Servers, DbTree, ::testing::Values(0, 1, 2, 3, 4), TreeServerName);

// The explorer's commands on each server: what the selection is, what a drop inserts, what a
// command object names and what the export is given.
TEST_P(DbTree, ExplorerCommandsNameTheSelectedObjects) {
    model->SetOptions(DtoBit(dtoFolders));
    model->Init(am.get(), dtkDBExplorer);
    PVirtualNode sch = ExplorerSchema(*model, srv_.schema);
    ASSERT_NE(sch, nullptr);
    PVirtualNode tables = model->FindChild(sch, L"Tables", true);
    PVirtualNode emp = model->FindChild(tables, L"emp", true);
    ASSERT_NE(emp, nullptr);
    // The classification tells three cases apart: an object gives its type and type word, a folder
    // gives its folder kind, and a column reports the type of the table that owns it.
    TOESelection s = ClassifyOESelection(*model, emp);
    EXPECT_EQ(s.nodeKind, dbeObject);
    EXPECT_EQ(s.type, otTable);
    EXPECT_EQ(s.typeWord, L"Table");
    s = ClassifyOESelection(*model, tables);
    EXPECT_EQ(s.folder, uint32_t(fldTables));
    ASSERT_TRUE(tree.Expand(emp));
    PVirtualNode salary = model->FindChild(emp, L"salary", false);
    ASSERT_NE(salary, nullptr);
    s = ClassifyOESelection(*model, salary);
    EXPECT_EQ(s.ownerType, otTable);
    EXPECT_EQ(ExplorerDropText(*model, salary, true), L"salary");
    // Unqualified beside a dot; the folder lists its tables.
    EXPECT_EQ(ExplorerDropText(*model, emp, false), L"emp");
    // The tables come in the folder's own order, joined with a comma and a blank, ready to be put
    // into a statement.
    const std::wstring folder = ExplorerDropText(*model, tables, false);
    EXPECT_EQ(folder, L"dept, emp");
    // The command is built from the cached object alone and has to find the schema by itself.
    // Names are asked for by level, 3 for the object and 2 for its schema, the same positions as
    // in the pobj array of TAssistData.
    TOECommand c(am.get(), cmdScriptDdl, model->NodeData(emp)->obj, kNoFolder);
    ASSERT_TRUE(c.Resolved());
    std::wstring name;
    c.GetName(3, name);
    EXPECT_EQ(name, L"emp");
    c.GetName(2, name);
    EXPECT_TRUE(EqualIdentText(name, srv_.schema)) << EncodeUtf8(name);
    model->SelectNode(emp);
    // Adds to the selection instead of replacing it, so the export is given two tables.
    tree.Select(model->FindChild(tables, L"dept", true), true);
    const auto names = ExplorerExportNames(*model);
    ASSERT_EQ(names.size(), 2u);
    // The order of the two names is left open, so "dept" may be either one. The comparison starts
    // after the first dot; for a name without a dot, npos plus one wraps to 0 and the whole name
    // is compared.
    EXPECT_TRUE(EqualIdentText(names[0].substr(names[0].find(L'.') + 1), L"dept") ||
                EqualIdentText(names[1].substr(names[1].find(L'.') + 1), L"dept"));
}

} // namespace qv
