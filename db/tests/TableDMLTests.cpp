// Writing a store's edits back, against a manager that records what it was asked to run: the
// statements and their bound values, the key a row is found by, what counts as written, what a
// save leaves pending, the script and the bulk inserts.
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "db/DbUnit.h"
#include "db/ExportWriter.h"
#include "db/OraClient.h"
#include "foundation/MySysUtils.h"

namespace qv {

namespace {

// Records every prepared statement with the values bound to it (as text), answers Execute
// with a scripted result and RowsAffected with a scripted count (1 when none is left).
class TDmlRecorder : public TDBManager {
public:
    // Marks itself connected, since no test calls Connect on it. The database type and the client
    // type decide how names are quoted and which placeholders a statement gets.
    TDmlRecorder(TDbType t, TDcType dc) : TDBManager(t) {
        dcType = dc;
        connected = true;
    }
    // A statement is listed when it is prepared, and executed is set when it is run, so a test can
    // tell the two apart.
    struct TStmt {
        std::wstring text;
        std::vector<std::wstring> values;
        bool executed = false;
    };
    std::vector<TStmt> stmts;
    std::vector<std::wstring> direct; // Execute(text): literal statements
    // Answers are taken from the front in the order the statements ask for them, so a test lists
    // them in the order the statements run.
    std::deque<int64_t> affected;
    // Serves Execute() alone; Execute(text) takes nothing from it.
    std::deque<bool> execOk;
    int closes = 0;

    void StmtClose(bool) override { ++closes; }
    void StmtCancel() override {}
    bool Prepare(const std::wstring& s, bool) override {
        stmts.push_back({s, {}, false});
        return true;
    }
    // Turns the bound value into text at once, so later changes to the caller's buffer don't alter
    // what was recorded. It reads the record as a TOdbcBindRec; the Oracle client binds with
    // another record and has its own recorder below.
    bool Bind(void* p) override {
        auto& r = *static_cast<TOdbcBindRec*>(p);
        // An indicator of -1 is ODBC's mark for NULL; the value pointer isn't read then.
        if (r.StrInd && *r.StrInd == -1) {
            stmts.back().values.push_back(L"NULL");
            return true;
        }
        const auto* b = static_cast<const uint8_t*>(r.ParValue);
        std::wstring v;
        switch (r.ValueType) {
            case -16: { // SQL_C_SLONG
                int32_t x;
                std::memcpy(&x, b, 4);
                v = std::to_wstring(x);
                break;
            }
            case -8: // UTF-16
                // Puts each unit together from its low and high byte. The condition i + 1 < BufLen
                // keeps an odd last byte from being read as half a unit.
                for (intptr_t i = 0; i + 1 < r.BufLen; i += 2) v += wchar_t(b[i] | (b[i + 1] << 8));
                break;
            default:
                // Widens byte by byte. The bytes are unsigned, so one above 127 becomes the
                // character with the same number and not a negative one.
                v.assign(b, b + r.BufLen);
        }
        stmts.back().values.push_back(v);
        return true;
    }
    bool Execute() override {
        stmts.back().executed = true;
        bool ok = execOk.empty() || execOk.front();
        if (!execOk.empty()) execOk.pop_front();
        // This text comes back at the end of the logged message, as in "Execute INSERT failed.
        // refused".
        if (!ok) lastError = L"refused";
        return ok;
    }
    // Receives the transaction commands and the batch inserts with literal values. It succeeds at
    // every call, so a scripted failure can hit prepared statements only.
    bool Execute(const std::wstring& s, bool, bool) override {
        direct.push_back(s);
        return true;
    }
    bool Define(void*) override { return true; }
    bool Fetch(uint32_t& cnt) override {
        cnt = 0;
        return false;
    }
    bool Describe(const std::wstring&, TDescArr&) override { return false; }
    bool DescribeCols(TDescArr&, int, int, PExecMsgArr) override { return false; }
    void GetExecMessages(TExecMsgArr&) override {}
    std::unique_ptr<TDBManager> Clone(bool) override { return nullptr; }
    // When the list has run out each statement reaches one row, which is what a good save expects;
    // a test scripts just the exceptions.
    int64_t RowsAffected() override {
        if (affected.empty()) return 1;
        int64_t n = affected.front();
        affected.pop_front();
        return n;
    }
};

using TEdits = std::vector<std::unique_ptr<TTblEditUndo>>;

std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Builds a row buffer: the four-byte header, then the cells in order. A nullopt cell is appended
// with length -1, NULL, and an empty string with length 0.
TRawData Row(int32_t header, const std::vector<std::optional<std::string>>& cells) {
    TRawData r(4);
    std::memcpy(r.data(), &header, 4);
    for (const auto& c : cells) RawAppendCell(r, c ? c->data() : nullptr, c ? int32_t(c->size()) : -1);
    return r;
}

// Cell nCol of a row buffer := bytes (null: NULL).
void PutCell(TRawData& row, int nCol, const std::optional<std::string>& bytes) {
    const size_t at = size_t(TBaseTableData::FindCell(row.data(), nCol) - row.data());
    const size_t next = size_t(RawNextCell(row.data() + at) - row.data());
    // Header and earlier cells are copied unchanged. The new cell may be longer or shorter than
    // the old one, so the cells after it are appended again and the buffers swapped.
    TRawData out(row.begin(), row.begin() + std::ptrdiff_t(at));
    RawAppendCell(out, bytes ? bytes->data() : nullptr, bytes ? int32_t(bytes->size()) : -1);
    out.insert(out.end(), row.begin() + std::ptrdiff_t(next), row.end());
    row.swap(out);
}

// Table t (ID int key, NAME 8-bit text): rows (1, "a"), (2, "b"), (3, "c") as raw ids 0 to 2.
struct TStoreFixture {
    TTableData tbl{nullptr};
    TEdits edits;
    // The key mark is a parameter because ExecDML is asked for a kind of key: a test can give the
    // ID column a mark that fits the request or one that doesn't.
    explicit TStoreFixture(wchar_t keyMark = L'P', const std::wstring& table = L"t") {
        TDescRec id, name;
        id.colName = L"ID";
        id.rawStorage = rsINT32;
        id.col_key = keyMark;
        name.colName = L"NAME";
        name.rawStorage = rsCHAR;
        name.isNull = true;
        name.colLen = 20;
        tbl.cols = {id, name};
        for (int i = 0; i < 3; ++i) {
            tbl.NewRaw(0) = Row(i, {I32(i + 1), std::string(1, char('a' + i))});
            tbl.rows.push_back(i);
        }
        tbl.tblName = table;
    }
    // Cell change of the display row with its undo entry (the value before).
    void Change(int nRow, int nCol, const std::optional<std::string>& bytes, TVariant before) {
        auto e = std::make_unique<TTblEditUndo>();
        e->colId = nCol;
        // Display rows move up when a row above is deleted, so the entry keeps the raw id. After
        // Delete(0), display row 1 is raw id 2.
        e->rowId = tbl.RawIdOfRow(nRow);
        e->value = std::move(before);
        edits.push_back(std::move(e));
        PutCell(tbl.EditRaw(nRow), nCol, bytes);
    }
    void Delete(int nRow) {
        auto e = std::make_unique<TTblEditUndo>();
        e->colId = -1;
        // Must be read before DeleteRow: afterwards this display row is another row or none.
        e->rowId = tbl.RawIdOfRow(nRow);
        edits.push_back(std::move(e));
        tbl.DeleteRow(nRow, false);
    }
    int Add(const std::optional<std::string>& id, const std::optional<std::string>& name) {
        // The row is added first, since it has no raw id before that. With three fetched rows the
        // first added one gets raw id 3.
        const int r = tbl.AddRow();
        auto e = std::make_unique<TTblEditUndo>();
        // The mark of an added row, as -1 is that of a deleted one.
        e->colId = -2;
        e->rowId = tbl.RawIdOfRow(r);
        edits.push_back(std::move(e));
        PutCell(tbl.EditRaw(r), 0, id);
        PutCell(tbl.EditRaw(r), 1, name);
        return r;
    }
};

} // namespace

// The edits are made in the order delete, add, change, and the recorder shows the statements with
// their values bound in the order of their placeholders.
TEST(TableDML, DeleteInsertUpdateRunInThatOrderWithTheirValues) {
    TStoreFixture f;
    f.Delete(0);                                      // ID 1
    f.Add(I32(4), std::string("d"));                  // new row
    f.Change(1, 1, std::string("C2"), TVariant("c")); // display row 1 is ID 3 now
    TDmlRecorder m(dbSqlServer, dcOdbc);
    std::vector<std::wstring> log;
    const int n = f.tbl.ExecDML(
        m, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, &f.edits, klPrimary);
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(m.stmts.size(), 3u);
    EXPECT_EQ(m.stmts[0].text, L"DELETE FROM [t]\r\nWHERE ([ID] = ?)");
    EXPECT_EQ(m.stmts[0].values, (std::vector<std::wstring>{L"1"}));
    EXPECT_EQ(m.stmts[1].text, L"INSERT INTO [t] ([ID],[NAME]) VALUES (?,?)");
    EXPECT_EQ(m.stmts[1].values, (std::vector<std::wstring>{L"4", L"d"}));
    EXPECT_EQ(m.stmts[2].text, L"UPDATE [t]\r\nSET [NAME] = ? WHERE ([ID] = ?)");
    // The SET value comes first and the key last, as the question marks stand in the text.
    EXPECT_EQ(m.stmts[2].values, (std::vector<std::wstring>{L"C2", L"3"}));
    // Each of the three statements is closed, so none stays open on the manager.
    EXPECT_EQ(m.closes, 3);
    // Whatever the run does to this counter must be undone by its end.
    EXPECT_EQ(m.noLogCnt, 0);
}

// The store has a deletion, a change and a new row, but no column with the mark asked for. Without
// a way to find one row, the deletion and the change produce no statement, and the insert still
// runs.
TEST(TableDML, WithoutKeyOnlyInsertsAndNullCellsAreLeftOut) {
    TStoreFixture f(L'U'); // a unique key, but the primary one is asked for
    f.Delete(0);
    f.Change(0, 1, std::string("x"), TVariant("b"));
    f.Add(I32(9), std::nullopt);
    TDmlRecorder m(dbSqlServer, dcOdbc);
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klPrimary), 1);
    ASSERT_EQ(m.stmts.size(), 1u);
    // NAME is NULL and so appears neither among the columns nor among the values.
    EXPECT_EQ(m.stmts[0].text, L"INSERT INTO [t] ([ID]) VALUES (?)");
    m.stmts.clear();
    // AcceptSaved wasn't called in between, so the same insert is still pending and runs again;
    // klNone gives the same outcome as a key that is missing.
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klNone), 1);
    EXPECT_EQ(m.stmts.size(), 1u);
}

// A column marked with a small u serves as unique key just like one marked U.
TEST(TableDML, LowerCaseKeyMarksIdentifyRowsToo) {
    TStoreFixture f(L'u');
    f.Delete(0);
    f.Change(0, 1, std::string("x"), TVariant("b"));
    TDmlRecorder m(dbPostgre, dcPgLib);
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klUnique), 2);
    ASSERT_EQ(m.stmts.size(), 2u);
    EXPECT_EQ(m.stmts[0].text, L"DELETE FROM \"t\"\r\nWHERE (\"ID\" = $1)");
    // The numbering runs on through the statement: $1 is the new value in SET, $2 the key in
    // WHERE.
    EXPECT_EQ(m.stmts[1].text, L"UPDATE \"t\"\r\nSET \"NAME\" = $1 WHERE (\"ID\" = $2)");
}

// Covers a table name that is partly quoted already: dbo gets its brackets, while [we]]ird] is
// taken as it is and not quoted again. The column name NA]ME is plain text, so its bracket is
// doubled.
TEST(TableDML, NamesAreQuotedWithTheClosingQuoteDoubled) {
    TStoreFixture f(L'P', L"dbo.[we]]ird]");
    f.tbl.cols[1].colName = L"NA]ME";
    f.Change(0, 1, std::string("x"), TVariant("a"));
    TDmlRecorder m(dbSqlServer, dcOdbc);
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klPrimary), 1);
    ASSERT_EQ(m.stmts.size(), 1u);
    EXPECT_EQ(m.stmts[0].text, L"UPDATE [dbo].[we]]ird]\r\nSET [NA]]ME] = ? WHERE ([ID] = ?)");
    TDmlRecorder my(dbMySql, dcMySql);
    // For MySQL the backtick is the quote: a`b becomes `a``b`, and the bracket in NA]ME needs no
    // doubling there.
    f.tbl.tblName = L"a`b";
    EXPECT_EQ(f.tbl.ExecDML(my, nullptr, nullptr, &f.edits, klPrimary), 1);
    EXPECT_EQ(my.stmts[0].text, L"UPDATE `a``b`\r\nSET `NA]ME` = ? WHERE (`ID` = ?)");
}

// The server still has the key from before the first edit, so neither the current cell nor the
// latest undo value will do.
TEST(TableDML, ChangedKeyIsFoundByItsValueBeforeTheEdits) {
    TStoreFixture f;
    // ID 2 -> 20 -> 21, NAME changed too; then ID 3 -> 30 and that row deleted.
    f.Change(1, 0, I32(20), TVariant(int32_t(2)));
    // This entry's old value is 20, which never reached the server. The search must go back to the
    // first entry of the cell, whose old value is 2.
    f.Change(1, 0, I32(21), TVariant(int32_t(20)));
    f.Change(1, 1, std::string("B"), TVariant("b"));
    f.Change(2, 0, I32(30), TVariant(int32_t(3)));
    f.Delete(2);
    TDmlRecorder m(dbSqlServer, dcOdbc);
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klPrimary), 2);
    ASSERT_EQ(m.stmts.size(), 2u);
    EXPECT_EQ(m.stmts[0].text, L"DELETE FROM [t]\r\nWHERE ([ID] = ?)");
    EXPECT_EQ(m.stmts[0].values, (std::vector<std::wstring>{L"3"})); // not the edited 30
    EXPECT_EQ(m.stmts[1].text, L"UPDATE [t]\r\nSET [ID] = ?,[NAME] = ? WHERE ([ID] = ?)");
    // Three entries for one row make one UPDATE: ID goes from 2 straight to 21, and 20 appears
    // nowhere.
    EXPECT_EQ(m.stmts[1].values, (std::vector<std::wstring>{L"21", L"B", L"2"}));
}

// Runs three saves on one store: the first with two failures, the second with what was left, the
// third with nothing to do.
TEST(TableDML, OnlyAStatementThatReachedOneRowCountsAndTheFailedStayPending) {
    TStoreFixture f;
    f.Delete(0);                                     // reaches no row
    f.Add(I32(4), std::string("d"));                 // inserted
    f.Change(0, 1, std::string("B"), TVariant("b")); // ID 2: reaches two rows
    f.Change(1, 1, std::string("C"), TVariant("c")); // ID 3: fine
    TDmlRecorder m(dbSqlServer, dcOdbc);
    // Taken in the order delete, insert, update of ID 2, update of ID 3. The insert uses up an
    // answer too, so leaving out its 1 would shift the later ones.
    m.affected = {0, 1, 2, 1};
    std::vector<std::wstring> log;
    TTableData::TDMLOutcome out;
    const int n = f.tbl.ExecDML(
        m, [&](const std::wstring& s, int kind) { log.push_back(s + L"|" + std::to_wstring(kind)); }, nullptr, &f.edits,
        klPrimary, &out);
    // The insert and the update of ID 3. A statement that reached two rows counts as failed just
    // like one that reached none.
    EXPECT_EQ(n, 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], L"Row 1. Execute DELETE failed. DELETE affected 0 rows instead of one.|2");
    EXPECT_EQ(log[1], L"Row 2. Execute UPDATE failed. UPDATE affected 2 rows instead of one.|2");
    // The three lists hold raw ids: 0 and 1 are the rows with ID 1 and 2, 3 is the added row, 2
    // the row with ID 3.
    EXPECT_EQ(out.failed, (std::vector<int>{0, 1}));
    EXPECT_EQ(out.inserted, (std::vector<int>{3}));
    EXPECT_EQ(out.updated, (std::vector<int>{2}));

    f.tbl.AcceptSaved(out, &f.edits);
    // The inserted row is a fetched row now, shown where it was; the failed edits stay.
    EXPECT_EQ(f.tbl.RowsAdded(), 0);
    // Three fetched rows and the inserted one. The deleted row isn't shown, so RowsCnt is 3, yet
    // its raw row is still counted here because its deletion is pending.
    EXPECT_EQ(f.tbl.FetchedCnt(), 4);
    EXPECT_EQ(f.tbl.RowsCnt(), 3);
    EXPECT_EQ(f.tbl.RawIdOfRow(2), 3);
    ASSERT_EQ(f.edits.size(), 2u); // the deletion of raw id 0 and the change of raw id 1
    EXPECT_EQ(f.edits[0]->rowId, 0);
    EXPECT_EQ(f.edits[1]->rowId, 1);

    // The next save runs only what failed.
    TDmlRecorder again(dbSqlServer, dcOdbc);
    // This recorder has no scripted counts, so both statements reach one row and succeed. The
    // outcome variable is used again and must describe this run alone, as AcceptSaved relies on it
    // next.
    EXPECT_EQ(f.tbl.ExecDML(again, nullptr, nullptr, &f.edits, klPrimary, &out), 2);
    ASSERT_EQ(again.stmts.size(), 2u);
    EXPECT_EQ(again.stmts[0].values, (std::vector<std::wstring>{L"1"}));
    EXPECT_EQ(again.stmts[1].values, (std::vector<std::wstring>{L"B", L"2"}));
    f.tbl.AcceptSaved(out, &f.edits);
    EXPECT_TRUE(f.edits.empty());
    TDmlRecorder none(dbSqlServer, dcOdbc);
    EXPECT_EQ(f.tbl.ExecDML(none, nullptr, nullptr, &f.edits, klPrimary), 0);
    EXPECT_TRUE(none.stmts.empty());
}

// Fetched raw ids must come before those of added rows. When the second of two new rows is saved
// and the first is not, the two change places, and the edits have to follow their row.
TEST(TableDML, AFailedInsertKeepsItsRowAfterTheSavedOnes) {
    TStoreFixture f;
    f.Add(I32(4), std::string("d"));
    f.Add(I32(5), std::string("e"));
    f.Change(3, 1, std::string("D"), TVariant("d")); // an edit of the first added row
    TDmlRecorder m(dbSqlServer, dcOdbc);
    // The first insert, the row with ID 4, is refused and the second one goes through.
    m.execOk = {false, true};
    TTableData::TDMLOutcome out;
    std::vector<std::wstring> log;
    EXPECT_EQ(f.tbl.ExecDML(
                  m, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, &f.edits, klPrimary, &out),
              1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], L"Row 1. Execute INSERT failed. refused");
    f.tbl.AcceptSaved(out, &f.edits);
    // Raw id 4 (ID 5) became fetched raw id 3; the failed row (ID 4) is raw id 4 with its edits.
    EXPECT_EQ(f.tbl.FetchedCnt(), 4);
    ASSERT_EQ(f.tbl.RowsAdded(), 1);
    // The display order stays as the user had it: the row with ID 4 is shown at position 3 and the
    // one with ID 5 at position 4, although their raw ids are now 4 and 3.
    EXPECT_EQ(f.tbl.RawIdOfRow(3), 4);
    EXPECT_EQ(f.tbl.RawIdOfRow(4), 3);
    // The mark of the added row and the change of its name, both moved from raw id 3 to 4. The
    // entry of the saved row is gone.
    ASSERT_EQ(f.edits.size(), 2u);
    EXPECT_EQ(f.edits[0]->rowId, 4);
    EXPECT_EQ(f.edits[1]->rowId, 4);
    TDmlRecorder again(dbSqlServer, dcOdbc);
    EXPECT_EQ(f.tbl.ExecDML(again, nullptr, nullptr, &f.edits, klPrimary), 1);
    ASSERT_EQ(again.stmts.size(), 1u);
    // The next save inserts the row with its current name D, not the d it was added with.
    EXPECT_EQ(again.stmts[0].values, (std::vector<std::wstring>{L"4", L"D"}));
}

TEST(TableDML, ProgressMayStopTheRun) {
    TStoreFixture f;
    f.Delete(0);
    // The rows moved up after the first call, so this deletes the row with ID 2.
    f.Delete(0);
    TDmlRecorder m(dbSqlServer, dcOdbc);
    std::vector<int> steps;
    EXPECT_EQ(f.tbl.ExecDML(
                  m, nullptr,
                  [&](int n, bool& needBreak) {
                      steps.push_back(n);
                      // Set at the first step, it keeps the second deletion from being prepared;
                      // the one already run still counts in the result.
                      needBreak = true;
                  },
                  &f.edits, klPrimary),
              1);
    EXPECT_EQ(steps, (std::vector<int>{1}));
    EXPECT_EQ(m.stmts.size(), 1u);
}

// Calls BindMarker directly. The position n counts from 0: PostgreSQL's own client writes it one
// higher ($1 for 0), while the named forms keep it (:b3 for 3).
TEST(TableDML, PlaceholdersFollowClientAndColumnType) {
    TTableData t(nullptr);
    auto col = [](TRawStorage st, const wchar_t* type, int len = 0) {
        TDescRec d;
        d.colName = L"c";
        d.rawStorage = st;
        d.typeName = type;
        d.colLen = len;
        return d;
    };
    // The type name and length decide about a cast, so the columns differ in these; each case
    // below picks its column by position in this list.
    t.cols = {col(rsDECIMALSTR, L"numeric"),
              col(rsBITSTR, L"bit varying", 5),
              col(rsDATETIME, L"timestamp"),
              col(rsDATE, L"date"),
              col(rsBIT, L"bit"),
              col(rsCHAR, L"MONEY"),
              col(rsDATETIME, L"time'; drop table x; --"),
              col(rsDECIMALSTR, L"DECIMAL(2,1)")};
    TDmlRecorder pg(dbPostgre, dcPgLib), pgOdbc(dbPostgre, dcOdbc), my(dbMySql, dcMySql), ora(dbOracle, dcOci),
        adoOra(dbOracle, dcAdoNet), adoMs(dbSqlServer, dcAdoNet);
    // m says which database and client the marker is for, n is the position of the parameter and
    // col the column it is bound to.
    struct Case {
        TDBManager* m;
        int n, col;
        const wchar_t* marker;
    };
    // For example {&pg, 1, 1} is the second parameter, for a bit column of length 5, and gives
    // $2::bit(5). The cast is asked for through ODBC as well, MySQL puts BINARY before bit values,
    // and a MONEY column is cast to numeric.
    const Case cases[] = {
        {&pg, 0, 0, L"$1::numeric"}, {&pg, 1, 1, L"$2::bit(5)"},  {&pg, 2, 2, L"$3::timestamp"},
        {&pg, 3, 3, L"$4::date"},    {&pg, 4, 5, L"$5::numeric"}, {&pgOdbc, 0, 0, L"?::numeric"},
        {&my, 0, 4, L"BINARY ?"},    {&my, 0, 1, L"BINARY ?"},    {&my, 0, 0, L"?"},
        {&ora, 3, 0, L":b3"},        {&adoOra, 2, 0, L":b2"},     {&adoMs, 2, 0, L"@b2"},
        {&pg, 0, 6, L"$1"},          // a type name that is no plain name is never written as a cast
        {&pg, 1, 7, L"$2::numeric"}, // the standard name of numeric (a created table's guessed type)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.marker));
        EXPECT_EQ(t.BindMarker(*c.m, c.n, c.col), c.marker);
    }
}

namespace {
// An Oracle-client manager that keeps what each bind pointed at, read at bind time.
class TOciBindRecorder : public TDmlRecorder {
public:
    TOciBindRecorder() : TDmlRecorder(dbOracle, dcOci) {}
    // Holds the address next to the bytes, so a test can check both what was bound and where it
    // lay.
    struct TSeen {
        std::wstring name;
        uint16_t dty;
        std::string bytes; // value_sz bytes, then the byte after them
        const void* at;
    };
    std::vector<TSeen> seen;
    bool Bind(void* p) override {
        // With dcOci the record handed over is a TOciBindRec, so the base class's Bind would read
        // the wrong fields.
        auto& r = *static_cast<TOciBindRec*>(p);
        const auto* b = static_cast<const char*>(r.valuep);
        seen.push_back({std::wstring(r.placeh, r.placeh + r.placeh_len), r.dty,
                        b ? std::string(b, size_t(r.value_sz) + 1) : std::string(), r.valuep});
        return true;
    }
};
} // namespace

TEST(TableDML, OracleTextIsBoundFromATerminatedCopyNeverFromTheRowBuffer) {
    TStoreFixture f;
    f.tbl.dcType = dcOci;
    f.tbl.cols[1].rawTypeId = 5;                       // a zero-terminated string type
    f.Change(0, 1, std::string("xyz"), TVariant("a")); // NAME is the row's last cell
    TOciBindRecorder m;
    EXPECT_EQ(f.tbl.ExecDML(m, nullptr, nullptr, &f.edits, klPrimary), 1);
    ASSERT_EQ(m.stmts.size(), 1u);
    EXPECT_EQ(m.stmts[0].text, L"UPDATE \"t\"\r\nSET \"NAME\" = :b0 WHERE (\"ID\" = :b1)");
    ASSERT_EQ(m.seen.size(), 2u);
    EXPECT_EQ(m.seen[0].name, L":b0");
    // value_sz is 4 here, xyz and its terminator. The fifth byte is the extra one the recorder
    // reads, and it is zero too.
    EXPECT_EQ(m.seen[0].bytes, std::string("xyz\0\0", 5)); // the terminator counted, and in the copy
    // raw_edit[0] is the buffer of the edited row. The bound address must lie outside it, because
    // the row's last cell has no terminator of its own after it.
    const TRawData& copy = f.tbl.raw_edit[0];
    const auto* at = static_cast<const uint8_t*>(m.seen[0].at);
    EXPECT_TRUE(at < copy.data() || at >= copy.data() + copy.size());
}

// Bulk insert copies the rows shown in the store, edited or not, into a table; the first number
// passed is how many rows make up one commit.
TEST(TableDML, BulkBindInsertSkipsDeletedRowsAndCommitsInSteps) {
    TStoreFixture f;
    f.Delete(1); // ID 2 is gone: its copy must not be inserted
    TDmlRecorder m(dbSqlServer, dcOdbc);
    std::vector<std::wstring> log;
    const int n = f.tbl.ExecInsertDML(
        m, 1, 0, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, ikBind, 0);
    EXPECT_EQ(n, 2);
    int executed = 0;
    for (auto& s : m.stmts)
        if (s.executed) {
            ++executed;
            // The first value is that of the ID column, so no executed insert may carry the 2 of
            // the deleted row.
            EXPECT_NE(s.values.front(), L"2");
        }
    EXPECT_EQ(executed, 2);
    EXPECT_EQ(m.stmts.front().text, L"INSERT INTO [t] ([ID],[NAME]) VALUES (?,?)");
    // With one row per commit the message is written after each row and counts the rows of its own
    // block, not a running total.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"1 records inserted.", L"1 records inserted."}));
    // Each block of commitRows rows is a transaction of its own: the client itself autocommits.
    EXPECT_EQ(m.direct, (std::vector<std::wstring>{L"BEGIN TRANSACTION", L"COMMIT", L"BEGIN TRANSACTION", L"COMMIT"}));
}

TEST(TableDML, BulkInsertCommitsEveryCommitRowsAndStopsOnFailureWhenAsked) {
    TTableData t(nullptr);
    TDescRec d;
    d.colName = L"N";
    d.rawStorage = rsINT32;
    t.cols = {d};
    // 250 rows with blocks of 100 leave a last block that isn't full; it must be committed and
    // reported too.
    for (int i = 0; i < 250; ++i) {
        t.NewRaw(0) = Row(i, {I32(i)});
        t.rows.push_back(i);
    }
    t.tblName = L"t";
    TDmlRecorder m(dbMySql, dcOdbc);
    std::vector<std::wstring> log;
    auto logMsg = [&](const std::wstring& s, int) { log.push_back(s); };
    EXPECT_EQ(t.ExecInsertDML(m, 100, 0, logMsg, nullptr, ikBind, 0), 250);
    EXPECT_EQ(log,
              (std::vector<std::wstring>{L"100 records inserted.", L"100 records inserted.", L"50 records inserted."}));

    // Both ways of treating an error: 0 goes on with the next record, 1 ends the run.
    for (int errProc : {0, 1}) {
        SCOPED_TRACE(errProc);
        TDmlRecorder f(dbMySql, dcOdbc);
        // The third record fails. The commands that open and close transactions go through
        // Execute(text) and take none of these answers.
        f.execOk = {true, true, false};
        log.clear();
        const int n = t.ExecInsertDML(f, 2, errProc, logMsg, nullptr, ikBind, 0);
        // With blocks of two, records 1 and 2 are in when record 3 fails: stopping returns 2,
        // going on returns 250 - 1 = 249.
        EXPECT_EQ(n, errProc == 1 ? 2 : 249);
        ASSERT_GE(log.size(), 2u);
        // The first message is that of the full block of two. Records are numbered from 1 in the
        // text.
        EXPECT_EQ(log[1], L"Error inserting record 3. refused");
    }
}

// One statement carries several rows, and its form depends on the database and the server version:
// a list of VALUES, Oracle's INSERT ALL, or SELECTs joined by UNION ALL.
TEST(TableDML, BatchInsertFormsPerDatabase) {
    TTableData t(nullptr);
    TDescRec a, b;
    a.colName = L"a";
    a.rawStorage = rsINT32;
    b.colName = L"b";
    b.rawStorage = rsINT32;
    t.cols = {a, b};
    t.NewRaw(0) = Row(0, {I32(1), I32(2)});
    t.NewRaw(0) = Row(1, {I32(3), I32(4)});
    t.rows = {0, 1};
    t.tblName = L"t";
    struct Case {
        TDbType db;
        uint32_t vsn;
        const wchar_t* begin; // the insert's own transaction ("" where the server's is implicit)
        const wchar_t* sql;
    };
    const Case cases[] = {
        {dbMySql, 0x80000, L"START TRANSACTION", L"INSERT INTO `t` (`a`,`b`)  VALUES (1,2),\r\n(3,4)"},
        {dbOracle, 0xB0000, L"",
         // (statements reach Oracle without carriage returns)
         L"INSERT ALL \nINTO \"t\" (\"a\",\"b\")  VALUES (1,2)\nINTO \"t\" (\"a\",\"b\")  VALUES (3,4)\nSELECT * FROM "
         L"dual"},
        {dbSqlServer, 0x90000, L"BEGIN TRANSACTION",
         L"INSERT INTO [t] ([a],[b]) \r\nSELECT 1,2\r\nUNION ALL\r\nSELECT 3,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.db));
        TDmlRecorder m(c.db, dcOdbc);
        m.ServerVsn = c.vsn;
        // commitRows 0 means no commit in between: both rows go in one statement with a single
        // COMMIT at the end.
        EXPECT_EQ(t.ExecInsertDML(m, 0, 0, nullptr, nullptr, ikValuesBatch, 0), 2);
        std::vector<std::wstring> want;
        // Nothing is expected before Oracle's insert, since a transaction there begins with the
        // first statement that changes data.
        if (*c.begin) want.push_back(c.begin);
        want.push_back(c.sql);
        want.push_back(L"COMMIT");
        EXPECT_EQ(m.direct, want);
    }
    // A limit of one block: 512 - head (493 here) - 13 = 6 characters per batch, so the second
    // row's "3,4" does not join "(1,2)".
    TDmlRecorder m(dbMySql, dcOdbc);
    m.ServerVsn = 0x80000;
    // Long column names use up most of the allowed statement length, leaving too little room for a
    // second row.
    t.cols[0].colName = std::wstring(235, L'x');
    t.cols[1].colName = std::wstring(236, L'y');
    EXPECT_EQ(t.ExecInsertDML(m, 0, 0, nullptr, nullptr, ikValuesBatch, 1), 2);
    // The begin, two inserts with a row each, and the COMMIT. Splitting the batch doesn't split
    // the transaction.
    ASSERT_EQ(m.direct.size(), 4u);
    EXPECT_EQ(m.direct[0], L"START TRANSACTION");
    EXPECT_NE(m.direct[1].find(L"VALUES (1,2)"), std::wstring::npos);
    EXPECT_NE(m.direct[2].find(L"VALUES (3,4)"), std::wstring::npos);
}

namespace {
// A memory writer that refuses one text: the script's statement holding it must vanish whole.
class TRefusingWriter : public IExportWriter {
public:
    // Wraps a real writer and throws when the whole text of one write equals refuse_. A longer
    // text that merely contains it passes, so the failure strikes in the middle of a statement.
    explicit TRefusingWriter(std::wstring refuse) : refuse_(std::move(refuse)), w_(MakeExportWriter(L"", 1200)) {}
    void WriteStr(const std::string& s) override {
        if (std::wstring(s.begin(), s.end()) == refuse_) throw std::runtime_error("no literal");
        w_->WriteStr(s);
    }
    void WriteBuf(const void* d, size_t n) override { w_->WriteBuf(d, n); }
    void WriteWideStr(const std::wstring& s) override {
        if (s == refuse_) throw std::runtime_error("no literal");
        w_->WriteWideStr(s);
    }
    void WriteWideBuf(const char16_t* u, size_t n) override { w_->WriteWideBuf(u, n); }
    void WriteWideBuf(const wchar_t* u, size_t n) override {
        if (std::wstring(u, n) == refuse_) throw std::runtime_error("no literal");
        w_->WriteWideBuf(u, n);
    }
    void NewLine(int n) override { w_->NewLine(n); }
    // Has to reach the wrapped writer, as does RestoreSize: the text is kept there and not in this
    // class.
    void SaveSize() override { w_->SaveSize(); }
    void RestoreSize() override { w_->RestoreSize(); }
    void Open(const std::wstring& f) override { w_->Open(f); }
    void Commit() override { w_->Commit(); }
    bool IsUnicode() override { return true; }
    std::string GetAnsiText() override { return w_->GetAnsiText(); }
    std::wstring GetText() override { return w_->GetText(); }

private:
    std::wstring refuse_;
    std::shared_ptr<IExportWriter> w_;
};
} // namespace

// The script must follow the same rules as the executed statements: deletions first, then inserts
// and updates, with rows found by their old keys.
TEST(TableDML, ScriptWritesOriginalKeysAndDropsAStatementThatFailed) {
    TStoreFixture f(L'p');                         // a lower-case mark counts for the script as for the statements
    f.Change(1, 0, I32(6), TVariant(int32_t(2)));  // ID 2 -> 6
    f.Change(2, 0, I32(30), TVariant(int32_t(3))); // ID 3 -> 30, then deleted
    f.Delete(2);
    f.Delete(0);
    f.Add(I32(7), std::nullopt);
    auto w = MakeExportWriter(L"", 1200);
    // Two deletions, one insert and one update; the change of ID 3 to 30 gives no UPDATE because
    // that row was deleted afterwards.
    EXPECT_EQ(f.tbl.MakeUpdateScript(*w, dbOracle, nullptr, nullptr, &f.edits, klPrimary, false), 4);
    // Deletions stand in the order they were made, ID 3 before ID 1. The insert writes out NULL
    // for NAME, where the insert with bound values would leave the column out.
    EXPECT_EQ(w->GetText(),
              L"DELETE FROM \"t\"\r\nWHERE (\"ID\" = 3);\r\n\r\n"
              L"DELETE FROM \"t\"\r\nWHERE (\"ID\" = 1);\r\n\r\n"
              L"INSERT INTO \"t\" (\"ID\",\"NAME\")\r\nVALUES (7, NULL);\r\n\r\n"
              L"UPDATE \"t\"\r\nSET \"ID\" = 6\r\nWHERE (\"ID\" = 2);\r\n\r\n");

    // The text 3 is written as the key of the first deletion, when the beginning of that statement
    // is already in the buffer.
    TRefusingWriter refusing(L"3");
    std::vector<std::wstring> log;
    EXPECT_EQ(f.tbl.MakeUpdateScript(
                  refusing, dbOracle, [&](const std::wstring& s, int) { log.push_back(s); }, nullptr, &f.edits,
                  klPrimary, false),
              3);
    EXPECT_EQ(refusing.GetText().find(L"WHERE (\"ID\" = 3"), std::wstring::npos);
    // rfind with position 0 tests how the text begins. It starts with the deletion of ID 1, so no
    // half-written piece of the dropped statement stands before it.
    EXPECT_EQ(refusing.GetText().rfind(L"DELETE FROM \"t\"\r\nWHERE (\"ID\" = 1);", 0), 0u);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"Row 1. Error deleting row: no literal"}));

    // All rows as inserts leave out the deleted ones.
    auto all = MakeExportWriter(L"", 1200);
    // No edits are passed, and true asks for inserts of the rows shown. They carry the current
    // values, so the row once keyed 2 is written with 6.
    EXPECT_EQ(f.tbl.MakeUpdateScript(*all, dbOracle, nullptr, nullptr, nullptr, klPrimary, true), 2);
    EXPECT_NE(all->GetText().find(L"VALUES (6, 'b')"), std::wstring::npos);
    EXPECT_NE(all->GetText().find(L"VALUES (7, NULL)"), std::wstring::npos);
}

} // namespace qv
