// The database pass over a catalogue of plain values: which entries walk which schemas, the
// object index across passes (changes, retries, first-seen times), and that failures and stops
// keep what the store knows.
#include <gtest/gtest.h>

#include <map>

#include "TaskFixture.h"
#include "aids/tasklist/TaskObjScan.h"

namespace qv {

namespace {

// Drives TTaskObjPass over a server made of nested maps, then reads the store and the index back
// to see what the pass did. The fixture owns the server and the index, and both outlive a pass, so
// a test changes the server between two calls of Pass and checks what was parsed, kept or removed.
// Settings go through the store file, as Entries writes them and Pass reads them again. The maps
// iterate by name, which fixes the order of the expected paths.
struct TFakeSchema {
    bool system = false;
    std::vector<TTaskObjRow> rows;
    std::map<std::wstring, std::wstring> code; // absent: not in the cache
};
struct TFakeDb {
    bool system = false;
    std::map<std::wstring, TFakeSchema> schemas;
};
// Shared by reference with the catalogue of each pass; a test flips connected or listFails here to
// make the next pass fail at that step.
struct TFakeServer {
    std::map<std::wstring, TFakeDb> dbs;
    bool connected = true;
    bool listFails = false;
    std::vector<std::wstring> codeReads; // "schema.object" of every code read
};

// Made anew for each pass but holds only a reference, so the state lives in TFakeServer, which
// must outlive it. Unknown database or schema names throw from at().
class TFakeCatalogue final : public ITaskCatalogue {
public:
    explicit TFakeCatalogue(TFakeServer& s) : s_(s) {}
    TDbType DbType() const override { return dbPostgre; }
    void Init() override {
        if (!s_.connected) throw ETaskStore("not connected");
    }
    std::vector<TTaskCatName> Databases() override {
        std::vector<TTaskCatName> out;
        for (auto& [n, d] : s_.dbs) out.push_back({n, d.system});
        return out;
    }
    std::vector<TTaskCatName> Schemas(const std::wstring& db) override {
        std::vector<TTaskCatName> out;
        for (auto& [n, sc] : s_.dbs.at(db).schemas) out.push_back({n, sc.system});
        return out;
    }
    std::vector<TTaskObjRow> Objects(const std::wstring& db, const std::wstring& sch) override {
        if (s_.listFails) throw ETaskStore("the object list failed");
        return s_.dbs.at(db).schemas.at(sch).rows;
    }
    TTaskObjCode ObjectCode(const std::wstring& db, const std::wstring& sch, const std::wstring& name) override {
        // Recorded before the lookup, so reads that find no code count too; the retry test depends
        // on seeing f_gone here.
        s_.codeReads.push_back(sch + L"." + name);
        const auto& c = s_.dbs.at(db).schemas.at(sch).code;
        auto it = c.find(name);
        TTaskObjCode r;
        // True only when the name starts with "pg_", whether or not code is found: "pg_view" is
        // system, "v_orders" is not.
        r.system = name.rfind(L"pg_", 0) == 0;
        // Absent code leaves found false, while an empty text is found with an empty ddl; the
        // index tells them apart as NOT CACHED and NO DDL.
        if (it == c.end()) return r;
        r.found = true;
        r.ddl = it->second;
        return r;
    }

private:
    TFakeServer& s_;
};

// One item of the store: the object's path, the item's text and first-seen time.
struct TStoredItem {
    std::wstring path, text, time;
    bool operator==(const TStoredItem&) const = default;
};
// Returns one entry per task, in store order. The read-mode store holds the lock until return, so
// the caller must not have a store open on dir.
std::vector<TStoredItem> ObjectItems(const std::wstring& dir) {
    std::vector<TStoredItem> out;
    TTaskStore s(TTaskStore::tmRead, dir);
    for (pugi::xml_node o = s.Root().child("objects").first_child(); o; o = o.next_sibling())
        for (pugi::xml_node it = o.first_child(); it; it = it.next_sibling())
            out.push_back({AttrText(o, "path"), XmlText(it.child_value()), AttrText(it, "time")});
    return out;
}
// An object's path appears once for each of its tasks, so a view with two tasks is listed twice.
std::vector<std::wstring> ObjectPaths(const std::wstring& dir) {
    std::vector<std::wstring> out;
    for (const TStoredItem& i : ObjectItems(dir)) out.push_back(i.path);
    return out;
}

} // namespace

// Keeps srv and idx across passes, while parsed and errors hold the results of the latest pass
// only.
class TaskObjScan : public TTaskDirFixture {
protected:
    void SetUp() override {
        // The base must run first: it creates dir, where the settings and the store go.
        TTaskDirFixture::SetUp();
        TFakeSchema app;
        // Of these five rows a first pass parses two, v_orders and f_total; the table is passed
        // over, p_empty has empty code and f_gone has none in the cache.
        app.rows = {{L"v_orders", L"VI", L"2026-01-02 03:04:05"},
                    {L"f_total", L"FN", L"2026-01-02 03:04:06"},
                    {L"t_orders", L"TA", L"2026-01-02 03:04:07"}, // a table: never parsed
                    {L"p_empty", L"P ", L"2026-01-02 03:04:08"},
                    {L"f_gone", L"FN", L"2026-01-02 03:04:09"}};
        app.code = {{L"v_orders", L"create view v_orders as select 1 -- TODO: add the region"},
                    {L"f_total", L"create function f_total() /* HACK: no rounding */"},
                    {L"p_empty", L""}};
        TFakeSchema hr;
        hr.rows = {{L"f_pay", L"FN", L"2026-01-02 03:04:05"}};
        hr.code = {{L"f_pay", L"-- BUG: pays twice"}};
        TFakeSchema sys;
        sys.system = true;
        sys.rows = {{L"pg_view", L"VI", L"2026-01-02 03:04:05"}};
        sys.code = {{L"pg_view", L"-- TODO: system"}};
        srv.dbs[L"sales"].schemas = {{L"app", app}, {L"hr", hr}, {L"pg_catalog", sys}};
    }
    // One pass as the scanner thread runs it, settings read afresh; connection "pg" is srv.
    bool Pass(uint32_t counter = 1, std::vector<std::wstring>* notes = nullptr, TStopAsk stop = {}) {
        TScanSettings s;
        ReadScanSettings(s, dir);
        TTaskObjPass p(
            s, idx, dir,
            [&](const std::wstring& c) { return c == L"pg" ? std::make_unique<TFakeCatalogue>(srv) : nullptr; },
            counter,
            [&](const std::wstring& t) {
                if (notes) notes->push_back(t);
            },
            std::move(stop), L"20260301 101010");
        const bool ok = p.Run();
        // Copied out because the pass object ends with this call.
        parsed = p.Parsed();
        errors = p.Errors();
        return ok;
    }
    // Writes the "objects" element inside settings, which lists what to scan; the top-level
    // "objects" section holds what was found and stays. attrs goes into the opening tag, as with
    // sysobjects="0".
    void Entries(const std::vector<std::string>& entries, const char* attrs = "") {
        std::string xml = std::string("<objects ") + attrs + ">";
        for (const std::string& e : entries) xml += "<object>" + e + "</object>";
        Settings(xml + "</objects>");
    }
    TFakeServer srv;
    TFileIndex idx;
    int parsed = 0;
    std::vector<std::wstring> errors;
};

TEST_F(TaskObjScan, EntriesChooseTheSchemasThatAreWalked) {
    const std::wstring v = L"\"pg\".\"sales\".\"app\".\"v_orders\"", f = L"\"pg\".\"sales\".\"app\".\"f_total\"",
                       pay = L"\"pg\".\"sales\".\"hr\".\"f_pay\"", sys = L"\"pg\".\"sales\".\"pg_catalog\".\"pg_view\"";
    struct TCase {
        const char* what;
        std::vector<std::string> entries;
        const char* attrs;
        std::vector<std::wstring> paths; // in store order
    } cases[] = {
        {"a database scans every schema, a second entry below it adds nothing",
         {"\"pg\".\"sales\"", "\"pg\".\"sales\".\"hr\""},
         "",
         {v, f, pay, sys}},
        {"one schema only", {"\"pg\".\"sales\".\"hr\""}, "", {pay}},
        {"one object only", {"\"pg\".\"sales\".\"app\".\"f_total\""}, "", {f}},
        {"system schemas left out", {"\"pg\".\"sales\""}, "sysobjects=\"0\"", {v, f, pay}},
        {"an unknown connection is skipped", {"\"other\".\"sales\"", "\"pg\".\"sales\".\"hr\""}, "", {pay}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the found objects but keeps the settings, which Entries then replaces for this
        // case.
        ClearTaskStore(dir);
        // ClearTaskStore deletes index files only; lines still in memory would make the pass take
        // the objects for unchanged and leave the cleared store empty.
        idx = TFileIndex();
        Entries(c.entries, c.attrs);
        ASSERT_TRUE(Pass());
        EXPECT_EQ(ObjectPaths(dir), c.paths);
    }
}

TEST_F(TaskObjScan, TheIndexParsesOnlyChangedObjectsAndRetriesThoseWithoutCode) {
    Entries({"\"pg\".\"sales\".\"app\""});
    std::vector<std::wstring> notes;
    ASSERT_TRUE(Pass(1, &notes));
    EXPECT_EQ(parsed, 2);
    EXPECT_EQ(notes.front(), L"Scanning connection \"pg\"");
    EXPECT_NE(std::find(notes.begin(), notes.end(), L"Scanning schema \"pg\".\"sales\".\"app\""), notes.end());
    const int empty = idx.Find(L"\"pg\".\"sales\".\"app\".\"p_empty\"");
    ASSERT_GE(empty, 0);
    // The row's time 2026-01-02 03:04:08 becomes 20260102 030408, and the status follows after a
    // second TAB.
    EXPECT_EQ(idx[empty].text, L"\"pg\".\"sales\".\"app\".\"p_empty\"\t20260102 030408\tNO DDL");
    const int gone = idx.Find(L"\"pg\".\"sales\".\"app\".\"f_gone\"");
    ASSERT_GE(gone, 0);
    EXPECT_NE(idx[gone].text.find(L"\tNOT CACHED"), std::wstring::npos);
    const auto first = ObjectItems(dir);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].time, L"20260102 030405");

    // pass 2: nothing changed, the two objects without code are read again
    srv.codeReads.clear();
    ASSERT_TRUE(Pass(2));
    EXPECT_EQ(parsed, 0);
    // The time stamps are the same as before, so only the status in the index line can bring these
    // two back, in row order.
    EXPECT_EQ(srv.codeReads, (std::vector<std::wstring>{L"app.p_empty", L"app.f_gone"}));
    // pass 10: they count as unchanged
    srv.codeReads.clear();
    ASSERT_TRUE(Pass(10));
    EXPECT_TRUE(srv.codeReads.empty());

    // the view changes: its old task keeps its first-seen time, its new one gets the new time
    auto& app = srv.dbs[L"sales"].schemas[L"app"];
    app.rows[0].time = L"2026-02-01 00:00:00";
    // The first task keeps its exact text, by which it can be matched to the stored one; only the
    // second is new.
    app.code[L"v_orders"] = L"create view v_orders as select 1 -- TODO: add the region\n-- BUG: slow";
    ASSERT_TRUE(Pass(11));
    EXPECT_EQ(parsed, 1);
    const auto after = ObjectItems(dir);
    // Two tasks of v_orders and the untouched one of f_total.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], first[0]);
    EXPECT_EQ(after[1].time, L"20260201 000000");
    // the function is dropped: its index line and its store element go
    app.rows.erase(app.rows.begin() + 1);
    ASSERT_TRUE(Pass(12));
    EXPECT_EQ(ObjectPaths(dir), (std::vector<std::wstring>(2, L"\"pg\".\"sales\".\"app\".\"v_orders\"")));
    EXPECT_LT(idx.Find(L"\"pg\".\"sales\".\"app\".\"f_total\""), 0);
}

TEST_F(TaskObjScan, ObjectsWithoutATimeAreComparedByTheirCode) {
    auto& hr = srv.dbs[L"sales"].schemas[L"hr"];
    // Without a time the index has only the code to go by: the same code gives no parse, changed
    // code gives one.
    hr.rows[0].time.clear();
    Entries({"\"pg\".\"sales\".\"hr\""});
    ASSERT_TRUE(Pass());
    ASSERT_EQ(ObjectItems(dir).size(), 1u);
    EXPECT_EQ(ObjectItems(dir)[0].time, L"20260301 101010"); // first seen now
    ASSERT_TRUE(Pass());
    EXPECT_EQ(parsed, 0);
    hr.code[L"f_pay"] = L"-- BUG: pays twice\n-- TODO: audit";
    ASSERT_TRUE(Pass());
    // Counts objects, not tasks: f_pay is parsed once though it now holds two.
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(ObjectItems(dir).size(), 2u);
}

TEST_F(TaskObjScan, FailuresAndStopsAbortThePassAndKeepWhatTheStoreKnows) {
    Entries({"\"pg\".\"sales\".\"hr\""});
    ASSERT_TRUE(Pass());
    ASSERT_EQ(ObjectItems(dir).size(), 1u);
    // Both sides must survive: the stored task and its index line. Losing only the task would
    // leave a line that marks the object as unchanged.
    const auto kept = [&] { return ObjectItems(dir).size() == 1u && idx.Count() == 1; };
    // the server is down: an error, not an empty connection whose objects all vanished
    srv.connected = false;
    EXPECT_FALSE(Pass());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"not connected"), std::wstring::npos);
    EXPECT_TRUE(kept());
    srv.connected = true;
    srv.listFails = true;
    EXPECT_FALSE(Pass());
    // Pass overwrites errors, so this one is from the failed listing and not added to the earlier
    // one.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(kept());
    srv.listFails = false;
    // No time stamp can be made of this text, and the pass fails rather than treating the object
    // as new or gone.
    srv.dbs[L"sales"].schemas[L"hr"].rows[0].time = L"yesterday";
    EXPECT_FALSE(Pass());
    EXPECT_TRUE(kept());
    srv.dbs[L"sales"].schemas[L"hr"].rows.clear();
    EXPECT_FALSE(Pass(1, nullptr, [] { return true; })); // stopped: the empty schema removes nothing
    EXPECT_TRUE(kept());
    // the connection was deleted: its objects go
    Entries({"\"deleted\".\"sales\".\"hr\""});
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(ObjectItems(dir).empty());
    EXPECT_EQ(idx.Count(), 0);
}

// A path lies under another when it equals it or goes on with a further part, ignoring case;
// sharing the first characters is not enough, as "pg" followed by x shows.
TEST(TaskObjPaths, UnderPathAndTimeStamps) {
    EXPECT_TRUE(IsUnderPath(L"\"PG\".\"db\"", L"\"pg\""));
    EXPECT_TRUE(IsUnderPath(L"\"pg\"", L"\"pg\""));
    EXPECT_FALSE(IsUnderPath(L"\"pg\"x", L"\"pg\""));
    EXPECT_FALSE(IsUnderPath(L"\"p", L"\"pg\""));
    std::wstring st;
    ASSERT_TRUE(TaskTimeStamp(L"2026-12-31 23:59:58", st));
    EXPECT_EQ(st, L"20261231 235958");
    EXPECT_FALSE(TaskTimeStamp(L"31/12/2026", st));
    EXPECT_NE(TaskCodeStamp(L"a"), TaskCodeStamp(L"b"));
    // A time stamp such as 20261231 235958 has 15 characters, so a code stamp of 17 can never
    // equal one.
    EXPECT_EQ(TaskCodeStamp(L"a").size(), 17u);
}

} // namespace qv
