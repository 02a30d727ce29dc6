// Edits written back on the real servers (PostgreSQL and MariaDB through their own clients and
// through ODBC, SQLite through ODBC): each statement changes exactly the row that was edited,
// in a table whose rows differ only by their key, and an edit that finds no row stays pending.
#include "DbTestEnv.h"
#include "SqliteFile.h"
#include "db/DbHelpers.h"
#include "db/ExportWriter.h"
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace qv {

namespace {

// One entry of the table at the end of the file. type and dc together choose the manager SetUp
// creates, name becomes the suffix of the test's name, and a null driver leaves the driver of the
// connection info as it is.
struct DmlTarget {
    const char* name;
    TDbType type;
    TDcType dc;
    const wchar_t* driver; // ODBC only
};

// The server's settings come from the test environment; type and dc are then set over them, so the
// same server is reached once through its own client and once through ODBC. SQLite has no server:
// it starts from an empty record and gets a temporary file as its database.
TDbConnInfo DmlConn(const DmlTarget& t) {
    TDbConnInfo c = t.type == dbPostgre ? PgConnInfo() : t.type == dbMySql ? MyConnInfo() : TDbConnInfo();
    c.dbType = t.type;
    c.dcType = t.dc;
    if (t.driver) c.driver = t.driver;
    if (t.type == dbSqlite) c.dbName = SqliteTempFile("qv_dml_test.db");
    return c;
}

using TEdits = std::vector<std::unique_ptr<TTblEditUndo>>;

// The cell bytes of an rsINT32 value: its four bytes as they lie in memory.
std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string W(const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

// Cells vary in length, so a cell can't be overwritten in place. The row is rebuilt from the bytes
// before the cell, the new cell and the bytes after it; nullopt is appended with length -1, which
// is NULL.
void PutCell(TRawData& row, int nCol, const std::optional<std::string>& bytes) {
    const size_t at = size_t(TBaseTableData::FindCell(row.data(), nCol) - row.data());
    const size_t next = size_t(RawNextCell(row.data() + at) - row.data());
    TRawData out(row.begin(), row.begin() + std::ptrdiff_t(at));
    RawAppendCell(out, bytes ? bytes->data() : nullptr, bytes ? int32_t(bytes->size()) : -1);
    out.insert(out.end(), row.begin() + std::ptrdiff_t(next), row.end());
    row.swap(out);
}

class TableDMLServer : public ::testing::TestWithParam<DmlTarget> {
protected:
    // Runs before each test and builds the table and the store anew, so no test sees the edits of
    // another. The ASSERTs end SetUp at the first failure, and gtest then skips the test body.
    void SetUp() override {
        m = CreateDBManager(GetParam().type, GetParam().dc);
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->Connect(DmlConn(GetParam()))) << EncodeUtf8(m->lastError);
        ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_dml"));
        ASSERT_TRUE(m->ExecNonQuery(L"create table qv_dml (id int primary key, name varchar(20), grp int)"));
        // Name and group are the same in all four rows. A statement whose WHERE missed the key
        // would therefore reach several rows, and both its row count and Rows() would show it.
        for (int i = 1; i <= 4; ++i)
            ASSERT_TRUE(m->ExecNonQuery(L"insert into qv_dml values (" + std::to_wstring(i) + L", 'x', 7)"))
                << EncodeUtf8(m->lastError);
        // The store as a fetch of "select id, name, grp from qv_dml" describes it.
        auto col = [](const wchar_t* name, TRawStorage st, wchar_t key) {
            TDescRec d;
            d.colName = name;
            d.rawStorage = st;
            d.col_key = key;
            // The column with a key mark is the one that takes no NULL.
            d.isNull = key == 0;
            d.colLen = 20;
            return d;
        };
        tbl.cols = {col(L"id", rsINT32, L'P'), col(L"name", rsWCHAR, 0), col(L"grp", rsINT32, 0)};
        // Raw id i holds id i + 1. The tests address rows by raw id, so Change(2, ...) edits the
        // row with id 3.
        for (int i = 0; i < 4; ++i) {
            // A row buffer begins with a four-byte header, here the raw id; the cells follow in
            // column order.
            TRawData r(4);
            std::memcpy(r.data(), &i, 4);
            const std::string id = I32(i + 1), name = W(u"x"), grp = I32(7);
            RawAppendCell(r, id.data(), 4);
            RawAppendCell(r, name.data(), int32_t(name.size()));
            RawAppendCell(r, grp.data(), 4);
            tbl.NewRaw(0) = r;
            tbl.rows.push_back(i);
        }
        tbl.tblName = L"qv_dml";
    }
    // Takes a raw id, which stays the same when a deletion moves the display rows. The undo entry
    // must carry the value before the edit: for a key column that is the value the server still
    // has, and the row is found by it.
    void Change(int rawId, int nCol, const std::optional<std::string>& bytes, TVariant before) {
        auto e = std::make_unique<TTblEditUndo>();
        e->colId = nCol;
        e->rowId = rawId;
        e->value = std::move(before);
        edits.push_back(std::move(e));
        PutCell(tbl.EditRaw(tbl.RowForRawId(rawId)), nCol, bytes);
    }
    void Delete(int rawId) {
        // An entry with colId -1 stands for the deletion of the whole row and needs no value.
        auto e = std::make_unique<TTblEditUndo>();
        e->colId = -1;
        e->rowId = rawId;
        edits.push_back(std::move(e));
        tbl.DeleteRow(tbl.RowForRawId(rawId), false);
    }
    // The table as the server has it, ordered by id, with tabs between cells. A NULL group is
    // shown as -1, so it can't be taken for an empty text.
    std::wstring Rows() {
        bool ok = false;
        std::wstring t = ExecQueryText(*m, L"select id, name, coalesce(grp, -1) from qv_dml order by id", &ok);
        EXPECT_TRUE(ok) << EncodeUtf8(m->lastError);
        std::wstring r;
        // Carriage returns are dropped so that the expected strings need only \n between rows.
        for (wchar_t c : t)
            if (c != L'\r') r += c;
        return r;
    }
    std::unique_ptr<TDBManager> m;
    // The store is built without a manager; ExecDML gets the one to run on as an argument.
    TTableData tbl{nullptr};
    TEdits edits;
};

} // namespace

// Mixes deletions, a changed key, a changed text and a new row in one save, then compares the
// whole table, so a change to a wrong row shows as well as a missing one.
TEST_P(TableDMLServer, EachEditChangesExactlyItsRow) {
    Delete(0);                                   // id 1
    Change(2, 0, I32(30), TVariant(int32_t(3))); // id 3 -> 30, then deleted: row 3 goes
    Delete(2);
    Change(1, 1, W(u"y\u00e4"), TVariant(L"x")); // id 2's name
    Change(3, 0, I32(40), TVariant(int32_t(4))); // id 4 -> 40 and its group
    Change(3, 2, I32(8), TVariant(int32_t(7)));
    // The new row gets no undo entry here and is inserted all the same. Its group is never set, so
    // it arrives as NULL and Rows() prints -1.
    const int added = tbl.AddRow();
    PutCell(tbl.EditRaw(added), 0, I32(5));
    PutCell(tbl.EditRaw(added), 1, W(u"z"));
    std::vector<std::wstring> log;
    TTableData::TDMLOutcome out;
    const int n = tbl.ExecDML(
        *m, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, &edits, klPrimary, &out);
    // Two deletions (ids 1 and 3), one insert (id 5) and two updates (ids 2 and 4). The two
    // changed cells of id 4 go out as one UPDATE.
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(log.empty()) << EncodeUtf8(log.empty() ? L"" : log[0]);
    EXPECT_TRUE(out.failed.empty());
    EXPECT_EQ(Rows(), L"2\ty\u00e4\t7\n5\tz\t-1\n40\tx\t8");
    tbl.AcceptSaved(out, &edits);
    EXPECT_TRUE(edits.empty());

    // The same value written again still finds its row (MariaDB counts it as matched).
    Change(1, 1, W(u"y\u00e4"), TVariant(L"y\u00e4"));
    // One statement, not six: the accepted edits are no longer pending.
    EXPECT_EQ(tbl.ExecDML(*m, nullptr, nullptr, &edits, klPrimary, &out), 1);
    EXPECT_TRUE(out.failed.empty());
}

TEST_P(TableDMLServer, AnEditWhoseRowIsGoneFailsAndStaysPending) {
    // Removes the row on the server while the store still shows it, as another user's deletion
    // would.
    ASSERT_TRUE(m->ExecNonQuery(L"delete from qv_dml where id = 2"));
    Change(1, 1, W(u"gone"), TVariant(L"x")); // id 2, deleted meanwhile
    Change(2, 1, W(u"kept"), TVariant(L"x")); // id 3
    std::vector<std::wstring> log;
    TTableData::TDMLOutcome out;
    // The count leaves out the UPDATE that found nothing, and the run goes on after it: id 3 is
    // still saved.
    EXPECT_EQ(tbl.ExecDML(
                  *m, [&](const std::wstring& s, int kind) { log.push_back(s + L"|" + std::to_wstring(kind)); },
                  nullptr, &edits, klPrimary, &out),
              1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], L"Row 1. Execute UPDATE failed. UPDATE affected 0 rows instead of one.|2");
    // The failed row is reported by its raw id, 1, which holds id 2.
    EXPECT_EQ(out.failed, (std::vector<int>{1}));
    EXPECT_EQ(Rows(), L"1\tx\t7\n3\tkept\t7\n4\tx\t7");
    // Drops the entry of the saved row and keeps that of the failed one, so a later save can try
    // it again.
    tbl.AcceptSaved(out, &edits);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]->rowId, 1);
}

// Nearly the same edits as in the first test, written as literals instead of bound values. The
// name holds a quote and a letter outside ASCII, which the script must bring through unharmed.
TEST_P(TableDMLServer, TheScriptOfTheEditsDoesWhatTheStatementsDo) {
    Delete(0);
    Change(2, 0, I32(30), TVariant(int32_t(3)));
    Delete(2);
    Change(1, 1, W(u"it's \u00e4"), TVariant(L"x"));
    Change(3, 0, I32(40), TVariant(int32_t(4)));
    Change(3, 2, I32(8), TVariant(int32_t(7)));
    const int added = tbl.AddRow();
    PutCell(tbl.EditRaw(added), 0, I32(5));
    PutCell(tbl.EditRaw(added), 1, W(u"z"));
    auto w = MakeExportWriter(L"", 1200);
    // The last argument false asks for the statements of the edits; with true the rows are written
    // as inserts.
    EXPECT_EQ(tbl.MakeUpdateScript(*w, GetParam().type, nullptr, nullptr, &edits, klPrimary, false), 5);
    ASSERT_TRUE(ExecScript(*m, w->GetText(), L"", nullptr)) << EncodeUtf8(m->lastError + L"\n" + w->GetText());
    EXPECT_EQ(Rows(), L"2\tit's \u00e4\t7\n5\tz\t-1\n40\tx\t8") << EncodeUtf8(w->GetText());
}

// Here the client itself describes and fetches the columns, decimal and date among them, and new
// values are given as text that the store turns into cells.
TEST_P(TableDMLServer, AFetchedResultEditedAndSavedChangesItsRows) {
    ASSERT_TRUE(m->ExecNonQuery(L"drop table if exists qv_dml2"));
    ASSERT_TRUE(
        m->ExecNonQuery(L"create table qv_dml2 (id int primary key, name varchar(20), amount decimal(10,2), "
                        L"day date)"));
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(m->ExecNonQuery(L"insert into qv_dml2 values (" + std::to_wstring(i) + L", 'x', 1.25, '2020-01-0" +
                                    std::to_wstring(i) + L"')"))
            << EncodeUtf8(m->lastError);
    ASSERT_TRUE(m->Execute(L"select id, name, amount, day from qv_dml2 order by id", true, false));
    TTableData t(m.get());
    ASSERT_TRUE(t.FetchAll(0)) << EncodeUtf8(m->lastError);
    ASSERT_EQ(t.RowsCnt(), 4);
    // The key mark and the table name are set by hand after the fetch. Without a key mark of the
    // wanted kind no UPDATE or DELETE could be made.
    t.cols[0].col_key = L'P';
    t.tblName = L"qv_dml2";
    TEdits ed;
    auto change = [&](int col, int row, const TVariant& v) {
        auto e = std::make_unique<TTblEditUndo>();
        e->colId = col;
        e->rowId = t.RawIdOfRow(row);
        // Read before SetCell overwrites the cell; afterwards the old value, and with it the old
        // key, would be lost to the undo entry.
        e->value = t.GetCellValue(col, row, false);
        ed.push_back(std::move(e));
        t.CheckCell(col, row, v);
        t.SetCell(col, row, v);
    };
    change(1, 0, TVariant(L"\u00fc"));
    change(2, 1, TVariant(L"12.75"));
    change(3, 2, TVariant(L"2024-02-29"));
    change(0, 3, TVariant(L"40")); // a key changed, then the row deleted: row 4 goes
    auto del = std::make_unique<TTblEditUndo>();
    del->colId = -1;
    del->rowId = t.RawIdOfRow(3);
    ed.push_back(std::move(del));
    t.DeleteRow(3, false);
    const int r = t.AddRow();
    t.SetCell(0, r, TVariant(L"5"));
    t.SetCell(1, r, TVariant(L"n"));
    t.SetCell(2, r, TVariant(L"0.5"));
    std::vector<std::wstring> log;
    TTableData::TDMLOutcome out;
    EXPECT_EQ(t.ExecDML(
                  *m, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, &ed, klPrimary, &out),
              5);
    EXPECT_TRUE(log.empty()) << EncodeUtf8(log.empty() ? L"" : log[0]);
    // Lets the server do the comparing, so the check doesn't depend on how a client prints
    // decimals and dates.
    auto one = [&](const std::wstring& where) {
        bool ok = false;
        const std::wstring n = ExecQueryText(*m, L"select count(*) from qv_dml2 where " + where, &ok);
        EXPECT_TRUE(ok) << EncodeUtf8(m->lastError);
        return n;
    };
    EXPECT_EQ(one(L"id = 1 and name = '\u00fc'"), L"1");
    EXPECT_EQ(one(L"id = 2 and amount = 12.75"), L"1");
    EXPECT_EQ(one(L"id = 3 and day = '2024-02-29'"), L"1");
    // Neither the old key nor the edited one may be left: the deletion has to find the row by 4,
    // the value the server knows.
    EXPECT_EQ(one(L"id in (4, 40)"), L"0");
    EXPECT_EQ(one(L"id = 5 and name = 'n' and amount = 0.5 and day is null"), L"1");
    EXPECT_EQ(one(L"1 = 1"), L"4");
}

// The last argument names each instance after its target, so a failure tells which server and
// client it came from. gtest wants these names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Servers, TableDMLServer,
                         ::testing::Values(DmlTarget{"PgNative", dbPostgre, dcPgLib, nullptr},
                                           DmlTarget{"MariaDbNative", dbMySql, dcMySql, nullptr},
                                           DmlTarget{"PgOdbc", dbPostgre, dcOdbc, L"PostgreSQL Unicode"},
                                           DmlTarget{"MariaDbOdbc", dbMySql, dcOdbc, L"MariaDB Unicode"},
                                           DmlTarget{"SqliteOdbc", dbSqlite, dcOdbc, L"SQLite3"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace qv
