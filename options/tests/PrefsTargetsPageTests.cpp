// The Targets page: every row of its groups reaches the options file and comes back, the
// references follow the chosen assistance's kind, and the rows that keep part of a field (the
// bookmark bits, the time-out, the SQL reference) store only what they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/PrefsRoot.h"
#include "options/PrefsPages.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class PrefsTargetsPage : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_prefs_trg_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override { fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing); }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
    // A target with a document manager and a toolbar: every group shows for it.
    static int Full(TPrefsRoot& p) {
        for (int i = 0; i < p.targets->Count(); ++i)
            if (auto* t = static_cast<TTargetPref*>(p.targets->Kid(i)); t->HasDocManager() && t->HasToolbar()) return i;
        return -1;
    }
};

void Open(TPageContent& c, const std::wstring& key) {
    PageReset(pgTargets, c);
    if (!key.empty()) ASSERT_TRUE(PageToggle(pgTargets, c, c.grid.Find(key))) << key;
}

std::wstring Other(const TPropRow& r, const std::vector<TPropPick>& dynamic) {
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

} // namespace

TEST_F(PrefsTargetsPage, EveryRowOfTheTargetsPageAndItsGroupsRoundTripsThroughTheFile) {
    int index = -1;
    {
        TPrefsWork w(file.wstring());
        index = Full(w.Prefs());
    }
    ASSERT_GE(index, 0) << "the factory file has a target with a document manager and a toolbar";
    int checked = 0;
    for (const wchar_t* group : {L"", L"Options...", L"Hot Keys...", L"Bookmarks...", L"Document Manager...",
                                 L"Advanced Window Placement...", L"Toolbar...", L"Advanced..."}) {
        SCOPED_TRACE(group);
        std::vector<std::pair<int, std::wstring>> want;
        {
            TPrefsWork w(file.wstring());
            TPref* t = w.Prefs().targets->Kid(index);
            TPageContent c;
            Open(c, group);
            PageLoad(pgTargets, c, *t, w.Prefs(), w.masks);
            for (int i = 0; i < c.grid.Count(); ++i) {
                TPropRow& r = c.grid.rows[size_t(i)];
                // The colours come from the colour dialog (their own test).
                if (r.editor == peReadOnly || r.editor == peOpens || !c.grid.Shown(i) ||
                    ColourField(pgTargets, *t, r.key))
                    continue;
                if (*group && r.level == 0) continue;
                r.value = Other(r, DynamicPicks(pgTargets, c, i, w.Prefs(), *t));
                want.emplace_back(i, r.value);
            }
            ASSERT_TRUE(PageStore(pgTargets, c, *t, w.Prefs(), w.masks));
            ASSERT_EQ(w.Save(), L"");
        }
        TPrefsWork again(file.wstring());
        TPageContent c;
        Open(c, group);
        PageLoad(pgTargets, c, *again.Prefs().targets->Kid(index), again.Prefs(), again.masks);
        for (const auto& [row, value] : want) {
            EXPECT_EQ(c.grid.Text(row), value) << c.grid.rows[size_t(row)].key;
            ++checked;
        }
    }
    // 5 references, 10 options, the snippet key, 6 bookmarks, 12 document-manager, 2 placement,
    // 1 toolbar, 13 advanced.
    EXPECT_EQ(checked, 50);
}

TEST_F(PrefsTargetsPage, PartialFieldsStoreOnlyWhatTheirRowsShow) {
    TPrefsWork w(file.wstring());
    auto* t = static_cast<TTargetPref*>(w.Prefs().targets->Kid(0));
    auto storeTyped = [&](const wchar_t* group, const wchar_t* key, const wchar_t* typed) {
        TPageContent c;
        Open(c, group);
        PageLoad(pgTargets, c, *t, w.Prefs(), w.masks);
        const int row = c.grid.Find(key);
        EXPECT_GE(row, 0) << key;
        c.grid.SetText(row, typed);
        PageStore(pgTargets, c, *t, w.Prefs(), w.masks);
        return c.grid.Text(row);
    };
    // The bookmark rows own bits 0-4 and 15 only.
    t->bmFlags = 0x7FFF0000 | 0x20;
    storeTyped(L"Bookmarks...", L"Show Docked Icons", L"Yes");
    EXPECT_EQ(t->bmFlags, 0x7FFF0000 | 0x20 | 0x1) << std::hex << t->bmFlags;
    struct Case {
        const wchar_t* typed;
        int32_t want;
    };
    for (const Case& k : {Case{L"-5", 0}, Case{L"soon", 0}, Case{L"30", 30}}) {
        storeTyped(L"Advanced...", L"Default Command Timeout (sec)", k.typed);
        EXPECT_EQ(t->timeout, k.want) << k.typed;
    }
    // "Automatic" in any letter case is the automatic choice; no entry is "None".
    t->sqlRef = kNoSqlRef;
    TPageContent c;
    Open(c, L"");
    PageLoad(pgTargets, c, *t, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"SQL Reference")), L"Automatic");
    storeTyped(L"", L"SQL Reference", L"None");
    EXPECT_EQ(t->sqlRef, 0);
    storeTyped(L"", L"SQL Reference", L"AUTOmatic");
    EXPECT_EQ(t->sqlRef, kNoSqlRef);
    // A colour row's "No" clears the colour; its other entry keeps what the dialog chose.
    t->hiliNames = 0x123456;
    Open(c, L"Options...");
    PageLoad(pgTargets, c, *t, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"Highlight Matching Names")), L"0x123456");
    PageStore(pgTargets, c, *t, w.Prefs(), w.masks);
    EXPECT_EQ(t->hiliNames, 0x123456);
    c.grid.SetText(c.grid.Find(L"Highlight Matching Names"), L"No");
    PageStore(pgTargets, c, *t, w.Prefs(), w.masks);
    EXPECT_EQ(t->hiliNames, 0);
}

TEST_F(PrefsTargetsPage, ReferenceListsOfferTheChosenAssistancesKindOnly) {
    TPrefsWork w(file.wstring());
    TPrefsRoot& p = w.Prefs();
    auto* t = static_cast<TTargetPref*>(p.targets->Kid(0));
    TPageContent c;
    Open(c, L"");
    PageLoad(pgTargets, c, *t, p, w.masks);
    const int assist = c.grid.Find(L"Code Assistance");
    TAssistPref* mysql = nullptr;
    for (TPref* k : KidsOf(*p.assists))
        if (auto* a = static_cast<TAssistPref*>(k); a->dbType == dbMySql) mysql = a;
    ASSERT_NE(mysql, nullptr);
    c.grid.SetText(assist, mysql->Caption());
    const std::vector<TPropPick> snips = DynamicPicks(pgTargets, c, c.grid.Find(L"Code Snippets"), p, *t);
    ASSERT_GE(snips.size(), 1u);
    EXPECT_EQ(snips.front().text, L"None");
    for (size_t i = 1; i < snips.size(); ++i)
        EXPECT_EQ(reinterpret_cast<TSnipsPref*>(snips[i].value)->dbType, dbMySql) << snips[i].text;
    const std::vector<TPropPick> styles = DynamicPicks(pgTargets, c, c.grid.Find(L"Code Formatting Style"), p, *t);
    for (size_t i = 1; i < styles.size(); ++i)
        EXPECT_EQ(reinterpret_cast<TFormatRulesPref*>(styles[i].value)->DbType(), dbMySql) << styles[i].text;
    // Stored, the target takes that assistance.
    PageStore(pgTargets, c, *t, p, w.masks);
    EXPECT_EQ(t->assist, mysql);
}

TEST_F(PrefsTargetsPage, HotKeyCellsShowTheirKeyOrTheDefaultAndReachTheFile) {
    TKeysPref defaults;
    defaults.key[0] = 0x0220; // Ctrl+Space
    struct Case {
        int k;
        uint16_t word;
        int stored;
        std::wstring text;
    };
    const Case cases[] = {
        {0, 0, 0, L"(Default: " + HotKeyToText(0x0220) + L")"},
        {0, 27, 0, L"(Default: " + HotKeyToText(0x0220) + L")"}, // Esc: back to the default
        {-1, 27, 0, L""},                                        // a key without a default
        {3, 8, 1, L""},                                          // Backspace: no key
        {5, 0x0346, 0x0346, HotKeyToText(0x0346)},
        {20, 0x0230, 0x0230, L"Ctrl+(Num0..Num9)"}, // the bookmark commands take a digit
    };
    for (const Case& c : cases) {
        TPropRow row;
        SetKeyCell(row, c.k, c.word, &defaults);
        EXPECT_TRUE(row.keyCell);
        EXPECT_EQ(row.keyWord, c.stored) << c.k << L" " << c.word;
        EXPECT_EQ(row.value, c.text) << c.k << L" " << c.word;
    }
    // On the Common page itself no default is named.
    TPropRow common;
    SetKeyCell(common, 0, 0, nullptr);
    EXPECT_EQ(common.value, L"");

    // The Common page's group holds the 37 default keys without the snippet key.
    const std::vector<TPropRow> commonRows = GroupRows(17, pgCommon), targetRows = GroupRows(17, pgTargets);
    EXPECT_EQ(commonRows.size(), 37u);
    EXPECT_EQ(targetRows.size(), 38u);
    {
        TPrefsWork w(file.wstring());
        TOptionsPref& o = *w.Prefs().options;
        TPageContent c;
        PageReset(pgCommon, c);
        ASSERT_TRUE(PageToggle(pgCommon, c, c.grid.Find(L"Default Hot Keys...")));
        PageLoad(pgCommon, c, o, w.Prefs(), w.masks);
        const int row = c.grid.Find(L"Format Code");
        ASSERT_GE(row, 0);
        SetKeyCell(c.grid.rows[size_t(row)], 12, 0x0346, nullptr);
        ASSERT_TRUE(PageStore(pgCommon, c, o, w.Prefs(), w.masks));
        EXPECT_EQ(o.keys.key[12], 0x0346);
        // A target's cell left at its default names that key.
        TPageContent t;
        Open(t, L"Hot Keys...");
        auto* target = static_cast<TTargetPref*>(w.Prefs().targets->Kid(0));
        target->keys.key[12] = 0;
        PageLoad(pgTargets, t, *target, w.Prefs(), w.masks);
        EXPECT_EQ(t.grid.Text(t.grid.Find(L"Format Code")), L"(Default: " + HotKeyToText(0x0346) + L")");
    }

    // A key set in the grid reaches the file and shows again.
    const std::wstring f6 = HotKeyToText(0x0175);
    {
        TPrefsWork w(file.wstring());
        TPref* t = w.Prefs().targets->Kid(0);
        TPageContent c;
        Open(c, L"Hot Keys...");
        PageLoad(pgTargets, c, *t, w.Prefs(), w.masks);
        const int row = c.grid.Find(L"Check SQL Syntax");
        ASSERT_GE(row, 0);
        SetKeyCell(c.grid.rows[size_t(row)], 10, 0x0175, &w.Prefs().options->keys);
        ASSERT_TRUE(PageStore(pgTargets, c, *t, w.Prefs(), w.masks));
        ASSERT_EQ(w.Save(), L"");
    }
    TPrefsWork again(file.wstring());
    auto* t = static_cast<TTargetPref*>(again.Prefs().targets->Kid(0));
    EXPECT_EQ(t->keys.key[10], 0x0175);
    TPageContent c;
    Open(c, L"Hot Keys...");
    PageLoad(pgTargets, c, *t, again.Prefs(), again.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"Check SQL Syntax")), f6);
}

} // namespace qv
