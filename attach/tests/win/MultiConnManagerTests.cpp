// The process's multi-connection manager on real windows: entries prepared from worker threads
// get their placeholder on the thread that owns the manager and connect to the test server;
// adding and deleting connections reaches the stored options; the process's own target list
// is left alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "assist/cache/AssistUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

void FillPg(TConnectPref& c) {
    const TDbConnInfo s = PgConnInfo();
    c.dbType = dbPostgre;
    c.dcType = s.dcType;
    c.srvName = s.srvName;
    c.srvPort = std::to_wstring(s.srvPort);
    c.dbName = s.dbName;
    c.userName = s.userName;
    c.userPswd = s.userPswd;
}

class MultiConnManagerTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_multiconnwin_" + std::to_string(::GetCurrentProcessId()));
    fs::path file = dir / "Quorvane.qvs";

    void SetUp() override {
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe", nullptr, dbPostgre));
        {
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            auto add = [&](const wchar_t* caption, bool enabled) {
                auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
                FillPg(*c);
                c->FCaption = caption;
                c->enabled = enabled;
            };
            add(L"Pg test", true);
            add(L"Pg off", false);
            add(L"Pg second", true);
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
    }
    void TearDown() override {
        FreeMultiConnManager();
        delete TargetList;
        TargetList = nullptr;
        AddConnDialogs() = {};
        PrefsFileOverride.clear();
    }
    // Pumps the owner thread's messages until done is set.
    static void PumpUntil(const std::atomic<bool>& done) {
        ::qv::PumpUntil([&] { return done.load(); }, 30000);
    }
    TConnectPref* Stored(const wchar_t* caption) {
        stored = std::make_unique<TPrefsRoot>(file.wstring());
        EXPECT_TRUE(stored->Load());
        return stored->conns->FindConn(caption, dbPostgre);
    }
    std::unique_ptr<TPrefsRoot> stored;
};

} // namespace

// The nodes an object tree of several servers gets: the enabled saved connections by caption,
// none prepared until its node asks, and then that one alone, connected.
TEST_F(MultiConnManagerTest, TreeNodesOfTheSavedConnectionsOpenOnlyWhenAsked) {
    new TTargetList();
    std::vector<TDbTreeConn> conns = MultiConnTreeConns();
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(conns[0].caption, L"Pg test");
    EXPECT_EQ(conns[1].caption, L"Pg second");
    EXPECT_EQ(conns[1].value, 1);
    EXPECT_EQ(conns[0].am, nullptr);
    TMultiConnManager* m = MultiConnManager();
    EXPECT_EQ(m->FormOf(1), nullptr);
    ASSERT_TRUE(conns[1].open);
    TAssistManager* am = conns[1].open();
    ASSERT_NE(am, nullptr);
    ASSERT_NE(am->dbm, nullptr);
    EXPECT_TRUE(am->dbm->connected);
    EXPECT_EQ(m->FormOf(0), nullptr) << "only the asked one is prepared";
    EXPECT_NE(m->FormOf(1), nullptr);
    EXPECT_EQ(conns[1].open(), am);
}

TEST_F(MultiConnManagerTest, WorkersGetPlaceholdersMadeOnTheOwnerThread) {
    // The process's own list, which the private list must not replace.
    auto* mainList = new TTargetList();
    TMultiConnManager* m = MultiConnManager();
    ASSERT_EQ(TargetList, mainList);
    ASSERT_EQ(m->GetCount(), 2);
    EXPECT_EQ(m->FindConnection(L"PG OFF"), -1);
    EXPECT_EQ(m->FormOf(0), nullptr); // nothing prepared yet

    std::atomic<int> finished{0};
    std::atomic<bool> allDone{false};
    TAssistManager* got[4] = {};
    bool queried[4] = {};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            const int idx = m->FindConnection(w % 2 ? L"pg second" : L"Pg test");
            got[w] = m->GetConn(idx);
            // The entry's own connection serves the worker (its manager's lock serialises).
            if (got[w] && got[w]->dbm) queried[w] = got[w]->dbm->ExecNonQuery(L"SELECT 1");
            if (++finished == 4) allDone = true;
        });
    PumpUntil(allDone);
    for (auto& t : workers) t.join();

    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_EQ(got[0], got[2]);
    EXPECT_EQ(got[1], got[3]);
    EXPECT_NE(got[0], got[1]);
    for (bool q : queried) EXPECT_TRUE(q);
    EXPECT_TRUE(m->IsConnected(0));
    EXPECT_TRUE(m->IsConnected(1));
    for (int i = 0; i < 2; ++i) {
        HWND form = m->FormOf(i);
        ASSERT_TRUE(::IsWindow(form)) << i;
        EXPECT_EQ(::GetWindowThreadProcessId(form, nullptr), ::GetCurrentThreadId()) << i;
        EXPECT_FALSE(::IsWindowVisible(form));
        HWND memo = ::GetWindow(form, GW_CHILD);
        TTargetManager* trm = TTargetManager::Get(memo);
        ASSERT_NE(trm, nullptr);
        EXPECT_EQ(trm->list, m->FTrgList);
        EXPECT_EQ(trm->AssistMng(), got[i]);
        EXPECT_EQ(trm->pref->autoConn, m->GetPref(i));
    }
    EXPECT_TRUE(mainList->trgList.empty());
    EXPECT_EQ(TargetList, mainList);

    const HWND form0 = m->FormOf(0);
    FreeMultiConnManager();
    EXPECT_FALSE(::IsWindow(form0));
    EXPECT_EQ(TargetList, mainList);
}

TEST_F(MultiConnManagerTest, DeleteConnFromAWorkerRemovesTheStoredConnection) {
    TMultiConnManager* m = MultiConnManager();
    ASSERT_NE(m->GetConn(1), nullptr);
    const HWND form = m->FormOf(1);
    ASSERT_TRUE(::IsWindow(form));
    std::atomic<bool> done{false};
    bool deleted = false;
    std::thread worker([&] {
        deleted = m->DeleteConn(m->FindConnection(L"Pg second"));
        done = true;
    });
    PumpUntil(done);
    worker.join();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(form));
    EXPECT_EQ(m->GetCount(), 1);
    EXPECT_TRUE(m->FTrgList->trgList.empty());
    EXPECT_EQ(Stored(L"Pg second"), nullptr);
    EXPECT_NE(Stored(L"Pg test"), nullptr);
}

TEST_F(MultiConnManagerTest, AddConnStoresOrLeavesNothingBehind) {
    auto* mainList = new TTargetList();
    mainList->PrefsLoad(nullptr, false);
    TMultiConnManager* m = MultiConnManager();
    const int targetsBefore = m->GetPrefsRoot()->targets->Count();
    TDbType offered = dbOracle;
    int dialogs = 0;
    AddConnDialogs().chooseType = [&](TDbType& kind, std::wstring& name) {
        offered = kind;
        kind = dbPostgre;
        name = L"Pg test";
        return true;
    };
    // Cancelled in the connection dialog.
    AddConnDialogs().connect = [&](TAssistManager* am, TConnectPref*& conn, TTargetManager* trm) {
        ++dialogs;
        EXPECT_NE(am, nullptr);
        EXPECT_NE(trm, nullptr);
        EXPECT_EQ(conn->Caption(), L"Pg test");
        return 2;
    };
    EXPECT_EQ(m->AddConn(), nullptr);
    EXPECT_EQ(offered, dbSqlServer);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(m->GetCount(), 2);
    EXPECT_TRUE(m->FTrgList->trgList.empty());
    EXPECT_EQ(m->GetPrefsRoot()->targets->Count(), targetsBefore);
    EXPECT_EQ(m->GetPrefsRoot()->conns->Count(), 3);

    // Connected: the dialog hands back another stored connection, whose settings are taken.
    AddConnDialogs().connect = [&](TAssistManager*, TConnectPref*& conn, TTargetManager*) {
        conn = m->GetPref(0);
        return 1;
    };
    TConnectPref* added = m->AddConn();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(m->GetCount(), 3);
    TConnectPref* entry = m->GetPref(2);
    EXPECT_NE(entry->Caption(), L"Pg test"); // made unique in the manager's list
    EXPECT_EQ(entry->srvName, m->GetPref(0)->srvName);
    EXPECT_EQ(entry->userName, m->GetPref(0)->userName);
    // The result is the process's list's copy.
    EXPECT_EQ(added->root, mainList->prefs.get());
    EXPECT_EQ(added->Caption(), entry->Caption());
    TConnectPref* s = Stored(entry->Caption().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->srvName, entry->srvName);
    EXPECT_TRUE(::IsWindow(m->FormOf(2)));
}

} // namespace qv
