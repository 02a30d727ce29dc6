// The target interface's catalogue answers in an EDIT attached in this process and connected on
// attach to the PostgreSQL test server (scripts/servers.sh; source build/servers/env.sh).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetIntf.h"
#include "extensions/ExtInterfaces.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "ui/synedit/win/SharedRes.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/win/DBExplorerPan.h"
#include "foundation/CommandTable.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/Docking.h"
#include "ui/win/FloatingHost.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"
#include "tools/pngshot/PngShot.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/ConnInfoText.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The seam's lambda captures nothing and writes here, so this lives at namespace scope. SetUp
// empties it before each test, which lets a test demand an exact count: a box nobody expected
// fails it.
std::vector<std::wstring> boxes; // the message boxes shown, through the seam

// Takes ownership of the string: it is copied first and freed after, so the argument must not be
// used again. The length comes from the BSTR itself, not from a terminator. A null BSTR gives an
// empty string, so a comparison with L"" accepts null and empty alike.
std::wstring Take(BSTR b) {
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}

// Each test gets a host window with an EDIT child and an options file holding one stored
// connection, the PostgreSQL test server. The tests attach by themselves, after SetUp has put the
// options in place. An ASSERT that fails in SetUp skips the test body but TearDown still runs, so
// TearDown has to cope with windows that were not created.
class TargetIntfCatalog : public testing::Test {
protected:
    // The process id keeps two test processes running at once out of each other's options and log.
    fs::path dir = fs::temp_directory_path() / ("qv_target_intf_" + std::to_string(::GetCurrentProcessId()));
    HWND main = nullptr, edit = nullptr;
    void SetUp() override {
        boxes.clear();
        InstallWin32Seams();
        // A real message box would stop the run until somebody closed it. The text is recorded
        // instead, and 1 (IDOK) is returned as if OK had been pressed.
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            boxes.push_back(text);
            return 1;
        };
        const TDbConnInfo pg = PgConnInfo();
        TConnectPref server(nullptr);
        server.dbType = dbPostgre;
        server.dcType = dcPgLib;
        server.srvName = pg.srvName;
        // The preference holds the port as text, the test environment as a number.
        server.srvPort = std::to_wstring(pg.srvPort);
        server.dbName = pg.dbName;
        server.userName = pg.userName;
        server.userPswd = pg.userPswd;
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe", {}, &server));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        // A list left by an earlier test must not serve this one. The pointer is nulled because
        // TearDown deletes it again: deleting null does nothing, a dangling pointer would be freed
        // twice.
        delete TargetList;
        TargetList = nullptr;
        // The host has no WS_VISIBLE, so nothing appears on the screen. The EDIT is its child and
        // is destroyed with it.
        main = ::CreateWindowExW(0, L"STATIC", L"catalogue host", WS_OVERLAPPEDWINDOW, 40, 40, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380, 260, main, nullptr,
                                 nullptr, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the host already, as the first one does.
        if (::IsWindow(main)) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SysSeams().msgBox = nullptr;
        std::error_code ec;
        // The error_code form does not throw, so a file that is still held open cannot fail the
        // test here.
        fs::remove_all(dir, ec);
    }
};

TEST_F(TargetIntfCatalog, ListsSwitchesAndReportsThroughTheInterfaceAndGoesEmptyWithTheWindow) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->AssistMng() && t->AssistMng()->dbm && t->AssistMng()->dbm->connected)
        << "the target connects on attach";
    // The pointer comes back as the message's result. SendMessage returns only when the window
    // procedure has answered, so it can be used at once.
    auto* intf = reinterpret_cast<ITargetIntf*>(::SendMessageW(edit, WM_APP_GETTARGETINTF, 0, 0));
    ASSERT_NE(intf, nullptr);
    // The test's own reference keeps the object alive after the window is destroyed below; the
    // Release at the end matches it. The other tests use the interface only while the window lives
    // and take none.
    intf->AddRef();

    const std::wstring db = PgConnInfo().dbName;
    const std::wstring list = Take(intf->GetObjectList());
    // Line breaks are put around the list so that a name matches only as a whole line, wherever it
    // stands. With the list "a\r\npostgres2" a search for "\r\npostgres\r\n" finds nothing, while
    // a plain search for "postgres" would.
    EXPECT_NE((L"\r\n" + list + L"\r\n").find(L"\r\n" + db + L"\r\n"), std::wstring::npos) << EncodeUtf8(list);
    EXPECT_NE((L"\r\n" + list + L"\r\n").find(L"\r\npostgres\r\n"), std::wstring::npos) << EncodeUtf8(list);
    EXPECT_EQ(Take(intf->GetCurrentDb()), db);

    // The caller allocates the name and frees it after the call.
    BSTR name = ::SysAllocString(L"postgres");
    intf->ChangeDatabase(name);
    ::SysFreeString(name);
    EXPECT_EQ(Take(intf->GetCurrentDb()), L"postgres");
    EXPECT_TRUE(boxes.empty());

    name = ::SysAllocString(L"qv_no_such_db");
    intf->ChangeDatabase(name);
    ::SysFreeString(name);
    // A failed change shows exactly one box and leaves the database chosen before in use. This is
    // an ASSERT because the next line reads the first element.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Cannot connect to database \"qv_no_such_db\".");
    EXPECT_EQ(Take(intf->GetCurrentDb()), L"postgres");

    // The window goes; the kept interface answers empty and changes nothing.
    ::DestroyWindow(main);
    EXPECT_EQ(Take(intf->GetObjectList()), L"");
    EXPECT_EQ(Take(intf->GetCurrentDb()), L"");
    EXPECT_EQ(Take(intf->GetConnInfo(false)), L"");
    intf->ChangeDatabase(nullptr);
    // Still the one box of the failed change above: the call with a null name on the dead window
    // added none.
    EXPECT_EQ(boxes.size(), 1u);
    intf->Release();
}

// CreateAssistant hands a component outside the engine the extension object over a context: the
// catalogue's object when the name is found, else the name's own parts, none for no name.
TEST_F(TargetIntfCatalog, TheAssistantCarriesTheNamedObjectsContext) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->AssistMng() && t->AssistMng()->dbm && t->AssistMng()->dbm->connected);
    TDBManager& dbm = *t->AssistMng()->dbm;
    // The order matters: the drop clears what an interrupted run may have left, without which
    // CREATE SCHEMA would fail on the existing name.
    for (const wchar_t* sql :
         {L"DROP SCHEMA IF EXISTS zq_asst CASCADE", L"CREATE SCHEMA zq_asst", L"CREATE TABLE zq_asst.orders(id int)"})
        ASSERT_TRUE(dbm.ExecNonQuery(sql)) << EncodeUtf8(dbm.lastError);
    // The schema was made after the target connected, so whatever the cache read before cannot
    // contain it. Emptying it makes the lookup below see the new table.
    t->AssistMng()->cache->Clear(true);
    auto* intf = reinterpret_cast<ITargetIntf*>(::SendMessageW(edit, WM_APP_GETTARGETINTF, 0, 0));
    ASSERT_NE(intf, nullptr);
    struct TContext {
        // Tells "no context at all" from a context whose fields happen to be empty or zero.
        bool has = false;
        std::u16string db, schema, object;
        int type = 0, id = 0;
    };
    // Walks from the assistant to its extension interface to the context, copies the values out,
    // and releases each of the three references it received. It uses EXPECT with explicit null
    // checks because a gtest ASSERT cannot stand in a function that returns a value. The assistant
    // itself must exist even for an empty name; only its context is missing then.
    auto contextOf = [&](const wchar_t* name) {
        TContext c;
        auto* q = reinterpret_cast<IqvUnknown*>(intf->CreateAssistant(name));
        EXPECT_NE(q, nullptr) << EncodeUtf8(name);
        if (!q) return c;
        IqvExtenstionInterface* ext = nullptr;
        EXPECT_EQ(q->QueryInterface(IID_IqvExtenstionInterface, reinterpret_cast<void**>(&ext)), 0);
        if (ext) {
            IqvContextInfo* ctx = nullptr;
            ext->GetContext(&ctx);
            if (ctx) {
                // The names are copied into strings of the test's own before the context that
                // supplied them is released.
                c = {true,
                     ctx->GetDBName(),
                     ctx->GetSchemaName(),
                     ctx->GetObjectName(),
                     ctx->GetObjType(),
                     ctx->GetObjectID()};
                ctx->Release();
            }
            ext->Release();
        }
        q->Release();
        return c;
    };
    const TContext found = contextOf(L"zq_asst.orders");
    ASSERT_TRUE(found.has);
    EXPECT_EQ(found.schema, u"zq_asst");
    EXPECT_EQ(found.object, u"orders");
    EXPECT_EQ(found.type, int(otTable));
    EXPECT_NE(found.id, 0) << "the catalogue's object";
    // No such table exists, so the fields can only come from splitting the name:
    // "qvdb.zq_asst.gone" gives database, schema and object, and the id stays 0 where the found
    // table has a real one.
    const TContext named = contextOf(L"qvdb.zq_asst.gone");
    ASSERT_TRUE(named.has);
    EXPECT_EQ(named.db, u"qvdb");
    EXPECT_EQ(named.schema, u"zq_asst");
    EXPECT_EQ(named.object, u"gone");
    EXPECT_EQ(named.id, 0);
    EXPECT_FALSE(contextOf(L"").has);
    (void)dbm.ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_asst CASCADE");
}

// ReloadResources reads the user's colour styles and key map again for every memo.
TEST_F(TargetIntfCatalog, ReloadResourcesReadsTheUsersKeyMapAgain) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    auto* intf = reinterpret_cast<ITargetIntf*>(::SendMessageW(edit, WM_APP_GETTARGETINTF, 0, 0));
    ASSERT_NE(intf, nullptr);
    // A directory of this test's own, hiding the fixture's member of the same name; it is removed
    // at the end of the test.
    const fs::path dir = fs::temp_directory_path() / ("qv_reload_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    SharedRes().SetResourceDir(dir.wstring() + L"\\");
    SharedRes().LoadResources();
    // The starting point: Ctrl+Q must not mean Copy yet, or the check after the reload would prove
    // nothing. The second of the three flags is Ctrl.
    EXPECT_NE(SharedRes().CommandOfKey('Q', false, true, false), ecCopy);
    {
        // The inner block closes the file, and so flushes it, before ReloadResources reads it.
        std::ofstream km(dir / "scrivlet.km", std::ios::binary);
        km << "Copy=Ctrl+Q\n";
    }
    intf->ReloadResources();
    EXPECT_EQ(SharedRes().CommandOfKey('Q', false, true, false), ecCopy);
    // The next tests of this process get the keys they expect.
    std::ofstream(dir / "scrivlet.km", std::ios::binary | std::ios::trunc) << "Copy=Ctrl+C\n";
    intf->ReloadResources();
    EXPECT_EQ(SharedRes().CommandOfKey('C', false, true, false), ecCopy);
    // The old key must be gone too: a reload replaces the key map and does not add to it.
    EXPECT_NE(SharedRes().CommandOfKey('Q', false, true, false), ecCopy);
    std::error_code ec;
    fs::remove_all(dir, ec);
    SharedRes().SetResourceDir(L"");
}

// Killing the target's session ends the session its connection information names (the
// server's own number for it) and closes the target's side of the connection.
TEST_F(TargetIntfCatalog, KillSessionEndsTheSessionItsConnectionInformationNames) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_TRUE(am && am->dbm && am->dbm->connected);
    EXPECT_EQ(t->DoCmd(cmdKillSession, 0), 0) << "no session known before the connection information is read";

    // Reading the connection information is what fills in sessID, so it has to come before the
    // kill command can succeed.
    const std::wstring info = t->GetConnInfo(true, L"");
    const std::wstring pid = am->sessID;
    ASSERT_FALSE(pid.empty()) << EncodeUtf8(info);
    EXPECT_NE(info.find(L"sessionid=" + pid), std::wstring::npos) << EncodeUtf8(info);
    const TDbConnInfo pg = PgConnInfo();
    // A second connection counts the sessions, since the target's own is the one to be killed and
    // could not answer afterwards.
    auto admin = CreateDBManager(pg.dbType, pg.dcType);
    ASSERT_TRUE(admin->Connect(pg)) << EncodeUtf8(admin->lastError);
    auto sessions = [&] {
        bool ok = false;
        return TrimStr(ExecQueryText(*admin, L"SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid, &ok));
    };
    EXPECT_EQ(sessions(), L"1") << "the server's number of the target's session";

    EXPECT_EQ(t->DoCmd(cmdKillSession, 0), 1);
    EXPECT_FALSE(am->dbm->connected) << "our side of the killed connection is closed";
    // The server drops the row only when the killed process has really ended, a moment after the
    // command returns, hence the wait of up to 5 seconds.
    EXPECT_TRUE(PumpUntil([&] { return sessions() == L"0"; }, 5000));
    EXPECT_TRUE(boxes.empty());
    admin->Disconnect();
}

// The full form names the stored connection the target's manager uses now: after a string
// that makes a new one (another database), the form names that one, and applying the form
// again selects it again instead of adding another.
TEST_F(TargetIntfCatalog, TheFullFormNamesTheStoredConnectionInUseAndSelectsItAgain) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_TRUE(am && am->dbm && am->dbm->connected);
    auto* root = dynamic_cast<TPrefsRoot*>(t->pref->root);
    ASSERT_TRUE(root && root->conns);
    const TDbConnInfo pg = PgConnInfo();
    const TConnInfo first = TConnInfo::Parse(t->GetConnInfo(false, L""));
    ASSERT_FALSE(first.Get(L"name").empty()) << EncodeUtf8(first.Text());
    EXPECT_EQ(DecodePwd64(first.Get(L"userpsw")), pg.userPswd);
    EXPECT_EQ(first.Get(L"database"), pg.dbName);

    TConnInfo other;
    // Copies every pair except the name, which would point back to the stored connection in use,
    // and swaps the database: name=A, database=x, username=u becomes database=postgres,
    // username=u.
    for (const auto& [key, value] : first.Pairs())
        if (key != L"name") other.Add(key, key == L"database" ? L"postgres" : value);
    // The count before the change is also the index the new connection will get: with 1 stored,
    // the new one is Conn(1) and the count becomes 2.
    const int stored = root->conns->Count();
    t->SetConnInfo(other.Text());
    ASSERT_EQ(root->conns->Count(), stored + 1) << "a new temporary stored connection";
    const TConnectPref* added = root->conns->Conn(stored);
    const std::wstring second = t->GetConnInfo(false, L"");
    const TConnInfo now = TConnInfo::Parse(second);
    EXPECT_EQ(now.Get(L"name"), added->Caption()) << EncodeUtf8(second);
    EXPECT_EQ(now.Get(L"database"), L"postgres");

    t->SetConnInfo(second);
    EXPECT_EQ(root->conns->Count(), stored + 1) << "the same stored connection, not one more";
    // Compares pointers, so an equal copy of the stored connection would not pass.
    EXPECT_EQ(am->connPref, added);
    EXPECT_TRUE(boxes.empty());
}

// A host that moves a document to another connection (here: the full form with another
// database, which makes a temporary stored connection) tells the target's window so, and a
// floating explorer names the connection the document is on now.
TEST_F(TargetIntfCatalog, MovedToAnotherConnectionTheFloatingExplorerNamesTheConnectionItIsOnNow) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_TRUE(am && am->dbm && am->dbm->connected);
    EXPECT_EQ(t->DoCmd(cmdDatabaseExplorer, 0), 1);
    TDBExplorerPan* p = GetDBExplorerPan(edit);
    ASSERT_NE(p, nullptr);
    p->SetDocked(dcFloating);
    ASSERT_EQ(p->Docked(), dcFloating);
    ASSERT_NE(p->FloatForm(), nullptr);
    HWND form = FloatingHostWnd(p->FloatForm());
    const auto endsWith = [](const std::wstring& s, const std::wstring& end) {
        // The size is tested first because the subtraction is unsigned and would wrap around for a
        // shorter text.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    const std::wstring before = am->GetConnName();
    EXPECT_TRUE(endsWith(GetWndText(form), L" - " + before)) << EncodeUtf8(GetWndText(form));

    const TConnInfo first = TConnInfo::Parse(t->GetConnInfo(false, L""));
    TConnInfo other;
    for (const auto& [key, value] : first.Pairs())
        if (key != L"name") other.Add(key, key == L"database" ? L"postgres" : value);
    t->SetConnInfo(other.Text());
    ASSERT_EQ(am->dbm->dbConn.dbName, L"postgres");
    const std::wstring after = am->GetConnName();
    // If both names were equal, the caption check below would pass without any update of the
    // caption.
    ASSERT_NE(after, before) << "a temporary stored connection shows the bare server";
    // Queued messages have to run before the caption is read.
    PumpQueued();
    const std::wstring caption = GetWndText(form);
    EXPECT_TRUE(endsWith(caption, L" - " + after)) << EncodeUtf8(caption);
    EXPECT_EQ(caption.find(before), std::wstring::npos) << EncodeUtf8(caption);
    DestroyPaneWindow(p);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace qv
