// The multi-connection entry list: which stored connections become entries, the look-ups, and
// preparing from worker threads, which must happen once per entry and only on the owner thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "assist/cache/AssistUnit.h"
#include "attach/MultiConn.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

namespace {

struct StoredConn {
    const wchar_t* caption;
    TDbType dbType;
    const wchar_t* server;
    const wchar_t* db;
    bool enabled;
    TAppPlatform platform;
};

const StoredConn kStored[] = {
    {L"Sales", dbSqlServer, L"srv1", L"sales", true, pfAny},      // 0
    {L"Off", dbSqlServer, L"srv1", L"hr", false, pfAny},          // disabled: no entry
    {L"Old32", dbSqlServer, L"srv1", L"old", true, pfx86},        // 32-bit only: no entry
    {L"Stock", dbSqlServer, L"SRV1", L"stock", true, pfx64},      // 1
    {L"Pg main", dbPostgre, L"srv1", L"sales", true, pfAny},      // 2
    {L"Stock copy", dbSqlServer, L"srv1", L"stock2", true, pfAny} // 3
};

std::filesystem::path TempOptions(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / "qv_multiconn";
    std::filesystem::create_directories(dir);
    return dir / name;
}

// Writes the options file with the stored connections above and one assistance node per kind.
void WriteStored(const std::filesystem::path& file, bool withGroup) {
    TPrefsRoot root(file.wstring());
    for (const StoredConn& s : kStored) {
        auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
        c->FCaption = s.caption;
        c->dbType = s.dbType;
        c->srvName = s.server;
        c->dbName = s.db;
        c->enabled = s.enabled;
        c->appPlatform = s.platform;
    }
    for (TDbType k : {dbSqlServer, dbPostgre}) static_cast<TAssistPref*>(root.assists->AddKid())->dbType = k;
    if (withGroup) root.connGrs->AddKid()->FCaption = L"Mine";
    ASSERT_TRUE(root.Save());
}

// An entry list whose owner thread is a thread of its own that runs what it is asked, one
// thing at a time, like a window's message loop.
class OwnedList : public TMultiConnCore {
public:
    explicit OwnedList(const std::filesystem::path& file) : root(file.wstring()) {
        EXPECT_TRUE(root.Load());
        owner_ = std::thread([this] { Loop(); });
        OnOwnerThread([this] { LoadEntries(root); });
    }
    ~OwnedList() override {
        OnOwnerThread([this] { FreeEntries(); });
        {
            std::lock_guard<std::mutex> g(qLock_);
            stop_ = true;
        }
        qCv_.notify_all();
        owner_.join();
    }

    TPrefsRoot root;
    std::atomic<int> prepared{0}, preparedElsewhere{0}, released{0};
    std::map<TConnInfo*, std::unique_ptr<TAssistManager>> managers;
    bool failPrepare = false;

protected:
    void PrepareEntry(TConnInfo& info) override {
        if (std::this_thread::get_id() != owner_.get_id()) ++preparedElsewhere;
        if (failPrepare) throw std::runtime_error("no window");
        ++prepared;
        auto am = std::make_unique<TAssistManager>(root.FindAssist(info.pref->dbType));
        info.am = am.get();
        info.fm = &info; // stands for the form
        managers[&info] = std::move(am);
    }
    void ReleaseEntry(TConnInfo& info) override {
        if (std::this_thread::get_id() != owner_.get_id()) ++preparedElsewhere;
        if (managers.erase(&info)) ++released;
    }
    void OnOwnerThread(const std::function<void()>& f) override {
        if (std::this_thread::get_id() == owner_.get_id()) return f();
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        {
            std::lock_guard<std::mutex> g(qLock_);
            queue_.push_back([&] {
                f();
                std::lock_guard<std::mutex> g2(m);
                done = true;
                cv.notify_all();
            });
        }
        qCv_.notify_all();
        std::unique_lock<std::mutex> u(m);
        cv.wait(u, [&] { return done; });
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> f;
            {
                std::unique_lock<std::mutex> u(qLock_);
                qCv_.wait(u, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
    }
    std::thread owner_;
    std::mutex qLock_;
    std::condition_variable qCv_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
};

} // namespace

TEST(MultiConn, EntriesLookupsAndConnectionGroup) {
    const auto file = TempOptions("lookups.qvs");
    WriteStored(file, false);
    OwnedList l(file);
    ASSERT_EQ(l.GetCount(), 4);
    const wchar_t* captions[] = {L"Sales", L"Stock", L"Pg main", L"Stock copy"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l.GetPref(i)->Caption(), captions[i]) << i;
    EXPECT_EQ(l.GetPref(4), nullptr);
    EXPECT_EQ(l.GetPref(-1), nullptr);
    // No connection group in the options: the manager's tree gets one.
    ASSERT_EQ(l.root.connGrs->Count(), 1);
    EXPECT_EQ(l.root.connGrs->Kid(0)->Caption(), L"All Connections");

    EXPECT_EQ(l.FindConnection(L"stock COPY"), 3);
    EXPECT_EQ(l.FindConnection(L"Off"), -1); // disabled: not an entry
    EXPECT_EQ(l.FindConnection(L"Stock cop"), -1);

    struct {
        TDbType kind;
        const wchar_t *server, *db;
        int want;
    } ctx[] = {
        {dbSqlServer, L"srv1", L"SALES", 0},   {dbSqlServer, L"Srv1", L"stock", 1}, // server names ignore case
        {dbSqlServer, L"srv1", L"nowhere", 3}, // server matches, database not: the last such entry
        {dbSqlServer, L"srv1", L"hr", 3},      // the disabled connection is no entry
        {dbPostgre, L"srv1", L"sales", 2},     {dbMySql, L"srv1", L"sales", -1},
        {dbSqlServer, L"srv2", L"sales", -1},
    };
    for (const auto& c : ctx) EXPECT_EQ(l.FindConnectionByCtx(c.kind, c.server, c.db), c.want) << c.db;
    EXPECT_EQ(l.prepared, 0); // look-ups prepare nothing
}

TEST(MultiConn, ExistingGroupIsKept) {
    const auto file = TempOptions("group.qvs");
    WriteStored(file, true);
    OwnedList l(file);
    ASSERT_EQ(l.root.connGrs->Count(), 1);
    EXPECT_EQ(l.root.connGrs->Kid(0)->Caption(), L"Mine");
}

// A tool's group combo lists the stored groups but "All Connections"; a group holds the
// connections its members string marks.
TEST(MultiConn, GroupsListTheirMembers) {
    TPrefsRoot root(TempOptions("groups.qvs").wstring());
    std::vector<TConnectPref*> conns;
    for (const wchar_t* c : {L"a", L"b", L"c"}) {
        conns.push_back(static_cast<TConnectPref*>(root.conns->AddKid()));
        conns.back()->FCaption = c;
    }
    root.connGrs->AddKid()->FCaption = L"All Connections";
    auto* mine = static_cast<TConnectGrPref*>(root.connGrs->AddKid());
    mine->FCaption = L"Mine";
    mine->assoc = L"101";
    root.connGrs->AddKid()->FCaption = L"Empty";
    EXPECT_EQ(ConnectionGroupNames(root), (std::vector<std::wstring>{L"Mine", L"Empty"}));
    const struct {
        int group;
        std::vector<bool> in;
    } cases[] = {
        {-1, {true, true, true}}, {0, {true, false, true}}, {1, {false, false, false}}, {2, {false, false, false}}};
    for (const auto& c : cases)
        for (size_t i = 0; i < conns.size(); ++i)
            EXPECT_EQ(InConnectionGroup(root, c.group, conns[i]), c.in[i]) << c.group << " " << i;
}

TEST(MultiConn, GetConnPreparesOnceOnTheOwnerThread) {
    const auto file = TempOptions("getconn.qvs");
    WriteStored(file, true);
    OwnedList l(file);
    EXPECT_EQ(l.GetConn(4), nullptr);
    EXPECT_EQ(l.GetConn(-1), nullptr);
    EXPECT_EQ(l.prepared, 0);
    TAssistManager* am = l.GetConn(2);
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->pref->dbType, dbPostgre);
    EXPECT_EQ(l.GetConn(2), am);
    EXPECT_EQ(l.prepared, 1);
    EXPECT_FALSE(l.IsConnected(2));
    EXPECT_FALSE(l.IsConnected(9));
    EXPECT_EQ(l.preparedElsewhere, 0);
}

TEST(MultiConn, FailedPrepareLeavesTheEntryUnprepared) {
    const auto file = TempOptions("fail.qvs");
    WriteStored(file, true);
    OwnedList l(file);
    l.failPrepare = true;
    EXPECT_EQ(l.GetConn(0), nullptr);
    l.failPrepare = false;
    EXPECT_NE(l.GetConn(0), nullptr); // a later call tries again
}

TEST(MultiConn, WorkersShareEntriesWhileTheOwnerDeletes) {
    const auto file = TempOptions("workers.qvs");
    WriteStored(file, true);
    OwnedList l(file);
    const wchar_t* names[] = {L"Sales", L"Stock", L"Pg main", L"Stock copy"};
    std::atomic<bool> go{false};
    std::mutex seenLock;
    std::map<std::wstring, std::set<TAssistManager*>> seen;
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                const wchar_t* name = names[(w + i) % 4];
                const int idx = l.FindConnection(name);
                if (idx < 0) continue;
                TAssistManager* am = l.GetConn(idx);
                TConnectPref* p = l.GetPref(idx);
                if (!am || !p || p->Caption() != name) continue; // the list changed in between
                std::lock_guard<std::mutex> g(seenLock);
                seen[name].insert(am);
            }
        });
    go = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(l.DeleteConn(l.FindConnection(L"Stock copy")));
    for (auto& t : workers) t.join();

    EXPECT_EQ(l.preparedElsewhere, 0);
    for (const auto& [name, ams] : seen) EXPECT_EQ(ams.size(), 1u) << std::string(name.begin(), name.end());
    EXPECT_LE(l.prepared, 4);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.FindConnection(L"Stock copy"), -1);
}

TEST(MultiConn, DeleteConnRemovesTheStoredConnection) {
    const auto file = TempOptions("delete.qvs");
    WriteStored(file, true);
    {
        OwnedList l(file);
        ASSERT_NE(l.GetConn(1), nullptr);
        EXPECT_TRUE(l.DeleteConn(1));
        EXPECT_EQ(l.released, 1);
        EXPECT_EQ(l.GetCount(), 3);
        EXPECT_EQ(l.root.conns->FindConn(L"Stock", dbSqlServer), nullptr);
        EXPECT_FALSE(l.DeleteConn(3));
    }
    TPrefsRoot stored(file.wstring());
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.conns->FindConn(L"Stock", dbSqlServer), nullptr);
    EXPECT_NE(stored.conns->FindConn(L"Sales", dbSqlServer), nullptr);
    EXPECT_EQ(stored.conns->Count(), 5); // only the one deleted (the disabled one too stays)
}

} // namespace qv
