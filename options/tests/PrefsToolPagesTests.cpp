// The catalogue-query, data-generator and source-control pages: every row and memo reaches the
// options file and comes back, and the compare-tool rows store a tool or a program as each
// choice says.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "options/PrefsPages.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class PrefsToolPages : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_prefs_tools_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override {
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        TPrefsWork w(file.wstring());
        if (w.Prefs().dataGenPref->Count() == 0) w.Prefs().dataGenPref->AddKid()->FCaption = L"Emails";
        if (w.Prefs().scsPrj->Count() == 0) w.Prefs().scsPrj->AddKid()->FCaption = L"Main";
        ASSERT_EQ(w.Save(), L"");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
    static TPref* Item(TPrefsRoot& p, int page) {
        switch (page) {
            case pgQueries:
                return p.queries->Kid(3);
            case pgColAssocs:
                return p.dataGenPref->Kid(0);
            case pgDataDict:
                return p.dataGenPref.get();
            case pgScsProjects:
                return p.scsPrj->Kid(0);
            default:
                return p.scsPrj.get();
        }
    }
};

std::wstring Other(const TPropRow& r) {
    if (r.key == L"Minimum Version") return r.value == L"11.2" ? L"12" : L"11.2";
    if (r.editor != pePickList && !r.picks.empty()) {
        for (size_t i = 0; i < r.picks.size(); ++i)
            if (r.picks[i].text == r.value) return r.picks[(i + 1) % r.picks.size()].text;
        return r.picks.front().text;
    }
    return r.value + L"x7";
}

} // namespace

TEST_F(PrefsToolPages, EveryRowAndMemoOfTheQueryDataGeneratorAndSourceControlPagesRoundTrips) {
    int checked = 0;
    for (int page : {pgQueries, pgColAssocs, pgDataDict, pgScsProjects, pgScsSettings}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(PageBuilt(page));
        std::vector<std::pair<int, std::wstring>> want;
        const std::wstring memo = L"memo of " + std::to_wstring(page) + L"\r\nline 2";
        bool hasMemo = false;
        {
            TPrefsWork w(file.wstring());
            TPageContent c;
            PageReset(page, c);
            PageLoad(page, c, *Item(w.Prefs(), page), w.Prefs(), w.masks);
            for (int i = 0; i < c.grid.Count(); ++i) {
                TPropRow& r = c.grid.rows[size_t(i)];
                if (r.editor == peReadOnly) continue;
                r.value = Other(r);
                want.emplace_back(i, r.value);
            }
            hasMemo = c.memoShown;
            if (hasMemo) c.memo = memo;
            ASSERT_TRUE(PageStore(page, c, *Item(w.Prefs(), page), w.Prefs(), w.masks));
            ASSERT_EQ(w.Save(), L"");
        }
        TPrefsWork again(file.wstring());
        TPageContent c;
        PageReset(page, c);
        PageLoad(page, c, *Item(again.Prefs(), page), again.Prefs(), again.masks);
        for (const auto& [row, value] : want) {
            EXPECT_EQ(c.grid.Text(row), value) << c.grid.rows[size_t(row)].key;
            ++checked;
        }
        if (hasMemo) EXPECT_EQ(c.memo, memo);
    }
    // 3 query rows, 1 + 1 data-generator rows, 7 project rows, 6 settings rows.
    EXPECT_EQ(checked, 18);
}

TEST_F(PrefsToolPages, TheCompareToolRowsStoreAToolOrAProgramAsChosen) {
    TPrefsWork w(file.wstring());
    TSCSPrefs& s = *w.Prefs().scsPrj;
    struct Case {
        const wchar_t* typed;
        int32_t type;
        const wchar_t* path;
    };
    s.cmpType = 2;
    const Case cases[] = {
        {L"Beyond Compare", 1, L""},
        {L"C:\\Tools\\diff.exe %left %right", 0, L"C:\\Tools\\diff.exe %left %right"},
        // "Other..." without a program chosen keeps what was there.
        {L"Other...", 0, L"C:\\Tools\\diff.exe %left %right"},
        {L"Quorvane", 0, L""},
        {L"WinMerge", 2, L""},
    };
    for (const Case& k : cases) {
        TPageContent c;
        PageReset(pgScsSettings, c);
        PageLoad(pgScsSettings, c, s, w.Prefs(), w.masks);
        const int row = c.grid.Find(L"External Compare Tool");
        // A tool that is not installed is marked in the list; its entry still stores it.
        std::wstring typed = k.typed;
        for (const TPropPick& e : c.grid.rows[size_t(row)].picks)
            if (e.text.rfind(typed, 0) == 0) typed = e.text;
        c.grid.SetText(row, typed);
        PageStore(pgScsSettings, c, s, w.Prefs(), w.masks);
        EXPECT_EQ(s.cmpType, k.type) << k.typed;
        EXPECT_EQ(s.cmpPath, k.path) << k.typed;
    }
    // A program is shown as itself.
    s.cmpType = 0;
    s.cmpPath = L"meld.exe";
    TPageContent c;
    PageReset(pgScsSettings, c);
    PageLoad(pgScsSettings, c, s, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(c.grid.Find(L"External Compare Tool")), L"meld.exe");
}

TEST_F(PrefsToolPages, APasswordRowIsMaskedUnlessTheSystemKeepsNone) {
    TPrefsWork w(file.wstring());
    auto* p = static_cast<TSCSProjectPref*>(w.Prefs().scsPrj->Kid(0));
    for (auto [engine, secret] : {std::pair{scsSVN, true}, std::pair{scsGIT, false}, std::pair{scsP4, true}}) {
        p->engine = engine;
        TPageContent c;
        PageReset(pgScsProjects, c);
        PageLoad(pgScsProjects, c, *p, w.Prefs(), w.masks);
        EXPECT_EQ(c.grid.rows[size_t(c.grid.Find(L"Password"))].secret, secret) << int(engine);
    }
}

TEST(PrefsListLooks, QueriesBandByKindAndShowTheirMinimumVersion) {
    TPrefsRoot root(L"");
    TPrefGroup& g = *root.queries;
    struct Item {
        TQueryType type;
        uint32_t minVer;
        bool band;
        const wchar_t* note;
    };
    const Item items[] = {{qtColumns, 0, true, L""},
                          {qtColumns, (11u << 16) | 2, true, L"min. version 11.2"},
                          {qtObjects, 0, false, L""},
                          {qtObjects, 12u << 16, false, L"min. version 12"},
                          {qtColumns, 0, true, L""}};
    for (const Item& it : items) {
        auto* q = static_cast<TQueryPref*>(g.AddKid());
        q->FCaption = L"q";
        q->queryType = it.type;
        q->minVer = it.minVer;
    }
    const std::vector<TListLook> looks = PageListLooks(pgQueries, g);
    ASSERT_EQ(looks.size(), std::size(items));
    for (size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].band, items[i].band) << i;
        EXPECT_EQ(looks[i].note, items[i].note) << i;
    }
    // Other pages have no bands; an automatic caption is grey everywhere.
    auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
    c->srvName = L"db1";
    const std::vector<TListLook> conns = PageListLooks(pgConns, *root.conns);
    ASSERT_EQ(conns.size(), 1u);
    EXPECT_TRUE(conns[0].grey);
    EXPECT_FALSE(conns[0].band);
}

} // namespace qv
