// The import's reading of documents (paths, arrays, values, keys, dropped rows), what bad files
// and failing exports leave behind, and the command language's jobs on a real SQLite file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>

#include "datatools/tests/DgServers.h"
#include "foundation/MyFileIO.h"
#include "impexp/ImpExpJobs.h"
#include "impexp/ImpExpTables.h"
#include "impexp/XmlExport.h"
#include "impexp/XmlImport.h"

namespace qv {

namespace {

std::wstring TempName(const std::string& name) { return DecodeUtf8(testing::TempDir() + name); }

// A project table at path with text columns (name, path), the first one "P" when keyed.
TdgTable& PathTable(TdgProject& p, const std::wstring& path, std::vector<std::pair<std::wstring, std::wstring>> cols,
                    bool keyed = false) {
    TdgTable& t = *p.AddTable();
    t.name = path;
    t.objPath = path.substr(path.rfind(L'/') + 1);
    for (auto& [n, cp] : cols) {
        TdgColumn& c = *t.AddColumn();
        c.name = n;
        c.lookupCol = cp;
        c.SetType(L"varchar(40)", dbSqlite);
        c.genType = gtData;
    }
    if (keyed) t.Items(0)->keys = L'P';
    return t;
}

std::vector<std::wstring> Column(const TdgTable& t, int k) {
    std::vector<std::wstring> out;
    for (auto& r : t.Data) out.push_back(r[size_t(k)].IsEmpty() ? L"<null>" : r[size_t(k)].ToText());
    return out;
}

using Strings = std::vector<std::wstring>;

} // namespace

TEST(XmlImport, PathsPickRowsAttributesAndTexts) {
    TdgProject p;
    TdgTable& t = PathTable(p, L"root/db/s/T", {{L"a", L"a"}, {L"b", L"b"}, {L"v", L"c/<value>"}, {L"x", L"x/y"}});
    const std::string xml = R"(<?xml version="1.0"?>
<root><db><s>
  <T a="attr" b="battr"><b>child wins</b><c>text of c</c><x><y>deep</y></x></T>
  <TX a="not a row of T"/>
  <T a=""><b/></T>
  <T/>
</s></db></root>)";
    ImportDataNodes(nullptr, p, xml, false, nullptr, false, nullptr);
    EXPECT_EQ(Column(t, 0), (Strings{L"attr", L"", L"<null>"}));
    EXPECT_EQ(Column(t, 1), (Strings{L"child wins", L"", L"<null>"})) << "attributes first, then children";
    EXPECT_EQ(Column(t, 2), (Strings{L"text of c", L"<null>", L"<null>"}));
    EXPECT_EQ(Column(t, 3), (Strings{L"deep", L"<null>", L"<null>"}));
    EXPECT_EQ(t.rowCount, 3);
}

TEST(XmlImport, JsonArraysOfObjectsAreRows) {
    struct Case {
        const char* json;
        const wchar_t* path;
        Strings ids, names;
    };
    const Case cases[] = {
        // As json_agg writes a query's rows: a bare array of objects.
        {R"([{"id":1,"name":"a"},{"id":2,"name":null},{"id":3,"name":""}])",
         L"root",
         {L"1", L"2", L"3"},
         {L"a", L"<null>", L""}},
        // An array member, and repeated members of one name, as the export writes rows.
        {R"({"shop":{"order":[{"id":"7","name":"x"},{"id":8.50,"name":true}]}})",
         L"shop/order",
         {L"7", L"8.50"},
         {L"x", L"True"}},
        {R"({"shop":{"order":{"id":"1"},"order":{"id":"2","name":"\u0001\"\/"}}})",
         L"shop/order",
         {L"1", L"2"},
         {L"<null>", L"\x01\"/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TdgProject p;
        TdgTable& t = PathTable(p, c.path, {{L"id", L"id"}, {L"name", L"name"}});
        ImportDataNodes(nullptr, p, c.json, true, nullptr, false, nullptr);
        EXPECT_EQ(Column(t, 0), c.ids);
        EXPECT_EQ(Column(t, 1), c.names);
    }
}

TEST(XmlImport, TypesAreGuessedOnlyWhenAsked) {
    TdgProject p;
    TdgTable& t = PathTable(p, L"r/T", {{L"i", L"i"}, {L"f", L"f"}, {L"d", L"d"}, {L"z", L"z"}, {L"w", L"w"}});
    const std::string xml =
        "<r><T><i>1</i><f>1</f><d>2020-01-31T10:00:00</d><z>00123</z><w>0x41</w></T>"
        "<T><i>22</i><f>2.5</f><d>2020-02-01</d><z>7</z><w>Цена</w></T></r>";
    // Without detection values stay the file's texts, whatever they look like.
    ImportDataNodes(nullptr, p, xml, false, nullptr, false, nullptr);
    EXPECT_EQ(Column(t, 3), (Strings{L"00123", L"7"}));
    EXPECT_EQ(Column(t, 4), (Strings{L"0x41", L"Цена"}));
    EXPECT_EQ(t.Items(4)->bindtype, btStringW) << "a text column takes wide text once a value needs it";
    ImportDataNodes(nullptr, p, xml, false, nullptr, true, nullptr);
    EXPECT_EQ(t.Items(0)->bindtype, btInteger);
    EXPECT_EQ(t.Items(1)->bindtype, btFloat);
    EXPECT_EQ(t.Items(2)->bindtype, btTimestamp);
    EXPECT_EQ(t.Items(3)->bindtype, btString) << "a leading zero keeps a code a text";
    EXPECT_EQ(t.Items(4)->bindtype, btStringW);
    EXPECT_EQ(t.Items(1)->col_Size, 3);
}

TEST(XmlImport, BadFilesAreRefusedAndKeepTheRows) {
    const std::pair<const char*, bool> cases[] = {
        {"<r><T><a>1</a></T>", false},
        {"<r><T></X></r>", false},
        {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><T><a>&e;</a></T></r>", false},
        {"<!DOCTYPE r><r><T><a>1</a></T></r>", false},
        {R"({"r":{"T":{"a":"1"}})", true},
        {R"({"r":{"T":{"a":1,}}})", true},
        {"{\"r\":{\"T\":{\"a\":\"\x01\"}}}", true}, // a raw control character inside a string
    };
    for (auto& [text, json] : cases) {
        SCOPED_TRACE(text);
        TdgProject p;
        TdgTable& t = PathTable(p, L"r/T", {{L"a", L"a"}});
        t.Data.push_back({TVariant(L"kept")});
        try {
            ImportDataNodes(nullptr, p, text, json, nullptr, false, nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(json ? "JSON document is not valid" : "XML document"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(Column(t, 0), (Strings{L"kept"}));
    }
}

TEST(XmlImport, AJsonFileThatIsNotUtf8IsReadInTheAnsiCodePageAndSaysSo) {
    TdgProject p;
    TdgTable& t = PathTable(p, L"r/T", {{L"a", L"a"}});
    std::vector<std::wstring> log;
    const TDgLogProc lp = [&](const std::wstring& m, int) { log.push_back(m); };
    ImportDataNodes(nullptr, p, "{\"r\":{\"T\":{\"a\":\"caf\xE9\"}}}", true, nullptr, false, lp);
    ASSERT_EQ(t.Data.size(), 1u);
    EXPECT_EQ(log, (Strings{L"The JSON file is not UTF-8: it was read in the ANSI code page."}));
}

// Keys on a real SQLite file: "P" values continue after the largest stored key (past 32 bits),
// a detail's "F" column takes its master's, and rows without a NOT NULL value are dropped and
// counted.
TEST(XmlImport, KeysContinueAfterTheStoredOnesAndDroppedRowsAreCounted) {
    auto m = DgConnect(dbSqlite, "qv_impexp_keys.db");
    DgTry(*m, L"DROP TABLE m");
    DgTry(*m, L"DROP TABLE d");
    DgExec(*m, L"CREATE TABLE m (id integer PRIMARY KEY, name text NOT NULL)");
    DgExec(*m, L"CREATE TABLE d (id integer PRIMARY KEY, m_id integer, v text)");
    DgExec(*m, L"INSERT INTO m VALUES (5000000000, 'old')");
    TdgProject p;
    TdgTable& mt = PathTable(p, L"r/m", {{L"id", L"-"}, {L"name", L"name"}}, true);
    mt.Items(1)->not_null = true;
    mt.objPath = L"m";
    TdgTable& dt = PathTable(p, L"r/m/d", {{L"id", L"-"}, {L"m_id", L"-"}, {L"v", L"v"}}, true);
    dt.Items(1)->keys = L'F';
    dt.master = &mt;
    dt.objPath = L"d";
    std::vector<std::wstring> log;
    const TDgLogProc lp = [&](const std::wstring& msg, int) { log.push_back(msg); };
    p.CheckTablesExist(*m, true);
    ImportDataNodes(m.get(), p, "<r><m><name>a</name><d><v>1</v></d><d><v>2</v></d></m><m/><m><name>b</name></m></r>",
                    false, nullptr, false, lp);
    EXPECT_EQ(Column(mt, 0), (Strings{L"5000000001", L"5000000002"}));
    EXPECT_EQ(Column(dt, 1), (Strings{L"5000000001", L"5000000001"}));
    EXPECT_EQ(log, (Strings{L"1 row of r/m left out: a NOT NULL column had no value there."}));
}

// A cancelled export closes what it opened, even inside a nested table; a failed one leaves the
// file it was to replace as it was, with no temporary file beside it.
TEST(XmlExport, CancelledFilesAreWellFormedAndFailedOnesAreNotWritten) {
    auto m = DgConnect(dbSqlite, "qv_impexp_cancel.db");
    DgTry(*m, L"DROP TABLE o");
    DgTry(*m, L"DROP TABLE i");
    DgExec(*m, L"CREATE TABLE o (id integer PRIMARY KEY)");
    DgExec(*m, L"CREATE TABLE i (o_id integer, n integer)");
    DgExec(
        *m,
        L"WITH RECURSIVE k(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM k WHERE x < 50) INSERT INTO o SELECT x FROM k");
    DgExec(*m, L"INSERT INTO i SELECT id, id * 10 FROM o");
    for (const char* ext : {"xml", "json"}) {
        SCOPED_TRACE(ext);
        TdgProject p;
        TdgTable* o = AddDescribedTable(p, *m, L"o");
        TdgTable* i = AddDescribedTable(p, *m, L"i");
        ASSERT_TRUE(o && i);
        o->name = L"x/o";
        i->name = L"x/o/i";
        i->condition = L"o_id = o.id";
        const std::wstring file = TempName(std::string("qv_ie_cancel.") + ext);
        int nested = 0;
        TXmlExportArgs a;
        a.logProc = [&](const std::wstring& msg, int) {
            if (msg.find(L"fetched from table i") != std::wstring::npos && ++nested == 3) p.Process->Cancel();
        };
        ASSERT_EQ(ExportDataToXML(*m, p, file, a), xeCancelled);
        std::string text;
        ASSERT_TRUE(LoadFileBytes(file, text));
        if (std::string(ext) == "xml") {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_string(text.c_str())) << text;
            EXPECT_EQ(std::distance(doc.child("x").children("o").begin(), doc.child("x").children("o").end()), 3);
        } else {
            TdgProject back;
            PathTable(back, L"x/o", {{L"id", L"id"}});
            EXPECT_NO_THROW(ImportDataNodes(nullptr, back, text, true, nullptr, false, nullptr)) << text;
            EXPECT_EQ(back.Items(0)->Data.size(), 3u);
        }

        // A table that cannot be selected, with errors stopping the run: the old file stays.
        ASSERT_TRUE(SaveFileBytes(file, "old"));
        i->objPath = L"no_such_table";
        p.errProcType = 1;
        std::vector<std::wstring> log;
        a.logProc = [&](const std::wstring& msg, int) { log.push_back(msg); };
        EXPECT_EQ(ExportDataToXML(*m, p, file, a), xeFailed);
        ASSERT_TRUE(LoadFileBytes(file, text));
        EXPECT_EQ(text, "old");
        for (auto& e : std::filesystem::directory_iterator(testing::TempDir()))
            EXPECT_NE(e.path().extension(), ".qvtmp") << e.path();
        // An output file that cannot be created says so.
        log.clear();
        EXPECT_EQ(ExportDataToXML(*m, p, TempName("no/such/folder/out.xml"), a), xeFailed);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log[0].find(L"Can't open file "), std::wstring::npos) << EncodeUtf8(log[0]);
    }
}

// A file's header whose type text carries a statement never reaches the server as one: the
// table is not created and the run says why.
TEST(XmlImport, AHeaderTypeCarryingStatementsIsRefused) {
    auto m = DgConnect(dbSqlite, "qv_impexp_ddl.db");
    DgTry(*m, L"DROP TABLE t");
    DgTry(*m, L"CREATE TABLE canary (x integer)");
    const std::string xml =
        "<root dbtype=\"9\"><qv_metadata><table path=\"t\" xmlpath=\"root/t\">"
        "<a key=\"\" type=\"int); DROP TABLE canary; --\" xmlpath=\"a\"/></table></qv_metadata>"
        "<t><a>1</a></t></root>";
    const std::wstring file = TempName("qv_ie_ddl.xml");
    ASSERT_TRUE(SaveFileBytes(file, xml));
    TdgProject p;
    p.createTbls = 2;
    ASSERT_EQ(AddOwnFileTables(p, xml, false, dbSqlite, nullptr), 1);
    std::vector<std::wstring> errors;
    EXPECT_FALSE(ImportDataFile(*m, p, file, [&](const std::wstring& msg, int type) {
        if ((type & 15) == 2) errors.push_back(msg);
    }));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(L"is not a type name"), std::wstring::npos) << EncodeUtf8(errors[0]);
    EXPECT_EQ(DgCount(*m, L"canary"), 0) << "the canary table is still there";
    std::wstring why;
    EXPECT_EQ(AddOwnFileTables(p, "<root><t><a>1</a></t></root>", false, dbSqlite, &why), 0);
    EXPECT_FALSE(why.empty());
}

// Names from outside: columns in Cyrillic keep their letters as element names (apart from each
// other), names with quotes and brackets are quoted with the quote doubled, and the rows come back.
TEST(XmlImport, OutsideNamesAreQuotedAndCyrillicNamesStayApart) {
    auto m = DgConnect(dbPostgre);
    for (const wchar_t* t : {L"DROP TABLE \"we\"\"ird]\"", L"DROP TABLE \"we\"\"ird]2\""}) DgTry(*m, t);
    for (const wchar_t* t : {L"\"we\"\"ird]\"", L"\"we\"\"ird]2\""})
        DgExec(*m,
               std::wstring(L"CREATE TABLE ") + t + L" (\"Цена\" text, \"Дата\" text, \"a\"\"b\" text, \"a b\" text)");
    DgExec(*m, L"INSERT INTO \"we\"\"ird]\" VALUES ('1', '2', '3', '4'), ('', NULL, 'x', 'y')");
    for (const char* ext : {"xml", "json"}) {
        SCOPED_TRACE(ext);
        DgExec(*m, L"DELETE FROM \"we\"\"ird]2\"");
        TdgProject exp, imp;
        TdgTable* s = AddDescribedTable(exp, *m, L"\"we\"\"ird]\"");
        TdgTable* d = AddDescribedTable(imp, *m, L"\"we\"\"ird]2\"");
        ASSERT_TRUE(s && d) << EncodeUtf8(m->lastError);
        EXPECT_EQ(s->Items(0)->lookupCol, L"Цена");
        EXPECT_EQ(s->Items(1)->lookupCol, L"Дата");
        EXPECT_EQ(s->Items(2)->lookupCol, L"a_b");
        EXPECT_EQ(s->Items(3)->lookupCol, L"a_b_2");
        d->name = s->name;
        const std::wstring file = TempName(std::string("qv_ie_names.") + ext);
        ASSERT_EQ(ExportDataToXML(*m, exp, file, {}), xeDone);
        ASSERT_TRUE(ImportDataFile(*m, imp, file, nullptr));
        EXPECT_EQ(
            DgValue(*m, L"SELECT COUNT(*) FROM (SELECT * FROM \"we\"\"ird]\" EXCEPT SELECT * FROM \"we\"\"ird]2\") q"),
            L"0");
        EXPECT_EQ(DgCount(*m, L"\"we\"\"ird]2\""), 2);
    }
}

// The layout of the element stack: tables whose paths share leading components share those
// elements, a root of no shared component is "root", an attribute whose path has a "/" belongs
// to the element on its path, and of two columns for one element's text only the first is its text.
TEST(XmlExport, PathsShapeTheDocument) {
    auto m = DgConnect(dbSqlite, "qv_impexp_layout.db");
    DgTry(*m, L"DROP TABLE a");
    DgExec(*m, L"CREATE TABLE a (x text, y text, z text)");
    DgExec(*m, L"INSERT INTO a VALUES ('1', '2', '3')");
    struct Case {
        std::vector<std::wstring> paths;                 // table paths, each exporting table a
        std::vector<std::pair<std::wstring, bool>> cols; // x, y, z: path and attribute flag
        const char* xml;
    };
    const Case cases[] = {
        {{L"root/db/s/A", L"root/db/s/B"},
         {{L"x", true}, {L"y", false}, {L"z", false}},
         "<root>\r\n\t<db>\r\n\t\t<s>\r\n\t\t\t<A x=\"1\">\r\n\t\t\t\t<y>2</y>\r\n\t\t\t\t<z>3</z>\r\n\t\t\t</A>"
         "\r\n\t\t\t<B "
         "x=\"1\">\r\n\t\t\t\t<y>2</y>\r\n\t\t\t\t<z>3</z>\r\n\t\t\t</B>\r\n\t\t</s>\r\n\t</db>\r\n</root>"},
        {{L"one/A", L"two/B"},
         {{L"x", false}, {L"y", false}, {L"z", false}},
         "<root>\r\n\t<one>\r\n\t\t<A>\r\n\t\t\t<x>1</x>"},
        {{L"d/A"},
         {{L"p/x", true}, {L"p", false}, {L"p/<value>", false}},
         // x is no attribute of A but of p; p's text is y's, and z makes a p of its own.
         "<d>\r\n\t<A>\r\n\t\t<p x=\"1\">2</p>\r\n\t\t<p>3</p>\r\n\t</A>\r\n</d>"},
        {{L"d/A"}, {{L"", false}, {L"y", true}, {L"<value>", false}}, "<d>\r\n\t<A y=\"2\">1</A>\r\n</d>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TdgProject p;
        for (auto& path : c.paths) {
            TdgTable* t = AddDescribedTable(p, *m, L"a");
            ASSERT_TRUE(t);
            t->name = path;
            for (int k = 0; k < 3; ++k) {
                t->Items(k)->lookupCol = c.cols[size_t(k)].first;
                t->Items(k)->attribute = c.cols[size_t(k)].second;
            }
        }
        const std::wstring file = TempName("qv_ie_layout.xml");
        ASSERT_EQ(ExportDataToXML(*m, p, file, {}), xeDone);
        std::string text;
        ASSERT_TRUE(LoadFileBytes(file, text));
        const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        ASSERT_EQ(text.rfind(decl, 0), 0u) << text;
        EXPECT_EQ(text.substr(decl.size(), std::strlen(c.xml)), c.xml) << text;
    }
}

// The jobs of the command language, with project files as the windows save them.
TEST(ImpExpJobs, ExportAndImportJobsRunTheirProjects) {
    std::wstring proj, data;
    EXPECT_TRUE(SplitProjectAndData(L"C:\\p;x.xmlexp;C:\\out.json", proj, data));
    EXPECT_EQ(proj, L"C:\\p;x.xmlexp");
    EXPECT_EQ(data, L"C:\\out.json");
    EXPECT_FALSE(SplitProjectAndData(L"only.xmlexp", proj, data));
    EXPECT_FALSE(SplitProjectAndData(L"a.xmlexp;", proj, data));

    auto m = DgConnect(dbSqlite, "qv_impexp_jobs.db");
    DgTry(*m, L"DROP TABLE src");
    DgTry(*m, L"DROP TABLE dst");
    DgExec(*m, L"CREATE TABLE src (id integer PRIMARY KEY, v text)");
    DgExec(*m, L"CREATE TABLE dst (id integer PRIMARY KEY, v text)");
    DgExec(*m, L"INSERT INTO src VALUES (1, 'a'), (2, ''), (3, NULL)");
    DgExec(*m, L"INSERT INTO dst VALUES (9, 'kept')");
    TdgProject exp;
    ASSERT_TRUE(AddDescribedTable(exp, *m, L"src"));
    const std::wstring expFile = TempName("qv_job.xmlexp"), impFile = TempName("qv_job.xmlimp");
    exp.SaveToFile(expFile, L"XML Export");
    TdgProject imp;
    TdgTable* d = AddDescribedTable(imp, *m, L"dst");
    ASSERT_TRUE(d);
    d->name = exp.Items(0)->name;
    imp.SaveToFile(impFile, L"XML Import");

    std::vector<std::wstring> out, err;
    const TDataJobOutput o{[&](const std::wstring& s) { out.push_back(s); },
                           [&](const std::wstring& s) { err.push_back(s); }};
    const std::wstring dataFile = TempName("qv_job.json");
    EXPECT_EQ(RunXmlExportJob(expFile, dataFile, *m, o), 0);
    EXPECT_EQ(RunXmlExportJob(impFile, dataFile, *m, o), kJobProjectUnreadable) << "an import project is refused";
    // A broken data file: refused before anything goes in.
    ASSERT_TRUE(SaveFileBytes(TempName("qv_job_bad.json"), "{\"root\":"));
    err.clear();
    EXPECT_EQ(RunXmlImportJob(impFile, TempName("qv_job_bad.json"), *m, o), kJobDataUnreadable);
    ASSERT_EQ(err.size(), 1u);
    EXPECT_NE(err[0].find(L"The JSON document is not valid"), std::wstring::npos) << EncodeUtf8(err[0]);
    EXPECT_EQ(DgCount(*m, L"dst"), 1);
    err.clear();
    EXPECT_EQ(RunXmlImportJob(impFile, dataFile, *m, o), 0);
    EXPECT_TRUE(err.empty()) << EncodeUtf8(err[0]);
    EXPECT_EQ(DgValue(*m,
                      L"SELECT group_concat(id || ':' || coalesce(quote(v), 'NULL'), ' ') FROM (SELECT * FROM dst "
                      L"ORDER BY id)"),
              L"1:'a' 2:'' 3:NULL 9:'kept'");
}

} // namespace qv
