// Exports of real tables on PostgreSQL, MariaDB and SQLite through the export thread and the
// grid's writers, each file read back by a reader of its own and compared with the rows the
// server gives for the same SELECT: NULLs, empty text, quotes and separators, line breaks,
// text beyond the BMP, dates and decimals; the marks and encodings of the code pages; INSERT
// scripts run back; DDL scripts run on an empty schema; names that need their quotes doubled.
#include "assist/cache/AssistExport.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "exec/export/ExportOutput.h"
#include "exec/results/tests/MarkupCheck.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/TestFiles.h"

#ifdef QV_SHEET_STANDIN
#include "db/SheetOutput.h"
#include "tools/sheetstandin/SheetAuto.h"
#include "tools/sheetstandin/tests/XlsxFacts.h"
#endif

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>

namespace qv {

namespace {
namespace fs = std::filesystem;

using TRows = std::vector<std::vector<std::wstring>>; // cells as text; kNull for NULL
// The leading control character keeps the marker apart from a cell that holds the plain text NULL,
// so a missing value and a text can never compare equal.
const std::wstring kNull = L"\x01NULL";

// One server as the suite's parameter. SetUp runs setup in order before each test, so its
// statements must be repeatable: they drop what an earlier run left before they create it again.
struct TServer {
    const char* name = "";
    TDbType db = dbPostgre;
    // Stored as a function and called in SetUp, so building the list of servers needs no
    // connection.
    std::function<TDbConnInfo()> conn;
    std::vector<std::wstring> setup;
    // Both names are unescaped: weird holds its quote character once, while the SQL in setup
    // writes it doubled.
    std::wstring vals, weird; // object names as the dialog hands them
    // The DDL round trip: the method (ddlUtility), the objects, what empties the schema and
    // a query whose text shows the objects are back.
    std::wstring ddlUtil;
    std::vector<std::wstring> ddlObjs, emptySchema;
    std::wstring check, checkResult;
};

// gtest finds this overload through the argument's namespace and prints the server's name in its
// messages instead of the bytes of the struct.
void PrintTo(const TServer& s, std::ostream* os) { *os << s.name; }

// The path is the same on every call, because SetUp creates the folder and SqliteConn then opens
// the database inside it.
fs::path SqliteDir() {
#ifdef _WIN32
    return fs::path("Z:/tmp/qv_export_sqlite_wine");
#else
    return fs::temp_directory_path() / "qv_export_sqlite";
#endif
}

TDbConnInfo SqliteConn() { return SqliteFileConnInfo(SqliteDir().generic_string() + "/export.db"); }

// The rows of every server: a plain row, all NULL, empty text, quotes and separators, line
// breaks, and text beyond the BMP.
std::vector<std::wstring> Rows(const std::wstring& table, const std::wstring& crlf) {
    // The ids run from 1 to 6, and tests rely on them: with the header at index 0, the row with id
    // n is at index n of Source. The crlf argument is an SQL expression, not a text, because each
    // server builds control characters in its own way; it therefore goes in without quotes. The
    // row beyond the BMP must stay last, as the SQLite entry replaces the last statement of its
    // setup.
    return {L"INSERT INTO " + table + L" VALUES (1, 'plain', '2024-02-29', 12345.678)",
            L"INSERT INTO " + table + L" VALUES (2, NULL, NULL, NULL)",
            L"INSERT INTO " + table + L" VALUES (3, '', '1999-12-31', -0.5)",
            L"INSERT INTO " + table + L" VALUES (4, 'say \"hi\", ok; |x''s', '2000-01-01', 0)",
            L"INSERT INTO " + table + L" VALUES (5, " + crlf + L", '2024-01-31', 1.25)",
            L"INSERT INTO " + table + L" VALUES (6, '\U0001F600 Z\u00fcrich', '1970-01-01', 99.999)"};
}

// Fills the fields common to all servers; the setup and the DDL round trip are added by the
// caller.
TServer Server(const char* name, TDbType db, std::function<TDbConnInfo()> conn, const wchar_t* vals,
               const wchar_t* weird) {
    TServer s;
    s.name = name;
    s.db = db;
    s.conn = std::move(conn);
    s.vals = vals;
    s.weird = weird;
    return s;
}

// Builds the parameter list while gtest registers the tests. Each block describes the same two
// tables, a values table with six rows and a one-column table with an awkward name holding 7, in
// the server's own dialect.
std::vector<TServer> Servers() {
    std::vector<TServer> v;
    {
        TServer s = Server("PostgreSQL", dbPostgre, PgConnInfo, L"ex_rt.vals", L"ex_rt.we\"ird");
        // Dropping the schema with CASCADE also removes tables that single tests add to it, such
        // as ex_rt.back and ex_rt.specials, so those tests need no clean-up of their own here.
        s.setup = {L"DROP SCHEMA IF EXISTS ex_rt CASCADE", L"CREATE SCHEMA ex_rt",
                   L"CREATE TABLE ex_rt.vals (id int PRIMARY KEY, txt text, d date, n numeric(12,3))",
                   L"CREATE TABLE ex_rt.\"we\"\"ird\" (k int)", L"INSERT INTO ex_rt.\"we\"\"ird\" VALUES (7)"};
        // The text has a CR LF pair and a lone LF, so a writer or reader that turns one into the
        // other is noticed.
        for (auto& r : Rows(L"ex_rt.vals", L"'line1' || chr(13) || chr(10) || 'line2' || chr(10) || 'x'"))
            s.setup.push_back(r);
        // Runs after the inserts, so that the statistics are taken with the six rows in place.
        s.setup.push_back(L"ANALYZE ex_rt.vals");
        // The quote inside the view's text has to survive scripting: it reads a'b as a value but
        // must be doubled again in the script.
        s.setup.push_back(L"CREATE VIEW ex_rt.v1 AS SELECT 1 AS one, 'a''b'::text AS two");
        s.setup.push_back(L"CREATE FUNCTION ex_rt.f1(a int) RETURNS int LANGUAGE sql AS 'select a + 1'");
        // Tables come from pg_dump, which is no part of the test equipment: views and routines.
        s.ddlUtil = L"-";
        s.ddlObjs = {L"ex_rt.v1", L"ex_rt.f1"};
        // The schema itself is created again, since the scripted view and function are placed in
        // it and the script is only asked for those two objects.
        s.emptySchema = {L"DROP SCHEMA ex_rt CASCADE", L"CREATE SCHEMA ex_rt"};
        // Uses both objects at once: one is 1, f1(1) gives 2, and joined to a'b the result is
        // a'b2. If either object is missing the query fails.
        s.check = L"SELECT two || ex_rt.f1(one) FROM ex_rt.v1";
        s.checkResult = L"a'b2";
        v.push_back(s);
    }
    {
        // The names carry no database, so the tables live in whichever database the connection
        // opens. The identifier quote here is the backtick, hence the other awkward name.
        TServer s = Server("MariaDB", dbMySql, MyConnInfo, L"ex_rt_vals", L"we`ird");
        // Unlike the PostgreSQL setup there is no schema to drop, so each table is dropped by
        // name. The text column asks for utf8mb4 because the emoji takes four bytes in UTF-8.
        s.setup = {L"DROP TABLE IF EXISTS ex_rt_vals", L"DROP TABLE IF EXISTS `we``ird`",
                   L"CREATE TABLE ex_rt_vals (id int PRIMARY KEY, txt text CHARACTER SET utf8mb4, d date, n "
                   L"decimal(12,3))",
                   L"CREATE TABLE `we``ird` (k int)", L"INSERT INTO `we``ird` VALUES (7)"};
        // CONCAT is used because || means a logical OR in this server's default mode.
        for (auto& r : Rows(L"ex_rt_vals", L"CONCAT('line1', CHAR(13), CHAR(10), 'line2', CHAR(10), 'x')"))
            s.setup.push_back(r);
        s.ddlUtil = L"*"; // SHOW CREATE TABLE
        s.ddlObjs = {L"ex_rt_vals", L"we`ird"};
        s.emptySchema = {L"DROP TABLE ex_rt_vals", L"DROP TABLE `we``ird`"};
        // Counts the rows of the recreated awkward table and the columns of the values table. The
        // expected 0,4 shows that the DDL script brought back the structure, id, txt, d and n, but
        // no rows.
        s.check =
            L"SELECT CONCAT(COUNT(*), ',', (SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
            L"DATABASE() AND TABLE_NAME = 'ex_rt_vals')) FROM `we``ird`";
        s.checkResult = L"0,4";
        v.push_back(s);
    }
    {
        // The date and decimal columns are declared as text, so SQLite stores the numbers of the
        // rows as their text: 12345.678 is kept as those characters.
        TServer s = Server("SQLite", dbSqlite, SqliteConn, L"ex_rt_vals", L"we\"ird");
        s.setup = {L"DROP TABLE IF EXISTS ex_rt_vals", L"DROP TABLE IF EXISTS \"we\"\"ird\"",
                   L"CREATE TABLE ex_rt_vals (id integer PRIMARY KEY, txt text, d text, n text)",
                   L"CREATE TABLE \"we\"\"ird\" (k int)", L"INSERT INTO \"we\"\"ird\" VALUES (7)"};
        for (auto& r : Rows(L"ex_rt_vals", L"'line1' || char(13) || char(10) || 'line2' || char(10) || 'x'"))
            s.setup.push_back(r);
        // The SQLite ODBC driver cannot take a surrogate pair inside a statement's text.
        s.setup.back() =
            L"INSERT INTO ex_rt_vals VALUES (6, char(128512) || ' Z' || char(252) || 'rich', '1970-01-01', "
            L"99.999)";
        s.ddlUtil = L"-";
        s.ddlObjs = {L"ex_rt_vals", L"we\"ird"};
        s.emptySchema = {L"DROP TABLE ex_rt_vals", L"DROP TABLE \"we\"\"ird\""};
        s.check =
            L"SELECT (SELECT count(*) FROM \"we\"\"ird\") || ',' || count(*) FROM pragma_table_info('ex_rt_vals')";
        s.checkResult = L"0,4";
        v.push_back(s);
    }
    return v;
}

// Binary mode keeps line ends and byte order marks as they are on disk, which the checks of the
// marks depend on. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// ---- readers of the written files, each on its own

TRows ReadCsv(const std::wstring& t, wchar_t sep, wchar_t quote) {
    // A small state machine that begins with one open row. Only CR LF outside quotes ends a row; a
    // lone LF, or any line break inside quotes, belongs to the cell. An empty cell and a quoted
    // empty cell read back alike, so NULL must be written as a visible text to be told from an
    // empty one.
    TRows rows(1);
    std::wstring cell;
    bool inQuote = false, quoted = false;
    auto endCell = [&] {
        rows.back().push_back(cell);
        cell.clear();
        quoted = false;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const wchar_t c = t[i];
        if (inQuote) {
            // Inside quotes a doubled quote is one character of the value and must be tested
            // before the closing quote. So "say ""hi""" reads as say "hi", the last quote being
            // the one that closes.
            if (c == quote && i + 1 < t.size() && t[i + 1] == quote) {
                cell += c;
                ++i;
            } else if (c == quote) {
                inQuote = false;
            } else {
                cell += c;
            }
        } else if (c == quote && cell.empty() && !quoted) {
            // A quote opens a cell only at its very start; later in an unquoted cell it is an
            // ordinary character. The quoted flag stops a second opening after an empty quoted
            // cell has been closed.
            inQuote = quoted = true;
        } else if (c == sep) {
            endCell();
        } else if (c == L'\r' && i + 1 < t.size() && t[i + 1] == L'\n') {
            endCell();
            rows.emplace_back();
            ++i;
        } else {
            cell += c;
        }
    }
    // Completes a last row that has no CR LF behind it. The check on the row, not just the cell,
    // keeps an empty last cell after a separator.
    if (!cell.empty() || !rows.back().empty()) endCell();
    // A file that ends in CR LF has opened one more row, which holds nothing and is not part of
    // the data.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// Column-formatted text: the widths come from the dashes under the header.
TRows ReadTbl(const std::wstring& t) {
    std::vector<std::wstring> lines;
    // Splits at CR LF without adding an empty line after the last one. When no line end is found,
    // end + 2 lies past the text and the loop stops.
    for (size_t from = 0; from < t.size();) {
        size_t end = t.find(L"\r\n", from);
        if (end == std::wstring::npos) end = t.size();
        lines.push_back(t.substr(from, end - from));
        from = end + 2;
    }
    TRows rows;
    // Without a second line there are no dashes and so no widths to cut by; the result is empty
    // and fails the comparison.
    if (lines.size() < 2) return rows;
    std::vector<std::pair<size_t, size_t>> cols;
    // Each run of dashes gives a start and a width, with one blank between runs: "---- ------"
    // gives (0, 4) and (5, 6).
    for (size_t i = 0; i < lines[1].size();) {
        const size_t e = lines[1].find(L' ', i);
        const size_t end = e == std::wstring::npos ? lines[1].size() : e;
        cols.push_back({i, end - i});
        i = end + 1;
    }
    for (size_t l = 0; l < lines.size(); ++l) {
        // Skips the line of dashes; the header before it stays as row 0, matching the layout of
        // Source.
        if (l == 1) continue;
        std::vector<std::wstring> row;
        // A line that ends before a column begins gives an empty cell. Padding cannot be told from
        // a value's own trailing blanks, so all of them are removed and the expected rows need the
        // same treatment.
        for (auto [at, w] : cols) {
            std::wstring c = at < lines[l].size() ? lines[l].substr(at, w) : L"";
            while (!c.empty() && c.back() == L' ') c.pop_back();
            row.push_back(c);
        }
        rows.push_back(row);
    }
    return rows;
}

// Flat JSON of the writer: {"data":[{"name": value, ...}, ...]}; values as text, null as kNull.
class TJsonReader {
public:
    // Keeps only a reference, so the text must outlive the reader; a temporary string must not be
    // passed unless it is read in the same expression.
    explicit TJsonReader(const std::wstring& t) : t_(t) {}
    // Walks the document once and stops with false at the first token out of place; rows read
    // until then stay in the output. Commas are optional to this reader, so it checks the values
    // and the nesting, not strict JSON grammar.
    bool Read(TRows& rows, std::vector<std::wstring>& names) {
        if (!Expect(L'{') || String() != L"data" || !Expect(L':') || !Expect(L'[')) return false;
        while (Peek() == L'{') {
            ++i_;
            std::vector<std::wstring> row;
            while (Peek() == L'"') {
                const std::wstring n = String();
                // Names are taken from the first object only, for as long as no row has been
                // stored. The caller must therefore pass an empty rows vector.
                if (rows.empty()) names.push_back(n);
                if (!Expect(L':')) return false;
                row.push_back(Value());
                if (Peek() == L',') ++i_;
            }
            if (!Expect(L'}')) return false;
            rows.push_back(row);
            if (Peek() == L',') ++i_;
        }
        // After the closing brackets nothing but blanks may follow, so a second document behind
        // the first makes the read fail.
        return Expect(L']') && Expect(L'}') && Peek() == 0;
    }

private:
    // Skips blanks and returns the next character without consuming it, or 0 at the end of the
    // text, which matches none of the expected tokens.
    wchar_t Peek() {
        while (i_ < t_.size() && (t_[i_] == L' ' || t_[i_] == L'\t' || t_[i_] == L'\r' || t_[i_] == L'\n')) ++i_;
        return i_ < t_.size() ? t_[i_] : 0;
    }
    // Consumes the character only when it matches; on a mismatch the position stays on the
    // character that was found.
    bool Expect(wchar_t c) {
        if (Peek() != c) return false;
        ++i_;
        return true;
    }
    // Returns an empty string when no opening quote is next, so a missing "data" key fails the
    // comparison in Read.
    std::wstring String() {
        std::wstring r;
        if (!Expect(L'"')) return r;
        while (i_ < t_.size() && t_[i_] != L'"') {
            wchar_t c = t_[i_++];
            if (c != L'\\') {
                // JSON allows characters below 0x20 in strings only as escapes. The expectation
                // marks the test as failed but reading goes on, so the later comparison still
                // shows the whole value.
                EXPECT_GE(c, 0x20) << "a raw control character in a JSON string";
                r += c;
                continue;
            }
            c = t_[i_++];
            switch (c) {
                case L'n':
                    r += L'\n';
                    break;
                case L'r':
                    r += L'\r';
                    break;
                case L't':
                    r += L'\t';
                    break;
                case L'b':
                    r += L'\b';
                    break;
                case L'f':
                    r += L'\f';
                    break;
                case L'u':
                    r += wchar_t(std::stoi(t_.substr(i_, 4), nullptr, 16));
                    i_ += 4;
                    break;
                // The quote, the backslash and the slash stand for themselves after a backslash.
                default:
                    r += c;
            }
        }
        ++i_;
        return r;
    }
    // A quoted value is returned before the test for null, so the text "null" stays a text and
    // only the bare word becomes kNull. Numbers are returned as written, with no conversion that
    // could change their digits.
    std::wstring Value() {
        if (Peek() == L'"') return String();
        size_t s = i_;
        while (i_ < t_.size() && t_[i_] != L',' && t_[i_] != L'}' && t_[i_] != L'\r') ++i_;
        const std::wstring v = TrimStr(t_.substr(s, i_ - s));
        return v == L"null" ? kNull : v;
    }
    const std::wstring& t_;
    size_t i_ = 0;
};

// Connects to the parameter's server, fills it with fresh tables and gives the tests one way to
// export, wait and read back. Every test starts from the same rows, so a test may delete or change
// them.
class ExportServer : public ::testing::TestWithParam<TServer> {
protected:
    void SetUp() override {
        InstallExportOutput();
        const TServer& s = GetParam();
        // The old database file must be gone before the connection below opens it, so the tables
        // of an earlier test cannot remain.
        if (s.db == dbSqlite) {
            fs::remove_all(SqliteDir());
            fs::create_directories(SqliteDir());
        }
        // The preferences are static and the DDL test changes them, so each test sets them back
        // before the manager uses them.
        pref_.ddlUtility = L"-";
        pref_.batchDelim.clear();
        // Reloads the queries for this parameter's server, since the previous test may have run on
        // another one. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(LoadFactoryQueriesFor(pref_, s.db, queries_, view_));
        am = std::make_unique<TAssistManager>(&pref_);
        // The manager holds a plain pointer to the list, which is static and so outlives it.
        am->queryList = &view_;
        ASSERT_TRUE(Connected(*am, s.conn()));
        ASSERT_TRUE(Executed(*am, s.setup));
        // The random suffix gives each test a folder of its own, also when several runs share the
        // temporary directory.
        dir_ = fs::temp_directory_path() / ("qv_exsrv_" + std::to_string(std::random_device()()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // TearDown runs even if SetUp stopped early, when the manager may still be null; resetting
        // it then does nothing.
        am.reset();
        fs::remove_all(dir_);
    }
    // Callbacks that collect what the thread reports. Messages of kind 1 are kept as errors, under
    // the mutex, and others are dropped. The summary and the warning flag are taken from the
    // finished event and are to be read after Wait has returned.
    TExportEvents Events() {
        TExportEvents e;
        e.message = [this](const std::wstring& m, int kind) {
            std::lock_guard<std::mutex> g(mu_);
            if (kind == 1) errors_.push_back(m);
        };
        e.finished = [this](const std::wstring& s, bool warn, const std::wstring&) {
            summary_ = s;
            warned_ = warn;
        };
        return e;
    }
    // Exports the objects with the settings into out and waits for the end.
    void Export(int cmd, std::vector<std::wstring> objs, const fs::path& out, const TExportFormat& fmt) {
        // Each reported error becomes a failure of the test without stopping it, so the comparison
        // that follows still runs and shows what the file holds.
        for (const auto& e : ExportFailing(cmd, std::move(objs), out, fmt, false)) ADD_FAILURE() << EncodeUtf8(e);
    }
    // The same, for an export that is meant to fail: the errors it reported.
    std::vector<std::wstring> ExportFailing(int cmd, std::vector<std::wstring> objs, const fs::path& out,
                                            const TExportFormat& fmt, bool withSummary = true) {
        // The thread object is local and takes callbacks that point into the fixture, so Wait must
        // come before the function returns.
        TAssistExportThread t(*am, cmd, std::move(objs), out.wstring(), false, fmt, Events());
        t.Start();
        t.Wait();
        std::vector<std::wstring> errors;
        // Swapping leaves errors_ empty, so that the next export in the same test does not report
        // these errors again.
        errors.swap(errors_);
        // The summary is added last, so a caller finds the reason that ended the export at the
        // back of the list.
        if (withSummary && warned_) errors.push_back(summary_); // a failure that ended the export
        return errors;
    }
    // The server's rows of the values table, cells as the store reads them, the header first.
    TRows Source() {
        // Ordering by the first column makes the index of a row predictable: the header is row 0
        // and, while no row is deleted, id 3 is row 3.
        auto t = ExecQueryTable(*am->dbm, L"SELECT * FROM " + Qualified(GetParam().vals) + L" ORDER BY 1", 0);
        TRows rows;
        if (!t) {
            ADD_FAILURE() << EncodeUtf8(am->dbm->lastError);
            return rows;
        }
        rows.emplace_back();
        for (int c = 0; c < t->ColsCnt(); ++c) rows[0].push_back(t->cols[size_t(c)].colName);
        for (int r = 0; r < t->RowsCnt(); ++r) {
            rows.emplace_back();
            // The null flag is asked before the text, because it is what separates NULL in row 2
            // from the empty text in row 3.
            for (int c = 0; c < t->ColsCnt(); ++c)
                rows.back().push_back(t->CellIsNull(c, r) ? kNull : t->GetCell(c, r));
        }
        return rows;
    }
    // Lets the manager resolve a name as the dialog hands it and returns the form that can be put
    // into SQL, so the tests do not quote names themselves. A name that is not found fails the
    // test but still returns.
    std::wstring Qualified(const std::wstring& name) {
        TAssistData ad;
        EXPECT_TRUE(am->InitAssistData(ad));
        EXPECT_TRUE(am->FindObject(name, ad, 0, 2)) << EncodeUtf8(name);
        return ad.GetObjName();
    }
    // Settings shared by the tests: a header line, UTF-8 output and a NULL text that occurs in
    // none of the rows, so it cannot be confused with data.
    static TExportFormat Fmt(TExportFileFormat f) {
        TExportFormat fmt;
        fmt.outputFmt = f;
        fmt.incHeader = true;
        fmt.nullVlaue = L"<NULL>";
        fmt.saveLog = false;
        fmt.codePage = 65001;
        return fmt;
    }
    // Returns the decoded text, and tests compare it from its first character, so it must come
    // back without the byte order mark.
    static std::wstring Text(const fs::path& p) {
        std::wstring t;
        EXPECT_TRUE(LoadFileText(p.wstring(), t)) << p;
        return t;
    }

    // These are static because each test has its own fixture object. SetUp points the manager at
    // pref_ and view_, so they have to live longer than any manager.
    static inline std::vector<std::unique_ptr<TQueryPref>> queries_;
    static inline std::vector<TQueryPref*> view_;
    static inline TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    fs::path dir_;
    std::mutex mu_;
    std::vector<std::wstring> errors_;
    std::wstring summary_;
    bool warned_ = false;
};

// NULL reads back as the NULL text in the text formats.
TRows WithNullText(TRows rows, const std::wstring& nullText) {
    // Works on its own copy of the rows, so one source can be compared with several formats that
    // each write NULL differently.
    for (auto& r : rows)
        for (auto& c : r)
            if (c == kNull) c = nullText;
    return rows;
}

} // namespace

// Reads the source once and then exports it anew for each format, each into its own file. The
// block's trace names the format in a failure message.
TEST_P(ExportServer, EveryTextFormatReadsBackAsTheSourceRows) {
    const TRows src = Source();
    // The header and six rows. The fixed indexes below depend on this count, so the test stops
    // here if it differs.
    ASSERT_EQ(src.size(), 7u);
    // The cells that matter are what the server holds.
    EXPECT_EQ(src[6][1], L"\U0001F600 Z\u00fcrich");
    // Checking the source against literals matters because both sides of the later comparisons
    // pass through the same store: a value lost while reading would otherwise be missing from both
    // and still compare equal.
    EXPECT_EQ(src[5][1], L"line1\r\nline2\nx");
    EXPECT_EQ(src[3][1], L"");
    EXPECT_EQ(src[2][1], kNull);
    // Looks for the digits instead of comparing the whole cell, so the scale a server prints does
    // not matter.
    EXPECT_NE(src[1][3].find(L"12345.678"), std::wstring::npos) << EncodeUtf8(src[1][3]);
    const std::wstring name = GetParam().vals;
    {
        SCOPED_TRACE("CSV with a semicolon and a bracket as the delimiter");
        TExportFormat f = Fmt(efCSV);
        f.valueSep = L';';
        f.valueDel = L'[';
        Export(cmdExportTo, {name}, dir_ / "v.csv", f);
        const std::wstring t = Text(dir_ / "v.csv");
        // A bracket closes with "]", doubled inside the value.
        TRows back;
        {
            std::wstring plain;
            // Read with "[" opening and "]" closing: map them to one quote character first.
            for (size_t i = 0; i < t.size(); ++i) {
                // An opening bracket counts only at the start of a cell: at the start of the text,
                // after the separator or after a line feed. Elsewhere it is data and is copied.
                if (t[i] == L'[' && (i == 0 || t[i - 1] == L';' || t[i - 1] == L'\n'))
                    plain += L'\x02';
                else if (t[i] == L']' && i + 1 < t.size() && t[i + 1] == L']') {
                    // Tested before the single bracket, so a doubled one becomes one character of
                    // the value: [a]]b] is mapped to a]b between two marks. The mark is a control
                    // character that the rows do not contain.
                    plain += L"]";
                    ++i;
                } else if (t[i] == L']')
                    plain += L'\x02';
                else
                    plain += t[i];
            }
            back = ReadCsv(plain, L';', L'\x02');
        }
        EXPECT_EQ(back, WithNullText(src, L"<NULL>")) << EncodeUtf8(t);
    }
    {
        SCOPED_TRACE("CSV with the defaults");
        Export(cmdExportTo, {name}, dir_ / "d.csv", Fmt(efCSV));
        EXPECT_EQ(ReadCsv(Text(dir_ / "d.csv"), L',', L'"'), WithNullText(src, L"<NULL>"));
    }
    {
        // A value with a tab or a line break is enclosed in double quotes, as spreadsheets
        // read tab-separated text: every row reads back.
        SCOPED_TRACE("tab-separated text");
        Export(cmdExportTo, {name}, dir_ / "v.txt", Fmt(efTXT));
        EXPECT_EQ(ReadCsv(Text(dir_ / "v.txt"), L'\t', L'"'), WithNullText(src, L"<NULL>"))
            << EncodeUtf8(Text(dir_ / "v.txt"));
    }
#ifndef _WIN32 // the machine's psql reads the file; under Wine the formats are read here only
    if (GetParam().db == dbPostgre) {
        // The server's own client reads the CSV back: NULL (outside the quotes) as NULL, an
        // empty text (quoted) as an empty text, line breaks inside the quotes.
        SCOPED_TRACE("CSV read back by psql");
        TExportFormat f = Fmt(efCSV);
        // With an empty NULL text, the quotes alone carry the difference: COPY in CSV mode takes
        // an unquoted empty field as NULL and a quoted one as an empty text.
        f.nullVlaue.clear();
        Export(cmdExportTo, {name}, dir_ / "n.csv", f);
        ASSERT_TRUE(
            am->dbm->ExecNonQuery(L"DROP TABLE IF EXISTS ex_rt.back; CREATE TABLE ex_rt.back (LIKE ex_rt.vals)"));
        const fs::path cmd = dir_ / "copy.sql";
        // The temporary stream is closed at the end of the statement, so the script is complete on
        // disk before psql starts. \copy reads the file on the client's side, which is where the
        // export wrote it.
        std::ofstream(cmd) << "\\copy ex_rt.back from '" << (dir_ / "n.csv").string()
                           << "' with (format csv, header)\n";
        ::setenv("PGPASSWORD", EncodeUtf8(TestEnv("QV_PG_PSWD")).c_str(), 1);
        // -X ignores the user's psql start-up file, and ON_ERROR_STOP makes a failed copy end with
        // a non-zero exit code; without it the check of the result below would pass over the
        // error.
        const std::string run = "psql -X -q -v ON_ERROR_STOP=1 -h " + EncodeUtf8(TestEnv("QV_PG_HOST")) + " -p " +
                                EncodeUtf8(TestEnv("QV_PG_PORT")) + " -U " + EncodeUtf8(TestEnv("QV_PG_USER")) +
                                " -d " + EncodeUtf8(TestEnv("QV_PG_DB")) + " -f '" + cmd.string() + "'";
        ASSERT_EQ(std::system(run.c_str()), 0) << run;
        bool ok = false;
        // Subtracting the tables in both directions finds rows missing on either side, and ALL
        // keeps duplicates from hiding. EXCEPT treats two NULLs as equal, so a sum of 0 means the
        // same rows in both.
        EXPECT_EQ(ExecQueryText(*am->dbm,
                                L"SELECT (SELECT count(*) FROM (SELECT * FROM ex_rt.vals EXCEPT ALL SELECT * FROM "
                                L"ex_rt.back) a) + (SELECT count(*) FROM (SELECT * FROM ex_rt.back EXCEPT ALL SELECT * "
                                L"FROM ex_rt.vals) b)",
                                &ok),
                  L"0");
        // Only id 2 has a NULL text. A count of 2 would mean that the empty text of id 3 had been
        // read as NULL.
        EXPECT_EQ(ExecQueryText(*am->dbm, L"SELECT count(*) FROM ex_rt.back WHERE txt IS NULL", &ok), L"1");
        EXPECT_TRUE(am->dbm->ExecNonQuery(L"DROP TABLE ex_rt.back"));
    }
#endif
    {
        SCOPED_TRACE("column-formatted text: line breaks become blanks");
        Export(cmdExportTo, {name}, dir_ / "v.tbl", Fmt(efTBL));
        // Each CR and each LF is replaced by itself, so "line1\r\nline2\nx" is expected as line1,
        // two blanks, line2, one blank and x. Trailing blanks go because ReadTbl removes them with
        // the padding.
        TRows want = WithNullText(src, L"<NULL>");
        for (auto& r : want)
            for (auto& c : r) {
                for (auto& ch : c)
                    if (ch == L'\r' || ch == L'\n') ch = L' ';
                while (!c.empty() && c.back() == L' ') c.pop_back();
            }
        EXPECT_EQ(ReadTbl(Text(dir_ / "v.tbl")), want) << EncodeUtf8(Text(dir_ / "v.tbl"));
    }
    {
        SCOPED_TRACE("XML");
        Export(cmdExportTo, {name}, dir_ / "v.xml", Fmt(efXML));
        // The default parse options turn a raw CR LF into LF, so the line breaks of row 5 match
        // the source only if the writer stores the carriage return as a character reference.
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            doc.load_file((dir_ / "v.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
        ASSERT_TRUE(res) << res.description();
        TRows back;
        for (pugi::xml_node row : doc.child("data").children("row")) {
            back.emplace_back();
            for (pugi::xml_node cell : row.children()) back.back().push_back(DecodeUtf8(cell.child_value()));
        }
        // The header is left out because XML carries the column names in its markup, not as a row.
        TRows want(src.begin() + 1, src.end());
        // XML has no NULL of its own: an empty element.
        want = WithNullText(want, L"");
        // Stops on a different row count, since the loop indexes both sides by the same number.
        ASSERT_EQ(back.size(), want.size());
        for (size_t r = 0; r < want.size(); ++r) {
            SCOPED_TRACE(r);
            // Compares the id and the text of each row; the date and the decimal are not compared
            // in this block.
            EXPECT_EQ(back[r][0], want[r][0]);
            EXPECT_EQ(back[r][1], want[r][1]);
        }
    }
    {
        SCOPED_TRACE("JSON");
        Export(cmdExportTo, {name}, dir_ / "v.json", Fmt(efJSON));
        TRows back;
        std::vector<std::wstring> names;
        std::wstring t = Text(dir_ / "v.json");
        ASSERT_TRUE(TJsonReader(t).Read(back, names)) << EncodeUtf8(t);
        EXPECT_EQ(names, src[0]);
        ASSERT_EQ(back.size(), src.size() - 1);
        for (size_t r = 0; r < back.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(back[r][0], src[r + 1][0]);
            EXPECT_EQ(back[r][1], src[r + 1][1]); // texts exactly, null as null
            // For the decimal only its being null is compared row by row, so the format is free to
            // write the number its own way.
            EXPECT_EQ(back[r][3] == kNull, src[r + 1][3] == kNull);
        }
        // The value must begin with these digits at position 0; further digits after them are
        // accepted.
        EXPECT_EQ(back[0][3].find(L"12345.678"), 0u) << EncodeUtf8(back[0][3]);
    }
}

// Values no calendar holds and bit strings are kept as the server's text: every format writes
// that text, and reads back to it (NULL beside an empty bit string where the format marks NULL).
TEST_P(ExportServer, ValuesNoCalendarHoldsReadBackFromEveryFormat) {
    // The rows are spelled out as literals next to the statements that insert them, so what the
    // store reads can be checked before any writer is involved.
    struct TSpecials {
        std::vector<std::wstring> setup;
        std::wstring table;
        TRows rows; // as the server holds them, id first
    };
    TSpecials sp;
    switch (GetParam().db) {
        // Infinite dates, years BC and beyond 9999, and the time 24:00:00 have no place in common
        // date types. The bit string of row 3 is a 1 and 69 zeros, 70 bits, more than a 64-bit
        // integer holds, and 0011 in row 1 would lose its zeros as a number. Row 5 has an empty
        // bit string beside the NULL of row 4.
        case dbPostgre:
            sp.table = L"ex_rt.specials";
            sp.setup = {
                L"CREATE TABLE ex_rt.specials (id int PRIMARY KEY, d date, ts timestamp, t time, b bit "
                L"varying(80))",
                L"INSERT INTO ex_rt.specials VALUES (1, 'infinity', 'infinity', '24:00:00', B'0011'), (2, "
                L"'-infinity', '-infinity', '23:59:59', B'11'), (3, '0044-03-15 BC', '0044-03-15 10:00:00 "
                L"BC', '00:00:00', B'1' || repeat('0', 69)::varbit), (4, '10000-01-01', '12345-06-07 "
                L"08:09:10', NULL, NULL), (5, '2020-02-29', '2020-01-02 03:04:05', '12:00:00', B'')"};
            sp.rows = {{L"1", L"infinity", L"infinity", L"24:00:00", L"0011"},
                       {L"2", L"-infinity", L"-infinity", L"23:59:59", L"11"},
                       {L"3", L"0044-03-15 BC", L"0044-03-15 10:00:00 BC", L"00:00:00", L"1" + std::wstring(69, L'0')},
                       {L"4", L"10000-01-01", L"12345-06-07 08:09:10", kNull, kNull},
                       {L"5", L"2020-02-29", L"2020-01-02 03:04:05", L"12:00:00", L""}};
            break;
        // TIME here is a span, not a time of day: it may be negative and reaches 838:59:59 either
        // way. The timediff of midnight and 01:02:03 gives -01:02:03.
        case dbMySql:
            sp.table = L"ex_sp";
            sp.setup = {L"DROP TABLE IF EXISTS ex_sp", L"CREATE TABLE ex_sp (id int PRIMARY KEY, t time)",
                        L"INSERT INTO ex_sp VALUES (1, timediff('2020-01-01 00:00:00', '2020-01-01 01:02:03')), (2, "
                        L"'100:00:00'), (3, '838:59:59'), (4, '-838:59:59'), (5, '24:30:00'), (6, NULL), (7, "
                        L"'12:00:00')"};
            sp.rows = {{L"1", L"-01:02:03"}, {L"2", L"100:00:00"}, {L"3", L"838:59:59"}, {L"4", L"-838:59:59"},
                       {L"5", L"24:30:00"},  {L"6", kNull},        {L"7", L"12:00:00"}};
            break;
        default: // SQLite keeps what it is given: texts no date holds in a DATE column
            sp.table = L"ex_sp";
            // A DATE column has numeric affinity in SQLite, which leaves text that is not a number
            // unchanged, so these values are stored as given.
            sp.setup = {L"DROP TABLE IF EXISTS ex_sp", L"CREATE TABLE ex_sp (id integer PRIMARY KEY, d DATE)",
                        L"INSERT INTO ex_sp VALUES (1, 'infinity'), (2, '0044-03-15 BC'), (3, '24:00:00'), (4, "
                        L"NULL), (5, '2020-02-29')"};
            sp.rows = {{L"1", L"infinity"},
                       {L"2", L"0044-03-15 BC"},
                       {L"3", L"24:00:00"},
                       {L"4", kNull},
                       {L"5", L"2020-02-29"}};
    }
    ASSERT_TRUE(Executed(*am, sp.setup));
    auto t = ExecQueryTable(*am->dbm, L"SELECT * FROM " + sp.table + L" ORDER BY 1", 0);
    ASSERT_TRUE(t) << EncodeUtf8(am->dbm->lastError);
    // Starts with one row for the header, the layout that ReadCsv returns for a file with a header
    // line.
    TRows src(1);
    for (int c = 0; c < t->ColsCnt(); ++c) src[0].push_back(t->cols[size_t(c)].colName);
    for (int r = 0; r < t->RowsCnt(); ++r) {
        src.emplace_back();
        for (int c = 0; c < t->ColsCnt(); ++c) src.back().push_back(t->CellIsNull(c, r) ? kNull : t->GetCell(c, r));
    }
    // Asserted before the first export, so a value misread by the store is not blamed on a writer.
    ASSERT_EQ(TRows(src.begin() + 1, src.end()), sp.rows) << "the store reads what the server holds";
    const std::wstring name = GetParam().db == dbPostgre ? sp.table : L"ex_sp";
    {
        SCOPED_TRACE("CSV and tab-separated text");
        Export(cmdExportTo, {name}, dir_ / "s.csv", Fmt(efCSV));
        // Here every column is compared, the header included, unlike the XML and JSON checks of
        // the ordinary rows.
        EXPECT_EQ(ReadCsv(Text(dir_ / "s.csv"), L',', L'"'), WithNullText(src, L"<NULL>"));
        Export(cmdExportTo, {name}, dir_ / "s.txt", Fmt(efTXT));
        EXPECT_EQ(ReadCsv(Text(dir_ / "s.txt"), L'\t', L'"'), WithNullText(src, L"<NULL>"));
    }
    {
        SCOPED_TRACE("JSON");
        Export(cmdExportTo, {name}, dir_ / "s.json", Fmt(efJSON));
        const std::wstring text = Text(dir_ / "s.json");
        TRows back;
        std::vector<std::wstring> names;
        ASSERT_TRUE(TJsonReader(text).Read(back, names)) << EncodeUtf8(text);
        EXPECT_EQ(names, src[0]);
        EXPECT_EQ(back, TRows(src.begin() + 1, src.end())) << EncodeUtf8(text);
    }
    {
        SCOPED_TRACE("XML");
        Export(cmdExportTo, {name}, dir_ / "s.xml", Fmt(efXML));
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            doc.load_file((dir_ / "s.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
        ASSERT_TRUE(res) << res.description();
        TRows back;
        for (pugi::xml_node row : doc.child("data").children("row")) {
            back.emplace_back();
            for (pugi::xml_node cell : row.children()) back.back().push_back(DecodeUtf8(cell.child_value()));
        }
        // XML gives NULL and an empty bit string the same empty element, so both are expected as
        // an empty text.
        EXPECT_EQ(back, WithNullText(TRows(src.begin() + 1, src.end()), L"")) << EncodeUtf8(Text(dir_ / "s.xml"));
    }
}

// Exports the same table once for each Unicode code page and checks both the bytes at the start of
// the file and the text behind them.
TEST_P(ExportServer, CodePagesGiveTheirMarksAndTheSameText) {
    struct Case {
        std::uint32_t cp;
        std::string mark;
    };
    // UTF-8, then UTF-16 with the low byte first and with the high byte first, each with the byte
    // order mark it must begin with.
    const Case cases[] = {{65001, "\xEF\xBB\xBF"}, {1200, "\xFF\xFE"}, {1201, "\xFE\xFF"}};
    std::wstring first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        TExportFormat f = Fmt(efCSV);
        f.codePage = c.cp;
        const fs::path out = dir_ / ("cp" + std::to_string(c.cp) + ".csv");
        Export(cmdExportTo, {GetParam().vals}, out, f);
        const std::string bytes = ReadBytes(out);
        ASSERT_EQ(bytes.compare(0, c.mark.size(), c.mark), 0);
        EXPECT_NE(bytes.compare(c.mark.size(), c.mark.size(), c.mark), 0); // one mark only
        const std::wstring t = Text(out);
        // The first export becomes the reference, so the three encodings must decode to one text;
        // the search for the emoji below shows that this text is not merely equal but complete
        // beyond the BMP.
        if (first.empty()) first = t;
        EXPECT_EQ(t, first);
        EXPECT_NE(t.find(L"\U0001F600 Z\u00fcrich"), std::wstring::npos);
    }
#ifdef _WIN32
    // An 8-bit code page that cannot store a character of the rows (the emoji) refuses the export
    // instead of writing it as another character: the file the user had stays as it was.
    TExportFormat f = Fmt(efCSV);
    // Code page 1252 has the ü of row 6 but no emoji, so that row cannot be written without loss.
    f.codePage = 1252;
    { std::ofstream(dir_ / "cp1252.csv", std::ios::binary) << "earlier"; }
    const auto errors = ExportFailing(cmdExportTo, {GetParam().vals}, dir_ / "cp1252.csv", f);
    ASSERT_FALSE(errors.empty()) << "the lossy export was reported as done";
    // The last entry is the closing summary when the export ended with a warning, and it has to
    // name the character that does not fit by its code point.
    EXPECT_NE(errors.back().find(L"U+1F600"), std::wstring::npos) << EncodeUtf8(errors.back());
    EXPECT_EQ(ReadBytes(dir_ / "cp1252.csv"), "earlier");
#endif
}

TEST_P(ExportServer, InsertScriptRunsBackIntoTheSameRows) {
    // The SQLite ODBC driver garbles a surrogate pair inside a statement's text, so there the
    // row beyond the BMP is not part of the script.
    if (GetParam().db == dbSqlite) {
        // Deleted before Source is read, so that the expected rows and the script agree on the
        // five that remain.
        ASSERT_TRUE(am->dbm->ExecNonQuery(L"DELETE FROM ex_rt_vals WHERE id = 6"));
    }
    const TRows src = Source();
    TExportFormat f = Fmt(efCSV);
    // The script is written for the same kind of server that it came from, since it is run back
    // there.
    f.dstDBType = GetParam().db;
    // Batches end with COMMIT, which SQLite refuses outside a transaction.
    f.insertBatchDel = GetParam().db != dbSqlite;
    // Six rows are more than one batch of four, so a batch ends in the middle of the table and the
    // script must carry on correctly after it.
    f.batchRows = 4;
    Export(cmdScriptData, {GetParam().vals, GetParam().weird}, dir_ / "data.sql", f);
    const std::wstring script = Text(dir_ / "data.sql");
    // The count leaves out the header row: 6 rows, or 5 on SQLite, where one was deleted. The
    // awkward table below gives the singular form.
    EXPECT_NE(script.find(L"/* Inserted " + CountNoun(int64_t(src.size() - 1), L"row") + L" */"), std::wstring::npos)
        << EncodeUtf8(script);
    EXPECT_NE(script.find(L"/* Inserted 1 row */"), std::wstring::npos);
    // Both tables are emptied first. Otherwise the primary key would refuse the inserted rows, and
    // an unchanged table would look like a successful round trip.
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DELETE FROM " + Qualified(GetParam().vals)));
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"DELETE FROM " + Qualified(GetParam().weird)));
    ASSERT_TRUE(ExecScript(*am->dbm, script, L"", {})) << EncodeUtf8(am->dbm->lastError) << "\n" << EncodeUtf8(script);
    EXPECT_EQ(Source(), src);
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, L"SELECT k FROM " + Qualified(GetParam().weird), &ok)), L"7");
}

TEST_P(ExportServer, DdlScriptRecreatesTheObjectsOnAnEmptySchema) {
    const TServer& srv = GetParam();
    // Changes the static preferences for this server's way of scripting; the next SetUp puts the
    // value back.
    pref_.ddlUtility = srv.ddlUtil;
    pref_.batchDelim.clear();
    Export(cmdScriptDdl, srv.ddlObjs, dir_ / "ddl.sql", Fmt(efCSV));
    const std::wstring ddl = Text(dir_ / "ddl.sql");
    EXPECT_EQ(summary_, L"Successfully scripted " + CountNoun(int64_t(srv.ddlObjs.size()), L"object") + L".");
    // Comes after the export, because the objects must still exist while they are scripted, and
    // before the script runs, so that what the check finds can only come from it.
    ASSERT_TRUE(Executed(*am, srv.emptySchema));
    ASSERT_TRUE(ExecScript(*am->dbm, ddl, L"", {})) << EncodeUtf8(am->dbm->lastError) << "\n" << EncodeUtf8(ddl);
    bool ok = false;
    EXPECT_EQ(TrimStr(ExecQueryText(*am->dbm, srv.check, &ok)), srv.checkResult) << EncodeUtf8(am->dbm->lastError);
    // Tells a query that failed from one that returned an unexpected text.
    EXPECT_TRUE(ok);
}

// A name whose quote must be doubled is selected whole: the export reads its one row.
TEST_P(ExportServer, ANameWithItsOwnQuoteIsQuotedWhole) {
    Export(cmdExportTo, {GetParam().weird}, dir_ / "w.csv", Fmt(efCSV));
    // Compares the whole file: header and number are both in quotes, the last row ends in CR LF
    // too, and no byte order mark is left in the decoded text.
    EXPECT_EQ(Text(dir_ / "w.csv"), L"\"k\"\r\n\"7\"\r\n");
    EXPECT_EQ(summary_, L"Successfully scripted 1 row in 1 table.");
}

// Two tables into one XML or JSON file make one document holding each table under its name
// with all its rows, never two documents back to back.
TEST_P(ExportServer, SeveralTablesInOneXmlOrJsonFileMakeOneDocument) {
    const size_t rows = Source().size() - 1;
    // The file names each table by the last part of its name, so ex_rt.vals is expected as vals.
    const std::wstring vals = LastNamePart(GetParam().vals), weird = LastNamePart(GetParam().weird);
    TExportFormat xml = Fmt(efXML), json = Fmt(efJSON);
    xml.singleFile = json.singleFile = true;
    Export(cmdExportTo, {GetParam().vals, GetParam().weird}, dir_ / "two.xml", xml);
    // The rows of both tables are added up: 6 and 1 make 7.
    EXPECT_EQ(summary_, L"Successfully scripted " + std::to_wstring(rows + 1) + L" rows in 2 tables.");
    pugi::xml_document doc;
    const pugi::xml_parse_result res =
        doc.load_file((dir_ / "two.xml").c_str(), pugi::parse_default, pugi::encoding_auto);
    ASSERT_TRUE(res) << res.description();
    std::vector<std::pair<std::wstring, size_t>> got;
    for (pugi::xml_node t : doc.child("tables").children("table")) {
        size_t n = 0;
        // Adds one for each row element; the nodes the loop visits exist, so none of them is empty
        // in pugixml's sense.
        for (pugi::xml_node r : t.child("data").children("row")) n += !r.empty();
        got.emplace_back(DecodeUtf8(t.child_value("name")), n);
    }
    // The pairs are compared in order, so the tables must appear as they were passed, each with
    // its own row count.
    EXPECT_EQ(got, (std::vector<std::pair<std::wstring, size_t>>{{vals, rows}, {weird, 1}}));

    Export(cmdExportTo, {GetParam().vals, GetParam().weird}, dir_ / "two.json", json);
    std::string bytes = ReadFileBytes(dir_ / "two.json");
    // The reader below gets raw bytes, so the mark is removed first; the condition also accepts a
    // file without one.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::string err;
    const markup::TJson j = markup::TJsonReader(bytes).Read(err);
    ASSERT_TRUE(err.empty()) << err << "\n" << bytes.substr(0, 400);
    const markup::TJson& tables = j["tables"];
    // Asserted before the items are indexed.
    ASSERT_EQ(tables.items.size(), 2u);
    EXPECT_EQ(DecodeUtf8(tables.items[0]["name"].text), vals);
    EXPECT_EQ(tables.items[0]["result"]["data"].items.size(), rows);
    EXPECT_EQ(DecodeUtf8(tables.items[1]["name"].text), weird);
    EXPECT_EQ(tables.items[1]["result"]["data"].items.size(), 1u);
}

#ifdef QV_SHEET_STANDIN
// A workbook of two tables, one sheet each, from the spreadsheet stand-in: the file named for
// the program's version, the sheets named after the tables, the texts as texts (one that looks
// like a formula too), NULL as an empty cell.
TEST_P(ExportServer, WorkbookHoldsEachTableOnItsOwnSheet) {
    // The factory is global, so the earlier one is kept and put back right after the export, ahead
    // of the checks on the file, which may end the test early.
    const TAutoObjectFactory saved = AutoObjectFactory();
    AutoObjectFactory() = [](const std::wstring&) { return MakeSheetStandIn({}); };
    // Runs before Source, so the expected rows already hold the text that looks like a formula in
    // place of the quotes and separators of id 4.
    ASSERT_TRUE(am->dbm->ExecNonQuery(L"UPDATE " + Qualified(GetParam().vals) + L" SET txt = '=1+1' WHERE id = 4"));
    const TRows src = Source();
    TExportFormat f = Fmt(efXLS);
    Export(cmdExportTo, {GetParam().vals, GetParam().weird}, dir_ / "report.xls", f);
    AutoObjectFactory() = saved;
    // The export was asked for an .xls name but must write .xlsx, and must leave nothing under the
    // name it was given.
    EXPECT_FALSE(fs::exists(dir_ / "report.xls"));
    ASSERT_TRUE(fs::exists(dir_ / "report.xlsx"));
    EXPECT_EQ(summary_, L"Successfully scripted 7 rows in 2 tables.");
    const std::vector<TXlsxSheet> sheets = ParseXlsxFacts(RunXlsxReader(dir_ / "report.xlsx"));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(DecodeUtf8(sheets[0].name), LastNamePart(GetParam().vals));
    // The reader prints a line feed as \n and a carriage return as the file's _x000D_.
    auto text = [](const std::string& v) {
        // Undoes the reader's notation: line1_x000D_\nline2\nx becomes line1, CR LF, line2, LF and
        // x again. The index moves by one less than the length of the mark, as the loop adds the
        // last step.
        const std::wstring w = DecodeUtf8(v);
        std::wstring r;
        for (size_t i = 0; i < w.size(); ++i) {
            if (w.compare(i, 2, L"\\n") == 0) {
                r += L'\n';
                ++i;
            } else if (w.compare(i, 7, L"_x000D_") == 0) {
                r += L'\r';
                i += 6;
            } else {
                r += w[i];
            }
        }
        return r;
    };
    // The export reads the table in its own order: rows are matched by their id.
    int matched = 0;
    // Row 1 of the sheet is the header, so the six data rows are 2 to 7.
    for (int row = 2; row <= 7; ++row) {
        const std::string id = sheets[0].Value("A" + std::to_string(row));
        for (size_t r = 1; r < src.size(); ++r) {
            // The ids are compared as numbers, because the sheet may print the same id in another
            // form than the server's text.
            if (std::stod(id) != std::stod(EncodeUtf8(src[r][0]))) continue;
            SCOPED_TRACE(r);
            ++matched;
            const std::string ref = "B" + std::to_string(row);
            // The reader shows an empty cell as a dash; NULL and the empty text both end up as
            // such a cell.
            if (src[r][1] == kNull || src[r][1].empty()) {
                EXPECT_EQ(sheets[0].Value(ref), "-");
                continue;
            }
            EXPECT_EQ(text(sheets[0].Value(ref)), src[r][1]);
            if (src[r][1] == L"=1+1") {
                auto cell = sheets[0].cells.find(ref);
                ASSERT_NE(cell, sheets[0].cells.end());
                // The cell type "s" marks a string in the workbook's shared table, so a
                // spreadsheet shows =1+1 and does not calculate it.
                EXPECT_EQ(cell->second.type, "s") << "a text that looks like a formula stays text";
            }
        }
    }
    // A sheet row whose id matches no source row is passed over silently in the loop, so the count
    // is what proves that all six were compared.
    EXPECT_EQ(matched, 6);
    // Row 1 holds the header here too, so A2 is the single value of the awkward table.
    EXPECT_EQ(std::stod(sheets[1].Value("A2")), 7.0);
}
#endif

// Runs every test once for each server and ends the test's name with the server's, as in
// Servers/ExportServer.ANameWithItsOwnQuoteIsQuotedWhole/SQLite. gtest accepts only letters,
// digits and underscores there, so a new server's name must keep to them and be unique.
INSTANTIATE_TEST_SUITE_P(Servers, ExportServer, ::testing::ValuesIn(Servers()),
                         [](const ::testing::TestParamInfo<TServer>& i) { return std::string(i.param.name); });

} // namespace qv
