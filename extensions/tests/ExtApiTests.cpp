// The script API over the extension interfaces: the wrappers' caches of tables and columns,
// the connection's parser, the globals of a run, unit names and files, and the run object's
// editor hand-over (its document name and a connection text without secrets); the SQLite
// expansion and the root of an input-data document.
#include <gtest/gtest.h>

#include "compare/schema/SchCmpUnit.h"
#include "extensions/ExtInputData.h"
#include "extensions/ExtIntf.h"
#include "extensions/ExtIntfFS.h"
#include "extensions/ScriptReg.h"
#include "extensions/tests/ExtTestSupport.h"
#include "foundation/MySysUtils.h"
#include "script/ScriptObjects.h"
#include "script/ScriptXml.h"
#include "script/tests/ScriptTestSupport.h"
#include "ui/dfm/tests/TestClasses.h"

namespace qv {
namespace {

using test::RunScript;
using test::TFakeExt;
using test::TScriptRun;

std::string U8(const std::wstring& w) { return fs::ToUtf8(fs::ToU(w)); }

// A script run with the globals of an extension run over ext (none when null) and form.
TScriptRun RunWith(const std::wstring& source, IqvExtenstionInterface* ext, TComponent* form = nullptr) {
    // The script API is set up before the host is chained to the global unit. The form and
    // interface globals go into the host, which dies with this call, so one run's globals do not
    // reach the next.
    InitScriptApi();
    TfsScript host(&fsGlobalUnit());
    AddScriptGlobals(host, form, ext);
    return RunScript(source, false, &host);
}

// Wrapper identity is what is checked: the same index gives the same object until an Execute,
// after which index 3 gives a new one. The old wrapper a stays usable and still shows the result
// of the first Execute.
TEST(ScriptApi, TablesAndColumnsAreKeptPerIndexUntilTheNextExecute) {
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    auto* fake = static_cast<TFakeExt*>(ext.get());
    // Four tables make index 3 the last valid one, and DataTableCount prints this number.
    fake->conn->tableCount = 4;
    TScriptRun r = RunWith(
        L"var a, b, c: TDataTable;\r\n"
        L"begin\r\n"
        L"  Connection.Execute('select 1');\r\n"
        L"  a := Connection.DataTables[3]; b := Connection.DataTables[1];\r\n"
        L"  WriteLn(a = Connection.DataTables[3], ' ', b <> a, ' ', a.Cells[1, 0], ' ', b.Cells[0, 0]);\r\n"
        L"  WriteLn(a.Columns[1] = a.Columns[1], ' ', a.Columns[1].Name, ' ', a.Columns[0].DataType, ' ',"
        L" a.ColCount, ' ', a.RowCount, ' ', Connection.DataTableCount);\r\n"
        L"  Connection.Execute('select 2');\r\n"
        L"  c := Connection.DataTables[3];\r\n"
        L"  WriteLn(c <> a, ' ', c.Cells[0, 0], ' ', a.Cells[0, 0]);\r\n"
        L"  try WriteLn(a.Columns[2].Name); except on E: Exception do WriteLn(E.ClassName, ': ', E.Message); end;\r\n"
        L"  try c := Connection.DataTables[-1]; except on E: Exception do WriteLn(E.ClassName); end;\r\n"
        L"end.",
        ext.get());
    // A script that did not compile has no output worth comparing, so the test stops here and
    // prints the compile error.
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    // Cell [0, 0] tells the two executes apart: after the second, c prints 2 while a still prints
    // 1. The fake table has two columns, so Columns[2] is one past the end and raises EListError
    // with the index in its text, while DataTables[-1] raises a different class,
    // EArgumentOutOfRangeException.
    EXPECT_EQ(r.out,
              L"TRUE TRUE t3 1\n"
              L"TRUE name varchar 2 1 4\n"
              L"TRUE 2 1\n"
              L"EListError: List index out of bounds (2)\n"
              L"EArgumentOutOfRangeException\n");
}

// A connection has one live parser at a time: the second ParseSQL ends the first, so the script's
// old reference must raise an exception when used and not read a freed object.
TEST(ScriptApi, TheParserOfTheConnectionAndItsDefaults) {
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    auto* fake = static_cast<TFakeExt*>(ext.get());
    // Square brackets quote a name in SQL Server, so [a b] is expected as one token.
    fake->conn->dbType = dbSqlServer;
    TScriptRun r = RunWith(
        L"var p, old: TSQLParser;\r\n"
        L"begin\r\n"
        L"  p := Connection.ParseSQL('select [a b] /* c */ from t');\r\n"
        L"  WriteLn(p.GetToken, '|', p.GetToken, '|', p.GetToken, '|', p.Position, '|', p.GetFragment);\r\n"
        L"  p.Position := 0;\r\n"
        L"  old := p; p := Connection.ParseSQL('create view v as select 1', False);\r\n"
        L"  WriteLn(p.GetViewBody, '|', Connection.MakeAlterDDL('create table x'));\r\n"
        L"  try old.GetToken; except on E: Exception do WriteLn('old parser: ', E.ClassName); end;\r\n"
        L"  Quorvane.EditSQL('select 1');\r\n"
        L"end.",
        ext.get());
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    // The comment between the tokens is skipped. Position is 25 after the third token because
    // "from" covers characters 22 to 25 of the text, and GetFragment still gives the whole text,
    // not the rest of it. MakeAlterDDL returns this create table statement unchanged.
    EXPECT_EQ(r.out,
              L"select|[a b]|from|25|select [a b] /* c */ from t\n"
              L"select 1|create table x\n"
              L"old parser: EInvalidPointer\n");
    EXPECT_EQ(fake->edited, std::vector<std::wstring>{L"select 1"});
}

TEST(ScriptApi, TheGlobalsOfARunWithAndWithoutAnInterface) {
    // The form owns the two controls created on it, so they are never deleted here and must not
    // outlive it.
    TComponent form(nullptr);
    form.SetName(L"fmMain");
    (new TTestButton(&form))->SetName(L"Button1");
    (new TTestControl(&form))->SetName(L"Memo1");
    // RunWith makes this call too, but too late for the class registration on the next line, which
    // needs the global unit ready. The call is therefore made twice in this test and has to bear
    // repeating.
    InitScriptApi();
    AddClassByTypeInfo(fsGlobalUnit(), TTestButton::StaticClass());
    TIntf<IqvExtenstionInterface> ext(new TFakeExt);
    TScriptRun r = RunWith(
        L"begin WriteLn(fmMain.Name, ' ', Self.Name, ' ', Button1.Name, ' ', Memo1.Name, ' ', Context.ObjType = otNone,"
        L" ' ', Quorvane.Context = Context); end.",
        ext.get(), &form);
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    // The form is reachable by its own name and as Self, and its components by theirs. The last
    // TRUE shows that Quorvane.Context and the global Context are the same object.
    EXPECT_EQ(r.out, L"fmMain fmMain Button1 Memo1 TRUE TRUE\n");
    // Without an interface the names are not declared at all, so a script that uses them fails
    // when it is compiled, not when it runs. The form alone does not bring them in.
    r = RunWith(L"begin WriteLn(Quorvane.Name); end.", nullptr, &form);
    EXPECT_FALSE(r.compiled) << "no interface: no Quorvane";
    r = RunWith(L"begin Connection.Execute(''); end.", nullptr);
    EXPECT_FALSE(r.compiled);
}

TEST(ScriptApi, InputDataIsAskedForOnceAndReloadingKeepsTheOldDocumentAlive) {
    // Each call makes a new document and passes it out through the pointer. The count of calls is
    // written to property n of its root, so the script can see which request a document came from.
    struct TDocs : TFakeExt {
        int asked = 0;
        void QV_INTF_CALL GetInputData(TObject** out) override {
            auto* d = new TfsXMLDocument;
            d->Root()->SetProp(L"n", std::to_wstring(++asked));
            *out = d;
        }
    };
    TIntf<IqvExtenstionInterface> ext(new TDocs);
    TScriptRun r = RunWith(
        L"var d: TfsXMLDocument;\r\n"
        L"begin\r\n"
        L"  d := Quorvane.InputData; WriteLn(d.Root.Prop['n'], ' ', Quorvane.InputData.Root.Prop['n']);\r\n"
        L"  Quorvane.ReloadInputData;\r\n"
        L"  WriteLn(Quorvane.InputData.Root.Prop['n'], ' ', d.Root.Prop['n']);\r\n"
        L"end.",
        ext.get());
    ASSERT_TRUE(r.compiled) << U8(r.compileError);
    EXPECT_EQ(r.error, L"");
    // In "1 1" the second read of InputData did not ask again. After the reload the property gives
    // document 2, while d, taken before it, still reads 1 from the first document.
    EXPECT_EQ(r.out, L"1 1\n2 1\n");
}

TEST(UnitFiles, NamesAndFilesOfTheExtensionsFolder) {
    // ExtensionsDir returns a reference to a setting shared by the whole process, so the old value
    // is kept here and put back at the end. The checks between are EXPECT, not ASSERT, because an
    // early return would leave the changed folder to later tests.
    const std::wstring dir = ExtensionsDir();
    const wchar_t sep = std::filesystem::path::preferred_separator;
    ExtensionsDir() = std::filesystem::path(L"/opt/qv/extensions").make_preferred().wstring();
    const std::wstring root = ExtensionsDir() + sep;
    EXPECT_EQ(GetUnitFileName(L"Util"), root + L"Util.pas");
    // The extension is recognised in any case and kept as written; ".pas" is added only where it
    // is absent.
    EXPECT_EQ(GetUnitFileName(L"Util.PAS"), root + L"Util.PAS");
    // Either slash in a script's path becomes the separator of the platform, so one script works
    // on both kinds of system.
    EXPECT_EQ(GetUnitFileName(L"sub\\Util"), root + L"sub" + sep + L"Util.pas");
    EXPECT_EQ(GetExtFileName(L"res/t.xml"), root + L"res" + sep + L"t.xml");
    EXPECT_EQ(GetUnitNameOfFile(root + L"Util.pas"), L"Util");
    EXPECT_EQ(GetUnitNameOfFile(root + L"sub" + sep + L"Util.pas"), L"sub" + std::wstring(1, sep) + L"Util");
    // A path outside the extensions folder is not made relative; it is only cut at the dot, here
    // the one in the folder name.
    EXPECT_EQ(GetUnitNameOfFile(L"/elsewhere/x.y/Tool"), L"/elsewhere/x");
    ExtensionsDir() = dir;
}

// ---- the run object's hand-over to the editor

TEST(RunObject, EditSqlNamesTheDocumentAndPassesNoSecret) {
    auto shared = std::make_shared<test::TFakeTarget>();
    test::TFakeTarget& target = *shared;
    // The text holds a secret under each of two spellings of the key, with harmless parts between
    // and after them.
    target.connInfo = L"DSN=demo;UID=me;PWD=s3cret;Password=other;Server=h";
    TIntf<IqvContextInfo> ctx(ExtIntf::TCommandContext::CreateNew(L"db1", L"sales", L"Orders", L"", 6, 0));
    TIntf<IqvExtenstionInterface> q(new ExtIntf::TQuorvane(shared, ctx.get(), nullptr));
    q->EditSQL(u"select 1", u"");
    q->EditSQL(u"select 2", u"named.sql");
    // The entries are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(target.opened.size(), 2u);
    const auto& a = target.opened[0];
    EXPECT_EQ(a.text, L"select 1");
    // With no name given, the document is named after the object of the context, Orders; the
    // second call shows that a given name is used as it is.
    EXPECT_TRUE(a.docName.starts_with(L"Orders") && a.docName.ends_with(L".sql")) << U8(a.docName);
    EXPECT_GT(a.docName.size(), std::wstring(L"Orders.sql").size()) << "stamped with the date and time";
    EXPECT_EQ(a.dbName, L"db1");
    EXPECT_EQ(a.connInfo.find(L"s3cret"), std::wstring::npos);
    EXPECT_EQ(a.connInfo.find(L"other"), std::wstring::npos);
    // The user name must survive, which shows that only the secret parts are removed and not the
    // whole text.
    EXPECT_NE(a.connInfo.find(L"UID=me"), std::wstring::npos);
    EXPECT_EQ(target.opened[1].docName, L"named.sql");
    // A context without an object name still needs a document name, and falls back to "ddl".
    EXPECT_TRUE(ExtIntf::EditSqlDocName(L"").starts_with(L"ddl"));
    EXPECT_EQ(q->EditObject(u"a.b.c.d.e", u"table", false), -1) << "no assistant: no dialog can be known";
}

TEST(RunObject, LoggedSqlHidesItsLiterals) {
    // The doubled quote in 'p''w' does not end the literal, so it gives one '...' and not two.
    // Quoted text behind a comment mark is hidden as well.
    EXPECT_EQ(ExtIntf::RedactSqlLiterals(L"alter user x identified by 'p''w' -- 'c'"),
              L"alter user x identified by '...' -- '...'");
    EXPECT_EQ(ExtIntf::RedactSqlLiterals(L"select 1"), L"select 1");
    // A literal that is never closed is hidden up to the end of the text, and no closing quote is
    // added.
    EXPECT_EQ(ExtIntf::RedactSqlLiterals(L"x 'open"), L"x '...");
}

TEST(RunObject, AColumnKeepsItsTableAlive) {
    auto* t = new test::TFakeTable;
    t->cols = {u"id", u"name"};
    TIntf<IqvTable> table(t);
    TIntf<IqvColumn> col;
    table->GetColumn(1, col.out());
    TIntf<IqvColumn> again;
    table->GetColumn(1, again.out());
    // At this level each request makes a new column object; keeping one per index is the work of
    // the script wrappers.
    EXPECT_NE(col.get(), again.get());
    // This drops the test's reference to the table. The name is read from the table's data
    // afterwards, so a column that held no reference of its own would read freed memory.
    table = TIntf<IqvTable>();
    EXPECT_EQ(fs::FromU(std::u16string_view(col->GetName())), L"name");
}

// ---- input data

struct TTree {
    std::unique_ptr<TSchCmpItem> root = std::make_unique<TSchCmpItem>(nullptr);
    // The new item belongs to the tree, and the returned pointer is good only while the tree
    // lives. A folder name puts the item under a Folder item of that name; an empty one makes it a
    // direct child of parent.
    TSchCmpItem* Add(TSchCmpItem& parent, const std::wstring& type, const std::wstring& name, const std::wstring& value,
                     const std::wstring& folder) {
        auto it = std::make_unique<TSchCmpItem>(nullptr);
        it->objType = type;
        it->objName = name;
        it->value[0] = value;
        return parent.Add(std::move(it), -1, folder);
    }
};

// Writes one line per item, indented two spaces per level, with " = value" only for a value that
// is not empty. "Attribute Order" alone therefore means an attribute with an empty value.
std::wstring Shape(const TSchCmpItem& it, int depth = 0) {
    std::wstring s = std::wstring(std::size_t(depth) * 2, L' ') + it.objType + L" " + it.objName;
    if (!it.value[0].empty()) s += L" = " + it.value[0];
    s += L"\n";
    for (const auto& c : it.items) s += Shape(*c, depth + 1);
    return s;
}

TEST(InputData, SqliteKeysIndexesAndDefaultsBecomeChildItems) {
    TTree t;
    t.root->objType = L"Table";
    t.root->objName = L"t";
    // The list is cut at the commas and a last word DESC or ASC, in any case, becomes the Order in
    // capitals. In "xdesc" it is not a word of its own, so it stays part of the name, and the
    // blanks before "code" are kept.
    t.Add(*t.root, L"Primary Key", L"pk", L"id DESC,name,  code asc,xdesc", L"Primary Keys");
    TSchCmpItem* fk = t.Add(*t.root, L"Foreign Key", L"fk", L"a,b", L"Foreign Keys");
    // References are matched to the key's columns by position: a gets t1.x and b gets "t 1".y,
    // each split into table and column with the quotes kept. The Ref attribute itself is gone from
    // the result.
    t.Add(*fk, L"Attribute", L"Ref", L"t1.x,\"t 1\".y", L"");
    t.Add(*t.root, L"Default", L"d1", L"", L"Defaults");
    // The type is matched without regard to case. The value 42 moves from the item into a Column
    // attribute, while d1, which has no value, gets no child.
    t.Add(*t.root, L"default", L"d2", L"42", L"Defaults");
    ExpandSqliteItems(*t.root);
    EXPECT_EQ(Shape(*t.root),
              L"Table t\n"
              L"  Folder Primary Keys\n"
              L"    Primary Key pk\n"
              L"      Folder Columns\n"
              L"        Column id\n"
              L"          Attribute Order = DESC\n"
              L"        Column name\n"
              L"          Attribute Order\n"
              L"        Column   code\n"
              L"          Attribute Order = ASC\n"
              L"        Column xdesc\n"
              L"          Attribute Order\n"
              L"  Folder Foreign Keys\n"
              L"    Foreign Key fk\n"
              L"      Folder Columns\n"
              L"        Column a\n"
              L"          Attribute RefColumn = x\n"
              L"          Attribute RefTable = t1\n"
              L"        Column b\n"
              L"          Attribute RefColumn = y\n"
              L"          Attribute RefTable = \"t 1\"\n"
              L"  Folder Defaults\n"
              L"    Default d1\n"
              L"    default d2\n"
              L"      Attribute Column = 42\n");
}

TEST(InputData, TheDocumentHasTheTreeAndTheServerOnItsRoot) {
    TTree t;
    t.root->objType = L"Schema";
    t.root->objName = L"hr";
    t.root->DDLLoaded = 1;
    t.root->DDL[0] = L"create schema hr";
    t.Add(*t.root, L"Attribute", L"Owner", L"sys", L"");
    TSchCmpItem* tables = t.Add(*t.root, L"Table", L"emp", L"", L"Tables");
    t.Add(*tables, L"Comment", L"c", L"staff", L"Comments");
    t.Add(*t.root, L"Permission", L"p", L"select", L"Permissions");
    // The version has the major number in the high 16 bits and the minor in the low ones, so this
    // is 12.2. A minor of 0 is left out (13 shifted by 16 gives "13"), and 0 as a whole gives an
    // empty text.
    auto doc = InputDataOf(*t.root, dbOracle, (12u << 16) + 2, false);
    TfsXMLItem* root = doc->Root();
    EXPECT_EQ(root->Prop(L"dbtype"), L"Oracle");
    EXPECT_EQ(root->Prop(L"srvver"), L"12.2");
    EXPECT_EQ(root->Prop(L"ddl"), L"create schema hr");
    // The three children are the Owner attribute, which has no folder, and the folders Tables and
    // Permissions.
    EXPECT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Item(1)->Prop(L"type"), L"Folder");
    EXPECT_FALSE(root->Item(1)->PropExists(L"ddl"));
    EXPECT_EQ(InputDataOf(*t.root, dbPostgre, 13u << 16, false)->Root()->Prop(L"srvver"), L"13");

    // a container's document keeps what describes the container, at every depth
    auto own = InputDataOf(*t.root, dbPostgre, 0, true);
    EXPECT_EQ(own->Root()->Prop(L"srvver"), L"");
    // With the last argument true the Tables folder is left out, as it holds objects inside the
    // schema and does not describe it, so Permissions moves up to index 1.
    ASSERT_EQ(own->Root()->Count(), 2);
    EXPECT_EQ(own->Root()->Item(0)->Prop(L"name"), L"Owner");
    EXPECT_EQ(own->Root()->Item(1)->Prop(L"name"), L"Permissions");
}

} // namespace
} // namespace qv
