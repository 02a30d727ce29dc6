// Reference discovery on the real servers with the factory templates: what an object uses and
// what uses it, level by level into shared objects, cycles ending in the same object, the
// columns used, awkward names bound (never spliced), the query's failures, and DDL statuses.
#include "explorer/ObjRefs.h"
#include "explorer/tests/TreeServers.h"

#include "db/sql/dbUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace qv {
namespace {

// Collects what a scan reports through its callbacks: processed holds the names behind
// "Processing: ", boxes the errors raised with the box flag set, errors the rest.
struct TScanLog {
    std::vector<std::wstring> processed, errors, boxes;
};

// Runs each test once per server, where parameter 0 is PostgreSQL, 1 is MySQL and 2 is SQLite.
// SetUp builds the same small schema on each: rv_top reads rv_emp, rv_emp joins remp and rdept,
// and those two tables reference each other, which gives the cycle the tests look for. A further
// table named q'"t carries both quote characters.
class ObjRefsServer : public ::testing::TestWithParam<int>, public TTreeServer {
protected:
    void SetUp() override {
        const int p = GetParam();
        const TDbType k = p == 0 ? dbPostgre : p == 1 ? dbMySql : dbSqlite;
        std::vector<std::wstring> fixture;
        if (p == 0) {
            schema = L"rf31";
            // remp needs rdept to exist for its foreign key, so the key in the other direction is
            // added by ALTER TABLE once both tables are there. Dropping the schema with CASCADE
            // first lets the fixture run again over the leftovers of an earlier run.
            fixture = {L"DROP SCHEMA IF EXISTS rf31 CASCADE",
                       L"CREATE SCHEMA rf31",
                       L"CREATE TABLE rf31.rdept (id int PRIMARY KEY, name text, head int)",
                       L"CREATE TABLE rf31.remp (id int PRIMARY KEY, dept int REFERENCES rf31.rdept(id), salary int)",
                       L"ALTER TABLE rf31.rdept ADD FOREIGN KEY (head) REFERENCES rf31.remp(id)",
                       L"CREATE VIEW rf31.rv_emp AS SELECT e.id, e.salary, d.name FROM rf31.remp e JOIN rf31.rdept d "
                       L"ON d.id = e.dept",
                       L"CREATE VIEW rf31.rv_top AS SELECT id FROM rf31.rv_emp WHERE salary > 10",
                       L"CREATE TABLE rf31.\"q'\"\"t\" (id int REFERENCES rf31.rdept(id))"};
        } else if (p == 1) {
            schema = TestEnv("QV_MY_DB");
            // Foreign key checks are off during the drop because rdept and remp reference each
            // other, and on again before the tables are created.
            fixture = {L"DROP VIEW IF EXISTS rv_top",
                       L"DROP VIEW IF EXISTS rv_emp",
                       L"SET FOREIGN_KEY_CHECKS = 0",
                       L"DROP TABLE IF EXISTS `q'\"t`, remp, rdept",
                       L"SET FOREIGN_KEY_CHECKS = 1",
                       L"CREATE TABLE rdept (id int PRIMARY KEY, name varchar(20), head int)",
                       L"CREATE TABLE remp (id int PRIMARY KEY, dept int, salary int, FOREIGN KEY (dept) REFERENCES "
                       L"rdept(id))",
                       L"ALTER TABLE rdept ADD FOREIGN KEY (head) REFERENCES remp(id)",
                       L"CREATE VIEW rv_emp AS SELECT e.id, e.salary, d.name FROM remp e JOIN rdept d ON d.id = e.dept",
                       L"CREATE VIEW rv_top AS SELECT id FROM rv_emp WHERE salary > 10",
                       L"CREATE TABLE `q'\"t` (id int, FOREIGN KEY (id) REFERENCES rdept(id))"};
        } else {
            schema = L"main";
            // SQLite accepts a foreign key to a table that does not exist yet, so the cycle is
            // declared inline. The comment inside rv_top names rdept on purpose: a search of the
            // view text that counted comments would report a reference the view does not have.
            fixture = {L"CREATE TABLE rdept (id INTEGER PRIMARY KEY, name TEXT, head INTEGER REFERENCES remp(id))",
                       L"CREATE TABLE remp (id INTEGER PRIMARY KEY, dept INTEGER REFERENCES rdept(id), salary INTEGER)",
                       L"CREATE VIEW rv_emp AS SELECT e.id, e.salary, d.name FROM remp e JOIN rdept d ON d.id = e.dept",
                       L"CREATE VIEW rv_top AS SELECT id FROM rv_emp WHERE salary > 10 /* rdept in a comment */",
                       L"CREATE TABLE \"q'\"\"t\" (id INTEGER REFERENCES rdept(id))"};
        }
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
        // open connection and loaded templates.
        ASSERT_TRUE(Open(k, ConnInfo(p, "qv_objrefs"), fixture));
        std::wstring err;
        ASSERT_TRUE(LoadFactoryTemplates(QV_QUERY_DIR, templates, err)) << EncodeUtf8(err);
        scan.am = am.get();
        // The prefix "Processing: " is 12 characters long, so substr(12) leaves just the object
        // name. Other progress texts are ignored.
        scan.ui.progressText = [this](const std::wstring& t) {
            if (t.rfind(L"Processing: ", 0) == 0) log.processed.push_back(t.substr(12));
        };
        scan.ui.showError = [this](const std::wstring& t, bool box) { (box ? log.boxes : log.errors).push_back(t); };
    }
    void TearDown() override { Close(); }

    // Templates share a caption across server types, so both caption and dbType must match. FAIL
    // leaves only this helper, not the calling test.
    void UseTemplate(const wchar_t* caption) {
        const TDbType k = am->dbm->dbType;
        for (const auto& t : templates)
            if (t.caption == caption && (t.dbType == k)) {
                scan.templateName = caption;
                scan.templateBody = t.body;
                return;
            }
        FAIL() << "no factory template " << EncodeUtf8(caption);
    }
    // Builds a scan start from an object of the fixture. The lookup uses the delimited name,
    // without which q'"t could not be parsed, while the returned name stays plain, such as
    // rf31.q'"t. The checks are EXPECT because fatal assertions need a function returning void.
    TRefStart Start(const std::wstring& object) {
        TAssistData ad;
        EXPECT_TRUE(am->InitAssistData(ad));
        const std::wstring name = DelimName(schema, am->dbm->dbType) + L"." + DelimName(object, am->dbm->dbType);
        EXPECT_TRUE(am->FindObject(name, ad, 0, 2)) << EncodeUtf8(name);
        return {schema + L"." + object, ad.pobj[3]};
    }
    // A set makes the comparison independent of row order and duplicates. An object whose Items is
    // null gives the same empty set as one with no references.
    static std::set<std::wstring> Names(const TObjData& o) {
        std::set<std::wstring> out;
        if (o.Items)
            for (const auto& r : *o.Items) out.insert(r.obj->ObjName);
        return out;
    }
    // Returns the first reference with that name, or null. The pointer goes into o.Items, so it
    // holds only while that list is unchanged.
    static const TObjRef* RefTo(const TObjData& o, const std::wstring& name) {
        if (o.Items)
            for (const auto& r : *o.Items)
                if (r.obj->ObjName == name) return &r;
        return nullptr;
    }

    std::wstring schema;
    std::vector<TFactoryTemplate> templates;
    TObjRefScan scan;
    TScanLog log;
};

TEST_P(ObjRefsServer, ReferencesAreFoundLevelByLevelIntoSharedObjects) {
    UseTemplate(L"(references)");
    scan.ScanReferences({Start(L"rv_top"), Start(L"rv_emp")});
    // The streamed message is evaluated only when the assertion fails, so boxes[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(log.boxes.empty()) << EncodeUtf8(log.boxes[0]);
    EXPECT_TRUE(log.errors.empty()) << EncodeUtf8(log.errors[0]);
    EXPECT_EQ(scan.scanState, TObjRefScan::ssDone);
    ASSERT_EQ(scan.Items.size(), 2u);
    TObjData& top = *scan.Items[0];
    TObjData& emp = *scan.Items[1];
    EXPECT_EQ(Names(top), (std::set<std::wstring>{L"rv_emp"}));
    // Compares addresses, not names: the object reached through rv_top must be the very one
    // created for the second start.
    EXPECT_EQ(RefTo(top, L"rv_emp")->obj, &emp) << "the view both start from is one object";
    EXPECT_EQ(Names(emp), (std::set<std::wstring>{L"rdept", L"remp"}));
    TObjData* dept = RefTo(emp, L"rdept")->obj;
    TObjData* e = RefTo(emp, L"remp")->obj;
    EXPECT_EQ(Names(*dept), (std::set<std::wstring>{L"remp"}));
    EXPECT_EQ(Names(*e), (std::set<std::wstring>{L"rdept"}));
    EXPECT_EQ(RefTo(*e, L"rdept")->obj, dept) << "the cycle ends in the same object";
    EXPECT_EQ(RefTo(*dept, L"remp")->obj, e);
    EXPECT_EQ(dept->ObjType, otTable);
    EXPECT_EQ(std::count(log.processed.begin(), log.processed.end(), emp.GetFullName()), GetParam() == 0 ? 0 : 1)
        << "rv_emp is read once (PostgreSQL reads every level in the first query)";
    EXPECT_TRUE(scan.sameSchema);
    EXPECT_EQ(scan.GetDisplayName(*dept), L"rdept");
    // By column where the catalogue tells it.
    if (GetParam() == 0) {
        // The view selects e.id and e.salary and joins on e.dept; all three count as used, and
        // they are expected in the table's column order.
        EXPECT_EQ(RefTo(emp, L"remp")->columns, L"id, dept, salary");
    }
    if (GetParam() <= 1) {
        // For a foreign key the column is the one on the referenced side: remp.dept points to
        // rdept(id), so id is expected and not dept.
        EXPECT_EQ(RefTo(*e, L"rdept")->columns, L"id");
    }
    // The result tree: the cycle child is a leaf.
    auto tree = BuildRefTree(emp);
    // One branch runs rv_emp, rdept, remp, rdept, the other rv_emp, remp, rdept, remp. The last
    // node repeats an object already on its own path, so it is marked closesCycle and not
    // expanded; without that stop the tree would never end.
    ASSERT_EQ(tree->kids.size(), 2u);
    for (const auto& k : tree->kids) {
        ASSERT_EQ(k->kids.size(), 1u);
        EXPECT_FALSE(k->kids[0]->closesCycle);
        ASSERT_EQ(k->kids[0]->kids.size(), 1u);
        EXPECT_TRUE(k->kids[0]->kids[0]->closesCycle);
        EXPECT_TRUE(k->kids[0]->kids[0]->kids.empty());
    }
}

TEST_P(ObjRefsServer, ReferencedByFindsWhatUsesTheObjectAndBindsAwkwardNames) {
    UseTemplate(L"(referenced by)");
    scan.ScanReferences({Start(L"rdept")});
    ASSERT_TRUE(log.boxes.empty()) << EncodeUtf8(log.boxes[0]);
    ASSERT_EQ(scan.Items.size(), 1u);
    TObjData& dept = *scan.Items[0];
    // remp and q'"t arrive through foreign keys, rv_emp through its join. rv_top uses rdept only
    // by way of rv_emp, so it must appear one level down and not here.
    EXPECT_EQ(Names(dept), (std::set<std::wstring>{L"remp", L"rv_emp", L"q'\"t"}));
    TObjData* v = RefTo(dept, L"rv_emp")->obj;
    EXPECT_EQ(Names(*v), (std::set<std::wstring>{L"rv_top"}));
    if (GetParam() <= 1) {
        EXPECT_EQ(RefTo(dept, L"q'\"t")->columns, L"id");
    }
    // The awkward name's own references, through the other template: bound, so it works.
    TObjRefScan other;
    // A separate scan leaves the objects of the first untouched. It shares the showError callback,
    // so its boxes land in the same log and are checked again below.
    other.am = am.get();
    other.ui.showError = scan.ui.showError;
    for (const auto& t : templates)
        if (t.caption == L"(references)" && t.dbType == am->dbm->dbType) other.templateBody = t.body;
    other.ScanReferences({Start(L"q'\"t")});
    ASSERT_TRUE(log.boxes.empty()) << EncodeUtf8(log.boxes[0]);
    EXPECT_EQ(Names(*other.Items[0]), (std::set<std::wstring>{L"rdept"}));
}

TEST_P(ObjRefsServer, MacrosWrittenIntoATemplateAreQuotedForTheirPlace) {
    // A user's template that writes the name into a literal and as a bare name: the quote in the
    // name is doubled, so the statement stays one statement and finds the object.
    const int p = GetParam();
    // Inside the literal the name q'"t has to become 'q''"t', or the string would end at its first
    // quote.
    const std::wstring master = p == 2   ? L"sqlite_master WHERE name = '$REFACTORING_OBJECT$'"
                                : p == 1 ? L"information_schema.TABLES WHERE TABLE_NAME = '$REFACTORING_OBJECT$'"
                                         : L"pg_class WHERE relname = '$REFACTORING_OBJECT$'";
    // The row "found" appears only if the catalogue lookup matches the literal, and the count
    // subquery runs only if the bare schema and object names are delimited properly. The
    // referencing columns return the bound values, which ties the row to the start object.
    scan.templateBody =
        L"SELECT 1 AS level, :REFACTORING_DATABASE AS referencing_database, :REFACTORING_SCHEMA AS "
        L"referencing_schema, :REFACTORING_OBJECT AS referencing_object_name, '' AS "
        L"referenced_server, '' AS referenced_database, 's' AS referenced_schema, 'found' AS "
        L"referenced_object_name, 'TA' AS referenced_object_type, '' AS status, '' AS is_ambiguous, "
        L"0 AS referenced_object_id, (SELECT count(*) FROM $REFACTORING_SCHEMA$.$REFACTORING_OBJECT$) AS x FROM " +
        master;
    scan.ScanReferences({Start(L"q'\"t")});
    ASSERT_TRUE(log.boxes.empty()) << EncodeUtf8(log.boxes[0]) << "\n" << EncodeUtf8(scan.resSQL);
    EXPECT_EQ(Names(*scan.Items[0]), (std::set<std::wstring>{L"found"}));
}

TEST_P(ObjRefsServer, QueryFailuresStopTheScanAndMissingColumnsAreReported) {
    const int p = GetParam();
    struct Case {
        std::wstring body;
        std::wstring box;    // start of the message box text, empty: none
        std::wstring logged; // an error without a box
        int state;
    };
    // The cases are a statement that fails, one that succeeds without a result set, and one whose
    // result lacks needed columns. The first two leave the scan idle; the third is only logged and
    // the scan runs to ssDone.
    const Case cases[] = {
        {L"SELECT nosuch FROM nosuch_table_31", L"Error while executing \"(references)\" query:\r\n", L"",
         TObjRefScan::ssIdle},
        {p == 0   ? L"SET work_mem = '4MB'"
         : p == 1 ? L"SET @x31 = 1"
                  : L"CREATE TEMP TABLE IF NOT EXISTS x31 (a)",
         L"No result set after executing \"(references)\" query.", L"", TObjRefScan::ssIdle},
        {L"SELECT 1 AS lvl, 'x' AS referencing_database", L"", L"Column \"level\" is not found in the result set.",
         TObjRefScan::ssDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.body));
        TObjRefScan s;
        TScanLog l;
        s.am = am.get();
        // No templateName is set, yet the expected texts name "(references)", so that is the name
        // a scan uses by default.
        s.templateBody = c.body;
        s.ui.showError = [&](const std::wstring& t, bool box) { (box ? l.boxes : l.errors).push_back(t); };
        // Two starts make the stop visible: a scan that went on after the first failure would show
        // a second box.
        s.ScanReferences({Start(L"rv_top"), Start(L"rdept")});
        EXPECT_EQ(s.scanState, c.state);
        if (c.box.empty()) {
            EXPECT_TRUE(l.boxes.empty());
        } else {
            ASSERT_EQ(l.boxes.size(), 1u) << "one box, then the scan stops";
            // Only the start is compared, since the server's own error text follows it and differs
            // between servers.
            EXPECT_EQ(l.boxes[0].substr(0, c.box.size()), c.box) << EncodeUtf8(l.boxes[0]);
        }
        if (!c.logged.empty()) {
            ASSERT_FALSE(l.errors.empty());
            EXPECT_EQ(l.errors[0], c.logged);
            // The scan looks for 12 columns and the query supplies only referencing_database, as
            // lvl does not count as level. That leaves 11 missing for each of the two starts, 22
            // messages in all.
            EXPECT_EQ(l.errors.size(), 2u * 11) << "every missing column of both objects' queries";
        }
        // The connection works on after the failure.
        TAssistData ad;
        EXPECT_TRUE(am->InitAssistData(ad));
    }
}

TEST_P(ObjRefsServer, DdlStatusesAreLoadedOnce) {
    TObjRefCache cache;
    TObjData& view = cache.GetObject(L"", L"", schema, L"rv_emp");
    // GetObject was called with an empty database name; on PostgreSQL the connected one is filled
    // in before loading.
    if (GetParam() == 0) view.DbName = am->dbm->dbConn.dbName;
    TRefStart s = Start(L"rv_emp");
    EXPECT_TRUE(view.LoadDDL(am.get())) << EncodeUtf8(view.GetDDLError());
    EXPECT_NE(view.DDL.find(L"rv_emp"), std::wstring::npos) << EncodeUtf8(view.DDL);
    // By its catalogue object.
    TObjData& byObj = cache.GetObject(L"", L"x", L"y", L"z");
    byObj.pObj = s.obj;
    EXPECT_TRUE(byObj.LoadDDL(am.get()));
    EXPECT_EQ(byObj.DDL, view.DDL);
    struct Case {
        const wchar_t* srv;
        const wchar_t* object;
        TAssistManager* am;
        const wchar_t* text;
    } cases[] = {
        {L"", L"nosuch31", am.get(), L"Object not found."},
        {L"otherserver31", L"rv_emp", am.get(), L"Object is located at another server."},
        {L"", L"rv_emp", nullptr, L"Connection failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        // The database name "n" in the case without a connection keeps this object apart from the
        // rv_emp loaded above, which already has its DDL.
        TObjData& o = cache.GetObject(c.srv, c.am ? L"" : L"n", schema, c.object);
        EXPECT_FALSE(o.LoadDDL(c.am));
        EXPECT_EQ(o.GetDDLError(), c.text);
        // A working connection is passed this time, and the first status must still stand: a
        // failed load is remembered and not tried again, even after "Connection failed."
        EXPECT_FALSE(o.LoadDDL(am.get()));
        EXPECT_EQ(o.GetDDLError(), c.text);
    }
}

// The values must stay in step with the server choice in SetUp, and with the tests that branch on
// GetParam().
INSTANTIATE_TEST_SUITE_P(Servers, ObjRefsServer, ::testing::Values(0, 1, 2), TreeServerName);

// The status rules, on PostgreSQL with a template that answers rows of its own making.
class ObjRefsStatus : public ::testing::Test, public TTreeServer {
protected:
    // No tables are needed, because the template makes its rows from a VALUES list.
    void SetUp() override { ASSERT_TRUE(Open(dbPostgre, PgConnInfo(), {L"SELECT 1"})); }
    void TearDown() override { Close(); }
};

TEST_F(ObjRefsStatus, StatusOneAsksAgainOthersReadDeeperLevels) {
    // a -> b (status "1": a query of its own, although level 2 lists b -> z);
    // a -> c (" 1": not "1", read at level 2 of the same result: c -> d);
    // a -> e ("invalid": marked invalid, level 2: nothing); b (own query) -> f; a -> g ambiguous.
    TObjRefScan s;
    std::vector<std::wstring> processed;
    s.am = am.get();
    s.ui.progressText = [&](const std::wstring& t) {
        if (t.rfind(L"Processing: ", 0) == 0) processed.push_back(t.substr(12));
    };
    s.ui.showError = [&](const std::wstring& t, bool) { ADD_FAILURE() << EncodeUtf8(t); };
    // The WHERE clause returns level 1 rows only for the object asked about, but deeper rows with
    // every query. Asking for a gives its four references plus b -> z and c -> d; asking for b
    // gives b -> f plus the same two deeper rows.
    s.templateBody =
        L"SELECT lv AS level, '' AS referencing_database, 's' AS referencing_schema, src AS referencing_object_name, "
        L"'' AS referenced_server, '' AS referenced_database, 's' AS referenced_schema, dst AS "
        L"referenced_object_name, 'VI' AS referenced_object_type, st AS status, amb AS is_ambiguous, '12' AS "
        L"referenced_object_id FROM (VALUES (1, 'a', 'b', '1', ''), (2, 'b', 'z', '', ''), (1, 'a', 'c', ' 1', ''), "
        L"(2, 'c', 'd', '', ''), (1, 'a', 'e', 'invalid', ''), (1, 'a', 'g', '', 'yes'), (1, 'b', 'f', '', '')) "
        L"AS v (lv, src, dst, st, amb) WHERE lv > 1 OR src = :REFACTORING_OBJECT";
    // The start has no catalogue object, only a name; its parts s and a match the referencing
    // schema and object in the rows.
    s.ScanReferences({{L"s.a", nullptr}});
    ASSERT_EQ(s.scanState, TObjRefScan::ssDone);
    TObjData& a = *s.Items[0];
    ASSERT_TRUE(a.Items);
    ASSERT_EQ(a.Items->size(), 4u);
    const auto& refs = *a.Items;
    EXPECT_EQ(refs[0].obj->ObjName, L"b");
    EXPECT_EQ(refs[1].obj->ObjName, L"c");
    EXPECT_EQ(refs[2].refType, rtInvalid);
    EXPECT_EQ(refs[3].refType, rtAmbiguous);
    // The type code 'VI' maps to otView, and the id, sent as the text '12', is converted to a
    // number.
    EXPECT_EQ(refs[0].obj->ObjType, otView);
    EXPECT_EQ(refs[0].obj->ObjID, 12);
    // b was queried on its own: its query gives its level-1 row b -> f, not the z of a's result.
    EXPECT_EQ(processed, (std::vector<std::wstring>{L"s.a", L"s.b"}));
    ASSERT_EQ(refs[0].obj->Items->size(), 1u);
    EXPECT_EQ((*refs[0].obj->Items)[0].obj->ObjName, L"f");
    // The row c -> d comes back with b's query as well, but c must hold it once.
    ASSERT_EQ(refs[1].obj->Items->size(), 1u);
    EXPECT_EQ((*refs[1].obj->Items)[0].obj->ObjName, L"d");
    // Both a -> c -> d and a -> b -> f end two steps below the start, though f was found at level
    // 1 of b's own query.
    EXPECT_EQ(s.treeMaxLevel, 2);
}

} // namespace
} // namespace qv
