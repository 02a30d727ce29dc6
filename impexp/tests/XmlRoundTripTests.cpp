// Round trips through the real servers: rows of every column kind exported to XML and JSON and
// imported into an empty copy come back the same (checked with EXCEPT both ways), flat and
// nested; bad files and failed exports lose nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "datatools/tests/DgServers.h"
#include "compare/DataTypeMap.h"
#include "foundation/MyFileIO.h"
#include "impexp/ImpExpJobs.h"
#include "impexp/ImpExpTables.h"
#include "impexp/XmlExport.h"
#include "impexp/XmlImport.h"

namespace qv {

namespace {

// One fixed name per table set and format, so each server's pass overwrites the file the server
// before it left in gtest's temporary directory.
std::wstring TempName(const std::string& name) { return DecodeUtf8(testing::TempDir() + name); }

// Reads the whole file as raw bytes. It returns a value, which rules out ASSERT here: a failed
// load is reported with the name and the text read so far is returned.
std::string FileText(const std::wstring& name) {
    std::string s;
    EXPECT_TRUE(LoadFileBytes(name, s)) << EncodeUtf8(name);
    return s;
}

// The column types of one server as SQL text, and the literal for the three bytes 00 FF 10.
// KindsOf fills it by position, so the order of the fields matters.
struct TKinds {
    const wchar_t *decimal, *bigint, *stamp, *text, *code, *bytes, *bytesLit1;
};

// Whatever is neither PostgreSQL nor MySQL gets the SQLite types. The byte literal begins with a
// zero byte, so code that handled the value as a zero-terminated string would lose all of it.
TKinds KindsOf(TDbType db) {
    if (db == dbPostgre)
        return {L"numeric(38,10)", L"bigint", L"timestamp(6)",      L"text",
                L"varchar(20)",    L"bytea",  L"'\\x00ff10'::bytea"};
    if (db == dbMySql)
        return {L"decimal(38,10)", L"bigint", L"datetime(6)", L"text", L"varchar(20)", L"varbinary(40)", L"0x00FF10"};
    // SQLite keeps the decimal as text: a column with numeric affinity would turn the 36 digits of
    // row 1 into a floating point number and drop most of them.
    return {L"text", L"integer", L"text", L"text", L"text", L"blob", L"X'00FF10'"};
}

// The source table qv_ie_src and its empty copy qv_ie_dst, with three rows: exact decimals and
// integers past 2^53, fractions of seconds, texts with line breaks, tabs, CJK and emoji, a code
// with leading zeros, an empty text beside NULLs, bytes.
void MakeTables(TDBManager& m, TDbType db, bool withControl) {
    const TKinds k = KindsOf(db);
    for (const wchar_t* t : {L"qv_ie_src", L"qv_ie_dst"}) {
        // On a first run there is nothing to drop, so this goes through DgTry and not DgExec.
        // Dropping both tables also makes the copy empty for each pass.
        DgTry(m, std::wstring(L"DROP TABLE ") + t);
        // Source and copy come from one statement, so their columns match in order and type. The
        // emoji takes four bytes in UTF-8, which MySQL stores only in utf8mb4.
        DgExec(m, std::wstring(L"CREATE TABLE ") + t + L" (id integer NOT NULL PRIMARY KEY, n " + k.decimal +
                      L", big " + k.bigint + L", ts " + k.stamp + L", txt " + k.text + L", code " + k.code + L", b " +
                      k.bytes + L")" + (db == dbMySql ? L" CHARACTER SET utf8mb4" : L""));
    }
    // The SQL that yields the character U+0001. Without it an empty literal takes its place, so
    // the concatenation below keeps the same form.
    const std::wstring ctl = withControl ? (db == dbMySql     ? L"CHAR(1)"
                                            : db == dbPostgre ? L"chr(1)"
                                                              : L"char(1)")
                                         : L"''";
    // MySQL reads || as a logical OR by default, hence CONCAT there. The tab and the line break
    // are real characters in the statement, and <&>" are those that XML or JSON must escape.
    const std::wstring cat = db == dbMySql ? L"CONCAT('tab\tline\r\nnext', " + ctl + L", 'end <&> \"q\"')"
                                           : L"'tab\tline\r\nnext' || " + ctl + L" || 'end <&> \"q\"'";
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold: it would come back as
    // ...992. The decimal is quoted so that it is not parsed as a floating point literal on the
    // way in.
    DgExec(m,
           L"INSERT INTO qv_ie_src VALUES (1, '12345678901234567890123456.0123456789', 9007199254740993, "
           L"'2024-02-29 13:45:10.123456', " +
               cat + L", '00123', " + k.bytesLit1 + L")");
    // SQLite's driver reads a statement's text as Latin-1 here: its own char() makes the text.
    const std::wstring cjk =
        db == dbSqlite ? L"char(1062, 1077, 1085, 1072, 32, 21517, 21069, 32, 128512)" : L"'Цена 名前 😀'";
    // The smallest step of ten decimals, a big integer one above the 64-bit minimum, and half a
    // second where row 1 has six digits. The empty code and the NULL bytes must stay different
    // things.
    DgExec(m, L"INSERT INTO qv_ie_src VALUES (2, '-0.0000000001', -9223372036854775807, '1999-12-31 23:59:59.5', " +
                  cjk + L", '', NULL)");
    // Only the key is given, so each other column is NULL.
    DgExec(m, L"INSERT INTO qv_ie_src (id) VALUES (3)");
}

// Both EXCEPTs are empty and the copy has as many rows.
void ExpectSameRows(TDBManager& m) {
    // EXCEPT removes duplicates and so cannot see a row that came twice; the count covers that.
    const wchar_t* cols = L"id, n, big, ts, txt, code, b";
    EXPECT_EQ(DgCount(m, L"qv_ie_dst"), 3);
    // One EXCEPT finds only what the second table lacks, so the pair is run in both orders. EXCEPT
    // also treats two NULLs as equal, which a join on = would not. The alias x is there because
    // MySQL demands a name for a derived table.
    for (auto [a, b] : {std::pair{L"qv_ie_src", L"qv_ie_dst"}, std::pair{L"qv_ie_dst", L"qv_ie_src"}}) {
        const std::wstring sql = std::wstring(L"SELECT COUNT(*) FROM (SELECT ") + cols + L" FROM " + a +
                                 L" EXCEPT SELECT " + cols + L" FROM " + b + L") x";
        EXPECT_EQ(DgValue(m, sql), L"0") << EncodeUtf8(sql);
    }
}

// Each pass builds the tables anew, exports the source, looks at the raw text of the file, imports
// it into the copy and compares the two tables inside the server. The look at the text catches a
// loss that export and import would both make in the same way.
TEST(XmlRoundTrip, EveryColumnKindComesBackTheSameOnEachServer) {
    for (const TDgServer& s : kDgServers) {
        for (const char* ext : {"xml", "json"}) {
            SCOPED_TRACE(std::string(s.name) + " " + ext);
            const bool json = std::string(ext) == "json";
            auto m = DgConnect(s.db, "qv_impexp.db");
            // A character XML 1.0 cannot carry travels only in JSON.
            MakeTables(*m, s.db, json);
            TdgProject exp;
            TdgTable* t = AddDescribedTable(exp, *m, L"qv_ie_src");
            ASSERT_TRUE(t) << EncodeUtf8(m->lastError);
            t->Items(1)->attribute = true; // n as an attribute, the others as elements
            const std::wstring file = TempName(std::string("qv_ie_rows.") + ext);
            std::vector<std::wstring> log;
            TXmlExportArgs a;
            a.flatExport = true;
            a.logProc = [&](const std::wstring& msg, int) { log.push_back(msg); };
            ASSERT_EQ(ExportDataToXML(*m, exp, file, a), xeDone);
            const std::string text = FileText(file);
            // rfind with position 0 tries only the start of the text, so this asks whether the
            // file begins with the header.
            EXPECT_EQ(text.rfind(json ? "{\r\n" : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
            // The version is joined in as a string literal at compile time. The pattern stops at
            // the opening quote of dbtype, whose value depends on the server.
            EXPECT_NE(text.find(json ? "\"generator\":\"Quorvane\",\r\n\t\"version\":\"" QV_PRODUCT_VERSION
                                       "\",\r\n\t\"dbtype\":\""
                                     : "<root generator=\"Quorvane\" version=\"" QV_PRODUCT_VERSION "\" dbtype=\""),
                      std::string::npos)
                << text.substr(0, 200);
            EXPECT_NE(text.find("qv_metadata"), std::string::npos);
            EXPECT_NE(text.find("Цена 名前 😀"), std::string::npos) << "UTF-8 in both formats";
            // The digits must stand in the file in full; a value that went through a double would
            // show up here as rounded.
            EXPECT_NE(text.find("12345678901234567890123456.0123456789"), std::string::npos);
            EXPECT_NE(text.find("9007199254740993"), std::string::npos);
            if (json) {
                // In row 1 the control character sits between "next" and "end", and JSON has to
                // write it as an escape.
                EXPECT_NE(text.find("next\\u0001end"), std::string::npos);
            }

            TdgProject imp;
            TdgTable* d = AddDescribedTable(imp, *m, L"qv_ie_dst");
            ASSERT_TRUE(d);
            // The name is the path of the rows in the file, not the database table: the import
            // looks for the source's elements and writes them to qv_ie_dst.
            d->name = t->name;
            // Same flag as in the export, so that n is looked for where it was written.
            d->Items(1)->attribute = true;
            std::vector<std::wstring> ilog;
            const TDgLogProc ilogp = [&](const std::wstring& msg, int) { ilog.push_back(msg); };
            ASSERT_NO_THROW(ImportDataFile(*m, imp, file, ilogp));
            ExpectSameRows(*m);
            // An import can report a failed row in its log without throwing, so the log is
            // searched too.
            for (auto& l : ilog) EXPECT_EQ(l.find(L"Error"), std::wstring::npos) << EncodeUtf8(l);
        }
    }
}

// Orders with their items inside each order row (the items' condition names the enclosing
// order's key), and attributes: the file nests, and it comes back as the same rows of both.
TEST(XmlRoundTrip, NestedRowsComeBackWithTheirMasters) {
    for (const TDgServer& s : kDgServers) {
        for (const char* ext : {"xml", "json"}) {
            SCOPED_TRACE(std::string(s.name) + " " + ext);
            auto m = DgConnect(s.db, "qv_impexp.db");
            for (const wchar_t* t : {L"qv_ie_items", L"qv_ie_orders", L"qv_ie_items2", L"qv_ie_orders2"})
                DgTry(*m, std::wstring(L"DROP TABLE ") + t);
            // The tables without a suffix are the source, those with "2" the empty copies.
            for (const wchar_t* sfx : {L"", L"2"}) {
                DgExec(*m, std::wstring(L"CREATE TABLE qv_ie_orders") + sfx +
                               L" (id integer NOT NULL PRIMARY KEY, customer varchar(40))");
                DgExec(*m, std::wstring(L"CREATE TABLE qv_ie_items") + sfx +
                               L" (id integer NOT NULL PRIMARY KEY, order_id integer NOT NULL, sku varchar(20))");
            }
            // Order 10 has two items, order 20 one, and order 30 neither items nor a customer.
            // Item 2 has an empty sku, which must not become NULL.
            DgExec(*m, L"INSERT INTO qv_ie_orders VALUES (10, 'Ann'), (20, 'Bob'), (30, NULL)");
            DgExec(*m, L"INSERT INTO qv_ie_items VALUES (1, 10, 'a-1'), (2, 10, ''), (3, 20, 'b-1')");
            TdgProject exp;
            TdgTable* o = AddDescribedTable(exp, *m, L"qv_ie_orders");
            TdgTable* i = AddDescribedTable(exp, *m, L"qv_ie_items");
            ASSERT_TRUE(o && i);
            // The paths make the nesting: shop/order is a prefix of shop/order/item, so the items
            // are written inside the order. flatExport keeps its default here.
            o->name = L"shop/order";
            o->Items(0)->attribute = true;
            i->name = L"shop/order/item";
            // A comment at the end must not swallow the closing bracket.
            i->condition = L"order_id = qv_ie_orders.id -- this order's items";
            const std::wstring file = TempName(std::string("qv_ie_nested.") + ext);
            std::vector<std::wstring> log;
            TXmlExportArgs a;
            // Only the low four bits of the type are compared, so higher bits do not hide a
            // message; a 2 there fails the test with the message text.
            a.logProc = [&](const std::wstring& msg, int type) {
                log.push_back(msg);
                EXPECT_NE(type & 15, 2) << EncodeUtf8(msg);
            };
            ASSERT_EQ(ExportDataToXML(*m, exp, file, a), xeDone);
            const std::string text = FileText(file);
            // ext is a char pointer; the std::string makes this compare the letters and not the
            // addresses.
            if (ext == std::string("xml")) {
                EXPECT_NE(
                    text.find("<shop>\r\n\t<order id=\"10\">\r\n\t\t<customer>Ann</customer>\r\n\t\t<item>\r\n\t\t\t"
                              "<id>1</id>"),
                    std::string::npos)
                    << text;
                EXPECT_NE(text.find("<sku></sku>"), std::string::npos) << "an empty text stays present";
                // Order 30 has nothing but its key, so its element closes itself. Together with
                // the empty sku above this shows how the file tells an empty text from a NULL.
                EXPECT_NE(text.find("<order id=\"30\"/>"), std::string::npos) << "a NULL is left out";
            } else {
                // JSON has no attributes: the id marked as one becomes an ordinary member, ahead
                // of the others.
                EXPECT_NE(text.find("\"order\":{\r\n\t\t\"id\":\"10\",\r\n\t\t\"customer\":\"Ann\",\r\n\t\t\"item\":{"),
                          std::string::npos)
                    << text;
                // JSON writes the NULL out, where XML drops the element.
                EXPECT_NE(text.find("\"customer\":null"), std::string::npos);
            }
            TdgProject imp;
            TdgTable* o2 = AddDescribedTable(imp, *m, L"qv_ie_orders2");
            TdgTable* i2 = AddDescribedTable(imp, *m, L"qv_ie_items2");
            ASSERT_TRUE(o2 && i2);
            o2->name = o->name;
            o2->Items(0)->attribute = true;
            i2->name = i->name;
            // The items are tied to their orders by this link as well as by the path. Their
            // order_id is a column of its own and travels in the file.
            i2->master = o2;
            // No log is taken here, so the returned value has to tell whether the import
            // succeeded.
            ASSERT_TRUE(ImportDataFile(*m, imp, file, nullptr));
            // Each table is compared both ways. SELECT * lines up by position, which holds because
            // both copies were created with the same columns.
            for (auto [x, y] :
                 {std::pair{L"qv_ie_orders", L"qv_ie_orders2"}, std::pair{L"qv_ie_orders2", L"qv_ie_orders"},
                  std::pair{L"qv_ie_items", L"qv_ie_items2"}, std::pair{L"qv_ie_items2", L"qv_ie_items"}})
                EXPECT_EQ(DgValue(*m, std::wstring(L"SELECT COUNT(*) FROM (SELECT * FROM ") + x +
                                          L" EXCEPT SELECT * FROM " + y + L") q"),
                          L"0")
                    << EncodeUtf8(x);
        }
    }
}

// An own file (with its metadata header) from PostgreSQL maps itself onto MariaDB: the tables
// are created there with the types the type map gives, and the rows arrive whole.
TEST(XmlRoundTrip, AnOwnFileFromPostgreSqlGoesIntoANewMariaDbTable) {
    // The type map is shared by the whole process, so it is emptied before the new one is built
    // and again at the end.
    SetDataTypeMap(nullptr);
    auto map = std::make_unique<TDataTypeMap>();
    ReadDataTypeMap(DecodeUtf8(QV_DTMAP_FILE), [&](TDbType s, TDbType d, const std::wstring& a, const std::wstring& b) {
        map->AddEntry(s, d, a, b);
    });
    // Handed over only once it is filled, since the local pointer is empty after the move.
    SetDataTypeMap(std::move(map));
    auto pg = DgConnect(dbPostgre);
    auto my = DgConnect(dbMySql);
    // Built once for both formats and with the control character in row 1. The checks below read
    // txt from rows 2 and 3 only.
    MakeTables(*pg, dbPostgre, true);
    for (const char* ext : {"xml", "json"}) {
        SCOPED_TRACE(ext);
        const bool json = ext == std::string("json");
        TdgProject exp;
        ASSERT_TRUE(AddDescribedTable(exp, *pg, L"qv_ie_src"));
        const std::wstring file = TempName(std::string("qv_ie_own.") + ext);
        TXmlExportArgs a;
        a.flatExport = true;
        ASSERT_EQ(ExportDataToXML(*pg, exp, file, a), xeDone);
        // The XML pass leaves the table behind; without the drop the JSON pass would not have to
        // create it.
        DgTry(*my, L"DROP TABLE qv_ie_src");
        TdgProject imp;
        imp.createTbls = 2;
        std::wstring why;
        // Takes the text of the file, not its name, and adds the tables found in its header with
        // types for MySQL. The result is their number, one here; why holds the reason when it
        // fails.
        ASSERT_EQ(AddOwnFileTables(imp, FileText(file), json, dbMySql, &why), 1) << EncodeUtf8(why);
        std::vector<std::wstring> log;
        const TDgLogProc lp = [&](const std::wstring& m, int type) {
            if ((type & 15) == 2) log.push_back(m);
        };
        EXPECT_TRUE(ImportDataFile(*my, imp, file, lp));
        for (auto& l : log) ADD_FAILURE() << EncodeUtf8(l);
        EXPECT_EQ(DgCount(*my, L"qv_ie_src"), 3);
        // CONCAT gives NULL as soon as one part is NULL, so this single comparison also shows that
        // all four values arrived.
        EXPECT_EQ(DgValue(*my, L"SELECT CONCAT(n, '|', big, '|', ts, '|', HEX(b)) FROM qv_ie_src WHERE id = 1"),
                  L"12345678901234567890123456.0123456789|9007199254740993|2024-02-29 13:45:10.123456|00FF10");
        // The two bars side by side are the empty code. Had it arrived as NULL, the whole result
        // would be NULL.
        EXPECT_EQ(DgValue(*my, L"SELECT CONCAT(txt, '|', code, '|', b IS NULL) FROM qv_ie_src WHERE id = 2"),
                  L"Цена 名前 😀||1");
        // The opposite case: a NULL text must not turn into an empty one.
        EXPECT_EQ(DgValue(*my, L"SELECT COUNT(*) FROM qv_ie_src WHERE id = 3 AND txt IS NULL AND code IS NULL"), L"1");
    }
    // Takes the map away again, so tests that run later do not see it.
    SetDataTypeMap(nullptr);
}

} // namespace

} // namespace qv
