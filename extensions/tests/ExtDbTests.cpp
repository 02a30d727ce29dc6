// The extension interfaces on real servers (PostgreSQL, MariaDB, SQLite of the test servers):
// a script of three statements whose second fails, the shipped table dialogs' statements run on
// each kind (on Windows the whole dialog, its form of the layer's controls, saving or failing),
// and the input data of a real table from the one-side compare.
#include <gtest/gtest.h>

#include <filesystem>

#include "assist/cache/tests/FactoryManager.h"
#include "foundation/prefs/PrefsRoot.h"
#include "db/tests/DbTestEnv.h"
#include "extensions/DDLWrapper.h"
#include "extensions/ExtInputData.h"
#include "extensions/ExtIntf.h"
#include "extensions/ExtIntfFS.h"
#include "extensions/ExtManager.h"
#include "extensions/tests/ExtTestSupport.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "script/ScriptXml.h"
#include "script/tests/ScriptTestSupport.h"
#ifdef _WIN32
#include "extensions/win/ExtPlatform.h"
#include "ui/vcl/win/StdCtrls.h"
#endif

namespace qv {
namespace {

// Assertion messages are streamed as narrow text, so wide strings are turned into UTF-8 before
// they are printed.
std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// A target whose completion manager is a connected factory manager.
class TDbTarget : public test::TFakeTarget {
public:
    // Points into the fixture's factory manager and is not owned; DbConnect gives false while it
    // is null.
    TAssistManager* am = nullptr;
    TAssistManager* AssistMng() override { return am; }
    // Agrees with the batch delimiter the fixture clears in the preferences, so the scripts here
    // are parted by their semicolons.
    std::wstring BatchDelim() override { return L""; }
    // Opens nothing: it reports whether the completion manager already has its connection.
    bool DbConnect() override { return am && am->dbm; }
};

// One parameter of the suite. The name is used twice: as the suffix of the test's name, where
// gtest wants letters, digits or underscores, and as the folder of the kind's shipped dialogs, so
// it must match that folder under data/extensions.
struct TServer {
    const char* name;
    TDbType db;
    // A function rather than a ready value, so nothing is looked up or created until a test asks
    // for the connection.
    std::function<TDbConnInfo()> conn;
    // Empty where the tables are named without a qualifier; Table() and the scripts' first
    // argument depend on that.
    std::wstring schema; // where the tests make their tables
    // Run in this order before each test. The drops come first, so tables left by an earlier test
    // or an aborted run do no harm.
    std::vector<std::wstring> setup;
};

// The database file outlives the test; a clean start comes from the setup's DROP statements and
// not from a new file.
TDbConnInfo SqliteConn() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_ext_sqlite";
    std::filesystem::create_directories(dir);
#ifdef _WIN32
    const std::string file = "/tmp/qv_ext_sqlite_wine.db";
#else
    const std::string file = (dir / "ext.db").string();
#endif
    TDbConnInfo c;
    c.dbType = dbSqlite;
    c.dcType = dcOdbc;
    c.driver = L"SQLite3";
    c.dbName = DecodeUtf8(file);
    return c;
}

// PostgreSQL gets a schema of its own, whose CASCADE drop also takes qv_ext_t2; the other two have
// no such schema and drop both tables by name. The ids 1 and 2 make COUNT(*) and MAX(id) both 2,
// which the script test relies on.
std::vector<TServer> Servers() {
    return {
        {"PostgreSQL",
         dbPostgre,
         PgConnInfo,
         L"qv_ext",
         {L"DROP SCHEMA IF EXISTS qv_ext CASCADE", L"CREATE SCHEMA qv_ext",
          L"CREATE TABLE qv_ext.orders (id int PRIMARY KEY, note varchar(20))",
          L"CREATE INDEX orders_note ON qv_ext.orders (note)", L"INSERT INTO qv_ext.orders VALUES (1, 'a'), (2, 'b')"}},
        {"MariaDB",
         dbMySql,
         MyConnInfo,
         L"",
         {L"DROP TABLE IF EXISTS qv_ext_t2", L"DROP TABLE IF EXISTS orders",
          L"CREATE TABLE orders (id int PRIMARY KEY, note varchar(20))",
          L"INSERT INTO orders VALUES (1, 'a'), (2, 'b')"}},
        // SQLite's catalogue calls an INTEGER PRIMARY KEY nullable: a NOT NULL column is declared
        {"SQLite",
         dbSqlite,
         SqliteConn,
         L"",
         {L"DROP TABLE IF EXISTS qv_ext_t2", L"DROP TABLE IF EXISTS orders",
          L"CREATE TABLE orders (id INTEGER PRIMARY KEY, note VARCHAR(20) NOT NULL)",
          L"INSERT INTO orders VALUES (1, 'a')", L"INSERT INTO orders VALUES (2, 'b')"}},
    };
}

// Runs each test once per server. Members go in reverse order of declaration, so the fixture lets
// go of target before fm, whose manager target->am points to.
class ExtDb : public ::testing::TestWithParam<TServer> {
protected:
    TPrefsRoot root{DecodeUtf8(QV_FACTORY_FILE)}; // the shipped options: the compare rules
    TFactoryManager fm;
    std::shared_ptr<TDbTarget> target = std::make_shared<TDbTarget>();

    // A failed ASSERT here ends the set-up and gtest then skips the test's body, so a test can
    // count on loaded options, a live connection and freshly filled tables.
    void SetUp() override {
        const TServer& s = GetParam();
        fm.pref.batchDelim.clear();
        ASSERT_TRUE(root.Load());
        ASSERT_TRUE(fm.Connect(s.db, s.conn()));
        fm.pref.root = &root;
        ASSERT_TRUE(Executed(*fm.am, s.setup));
        target->am = fm.am.get();
    }
    // Gives "qv_ext.orders" on PostgreSQL and plain "orders" where the schema is empty.
    std::wstring Table(const std::wstring& name) const {
        return GetParam().schema.empty() ? name : GetParam().schema + L"." + name;
    }
};

TEST_P(ExtDb, AScriptOfThreeStatementsRunsOnAfterAFailureAndKeepsBothResults) {
    TIntf<IqvConnection> c(new ExtIntf::TSQLConnection(target));
    const std::wstring sql = L"SELECT COUNT(*) AS n FROM " + Table(L"orders") + L";\nSELECT * FROM qv_ext_missing;\n" +
                             L"SELECT MAX(id) AS m FROM " + Table(L"orders") + L";\n";
    // One failed statement makes the whole call false, although the statements around it ran.
    EXPECT_FALSE(c->Execute(fs::ToU(sql).c_str()));
    // The failed statement leaves no empty slot: the third statement's result has index 1, not 2.
    ASSERT_EQ(c->GetDataTableCount(), 2) << "the first and the third statement's results";
    const std::wstring err = fs::FromU(std::u16string_view(c->GetLastError()));
    // The wording of the error is the server's own, so the check looks just for the missing
    // table's name.
    EXPECT_NE(err.find(L"qv_ext_missing"), std::wstring::npos) << U8(err);
    TIntf<IqvTable> first, third;
    c->GetDataTable(0, first.out());
    c->GetDataTable(1, third.out());
    TVariant v;
    first->GetCell(0, 0, &v);
    EXPECT_EQ(v.ToInt64(), 2);
    third->GetCell(0, 0, &v);
    EXPECT_EQ(v.ToInt64(), 2);
    TIntf<IqvColumn> col;
    third->GetColumn(0, col.out());
    // Both cells hold 2, so the values cannot show which statement a result came from; the column
    // name m can. It is compared in lower case because servers differ in the case they report.
    EXPECT_EQ(AsciiLowerStr(fs::FromU(std::u16string_view(col->GetName()))), L"m");
    EXPECT_TRUE(c->Execute(fs::ToU(L"SELECT 1").c_str()));
    EXPECT_EQ(c->GetDataTableCount(), 1) << "a new Execute replaces the results";
}

// The statements of the shipped table dialog, made by its own shared unit, run on the server.
TEST_P(ExtDb, TheShippedTableStatementsRunOnTheServer) {
    const TServer& s = GetParam();
    std::wstring shared;
    // The shipped source is put in front of the test's own main block, which can then call
    // CreateTableSql and AddColumnsSql as routines of the same script.
    ASSERT_TRUE(LoadFileText(DecodeUtf8(QV_SOURCE_DIR "/data/extensions/Common/TableSql.pas"), shared));
    InitScriptApi();
    TfsScript host(&fsGlobalUnit());
    // The second argument, the context, is null: this script needs nothing but Connection.
    TIntf<IqvExtenstionInterface> ext(new ExtIntf::TQuorvane(target, nullptr, nullptr));
    AddScriptGlobals(host, nullptr, ext.get());
    // The empty line between the two columns is deliberate: the composer must skip it, or the
    // server would refuse the statement. The output begins with the two results of Execute, then
    // the last error, then the ALTER text.
    test::TScriptRun r = test::RunScript(
        shared +
            L"\r\nvar cols: TStringList; create, alter: string;\r\n"
            L"begin\r\n"
            L"  cols := TStringList.Create;\r\n"
            L"  cols.Add('id integer NOT NULL');\r\n"
            L"  cols.Add('');\r\n"
            L"  cols.Add('label varchar(30)');\r\n"
            L"  create := CreateTableSql('" +
            s.schema +
            L"', 'qv_ext_t2', cols, Connection.DBType);\r\n"
            L"  cols.Clear; cols.Add('extra int'); cols.Add('more varchar(5)');\r\n"
            L"  alter := AddColumnsSql('" +
            s.schema +
            L"', 'qv_ext_t2', cols, Connection.DBType);\r\n"
            L"  WriteLn(Connection.Execute(create), ' ', Connection.Execute(alter), ' ', Connection.LastError);\r\n"
            L"  WriteLn(alter);\r\n"
            L"  cols.Free;\r\n"
            L"end.",
        false, &host);
    ASSERT_TRUE(r.compiled) << U8(r.compileError) << " " << U8(r.compilePos);
    EXPECT_EQ(r.error, L"");
    // Compared by its beginning only, because the last error and the ALTER text follow the two
    // results.
    EXPECT_TRUE(r.out.starts_with(L"TRUE TRUE ")) << U8(r.out);
    // The insert names id and label from the CREATE and extra and more from the ALTER, so it
    // succeeds only if both statements really took effect.
    EXPECT_TRUE(Executed(*fm.am, std::vector<std::wstring>{L"INSERT INTO " + Table(L"qv_ext_t2") +
                                                           L" (id, label, extra, more) VALUES (1, 'x', 2, 'y')"}));
}

// Describes the table through a command context and checks the XML that BuildInputData makes of
// it: the root's properties, then the names and attributes found in the saved text.
TEST_P(ExtDb, TheInputDataOfARealTableIsItsCompareTree) {
    const TServer& s = GetParam();
    // MariaDB is addressed by its database name and has no schema here; PostgreSQL gives its
    // schema, and SQLite leaves both empty.
    TIntf<IqvContextInfo> ctx(ExtIntf::TCommandContext::CreateNew(s.db == dbMySql ? s.conn().dbName : L"", s.schema,
                                                                  L"orders", L"", int(otTable), 0));
    std::unique_ptr<TfsXMLDocument> doc = BuildInputData(*target, *ctx.get());
    // The rules decide whether a document is made at all, so the expected result is taken from the
    // loaded options and not from a list of kinds.
    if (!root.FindSchCmp(s.db, L"")) {
        EXPECT_EQ(doc, nullptr) << "no compare rules for the kind: no input data";
        return;
    }
    ASSERT_NE(doc, nullptr);
    // From here on root is the XML root and hides the fixture's options of the same name.
    TfsXMLItem* root = doc->Root();
    EXPECT_TRUE(EqualText(root->Prop(L"name"), L"orders")) << U8(root->Prop(L"name"));
    EXPECT_EQ(root->Prop(L"type"), L"Table");
    EXPECT_EQ(root->Prop(L"dbtype"), DbTypeName(int(s.db)));
    EXPECT_NE(root->Prop(L"srvver"), L"");
    const std::wstring xml = doc->SaveToString();
    EXPECT_NE(xml.find(L"name=\"id\""), std::wstring::npos) << U8(xml);
    EXPECT_NE(xml.find(L"name=\"note\""), std::wstring::npos);
    EXPECT_NE(xml.find(L"name=\"Columns\" type=\"Folder\""), std::wstring::npos) << U8(xml);
    // On PostgreSQL and MariaDB the primary key makes id NOT NULL; on SQLite the note column
    // provides it.
    EXPECT_NE(xml.find(L"name=\"Nullable\" type=\"Attribute\" value=\"NOT NULL\""), std::wstring::npos) << U8(xml);

    // a sub-name no folder of the table holds gives no document; neither does a missing table
    TIntf<IqvContextInfo> sub(ExtIntf::TCommandContext::CreateNew(s.db == dbMySql ? s.conn().dbName : L"", s.schema,
                                                                  L"orders", L"qv_no_such_part", int(otTable), 0));
    EXPECT_EQ(BuildInputData(*target, *sub.get()), nullptr);
    TIntf<IqvContextInfo> none(ExtIntf::TCommandContext::CreateNew(s.db == dbMySql ? s.conn().dbName : L"", s.schema,
                                                                   L"qv_no_such_table", L"", int(otTable), 0));
    EXPECT_EQ(BuildInputData(*target, *none.get()), nullptr);
}

#ifdef _WIN32
// The shipped table dialog of the kind, as "Properties..." of a table runs it: a column the server
// refuses fails the Save with the server's reason and Cancel then gives 2; a new column saves (1)
// and is on the server.
TEST_P(ExtDb, TheShippedTableDialogSavesOnTheServerOrSaysWhyNot) {
    const TServer& s = GetParam();
    InstallExtensionsWin();
    InitScriptApi();
    test::TTempFolder tmp;
    const std::filesystem::path exts(tmp.Path(L"extensions"));
    // The copy must be recursive: the units lie in a folder per kind and in Common.
    std::filesystem::copy(std::filesystem::path(DecodeUtf8(QV_SOURCE_DIR "/data/extensions")), exts,
                          std::filesystem::copy_options::recursive);
    // Puts the global hook and folder back on every way out, including the early return of a
    // failed ASSERT. It is declared after tmp and before mgr, so the manager goes first and the
    // folder last.
    struct TRestore {
        decltype(ExtManagerUi().runDdlWrapper) wrapper = ExtManagerUi().runDdlWrapper;
        ~TRestore() {
            ExtManagerUi().runDdlWrapper = wrapper;
            ExtensionsDir().clear();
        }
    } restore;
    ExtensionsDir() = exts.wstring();
    TExtensionManager mgr;
    mgr.DataDir = tmp.Dir();
    mgr.LoadExtensions();
    // make_preferred gives the path the platform's separators, as the lookup goes by the unit's
    // file name.
    TUnitInfo* unit = mgr.FindUnit((exts / s.name / "Table.pas").make_preferred().wstring());
    ASSERT_NE(unit, nullptr);

    // The order matters: the refused column comes first and leaves the table as it was, since
    // orders already has an id; the second try then adds a column.
    struct TTry {
        const wchar_t* columns;
        const wchar_t* type; // as the composed statement has it
        TDDLWrapperModel::TSaveResult save;
        int result;
    } tries[] = {{L"id integer", L"integer", TDDLWrapperModel::srFailed, 2},
                 {L"qv_added varchar(10)", L"varchar(10)", TDDLWrapperModel::srSaved, 1}};
    for (const TTry& t : tries) {
        SCOPED_TRACE(U8(t.columns));
        std::wstring message, sql;
        // Set anew in each round because it refers to that round's message, sql and t.
        ExtManagerUi().runDdlWrapper = [&](IRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf,
                                           bool allowCreate) {
            std::unique_ptr<TComponent> owned(&form->Component()); // the wrapper takes the form over
            auto* columns = dynamic_cast<TMemo*>(owned->FindComponent(L"memColumns"));
            auto* name = dynamic_cast<TEdit*>(owned->FindComponent(L"edName"));
            EXPECT_TRUE(columns && name);
            // An ASSERT cannot be used in a function that returns a value. The 0 given here
            // matches neither expected result, so the check after the run fails too.
            if (!columns || !name) return 0;
            EXPECT_EQ(name->GetText(), L"orders") << "the table's own name";
            columns->Lines()->SetText(t.columns);
            TDDLWrapperModel m(sqlFunc, intf, allowCreate);
            sql = m.RefreshSql();
            EXPECT_EQ(m.Save(message), t.save);
            // False stands for Cancel, which gives 2 because a save was tried and failed.
            return m.Result(t.save == TDDLWrapperModel::srSaved);
        };
        TIntf<IqvContextInfo> ctx(ExtIntf::TCommandContext::CreateNew(s.db == dbMySql ? s.conn().dbName : L"", s.schema,
                                                                      L"orders", L"", int(otTable), 0));
        TIntf<IqvExtenstionInterface> ext(new ExtIntf::TQuorvane(target, ctx.get(), nullptr));
        EXPECT_EQ(mgr.RunUnit(ext.get(), unit, true), t.result);
        EXPECT_NE(sql.find(t.type), std::wstring::npos) << U8(sql);
        if (t.save == TDDLWrapperModel::srFailed) {
            EXPECT_TRUE(message.starts_with(kNotSavedText)) << U8(message);
            // Strictly longer than the fixed text, so a message without the server's reason does
            // not pass.
            EXPECT_GT(message.size(), std::wstring_view(kNotSavedText).size()) << "the server's reason follows";
        }
    }
    EXPECT_TRUE(Executed(*fm.am, std::vector<std::wstring>{L"SELECT qv_added FROM " + Table(L"orders")}));
}
#endif

// The kind's name ends the test's name, as in a suffix "/MariaDB", so one server can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Servers, ExtDb, ::testing::ValuesIn(Servers()),
                         [](const ::testing::TestParamInfo<TServer>& i) { return std::string(i.param.name); });

} // namespace
} // namespace qv
