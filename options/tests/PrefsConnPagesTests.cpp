// The connection and connection-group pages: every row reaches the options file and comes
// back, the captions and lists follow the shown connection's kinds, the machine's lists are
// read once per dialog, and the values typed wrongly are stored as each row says.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/prefs/PrefsRoot.h"
#include "options/PrefsPages.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

class PrefsConnPages : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_prefs_conns_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override {
        fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing);
        TPrefsWork w(file.wstring());
        auto* c = static_cast<TConnectPref*>(w.Prefs().conns->AddKid());
        c->FCaption = L"Sales";
        c->dbType = dbSqlServer;
        c->srvName = L"db1";
        auto* d = static_cast<TConnectPref*>(w.Prefs().conns->AddKid());
        d->FCaption = L"Stock";
        d->dbType = dbPostgre;
        d->dcType = dcPgLib;
        w.Prefs().connGrs->AddKid()->FCaption = L"Nightly";
        ASSERT_EQ(w.Save(), L"");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
    }
    static TPref* Item(TPrefsRoot& p, int page) {
        return page == pgConnGroups ? p.connGrs->Kid(0) : p.conns->FindKid(L"Sales");
    }
};

// The next entry of the row's list, else a number moved by 7, else the text with "x7".
std::wstring Other(const TPropRow& r, const std::vector<TPropPick>& dynamic) {
    const std::vector<TPropPick>& picks = r.editor == pePickList ? std::vector<TPropPick>()
                                          : dynamic.empty()      ? r.picks
                                                                 : dynamic;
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

void Open(int page, TPageContent& c, const std::wstring& key) {
    PageReset(page, c);
    if (!key.empty()) ASSERT_TRUE(PageToggle(page, c, c.grid.Find(key))) << key;
}

} // namespace

TEST_F(PrefsConnPages, EveryRowOfTheConnectionAndGroupPagesRoundTripsThroughTheFile) {
    struct Case {
        int page;
        const wchar_t* group;
        const wchar_t* memo;     // typed into the memo of the open group
        const wchar_t* wantMemo; // shown again after the round trip
    };
    const Case cases[] = {
        {pgConns, L"", nullptr, nullptr},
        {pgConns, L"Custom Settings...", L"a=1\r\nc=3;4", L"a=1\r\nc={3;4}"},
        {pgConnGroups, L"", nullptr, nullptr},
        {pgConnGroups, L"Connections...", nullptr, nullptr},
    };
    int checked = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(L"page " + std::to_wstring(k.page) + L" group " + k.group);
        std::vector<std::pair<int, std::wstring>> want;
        {
            TPrefsWork w(file.wstring());
            TPref* item = Item(w.Prefs(), k.page);
            ASSERT_NE(item, nullptr);
            TPageContent c;
            Open(k.page, c, k.group);
            PageLoad(k.page, c, *item, w.Prefs(), w.masks);
            for (int i = 0; i < c.grid.Count(); ++i) {
                TPropRow& r = c.grid.rows[size_t(i)];
                // The kind changes what the other rows mean (its own test below); the colour
                // comes from the colour dialog.
                if (r.editor == peReadOnly || r.editor == peOpens || !c.grid.Shown(i) || r.key == L"DB Type" ||
                    r.key == L"Highlighting Colour")
                    continue;
                if (*k.group && r.level == 0) continue;
                r.value = Other(r, DynamicPicks(k.page, c, i, w.Prefs(), *item));
                want.emplace_back(i, r.value);
            }
            if (k.memo) {
                ASSERT_TRUE(c.memoShown);
                c.memo = k.memo;
            }
            ASSERT_TRUE(PageStore(k.page, c, *item, w.Prefs(), w.masks));
            ASSERT_EQ(w.Save(), L"");
        }
        TPrefsWork again(file.wstring());
        TPageContent c;
        Open(k.page, c, k.group);
        PageLoad(k.page, c, *Item(again.Prefs(), k.page), again.Prefs(), again.masks);
        for (const auto& [row, value] : want) {
            EXPECT_EQ(c.grid.Text(row), value) << c.grid.rows[size_t(row)].key;
            ++checked;
        }
        if (k.wantMemo) EXPECT_EQ(c.memo, k.wantMemo);
    }
    // 12 connection rows, 6 group rows, the two connections' membership.
    EXPECT_EQ(checked, 20);
}

TEST_F(PrefsConnPages, CaptionsListsAndHiddenRowsFollowTheConnectionsKinds) {
    TPrefsWork w(file.wstring());
    struct Case {
        TDbType db;
        TDcType dc;
        const wchar_t *dll, *server, *auth, *encrypt;
        bool encryptShown;
        const wchar_t* firstAuth;
    };
    const Case cases[] = {
        {dbOracle, dcOci, L"OCI DLL", L"TNS Name", L"Connect As", L"Encrypt Connection", false, L"Normal"},
        {dbSqlServer, dcOdbc, L"DSN / Driver", L"Server Name", L"Authentication", L"Encrypt Connection", true,
         L"SQL Server Authentication"},
        {dbMySql, dcMySql, L"MySQL DLL", L"Server Name", L"Authentication", L"Use Compression Protocol", true,
         L"Normal"},
        {dbPostgre, dcPgLib, L"PostgreSQL DLL", L"Server Name", L"Authentication", L"Encrypt Connection", false,
         L"Normal"},
        {dbAccess, dcAdoNet, L"Data Provider", L"Database", L"Authentication", L"Encrypt Connection", false, L"Normal"},
        {dbSybASE, dcOdbc, L"DSN / Driver", L"Server Name", L"Authentication", L"Encrypt Connection", false,
         L"DB Authentication"},
    };
    // One page content shown connection after connection, as the dialog does.
    TPageContent c;
    PageReset(pgConns, c);
    TPrefsLists none;
    none.readOciHomes = nullptr;
    none.readTns = nullptr;
    none.readMySql = nullptr;
    for (const Case& k : cases) {
        TConnectPref cn(nullptr);
        cn.dbType = k.db;
        cn.dcType = k.dc;
        cn.authType = 1;
        PageLoad(pgConns, c, cn, w.Prefs(), w.masks, &none);
        SCOPED_TRACE(std::to_wstring(k.db));
        EXPECT_EQ(c.grid.rows[2].key, k.dll);
        EXPECT_EQ(c.grid.rows[3].key, k.server);
        EXPECT_EQ(c.grid.rows[6].key, k.auth);
        EXPECT_EQ(c.grid.rows[13].key, k.encrypt);
        EXPECT_EQ(c.grid.Shown(13), k.encryptShown);
        const std::vector<TPropPick> auth = DynamicPicks(pgConns, c, 6, w.Prefs(), cn);
        ASSERT_FALSE(auth.empty());
        EXPECT_EQ(auth.front().text, k.firstAuth);
        // The password row is drawn masked.
        EXPECT_TRUE(c.grid.rows[8].secret);
    }
}

TEST_F(PrefsConnPages, TheMachinesListsAreReadOncePerDialogAndSuggestEachNameOnce) {
    TPrefsWork w(file.wstring());
    const fs::path dir = fs::temp_directory_path() / ("qv_tns_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "network" / "admin");
    int homeReads = 0, odbcReads = 0, mysqlReads = 0, tnsReads = 0;
    std::wstring tnsFile;
    TPrefsLists l;
    const std::wstring home = dir.wstring() + L"\\";
    l.readOciHomes = [&](TOciHomes& h) {
        ++homeReads;
        h = {{L"", home + L"network\\admin\\", 2}, {L"OraHome", home, 0}};
    };
    l.readTns = [&](const std::wstring& f, TOciHomes& n) {
        ++tnsReads;
        tnsFile = f;
        n = {{L"ORCL", L"", 0}, {L"TEST", L"", 0}};
        return true;
    };
    l.readOdbc = [&] {
        ++odbcReads;
        return std::vector<std::wstring>{L"DSN=Sales", L"Driver={SQL Server}"};
    };
    l.readMySql = [&](TConnectGrPref& g) {
        ++mysqlReads;
        for (const wchar_t* db : {L"shop", L"crm"}) {
            auto* c = static_cast<TConnectPref*>(g.AddKid());
            c->srvName = L"mysql.lan";
            c->srvPort = L"3306";
            c->dbName = db;
        }
        return true;
    };
    TPageContent c;
    PageReset(pgConns, c);
    auto picks = [&](int row) {
        std::vector<std::wstring> t;
        for (const TPropPick& p : c.grid.rows[size_t(row)].picks) t.push_back(p.text);
        return t;
    };
    for (int round = 0; round < 3; ++round) {
        TConnectPref ora(nullptr), odbc(nullptr), my(nullptr);
        ora.dbType = dbOracle;
        ora.dcType = dcOci;
        ora.dll = home + L"bin\\oci.dll";
        odbc.dbType = dbSqlServer;
        my.dbType = dbMySql;
        my.dcType = dcMySql;
        PageLoad(pgConns, c, ora, w.Prefs(), w.masks, &l);
        EXPECT_EQ(picks(2), std::vector<std::wstring>{home + L"bin\\oci.dll"});
        EXPECT_EQ(picks(3), (std::vector<std::wstring>{L"ORCL", L"TEST"}));
        // The library in the home's bin folder reads the home's own admin folder.
        EXPECT_EQ(tnsFile, home + L"network\\admin\\tnsnames.ora");
        PageLoad(pgConns, c, odbc, w.Prefs(), w.masks, &l);
        EXPECT_EQ(picks(2), (std::vector<std::wstring>{L"DSN=Sales", L"Driver={SQL Server}"}));
        EXPECT_TRUE(picks(3).empty());
        PageLoad(pgConns, c, my, w.Prefs(), w.masks, &l);
        // Two connections to one host suggest the host and the port once.
        EXPECT_EQ(picks(3), std::vector<std::wstring>{L"mysql.lan"});
        EXPECT_EQ(picks(4), std::vector<std::wstring>{L"3306"});
        EXPECT_EQ(picks(5), (std::vector<std::wstring>{L"shop", L"crm"}));
        EXPECT_EQ(picks(2), std::vector<std::wstring>{L"libMySql.dll"});
    }
    EXPECT_EQ(homeReads, 1);
    EXPECT_EQ(odbcReads, 1);
    EXPECT_EQ(mysqlReads, 1);
    // The names are read again for each Oracle connection shown (each may use another home).
    EXPECT_EQ(tnsReads, 3);
    fs::remove_all(dir);
}

TEST_F(PrefsConnPages, WrongTimeoutsAndAnEmptyOutputFolderAreStoredAsTheRowsSay) {
    TPrefsWork w(file.wstring());
    auto* cn = static_cast<TConnectPref*>(w.Prefs().conns->FindKid(L"Sales"));
    cn->SetTimeOut1(25);
    struct Case {
        const wchar_t* typed;
        int32_t want;
    };
    // A negative time-out keeps the one set; a text that is no number sets none.
    for (const Case& k : {Case{L"-1", 25}, Case{L"abc", 0}, Case{L"40", 40}}) {
        TPageContent c;
        PageReset(pgConns, c);
        PageLoad(pgConns, c, *cn, w.Prefs(), w.masks);
        c.grid.SetText(9, k.typed);
        PageStore(pgConns, c, *cn, w.Prefs(), w.masks);
        EXPECT_EQ(cn->TimeOut1(), k.want) << k.typed;
        cn->SetTimeOut1(25);
    }
    // "No" for the colour clears it; the other choice keeps the colour the dialog chose.
    cn->hiliColor = 0x00FF00;
    TPageContent c;
    PageReset(pgConns, c);
    PageLoad(pgConns, c, *cn, w.Prefs(), w.masks);
    EXPECT_EQ(c.grid.Text(12), L"0x00FF00");
    PageStore(pgConns, c, *cn, w.Prefs(), w.masks);
    EXPECT_EQ(cn->hiliColor, 0x00FF00);
    c.grid.SetText(12, L"No");
    PageStore(pgConns, c, *cn, w.Prefs(), w.masks);
    EXPECT_EQ(cn->hiliColor, 0);

    // A group without an output folder shows the documents folder's one, and keeps it.
    auto* g = static_cast<TConnectGrPref*>(w.Prefs().connGrs->Kid(0));
    ASSERT_TRUE(g->outDir.empty());
    TPrefsLists l;
    l.documents = L"C:\\Users\\ann\\Documents";
    TPageContent gc;
    PageReset(pgConnGroups, gc);
    PageLoad(pgConnGroups, gc, *g, w.Prefs(), w.masks, &l);
    const std::wstring out = L"C:\\Users\\ann\\Documents\\Quorvane\\Script Output";
    EXPECT_EQ(gc.grid.Text(gc.grid.Find(L"Output Directory")), out);
    PageStore(pgConnGroups, gc, *g, w.Prefs(), w.masks);
    ASSERT_EQ(w.Save(), L"");
    TPrefsWork again(file.wstring());
    EXPECT_EQ(static_cast<TConnectGrPref*>(again.Prefs().connGrs->Kid(0))->outDir, out);
}

TEST(PrefsConnValues, CustomSettingsKeepAValueHoldingTheSeparatorWhole) {
    struct Case {
        const wchar_t *stored, *lines;
    };
    const Case toLines[] = {
        {L"a=1;b=2", L"a=1\r\nb=2"},
        {L"c={3;4};d=5", L"c={3;4}\r\nd=5"},
        {L"", L""},
        {L"a=1;;b=2;", L"a=1\r\nb=2"},
    };
    for (const Case& k : toLines) EXPECT_EQ(CustValsToLines(k.stored), k.lines) << k.stored;
    const Case fromLines[] = {
        // Written so that the connection's own reader sees one pair again.
        {L"c={3;4}", L"c=3;4"},
        {L"a=1;b={x}};y}", L"a=1\r\n\r\nb=x};y\r\n"},
        // Quoted already: kept as typed.
        {L"p=\"1;2\"", L"p=\"1;2\""},
        {L"q={1;2}", L"q={1;2}"},
        // No key: nothing to quote, the separator goes.
        {L"xy", L"x;y"},
        {L"a=1;b=2", L"a=1\nb=2"},
    };
    for (const Case& k : fromLines) {
        EXPECT_EQ(CustValsFromLines(k.lines), k.stored) << k.lines;
        // What is written reads back as the same pairs.
        EXPECT_EQ(CustValsFromLines(CustValsToLines(k.stored)), k.stored) << k.stored;
    }
}

TEST(PrefsConnValues, TheTnsFolderOfAConnectionsLibrary) {
    const TOciHomes homes{{L"", L"C:\\ora\\network\\admin\\", 2}, {L"Home1", L"C:\\ora\\", 0}};
    const TOciHomes admin{{L"", L"D:\\tns\\", 1}, {L"Home1", L"C:\\ora\\", 0}};
    struct Case {
        const TOciHomes* homes;
        const wchar_t *dll, *want;
    };
    const Case cases[] = {
        {&homes, L"", L"C:\\ora\\network\\admin\\"},
        {&homes, L"C:\\ora\\bin\\oci.dll", L"C:\\ora\\network\\admin\\"},
        {&homes, L"E:\\ic\\bin\\oci.dll", L"E:\\ic\\network\\admin\\"},
        {&homes, L"E:\\instant\\oci.dll", L"E:\\instant\\network\\admin\\"},
        {&admin, L"C:\\ora\\bin\\oci.dll", L"D:\\tns\\"},
    };
    for (const Case& k : cases) EXPECT_EQ(ConnTnsFolder(*k.homes, k.dll), k.want) << k.dll;
}

TEST_F(PrefsConnPages, ListCommandsKeepCaptionsUniqueAndMembershipWithItsConnection) {
    {
        TPrefsWork w(file.wstring());
        TPrefsRoot& p = w.Prefs();
        // Add: numbered while the caption is taken; none on a page of one object.
        TPref* a = PageListAdd(pgConns, *p.conns);
        TPref* b = PageListAdd(pgConns, *p.conns);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Caption(), L"New connection");
        EXPECT_EQ(b->Caption(), L"New connection 2");
        EXPECT_EQ(PageListAdd(pgDataDict, *p.dataGenPref), nullptr);
        EXPECT_EQ(PageListAdd(pgConnGroups, *p.connGrs)->Caption(), L"New connection group");
        // Copy: beside the item, its fields with it.
        auto* sales = static_cast<TConnectPref*>(p.conns->FindKid(L"Sales"));
        auto* copy = static_cast<TConnectPref*>(PageListCopy(*sales));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Caption(), L"Sales (Copy)");
        EXPECT_EQ(copy->srvName, L"db1");
        EXPECT_EQ(PageListCopy(*sales)->Caption(), L"Sales (Copy) 2");
        // Rename: refused to another's caption in any letter case, allowed to its own.
        EXPECT_EQ(PageListRenameRefusal(pgConns, *p.conns, *b, L"SALES"),
                  L"Cannot rename connection New connection 2. A connection with the name you specified already "
                  L"exists. Specify a different connection name.");
        EXPECT_EQ(PageListRenameRefusal(pgConns, *p.conns, *sales, L"SALES"), L"");
        // Move: "Stock" (a member of the group) to the top; its flag goes with it.
        auto* g = static_cast<TConnectGrPref*>(p.connGrs->Kid(0));
        TPref* stock = p.conns->FindKid(L"Stock");
        g->SetAssoc(stock, true);
        const int from = p.conns->FindKidIndex(L"Stock");
        ASSERT_TRUE(PageListMove(pgConns, *p.conns, from, 0));
        EXPECT_EQ(p.conns->Kid(0), stock);
        EXPECT_TRUE(g->GetAssoc(stock));
        EXPECT_FALSE(g->GetAssoc(sales));
        EXPECT_FALSE(PageListMove(pgConns, *p.conns, 0, 0));
        ASSERT_EQ(w.Save(), L"");
    }
    TPrefsWork again(file.wstring());
    TPrefsRoot& p = again.Prefs();
    EXPECT_EQ(p.conns->Kid(0)->Caption(), L"Stock");
    auto* g = static_cast<TConnectGrPref*>(p.connGrs->FindKid(L"Nightly"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->GetAssoc(p.conns->FindKid(L"Stock")));
    EXPECT_FALSE(g->GetAssoc(p.conns->FindKid(L"Sales")));
    EXPECT_FALSE(g->GetAssoc(p.conns->FindKid(L"Sales (Copy)")));
}

} // namespace qv
