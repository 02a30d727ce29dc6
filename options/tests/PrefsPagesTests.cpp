// The options pages' rows reach the options file and come back: every row of every page and
// group this build shows, set to a value other than the one read, stored, written, read back
// by a fresh dialog copy and shown again in the same cell; and the stores that keep or replace
// a value the user typed wrongly.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/prefs/PrefsRoot.h"
#include "options/PrefsPages.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

#define QV_FACTORY_FILE_W fs::path(QV_FACTORY_FILE).wstring()

namespace {

class PrefsPagesFile : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_prefs_pages_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override { fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing); }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
};

TAssistPref* AssistOf(TPrefsRoot& p, int db) {
    for (TPref* k : KidsOf(*p.assists))
        if (auto* a = dynamic_cast<TAssistPref*>(k); a && a->dbType == db) return a;
    return nullptr;
}

// The page's item: the options for Common, the assistance of kind db (as the factory file has
// it; found again by its place, since the round trip may change its kind) for Code Assistance.
TPref* ItemOf(TPrefsRoot& p, int page, int db) {
    if (page == pgCommon) return p.options.get();
    TPrefsRoot factory(QV_FACTORY_FILE_W);
    factory.Load();
    TAssistPref* a = AssistOf(factory, db);
    return a ? p.assists->Kid(factory.assists->FindKidIndex(a->Caption())) : nullptr;
}

// A value for the row other than the one shown: the next entry of its list, else a number
// moved by 7, else the text with "x7" added.
std::wstring OtherValue(const TPropRow& r, std::vector<TPropPick> dynamic) {
    // Apply refuses an assistance without a "Context" query.
    if (r.key == L"Query \"Context\"" && !dynamic.empty()) dynamic.erase(dynamic.begin());
    const std::vector<TPropPick>& picks = dynamic.empty() ? r.picks : dynamic;
    if (!picks.empty()) {
        for (size_t i = 0; i < picks.size(); ++i)
            if (picks[i].text == r.value) return picks[(i + 1) % picks.size()].text;
        return picks.front().text;
    }
    TPropGridModel m;
    m.Add(r);
    const int32_t n = m.IntValue(0, INT32_MIN);
    return n != INT32_MIN ? std::to_wstring(n + 7) : r.value + L"x7";
}

int OpenGroup(int page, TPageContent& c, const std::wstring& key) {
    PageReset(page, c);
    if (key.empty()) return -1;
    const int row = c.grid.Find(key);
    EXPECT_TRUE(PageToggle(page, c, row)) << key;
    return row;
}

} // namespace

TEST_F(PrefsPagesFile, EveryRowOfEveryBuiltPageAndGroupRoundTripsThroughTheFile) {
    struct Item {
        int page, db;
    };
    // The two assistances show the two kind-dependent rows between them.
    const Item items[] = {{pgCommon, 0}, {pgAssists, dbOracle}, {pgAssists, dbSqlServer}};
    int checked = 0;
    for (const Item& it : items) {
        std::vector<std::wstring> groups{L""};
        for (const TPropRow& r : PageRows(it.page))
            if (r.group) groups.push_back(r.key);
        for (const std::wstring& group : groups) {
            SCOPED_TRACE(L"page " + std::to_wstring(it.page) + L" kind " + std::to_wstring(it.db) + L" group " + group);
            std::vector<std::pair<std::wstring, std::wstring>> want;
            std::wstring wantMemo;
            {
                TPrefsWork w(file.wstring());
                ASSERT_FALSE(w.ReadOnly()) << w.Warning();
                TPref* item = ItemOf(w.Prefs(), it.page, it.db);
                ASSERT_NE(item, nullptr);
                TPageContent c;
                OpenGroup(it.page, c, group);
                PageLoad(it.page, c, *item, w.Prefs(), w.masks);
                for (int i = 0; i < c.grid.Count(); ++i) {
                    TPropRow& r = c.grid.rows[size_t(i)];
                    // Read-only rows are edited elsewhere (their memo); the two masks live in
                    // the registry (tested below); the group rows themselves hold nothing.
                    // A new kind changes what other rows mean: it has its own test. The keys
                    // switch is no field (it picks the "Columns" query); rows the kind hides
                    // are not the kind's settings.
                    // A key cell takes a key pressed on it.
                    if (r.keyCell && (group.empty() || r.level != 0)) {
                        SetKeyCell(r, i - c.grid.OpenRow() - 1, uint16_t(0x0341 + i % 20), nullptr);
                        want.emplace_back(r.key, r.value);
                        continue;
                    }
                    if (r.editor == peReadOnly || r.editor == peOpens || r.key == L"Ignored Targets" ||
                        r.key == L"Allowed System Targets" || r.key == L"DB Type" ||
                        r.key == L"Show Keys and Indexed Columns" || !c.grid.Shown(i))
                        continue;
                    // Only a group's own rows are checked with it open.
                    if (!group.empty() && r.level == 0) continue;
                    r.value = OtherValue(r, DynamicPicks(it.page, c, i, w.Prefs(), *item));
                    want.emplace_back(r.key, r.value);
                }
                if (c.memoShown) c.memo = wantMemo = L"memo of " + group + L"\r\nline 2";
                ASSERT_TRUE(PageStore(it.page, c, *item, w.Prefs(), w.masks));
                ASSERT_EQ(w.Save(), L"");
            }
            TPrefsWork again(file.wstring());
            TPageContent c;
            OpenGroup(it.page, c, group);
            PageLoad(it.page, c, *ItemOf(again.Prefs(), it.page, it.db), again.Prefs(), again.masks);
            for (const auto& [key, value] : want) {
                EXPECT_EQ(c.grid.Text(c.grid.Find(key)), value) << key;
                ++checked;
            }
            EXPECT_EQ(c.memo, wantMemo);
        }
    }
    // Every row of both pages took part (a row dropped from the loads would fail above).
    EXPECT_GT(checked, 80);
}

TEST_F(PrefsPagesFile, StoresKeepOrReplaceWhatIsNoValueAsEachRowSays) {
    TPrefsWork w(file.wstring());
    TAssistPref* a = AssistOf(w.Prefs(), dbOracle);
    ASSERT_NE(a, nullptr);
    struct Case {
        const wchar_t *group, *key, *typed;
        std::function<std::wstring(const TAssistPref&)> field;
        std::wstring want;
    };
    a->compareLimit = 55;
    a->kwShowAfter = 3;
    const Case cases[] = {
        // A number that is no number keeps the old one, except the data comparison's limit.
        {L"", L"Suggest Keywords After (chr)", L"abc", [](auto& x) { return std::to_wstring(x.kwShowAfter); }, L"3"},
        {L"Data Comparison...", L"Maximum Number of Rows per Table", L"many",
         [](auto& x) { return std::to_wstring(x.compareLimit); }, L"1000000"},
        // A number no entry carries stays that number.
        {L"", L"Automatic Syntax Checking", L"4", [](auto& x) { return std::to_wstring(x.synCheck); }, L"4"},
        // The built-in methods store their characters; the automatic one none; a path itself.
        {L"", L"DDL Extraction Utility", L"Let Quorvane choose best method", [](auto& x) { return x.ddlUtility; }, L""},
        {L"", L"DDL Extraction Utility", L"Using database command line tools and APIs only",
         [](auto& x) { return x.ddlUtility; }, L"*"},
        {L"", L"DB Type", L"sqlite", [](auto& x) { return std::to_wstring(x.dbType); }, std::to_wstring(dbSqlite)},
        {L"", L"DDL Extraction Utility", L"C:\\tools\\ddl.exe", [](auto& x) { return x.ddlUtility; },
         L"C:\\tools\\ddl.exe"},
    };
    for (const Case& k : cases) {
        TPageContent c;
        OpenGroup(pgAssists, c, k.group);
        PageLoad(pgAssists, c, *a, w.Prefs(), w.masks);
        c.grid.SetText(c.grid.Find(k.key), k.typed);
        PageStore(pgAssists, c, *a, w.Prefs(), w.masks);
        EXPECT_EQ(k.field(*a), k.want) << k.key << L" = " << k.typed;
    }
    // The typed 4 is shown as 4 again.
    TPageContent c;
    PageReset(pgAssists, c);
    a->synCheck = 4;
    PageLoad(pgAssists, c, *a, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"Automatic Syntax Checking")), L"4");
}

TEST_F(PrefsPagesFile, KindDependentRowsShowForTheirKindsOnly) {
    TPrefsWork w(file.wstring());
    struct Case {
        int db;
        bool dbmsOutput, tableHint, packages, objTypes;
    };
    const Case cases[] = {{dbOracle, true, false, true, true},
                          {dbSqlServer, false, true, false, true},
                          {dbMySql, false, false, false, false}};
    for (const Case& k : cases) {
        TAssistPref* a = AssistOf(w.Prefs(), k.db);
        ASSERT_NE(a, nullptr) << k.db;
        TPageContent c;
        OpenGroup(pgAssists, c, L"DB Queries...");
        PageLoad(pgAssists, c, *a, w.Prefs(), w.masks);
        EXPECT_EQ(c.grid.Shown(c.grid.Find(L"DBMS_OUTPUT Polling")), k.dbmsOutput) << k.db;
        EXPECT_EQ(c.grid.Shown(c.grid.Find(L"Table Hint")), k.tableHint) << k.db;
        EXPECT_EQ(c.grid.Shown(c.grid.Find(L"Query \"Packages\"")), k.packages) << k.db;
        EXPECT_EQ(c.grid.Shown(c.grid.Find(L"Query \"Object Types\"")), k.objTypes) << k.db;
        // The query lists offer the kind's own queries only, each caption once.
        const int ctx = c.grid.Find(L"Query \"Context\"");
        const std::vector<TPropPick> picks = DynamicPicks(pgAssists, c, ctx, w.Prefs(), *a);
        ASSERT_GE(picks.size(), 2u) << k.db;
        EXPECT_EQ(picks.front().text, L"None");
        for (size_t i = 1; i < picks.size(); ++i) {
            auto* q = reinterpret_cast<TQueryPref*>(picks[i].value);
            EXPECT_EQ(int(q->dbType), k.db);
            EXPECT_EQ(q->queryType, qtContext);
            for (size_t j = 1; j < i; ++j) EXPECT_NE(picks[j].text, picks[i].text);
        }
    }
}

TEST_F(PrefsPagesFile, EditedTargetMasksAreMarkedAndHandedOverOnSave) {
    TPrefsWork w(file.wstring());
    EXPECT_EQ(w.masks.trgMaskAllow, DefaultAllowTargets);
    TPageContent c;
    OpenGroup(pgCommon, c, L"");
    PageLoad(pgCommon, c, *w.Prefs().options, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"Allowed System Targets")), DefaultAllowTargets);
    c.grid.SetText(c.grid.Find(L"Ignored Targets"), L"a.exe,b*");
    PageStore(pgCommon, c, *w.Prefs().options, w.Prefs(), w.masks);
    // Opening and closing a group meanwhile does not lose the change.
    PageToggle(pgCommon, c, c.grid.Find(L"Error Handling..."));
    PageLoad(pgCommon, c, *w.Prefs().options, w.Prefs(), w.masks);
    PageStore(pgCommon, c, *w.Prefs().options, w.Prefs(), w.masks);
    std::wstring saved;
    w.saveMasks = [&](const TPrefsMasks& m) { saved = m.trgMaskIgnore + L"|" + m.trgMaskAllow; };
    ASSERT_EQ(w.Save(), L"");
    EXPECT_EQ(saved, std::wstring(L"a.exe,b*|") + DefaultAllowTargets);
    EXPECT_FALSE(w.masks.trgMaskChanged);
}

} // namespace qv
