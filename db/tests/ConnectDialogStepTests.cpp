// The connection dialog's turn when a target's manager is connected: which form the dialog
// takes, and what becomes of the connection it answers with (stored, captioned, the target's
// auto-connect entry). The dialog itself is scripted.
#include "RecordingDbm.h"
#include "db/DbConnect.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace qv {

namespace {

namespace fs = std::filesystem;

class TDialogTarget : public IqvDbTarget {
public:
    int GetDbContext(TDbConnInfo& conn, bool checkOnly) override {
        // The context check is answered with 0, so the host never moves a session in these tests.
        // Only the dialog's question reveals a server, and only when the test has set one.
        if (checkOnly || !hostSrv) return 0;
        conn.srvName = hostSrv;
        conn.dbName = L"sales";
        return 2;
    }
    bool Suspended() const override { return suspended; }
    bool HostHandleOnly() const override { return hostHandleOnly; }
    TConnectPref* AutoConn() override { return opts.autoConn; }
    TTargetPref* Options() override { return &opts; }
    void SaveOptions() override { ++saves; }
    // The form number and the connection are recorded before the script runs, so they are kept
    // whatever it answers. Without a script the answer is 2, the same as a cancel.
    int ConnectDialog(std::unique_ptr<TDBManager>& dbm, TConnectPref*& conn, int showType) override {
        shown.push_back(showType);
        seen = conn;
        return dialog ? dialog(*dbm, *conn) : 2;
    }
    bool HasAssist() const override { return true; }
    void SetIgnoreUICtx() override { ignoreUICtx = true; }
    void ShowContextHint() override { ++hints; }

    // The options are built without a parent, so the root is linked here by plain pointer and has
    // to outlive the target.
    explicit TDialogTarget(TPrefsRoot& root) { opts.root = &root; }
    TTargetPref opts{nullptr};
    std::function<int(TDBManager&, TConnectPref&)> dialog;
    std::vector<int> shown;
    // Not owned. It lets a test check that the object the dialog edited is the one that was
    // stored.
    TConnectPref* seen = nullptr;
    const wchar_t* hostSrv = nullptr;
    bool suspended = false, hostHandleOnly = false, ignoreUICtx = false;
    int saves = 0, hints = 0;
};

// What a user does in the dialog: fills in a server and a user, connects, answers OK.
int ConnectAsScott(TDBManager& dbm, TConnectPref& c) {
    c.srvName = L"srv";
    c.userName = L"scott";
    c.userPswd = L"tiger";
    // Holds the password on purpose, so that a test can see the string being emptied after the
    // connect.
    c.connStr = L"DRIVER={x};PWD=tiger";
    // The script marks the manager connected itself, so an answer of 1 arrives with the session
    // already open.
    dbm.connected = true;
    return 1;
}

// A manager whose silent connection fails, so that the dialog has its turn.
struct TFailing : TRecordingDBM {
    using TRecordingDBM::TRecordingDBM;
    // Only the silent path fails. A script can still set connected directly and let the same
    // manager succeed through the dialog.
    bool Connect(const TDbConnInfo&) override { return false; }
};

class DialogStep : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so tests do not share an options file, and leftovers
        // of an earlier run are removed before it is created again.
        dir = fs::temp_directory_path() /
              (std::string("qv_dialogstep_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        root = std::make_unique<TPrefsRoot>((dir / "opts.qvs").wstring());
        ASSERT_TRUE(root->Save()); // the user's options file, as the product always has one
        trm = std::make_unique<TDialogTarget>(*root);
        trm->opts.timeout = 45;
    }
    // The target goes first because its options point into the root. The error_code overload keeps
    // a failed clean-up from throwing.
    void TearDown() override {
        trm.reset();
        root.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The kind is taken from the fixture's manager, so dbm must still hold one when this is
    // called. The returned pointer is good until the entry is deleted from the root.
    TConnectPref* AddStored(const wchar_t* caption) {
        auto* c = static_cast<TConnectPref*>(root->conns->AddKid());
        c->FCaption = caption;
        c->dbType = dbm->dbType;
        c->dcType = dcOdbc;
        return c;
    }
    fs::path dir;
    std::unique_ptr<TPrefsRoot> root;
    std::unique_ptr<TDialogTarget> trm;
    std::unique_ptr<TDBManager> dbm = std::make_unique<TRecordingDBM>(dbSqlServer);
};

// The entry stored beforehand already has the caption that ConnectAsScott's answers lead to, which
// forces the new connection to take a different one.
TEST_F(DialogStep, ANewConnectionIsCaptionedMadeUniqueAndStored) {
    AddStored(L"srv / scott (ODBC)");
    trm->dialog = ConnectAsScott;
    ASSERT_TRUE(ConnectForTarget(dbm, *trm, false, false, false));
    ASSERT_EQ(trm->shown, std::vector<int>{0});
    // Made for the manager's kind with the target's time-out; SQL Server logs in within 20 s.
    ASSERT_NE(trm->seen, nullptr);
    EXPECT_EQ(trm->seen->dbType, dbSqlServer);
    EXPECT_EQ(trm->seen->FtimeOut2, 45);
    EXPECT_EQ(trm->seen->FtimeOut1, 20);

    ASSERT_EQ(root->conns->Count(), 2);
    auto* added = root->conns->Conn(1);
    // Pointer equality: the stored entry is the very object the dialog filled in, not a copy of
    // it.
    EXPECT_EQ(added, trm->seen);
    EXPECT_NE(added->Caption(), L"srv / scott (ODBC)");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // With the inequality above, it says that something was appended to the usual caption.
    EXPECT_EQ(added->Caption().rfind(L"srv / scott (ODBC)", 0), 0u) << EncodeUtf8(added->Caption());
    EXPECT_TRUE(added->connStr.empty()) << "the string with the password is rebuilt, never kept";
    EXPECT_TRUE(dbm->hasConn);
    EXPECT_EQ(dbm->dbConn.srvName, L"srv");
    EXPECT_EQ(trm->hints, 0);

    // A second root on the same path sees only what reached the disk. The test never saves after
    // the connect, so finding the entry shows that ConnectForTarget did.
    TPrefsRoot reread((dir / "opts.qvs").wstring());
    ASSERT_TRUE(fs::exists(dir / "opts.qvs"));
    ASSERT_TRUE(reread.Load());
    ASSERT_NE(reread.conns->FindKid(added->Caption()), nullptr)
        << "written to the options file; it holds " << reread.conns->Count() << " connection(s)";
}

// The server leads, and the database stands in only when there is no server: "pg1" with database
// "x" gives just "pg1". A user is added after a slash, or stands alone when both are empty.
TEST_F(DialogStep, CaptionsOfNewConnections) {
    struct Case {
        const wchar_t *srv, *db, *user;
        TDcType dc;
        const wchar_t* want;
    };
    const Case cases[] = {
        {L"srv", L"", L"scott", dcOdbc, L"srv / scott (ODBC)"},
        {L"", L"sales.db", L"", dcOdbc, L"sales.db (ODBC)"},
        {L"", L"", L"scott", dcMySql, L"scott (MySQL Native)"},
        {L"pg1", L"x", L"", dcPgLib, L"pg1 (PostgreSQL Native)"},
    };
    for (const Case& c : cases) {
        TConnectPref p(nullptr);
        p.srvName = c.srv;
        p.dbName = c.db;
        p.userName = c.user;
        p.dcType = c.dc;
        EXPECT_EQ(NewConnCaption(p), c.want);
    }
}

TEST_F(DialogStep, CancellingANewConnectionLeavesNothingBehind) {
    // The script changes the connection before it answers 2, so there is typed data that must be
    // dropped both from memory and from the file.
    trm->dialog = [](TDBManager&, TConnectPref& c) {
        c.srvName = L"typed but cancelled";
        return 2;
    };
    EXPECT_FALSE(ConnectForTarget(dbm, *trm, false, false, false));
    EXPECT_EQ(root->conns->Count(), 0);
    EXPECT_TRUE(dbm->canceled);
    EXPECT_FALSE(dbm->hasConn);
    TPrefsRoot reread((dir / "opts.qvs").wstring());
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.conns->Count(), 0);
    // The next request asks again: a cancel is remembered only until then.
    trm->dialog = ConnectAsScott;
    // This is the same manager, still marked canceled by the first call, so success here depends
    // on the mark being cleared.
    EXPECT_TRUE(ConnectForTarget(dbm, *trm, false, false, false));
    EXPECT_FALSE(dbm->canceled);
}

// An empty list means the dialog never opened. A requested change overrides joining only, but not
// a target limited to the host's handle. When the host reveals its connection, form 2 wins even
// though an auto-connect entry exists too.
TEST_F(DialogStep, WhenTheDialogIsShownAndInWhichForm) {
    struct Case {
        const char* name;
        bool indAssist, autoConnect, hostReveals, autoFlag, interceptOnly, forceChange, hostHandleOnly, suspended;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, false, false, false, false, {0}},
        {"auto connect, the host shows its connection", false, true, true, true, false, false, false, false, {2}},
        {"auto connect from the auto-connect entry", false, true, false, true, false, false, false, false, {3}},
        {"auto connect without anything to try", false, true, false, false, false, false, false, false, {0}},
        {"independent assistance, auto connect", true, true, false, true, false, false, false, false, {4}},
        {"independent assistance", true, false, false, true, false, false, false, false, {-1}},
        {"only joining the host's session", false, false, false, false, true, false, false, false, {}},
        {"joining only, but a change asked for", false, false, false, false, true, true, false, false, {0}},
        {"an API editor with the host's handle", false, false, false, false, false, true, true, false, {}},
        {"a suspended target", false, false, false, false, false, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (root->conns->Count() > 0) root->conns->Kid(0)->Delete();
        // A fresh target for each case, so that the recorded forms and ignoreUICtx start clean.
        TDialogTarget t(*root);
        t.opts.indAssist = c.indAssist;
        t.hostSrv = c.hostReveals ? L"hostsrv" : nullptr;
        t.hostHandleOnly = c.hostHandleOnly;
        t.suspended = c.suspended;
        // An entry is stored in every case, but it becomes the target's own only with autoFlag.
        // That is why "plain" gets form 0 although a connection is on file.
        TConnectPref* stored = AddStored(L"Prod");
        stored->auto_ = c.autoFlag;
        stored->srvName = L"nowhere";
        t.opts.autoConn = c.autoFlag ? stored : nullptr;
        // The stored entry fails its silent try, so the dialog has its turn.
        std::unique_ptr<TDBManager> m = std::make_unique<TFailing>(dbSqlServer);
        // The result is not checked: TFailing never connects and the unscripted dialog answers 2,
        // so the forms recorded are what counts.
        ConnectForTarget(m, t, c.interceptOnly, c.autoConnect, c.forceChange);
        EXPECT_EQ(t.shown, c.shown);
        // Only form 2 sets the flag. The emptiness test comes first because some cases have no
        // form to look at.
        EXPECT_EQ(t.ignoreUICtx, !c.shown.empty() && c.shown[0] == 2) << "a silent try that failed";
    }
}

// The call succeeds in all four cases. In the first two it does so without the dialog, so an empty
// list there does not stand for a refusal.
TEST_F(DialogStep, AChangeOfConnectionAsksEvenWhenConnected) {
    struct Case {
        const char* name;
        bool connected, forceChange;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"connected, no change asked", true, false, {}},
        {"not connected, its stored connection answers", false, false, {}},
        {"connected, a change asked for", true, true, {0}},
        {"not connected, a change asked for", false, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConnectPref* stored = AddStored(L"Prod");
        stored->srvName = L"prod";
        struct TConnectedTarget : TDialogTarget {
            using TDialogTarget::TDialogTarget;
            // Makes the stored entry the target's current connection, which is what lets the
            // unconnected case reconnect without asking.
            TConnectPref* ConnPref() override { return opts.autoConn; }
        } t(*root);
        t.opts.autoConn = stored;
        // The target's own connection, which would connect again without a word.
        std::unique_ptr<TDBManager> m = std::make_unique<TRecordingDBM>(dbSqlServer);
        // The session's data is set by hand to match the stored entry in kind and server, as if an
        // earlier call had connected from it.
        m->hasConn = true;
        m->dbConn.dbType = dbSqlServer;
        m->dbConn.srvName = L"prod";
        m->connected = c.connected;
        t.dialog = [](TDBManager& mm, TConnectPref& conn) {
            // Checked only in the two cases that force a change, since the script does not run in
            // the others.
            EXPECT_EQ(conn.srvName, L"prod") << "the dialog shows the current connection";
            mm.connected = true;
            return 1;
        };
        EXPECT_TRUE(ConnectForTarget(m, t, false, false, c.forceChange));
        EXPECT_EQ(t.shown, c.shown);
        while (root->conns->Count() > 0) root->conns->Kid(0)->Delete();
    }
}

// Nothing is stored here, so the connection is new and its fields come from GetDbContext.
// Auto-connect is requested and the host reveals itself, which gives form 2 in the table above,
// yet the form must stay 0.
TEST_F(DialogStep, TheHostsConnectionFillsANewOne) {
    trm->hostSrv = L"hostsrv";
    trm->dialog = [](TDBManager& m, TConnectPref& c) {
        EXPECT_EQ(c.srvName, L"hostsrv");
        EXPECT_EQ(c.dbName, L"sales");
        m.connected = true;
        // An answer of 6 must lead to success just as 1 does in the other scripts.
        return 6;
    };
    EXPECT_TRUE(ConnectForTarget(dbm, *trm, false, true, false));
    EXPECT_EQ(trm->shown, std::vector<int>{0}) << "a new connection never connects silently";
    EXPECT_FALSE(trm->ignoreUICtx);
}

// Both calls use one target, so the save count runs on: 1 after the flag is set on B, 2 after it
// is cleared.
TEST_F(DialogStep, TheAutoConnectFlagMakesAndUnmakesTheTargetsEntry) {
    TConnectPref* a = AddStored(L"A");
    TConnectPref* b = AddStored(L"B");
    a->auto_ = true;
    trm->opts.autoConn = a;
    // The user picks B and ticks auto-connect: B becomes the target's single entry.
    trm->dialog = [b](TDBManager& m, TConnectPref& c) {
        EXPECT_EQ(&c, b);
        c.auto_ = true;
        m.connected = true;
        return 1;
    };
    struct TPicker : TDialogTarget {
        using TDialogTarget::TDialogTarget;
        TConnectPref* pick = nullptr;
        // Swaps the connection through the reference before the base class records it and runs the
        // script, so the caller gets B back as if the user had picked it from the list.
        int ConnectDialog(std::unique_ptr<TDBManager>& dbm, TConnectPref*& conn, int showType) override {
            conn = pick;
            return TDialogTarget::ConnectDialog(dbm, conn, showType);
        }
    };
    TPicker t(*root);
    dbm = std::make_unique<TFailing>(dbSqlServer);
    t.opts.autoConn = a;
    t.pick = b;
    t.dialog = trm->dialog;
    ASSERT_TRUE(ConnectForTarget(dbm, t, false, false, true));
    EXPECT_EQ(t.opts.autoConn, b);
    // A target has one auto-connect entry, so choosing B must also take the flag off A, not just
    // move the pointer.
    EXPECT_FALSE(a->auto_);
    EXPECT_EQ(t.saves, 1);
    EXPECT_EQ(t.hints, 1) << "a stored connection shows the context hint";

    // Clearing the flag of the target's entry clears the entry and saves the target's options.
    t.dialog = [](TDBManager& m, TConnectPref& c) {
        c.auto_ = false;
        m.connected = true;
        return 1;
    };
    // The manager is still connected from the first call, so the forced change is what opens the
    // dialog again.
    ASSERT_TRUE(ConnectForTarget(dbm, t, false, false, true));
    EXPECT_EQ(t.opts.autoConn, nullptr);
    EXPECT_EQ(t.saves, 2);
}

} // namespace

} // namespace qv
