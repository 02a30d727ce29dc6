// The connection-context hint as the completion manager decides it: its text from the live
// context of each test server, and which focus, key and position messages show, keep or hide it.
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/TypingTarget.h"
#include "db/tests/DbTestEnv.h"
#include "db/tests/SqliteFile.h"
#include "foundation/prefs/ConnectPref.h"
#include "assist/cache/tests/FactoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qv {

namespace {

// A target that records the context hint it is asked to show.
class TCtxTarget : public TTypingTarget {
public:
    using TTypingTarget::TTypingTarget;
    bool visible = false, suspended = false;
    int shows = 0, timeout = 5;
    uintptr_t window = 0x1234;
    std::wstring text;
    uint32_t color = 0;
    int shownTimeout = 0;

    bool Suspended() const override { return suspended; }
    bool CtxHintShown() override { return visible; }
    void ShowCtxHint(const std::wstring& t, uint32_t c, int sec) override {
        visible = true;
        ++shows;
        text = t;
        color = c;
        shownTimeout = sec;
    }
    void HideCtxHint() override { visible = false; }
    int CtxHintTimeout() override { return timeout; }
    uintptr_t WindowId() override { return window; }
};

struct TCtxSuite : TFactoryManager {
    std::unique_ptr<TCtxTarget> t;

    void Connect(TDbType db, const TDbConnInfo& conn) {
        ASSERT_TRUE(TFactoryManager::Connect(db, conn));
        t = std::make_unique<TCtxTarget>(db);
        t->am = am.get();
    }
    // The manager's answer to one message of the target's window.
    bool Send(unsigned msg, uintptr_t wPar = 0, intptr_t lPar = 0) {
        TAssistMsg m{msg, wPar, lPar, t.get()};
        return am->ShowContext(&m);
    }
};

TDbConnInfo SqliteConn(const std::filesystem::path& dir) {
    return SqliteFileConnInfo(dir.generic_string() + "/ctx.db");
}

std::filesystem::path SqliteDir() {
#ifdef _WIN32
    return std::filesystem::path("Z:/tmp/qvc_ctxhint_wine");
#else
    return std::filesystem::temp_directory_path() / "qvc_ctxhint";
#endif
}

// WINDOWPOS as the window procedure gets it: hwnd, insert-after, x, y, cx, cy, flags.
struct TWinPos {
    void* wnd = nullptr;
    void* after = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned flags = 0;
};

} // namespace

TEST(ContextHint, TextNamesTheServerElseTheRecordElseTheLoginThenTheDatabaseElseTheSchema) {
    struct TCase {
        const wchar_t *srv, *login, *db, *schema, *record, *text;
    } cases[] = {
        {L"pgsrv", L"qv", L"shop", L"public", L"10.0.0.1", L"Server: pgsrv\r\nDatabase: shop"},
        {L"NOSRV", L"qv", L"shop", L"public", L"10.0.0.1", L"Server: 10.0.0.1\r\nDatabase: shop"},
        {L"noSrv", L"qv", L"noDB", L"sales", L"", L"Login: qv\r\nSchema: sales"},
        {L"myhost", L"qv@%", L"nodb", L"sales", L"", L"Server: myhost\r\nSchema: sales"},
    };
    for (const TCase& c : cases) {
        TAssistCache cache;
        const int id = cache.GetContext(c.srv, c.login, c.db, c.schema);
        ASSERT_GE(id, 0);
        EXPECT_EQ(ContextHintText(cache.obj[1][size_t(id)], c.record), c.text) << EncodeUtf8(c.srv);
    }
}

TEST(ContextHint, EachServersLiveContext) {
    {
        TCtxSuite s;
        s.Connect(dbPostgre, PgConnInfo());
        ASSERT_TRUE(s.Send(7));
        EXPECT_EQ(s.t->text, L"Server: " + PgConnInfo().srvName + L"\r\nDatabase: " + PgConnInfo().dbName);
    }
    {
        TCtxSuite s;
        s.Connect(dbMySql, MyConnInfo());
        ASSERT_TRUE(s.Send(7));
        // The server's host name, then the schema MariaDB calls its database.
        EXPECT_EQ(s.t->text.rfind(L"Server: ", 0), 0u) << EncodeUtf8(s.t->text);
        const std::wstring tail = L"\r\nSchema: " + MyConnInfo().dbName;
        ASSERT_GT(s.t->text.size(), tail.size() + 8);
        EXPECT_EQ(s.t->text.substr(s.t->text.size() - tail.size()), tail);
    }
    {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        std::filesystem::remove_all(SqliteDir());
        std::filesystem::create_directories(SqliteDir());
        TCtxSuite s;
        s.Connect(dbSqlite, SqliteConn(SqliteDir()));
        ASSERT_TRUE(s.Send(7));
        EXPECT_EQ(s.t->text, L"Server: local\r\nSchema: main");
        s.am.reset();
        std::filesystem::remove_all(SqliteDir());
    }
}

TEST(ContextHint, FocusShowsItOnceKeysAndMovesHideItAndTheSameEditorRegainingTheFocusDoesNot) {
    TCtxSuite s;
    s.Connect(dbPostgre, PgConnInfo());
    TConnectPref conn(nullptr);
    conn.hiliColor = 0x00C0FFC0;
    s.am->connPref = &conn;
    s.t->timeout = 7;
    auto& t = *s.t;

    EXPECT_TRUE(s.Send(7, 0));
    EXPECT_EQ(t.shows, 1);
    EXPECT_EQ(t.color, 0x00C0FFC0u) << "the connection's colour";
    EXPECT_EQ(t.shownTimeout, 7) << "the target's time-out";
    EXPECT_TRUE(s.Send(7, 0)) << "already visible";
    EXPECT_EQ(t.shows, 1);

    // A position change that neither sizes nor moves keeps it; one that moves hides it.
    TWinPos still;
    still.flags = 1 | 2 | 4;
    EXPECT_FALSE(s.Send(70, 0, reinterpret_cast<intptr_t>(&still)));
    EXPECT_TRUE(t.visible);
    TWinPos moved;
    moved.flags = 1;
    EXPECT_FALSE(s.Send(70, 0, reinterpret_cast<intptr_t>(&moved)));
    EXPECT_FALSE(t.visible);

    // The focus goes to another window of the program and comes back: not again.
    EXPECT_TRUE(s.Send(7, 0));
    EXPECT_FALSE(s.Send(256, 'A')) << "a key hides it";
    EXPECT_FALSE(t.visible);
    EXPECT_FALSE(s.Send(8, 0x999));
    EXPECT_FALSE(s.Send(7, 0x999));
    EXPECT_EQ(t.shows, 2);
    // Another editor gaining the focus from this one shows it there.
    t.window = 0x5678;
    EXPECT_TRUE(s.Send(7, 0x1234));
    EXPECT_EQ(t.shows, 3);
    // The focus leaving for another program forgets the editor: coming back shows it again.
    EXPECT_FALSE(s.Send(8, 0)) << "losing the focus hides it";
    EXPECT_FALSE(t.visible);
    EXPECT_TRUE(s.Send(7, 0x999));
    EXPECT_EQ(t.shows, 4);
    EXPECT_FALSE(s.Send(8, 0));
    // An editor going away is forgotten too (its window handle may come again).
    EXPECT_TRUE(s.Send(7, 0x999));
    EXPECT_FALSE(s.Send(8, 0x999));
    ContextHintForget(0x5678);
    EXPECT_TRUE(s.Send(7, 0x999));
    EXPECT_EQ(t.shows, 6);
    EXPECT_FALSE(s.Send(8, 0));
}

TEST(ContextHint, NothingForSuspendedTargetsTheOpenReferenceAHostSessionOrNoConnection) {
    TCtxSuite s;
    s.Connect(dbPostgre, PgConnInfo());
    auto& t = *s.t;
    t.suspended = true;
    EXPECT_FALSE(s.Send(7));
    t.suspended = false;
    s.am->isRefVis = true;
    EXPECT_FALSE(s.Send(7));
    s.am->isRefVis = false;
    s.am->dbm->intercepted = true; // the host's own session
    EXPECT_FALSE(s.Send(7));
    s.am->dbm->intercepted = false;
    s.am->dbm->dbType = dbAccess;
    EXPECT_FALSE(s.Send(7));
    s.am->dbm->dbType = dbPostgre;
    EXPECT_EQ(t.shows, 0);
    s.am->DbDisconnect();
    EXPECT_FALSE(s.Send(7));
    EXPECT_EQ(t.shows, 0);
}

} // namespace qv
