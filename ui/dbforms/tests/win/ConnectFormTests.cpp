// The connection dialog and the kind chooser under Wine, driven by window messages from a
// timer in the dialogs' own modal loop, against the servers of scripts/servers.sh.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "db/win/AdoNetDBM.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/tests/MachinePath.h"
#include "foundation/prefs/PrefsRoot.h"
#include "ui/dbforms/ConnectModel.h"
#include "ui/dbforms/win/ConnAuthForm.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/dbforms/win/SelectDbTypeForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"
#include "tools/adonetstandin/AdoNetStandIn.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace {

// An options root on file (saved once, so the file exists).
struct TTestOptions {
    std::unique_ptr<TPrefsRoot> root;
};

// The caller owns the result and hands it back to FreeTestOptions. Pointers returned by
// AddTestConn are used only while this root lives.
TTestOptions* NewTestOptions(const std::wstring& file) {
    auto* o = new TTestOptions;
    o->root = std::make_unique<TPrefsRoot>(file);
    o->root->Save();
    return o;
}

void FreeTestOptions(TTestOptions* o) { delete o; }

// A saved connection of the root.
TConnectPref* AddTestConn(TTestOptions* o, const TConnRecord& r) {
    // AddKid hands out the general node type, and the kids of conns are connections, so the static
    // cast holds. This helper calls no Save: a test that reads the file back looks for what the
    // dialog stored.
    auto* c = static_cast<TConnectPref*>(o->root->conns->AddKid());
    WriteConn(*c, r);
    return c;
}

int TestConnCount(TTestOptions* o) { return o->root->conns->Count(); }

// The connections stored in the file now (a fresh load).
std::vector<TConnRecord> StoredConns(const std::wstring& file) {
    // A second, separate root reads from disk, so changes held only in the test's own root do not
    // show up here. A failed load gives an empty list, the same as a file without connections.
    TPrefsRoot r(file);
    std::vector<TConnRecord> out;
    if (!r.Load()) return out;
    for (TConnectPref* c : GroupConns(*r.conns)) out.push_back(ReadConn(*c));
    return out;
}

// Message boxes are recorded and answered (IDNO for questions).
struct TBoxes {
    // Static, because the handler below captures nothing and the script's timer callback reads the
    // texts without an instance. Each new TBoxes clears them, so counts such as "exactly one box"
    // start from zero in every ConnectDialog test.
    static inline std::vector<std::wstring> texts;
    static inline int answer = IDNO;
    decltype(TSysSeams::msgBox) old;
    TBoxes() : old(SysSeams().msgBox) {
        texts.clear();
        SysSeams().msgBox = [](const std::wstring& t, const std::wstring&, unsigned) {
            texts.push_back(t);
            return answer;
        };
    }
    // Puts back the handler saved at construction, so instances have to nest and not overlap in
    // any other order.
    ~TBoxes() { SysSeams().msgBox = old; }
};

bool AnyDialogOpen() { return OpenConnectDialog() || OpenSelectDbTypeDialog() || OpenConnAuthDialog(); }

// Setting the modal result lets each dialog's own loop end and its Show call return mrCancel to
// the test. All three kinds are tried, since the script does not know which one is up.
void CancelOpenDialogs() {
    if (TfmConnect* f = OpenConnectDialog()) f->SetModalResult(mrCancel);
    if (TfmSelectDBType* f = OpenSelectDbTypeDialog()) f->SetModalResult(mrCancel);
    if (TfmConnAuth* f = OpenConnAuthDialog()) f->SetModalResult(mrCancel);
}

// Steps run one per tick of a thread timer, inside whatever modal loop runs; a step returns
// true when done. A script that stalls closes the dialog, so a test fails instead of hanging;
// so does a dialog that stays open after the last step (a connection that failed keeps the
// dialog up for another try). An empty script only guards against a dialog that stays open.
struct TScript {
    // A step that returns false is called again on the next tick, which makes any condition a
    // wait: DialogUp as a first step simply polls until the dialog is in front.
    std::vector<std::function<bool()>> steps;
    std::size_t at = 0;
    // ticks counts over the whole script and not per step: 600 ticks of 30 ms give all steps
    // together about 18 seconds. ticksAfter counts only consecutive ticks with a dialog open after
    // the last step, and goes back to zero as soon as none is open.
    int ticks = 0, ticksAfter = 0;
    UINT_PTR timer = 0;
    explicit TScript(std::vector<std::function<bool()>> s) : steps(std::move(s)) {
        current = this;
        // With no window given, the timer belongs to the thread and Tick is called by whichever
        // message loop dispatches WM_TIMER, here the dialog's modal loop. Windows picks the id, so
        // it is kept for KillTimer. No step can run before the test enters such a loop.
        timer = ::SetTimer(nullptr, 0, 30, Tick);
    }
    ~TScript() {
        ::KillTimer(nullptr, timer);
        // A WM_TIMER already in the queue can still reach Tick after KillTimer; the null pointer
        // turns it into a no-op. As there is one current for all, a script must be gone before the
        // next is built, hence the inner blocks in the tests below.
        current = nullptr;
    }
    bool Done() const { return at >= steps.size(); }
    static inline TScript* current = nullptr;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TScript* s = current;
        if (!s) return;
        if (s->Done()) {
            if (!AnyDialogOpen()) {
                s->ticksAfter = 0;
            } else if (++s->ticksAfter > 600) {
                ADD_FAILURE() << "a dialog stayed open after the script's last step"
                              << (TBoxes::texts.empty()
                                      ? std::string()
                                      : "; the last message said: " + EncodeUtf8(TBoxes::texts.back()));
                // Starting the count again gives the cancelled dialog time to close, and reports
                // another failure only if one stays open for a further 600 ticks.
                s->ticksAfter = 0;
                CancelOpenDialogs();
            }
            return;
        }
        if (++s->ticks > 600) {
            ADD_FAILURE() << "script stalled at step " << s->at;
            // Moving to the end skips the remaining steps, which would otherwise run against a
            // dialog that is closing. From then on Done() is true and the guard above watches for
            // dialogs; the stall itself is on record as a test failure.
            s->at = s->steps.size();
            CancelOpenDialogs();
            return;
        }
        // The index moves only after the step returns. A step that ran a message loop of its own
        // would therefore be entered again by the next tick, so steps should post input and return
        // instead of waiting inside.
        if (s->steps[s->at]()) ++s->at;
    }
};

// Posted and not sent, so the keys pass through the modal loop, where Enter and Escape get their
// dialog meaning, and are handled after the step has returned. The last argument of the key-up has
// repeat count 1 with bits 30 and 31 set: the key was down and is now being released.
void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

// Sent and not posted: the text is in the control when this returns, so a key posted afterwards
// acts on the new value, and the string only has to live for the call.
void SetWndText(TWinControl* c, const std::wstring& text) {
    ::SendMessageW(c->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring WndText(TWinControl* c) {
    // WM_GETTEXT counts the terminator in its buffer size while WM_GETTEXTLENGTH leaves it out.
    // For "sa" the length is 2, the buffer 3, and the final resize cuts the terminator off again.
    const int n = static_cast<int>(::SendMessageW(c->Handle(), WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    ::SendMessageW(c->Handle(), WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// The dialog is up and in front.
bool DialogUp() {
    // False also while the dialog exists but has no window yet, is hidden, or is not the
    // foreground window, so a step that waits on this does not type into it too early.
    TfmConnect* f = OpenConnectDialog();
    return f && f->HandleAllocated() && ::IsWindowVisible(f->Handle()) && ::GetForegroundWindow() == f->Handle();
}

// A text file as text: UTF-16 with its mark (the forms file), else bytes widened.
std::wstring FileText(const std::wstring& file) {
    const std::string b = ReadFileBytes(std::filesystem::path(file));
    std::wstring w;
    // The bytes FF FE 41 00 give "A": the mark is skipped and each pair is joined low byte first.
    // A single byte left at the end is dropped by the i + 1 test.
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') {
        for (std::size_t i = 2; i + 1 < b.size(); i += 2)
            w += static_cast<wchar_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8));
    } else {
        // Going through unsigned char keeps a byte such as E9 at 00E9; a signed char would widen
        // to FFE9. ASCII text can be searched for in either kind of file.
        for (char c : b) w += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return w;
}

// Each test gets its own folder, options root and forms file, and the boxes member records
// messages for the whole test, TearDown included. Tests pass nodes of this options root to the
// dialog.
struct ConnectDialog : testing::Test {
    std::wstring dir, optionsFile, formsFile;
    TTestOptions* options = nullptr;
    TBoxes boxes;
    void SetUp() override {
        // The process id and the test's name keep parallel runs and neighbouring tests apart. The
        // closing backslash matters, because file names are appended directly to dir.
        dir = std::filesystem::path(testing::TempDir()).wstring() + L"qv_connect_" +
              std::to_wstring(::GetCurrentProcessId()) + L"_" +
              std::wstring(testing::UnitTest::GetInstance()->current_test_info()->name(),
                           testing::UnitTest::GetInstance()->current_test_info()->name() +
                               std::strlen(testing::UnitTest::GetInstance()->current_test_info()->name())) +
              L"\\";
        std::filesystem::create_directories(dir);
        optionsFile = dir + L"options.qvs";
        formsFile = dir + L"forms.ini";
        // Set before any dialog opens, so that form settings are written to the test's folder;
        // TearDown sets the name back to empty.
        SetFormsIniFileName(formsFile);
        options = NewTestOptions(optionsFile);
    }
    void TearDown() override {
        FreeTestOptions(options);
        SetFormsIniFileName(L"");
        // The error code overload does not throw, so a file that is still held open does not turn
        // the clean-up into a test failure.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Only the two kinds and autoConnect are set. Server, user and the rest keep the record's
    // defaults, and a script types them into the dialog.
    TConnectPref* Conn(TDbType t, TDcType dc) {
        TConnRecord r;
        r.dbType = t;
        r.dcType = dc;
        r.autoConnect = true;
        return AddTestConn(options, r);
    }
};

struct TServerCase {
    const char* name;
    TDbType dbType;
    TDcType dcType;
    std::wstring server, port, db, user, pswd, library;
};

TEST_F(ConnectDialog, ConnectsToEachServerAndStoresTheConnection) {
    // The file as the SQLite driver reads it, in the test's folder.
    const std::wstring lite = DecodeUtf8(MachinePath(dir + L"lite.db"));
    const TServerCase cases[] = {
        {"postgresql", dbPostgre, dcPgLib, TestEnv("QV_PG_HOST"), TestEnv("QV_PG_PORT"), TestEnv("QV_PG_DB"),
         TestEnv("QV_PG_USER"), TestEnv("QV_PG_PSWD"), L""},
        {"mariadb", dbMySql, dcMySql, TestEnv("QV_MY_HOST"), TestEnv("QV_MY_PORT"), TestEnv("QV_MY_DB"),
         TestEnv("QV_MY_USER"), TestEnv("QV_MY_PSWD"), L""},
        {"sqlite odbc", dbSqlite, dcOdbc, lite, L"", L"", L"", L"", L"Driver={SQLite3}"},
    };
    for (const TServerCase& c : cases) {
        SCOPED_TRACE(c.name);
        TConnectPref* conn = Conn(c.dbType, c.dcType);
        TConnectPref* pconn = conn;
        std::unique_ptr<TDBManager> dbm;
        // The script captures by reference, which holds because it lives no longer than this round
        // of the loop. Empty fields are not touched, so whatever the dialog has put there stays.
        // The Enter is posted last and handled after the step returns, so the script is already
        // done when connecting starts.
        TScript script({
            DialogUp,
            [&] {
                TfmConnect* f = OpenConnectDialog();
                SetWndText(f->cbServer, c.server);
                if (!c.port.empty()) SetWndText(f->cbPort, c.port);
                if (!c.db.empty()) SetWndText(f->cbDbName, c.db);
                if (!c.user.empty()) SetWndText(f->cbUserName, c.user);
                if (!c.pswd.empty()) SetWndText(f->edUserPswd, c.pswd);
                if (!c.library.empty()) SetWndText(f->cbDllName, c.library);
                PostKey(f->cbServer->Handle(), VK_RETURN);
                return true;
            },
        });
        // The fourth argument is the show type: 0 brings up the dialog, while 2 and 3, used
        // further down, try to connect silently first.
        const int result = ShowConnectDialog(&dbm, &pconn, false, 0, false);
        EXPECT_TRUE(script.Done());
        // An assertion and not an expectation, as the lines below use dbm. On failure the last
        // message box is printed, since that is where the dialog puts its reason.
        ASSERT_EQ(result, mrOk) << (TBoxes::texts.empty()
                                        ? std::string()
                                        : std::string(TBoxes::texts.back().begin(), TBoxes::texts.back().end()));
        ASSERT_TRUE(dbm && dbm->connected);
        bool ok = false;
        // A round trip to the server shows that the connection works, beyond the connected flag
        // alone.
        EXPECT_EQ(ExecQueryText(*dbm, L"SELECT 1", &ok), L"1");
        EXPECT_TRUE(ok);
        EXPECT_TRUE(TBoxes::texts.empty()); // the kind matched: no question
        // The dialog's connection took the fields and was stored.
        const TConnRecord now = ReadConn(*pconn);
        EXPECT_EQ(now.srvName, c.server);
        EXPECT_EQ(now.userName, c.user);
        EXPECT_FALSE(now.doValDBT);
        bool stored = false;
        // The options root is shared by all rounds, so the file also holds the connections of
        // earlier ones; kind, server and user together pick out this round's entry.
        for (const TConnRecord& s : StoredConns(optionsFile))
            if (s.dbType == c.dbType && s.srvName == c.server && s.userName == c.user) {
                stored = true;
                EXPECT_EQ(s.userPswd, c.pswd); // decoded again from its protected form
            }
        EXPECT_TRUE(stored);
        // An empty password has to be left out: find with an empty string succeeds at position 0
        // and would look like a leak.
        if (!c.pswd.empty()) {
            // Without this check a missing or empty forms file would pass the search below without
            // proving anything.
            ASSERT_FALSE(FileText(formsFile).empty());
            EXPECT_EQ(FileText(optionsFile).find(c.pswd), std::wstring::npos) << "password in the clear";
            EXPECT_EQ(FileText(formsFile).find(c.pswd), std::wstring::npos) << "password in the forms file";
        }
        dbm->Disconnect();
    }
    EXPECT_NE(FileText(formsFile).find(L"ShowOptions"), std::wstring::npos);
}

TEST_F(ConnectDialog, WrongPasswordShowsTheErrorAndKeepsTheDialog) {
    TConnectPref* pconn = Conn(dbPostgre, dcPgLib);
    std::unique_ptr<TDBManager> dbm;
    int boxesSeen = 0;
    TScript script({
        DialogUp,
        [&] {
            TfmConnect* f = OpenConnectDialog();
            SetWndText(f->cbServer, TestEnv("QV_PG_HOST"));
            SetWndText(f->cbPort, TestEnv("QV_PG_PORT"));
            SetWndText(f->cbDbName, TestEnv("QV_PG_DB"));
            SetWndText(f->cbUserName, TestEnv("QV_PG_USER"));
            // The semicolon is the character that separates pairs in a connection string. The
            // message is searched for the whole password below, to show that it is not quoted back
            // to the user.
            SetWndText(f->edUserPswd, L"wrong;Pwd");
            PostKey(f->edUserPswd->Handle(), VK_RETURN);
            return true;
        },
        [&] {
            // Polls until the failure was reported and the dialog is in front again. The count is
            // taken here, before Escape, so it covers just the one attempt.
            boxesSeen = static_cast<int>(TBoxes::texts.size());
            return boxesSeen > 0 && DialogUp();
        },
        [&] {
            PostKey(OpenConnectDialog()->edUserPswd->Handle(), VK_ESCAPE);
            return true;
        },
    });
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrCancel);
    ASSERT_EQ(boxesSeen, 1);
    // rfind with start position 0 can only match at the very beginning, so this is a test for
    // "starts with"; it is used the same way below.
    EXPECT_EQ(TBoxes::texts[0].rfind(L"Connection failed.\r\n", 0), 0u);
    EXPECT_EQ(TBoxes::texts[0].find(L"wrong;Pwd"), std::wstring::npos);
    EXPECT_FALSE(dbm && dbm->connected);
    EXPECT_EQ(OpenConnectDialog(), nullptr);
}

// The silent first attempt fails on a client library that cannot be loaded: the dialog comes up
// and first tells why, the library named with the system's own reason.
TEST_F(ConnectDialog, AFailedSilentAttemptTellsItsReasonWhenTheDialogShows) {
    TConnRecord r;
    r.dbType = dbPostgre;
    r.dcType = dcPgLib;
    r.srvName = TestEnv("QV_PG_HOST");
    r.srvPort = TestEnv("QV_PG_PORT");
    r.dbName = TestEnv("QV_PG_DB");
    r.userName = TestEnv("QV_PG_USER");
    r.userPswd = TestEnv("QV_PG_PSWD");
    // All other fields are valid, so the library path is the one thing that can fail and the
    // message can be predicted.
    r.dll = L"Z:\\nowhere-qv\\libpq.dll";
    TConnectPref* pconn = AddTestConn(options, r);
    std::unique_ptr<TDBManager> dbm;
    size_t boxesWhenUp = 0;
    TScript script({
        [&] {
            if (!DialogUp()) return false;
            // Counted when the dialog is first seen in front and before any key is posted, which
            // proves that the message came from the silent attempt and not from one made in the
            // dialog.
            boxesWhenUp = TBoxes::texts.size();
            return true;
        },
        [&] {
            PostKey(OpenConnectDialog()->cbServer->Handle(), VK_ESCAPE);
            return true;
        },
    });
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 2, false), mrCancel);
    ASSERT_EQ(boxesWhenUp, 1u);
    const std::wstring head = L"Connection failed.\r\nCan't find Z:\\nowhere-qv\\libpq.dll: ";
    EXPECT_EQ(TBoxes::texts[0].rfind(head, 0), 0u) << EncodeUtf8(TBoxes::texts[0]);
    // The system's reason depends on language and platform, so only its presence after the head is
    // checked and not its wording.
    EXPECT_GT(TBoxes::texts[0].size(), head.size());
    EXPECT_FALSE(dbm && dbm->connected);
}

// A connection configured as SQL Server reaches a PostgreSQL server through ODBC: the dialog
// finds out and asks; No keeps the connection. The extra pair carries the port.
TEST_F(ConnectDialog, ServerKindMismatchIsAsked) {
    TConnRecord r;
    r.dbType = dbSqlServer;
    r.dcType = dcOdbc;
    r.srvName = TestEnv("QV_PG_HOST");
    r.dbName = TestEnv("QV_PG_DB");
    r.userName = TestEnv("QV_PG_USER");
    r.userPswd = TestEnv("QV_PG_PSWD");
    r.dll = L"Driver={PostgreSQL Unicode}";
    r.custVals = L"Port=" + TestEnv("QV_PG_PORT");
    TConnectPref* pconn = AddTestConn(options, r);
    std::unique_ptr<TDBManager> dbm;
    // Every field comes from the saved record, so Enter alone starts the connection. The recorded
    // box is answered with IDNO, and the call still ends with mrOk and a live connection.
    TScript script({DialogUp, [&] {
                        PostKey(OpenConnectDialog()->cbServer->Handle(), VK_RETURN);
                        return true;
                    }});
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrOk);
    ASSERT_EQ(TBoxes::texts.size(), 1u);
    EXPECT_EQ(TBoxes::texts[0],
              L"The selected code assistance type \"SQL Server\" does not match type of the database "
              L"\"PostgreSQL\" you are connected to. Do you want to correct this configuration issue?");
    EXPECT_TRUE(dbm && dbm->connected);
}

// The raw view masks the password, and what is typed into it is parsed back before connecting.
TEST_F(ConnectDialog, RawViewMasksThePasswordAndIsParsedBack) {
    TConnRecord r;
    r.dbType = dbPostgre;
    r.dcType = dcOdbc;
    r.srvName = TestEnv("QV_PG_HOST");
    r.srvPort = TestEnv("QV_PG_PORT");
    // Deliberately a different database from the one typed into the raw view later, so the query
    // at the end can tell whether the edit took effect.
    r.dbName = L"postgres";
    r.userName = TestEnv("QV_PG_USER");
    r.userPswd = TestEnv("QV_PG_PSWD");
    r.dll = L"Driver={PostgreSQL Unicode}";
    TConnectPref* pconn = AddTestConn(options, r);
    std::unique_ptr<TDBManager> dbm;
    std::wstring shown;
    TScript script({
        DialogUp,
        [&] {
            // The options are shown first, then the click is posted to the form at a point 5
            // pixels inside the link. It is handled only after this step returns, which is why the
            // next step waits for RawVisible.
            TfmConnect* f = OpenConnectDialog();
            f->SetOptionsVisible(true);
            // A click on the link.
            const LPARAM at = MAKELPARAM(f->lbRaw->Left() + 5, f->lbRaw->Top() + 5);
            ::PostMessageW(f->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::PostMessageW(f->Handle(), WM_LBUTTONUP, 0, at);
            return true;
        },
        [&] { return OpenConnectDialog()->RawVisible(); },
        [&] {
            TfmConnect* f = OpenConnectDialog();
            shown = WndText(f->memoRaw);
            std::wstring edited = shown;
            const std::size_t p = edited.find(L"Database=postgres");
            // 17 is the length of "Database=postgres", 9 for the key with its equals sign and 8
            // for the value; change both together. If the text is not found, the raw view stays
            // unedited and the database checks below fail.
            if (p != std::wstring::npos) edited.replace(p, 17, L"Database=" + TestEnv("QV_PG_DB"));
            // Written in the raw view's own form, one "key=value;" per line. This key must be
            // refused on parsing: it may not end up in custVals, and one message has to name it.
            edited += L"SAVEFILE=C:\\leak.dsn;\r\n";
            SetWndText(f->memoRaw, edited);
            PostKey(f->cbServer->Handle(), VK_RETURN);
            return true;
        },
    });
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrOk);
    EXPECT_NE(shown.find(L"Driver={PostgreSQL Unicode};\r\n"), std::wstring::npos)
        << std::string(shown.begin(), shown.end());
    EXPECT_NE(shown.find(L"Pwd="), std::wstring::npos);
    EXPECT_EQ(shown.find(TestEnv("QV_PG_PSWD")), std::wstring::npos);
    ASSERT_TRUE(dbm && dbm->connected);
    bool ok = false;
    EXPECT_EQ(ExecQueryText(*dbm, L"SELECT current_database()", &ok), TestEnv("QV_PG_DB"));
    const TConnRecord now = ReadConn(*pconn);
    EXPECT_EQ(now.dbName, TestEnv("QV_PG_DB"));
    // The raw text held only a mask for the password, so this shows that parsing an untouched mask
    // back keeps the real password and does not store the mask in its place.
    EXPECT_EQ(now.userPswd, TestEnv("QV_PG_PSWD"));
    EXPECT_EQ(now.custVals.find(L"SAVEFILE"), std::wstring::npos);
    // The refused key was reported.
    ASSERT_EQ(TBoxes::texts.size(), 1u);
    EXPECT_NE(TBoxes::texts[0].find(L"SAVEFILE"), std::wstring::npos);
}

TEST_F(ConnectDialog, SilentAttemptsAndOneDialogAtATime) {
    TConnRecord r;
    r.dbType = dbMySql;
    r.dcType = dcMySql;
    r.srvName = TestEnv("QV_MY_HOST");
    r.srvPort = TestEnv("QV_MY_PORT");
    r.dbName = TestEnv("QV_MY_DB");
    r.userName = TestEnv("QV_MY_USER");
    r.userPswd = TestEnv("QV_MY_PSWD");
    r.doValDBT = false;
    for (int showType : {2, 3}) {
        TScript none({}); // a silent attempt that failed would open the dialog
        TConnectPref* pconn = AddTestConn(options, r);
        std::unique_ptr<TDBManager> dbm;
        // A silent success returns mrYes, where a connection made in the dialog returns mrOk, so a
        // caller can tell the two apart.
        EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, showType, false), mrYes);
        EXPECT_TRUE(dbm && dbm->connected);
        // Both show types connect silently, but only 3 leaves the connection enabled.
        EXPECT_EQ(ReadConn(*pconn).enabled, showType == 3);
        EXPECT_EQ(OpenConnectDialog(), nullptr);
    }

    // A second request while the dialog is open is refused; so is one later in the batch.
    TConnectPref* pconn = Conn(dbPostgre, dcPgLib);
    std::unique_ptr<TDBManager> dbm;
    // No dialog result is expected to be -1, so finding mrCancel later proves that the nested call
    // ran and returned.
    int nested = -1;
    TScript script({DialogUp, [&] {
                        std::unique_ptr<TDBManager> other;
                        TConnectPref* o = pconn;
                        // Runs inside the timer callback while the outer dialog's loop is still on
                        // the stack. It has to come back at once; the Escape that closes the outer
                        // dialog is posted only afterwards.
                        nested = ShowConnectDialog(&other, &o, false, 0, false);
                        PostKey(OpenConnectDialog()->cbServer->Handle(), VK_ESCAPE);
                        return true;
                    }});
    BeginConnectBatch();
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrCancel);
    EXPECT_EQ(nested, mrCancel);
    EXPECT_TRUE(script.Done());
    const DWORD t0 = ::GetTickCount();
    // The first cancel inside the batch also answers this request. The finished script is still
    // alive as a guard: had a dialog opened, it would be cancelled after about 18 seconds and the
    // time check would fail.
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrCancel);
    EXPECT_LT(::GetTickCount() - t0, 1000u); // at once, without a dialog
    // Ends the batch, so the remembered cancel does not carry over to later tests.
    EndConnectBatch();
}

TEST(OdbcLists, DriversOfTheMachine) {
    // The argument works as a set of flags: 2 asks for drivers, 1 for data source names and 3 for
    // both, so the combined list can't be shorter than the drivers alone.
    const std::vector<std::wstring> drivers = GetOdbcSources(2);
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), L"Driver={SQLite3}"), drivers.end());
    EXPECT_TRUE(std::is_sorted(drivers.begin(), drivers.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareIdentText(a, b) < 0;
    }));
    for (const std::wstring& s : GetOdbcSources(1)) EXPECT_EQ(s.rfind(L"DSN=", 0), 0u);
    const std::vector<std::wstring> both = GetOdbcSources(3);
    EXPECT_GE(both.size(), drivers.size());
}

TEST(SelectDbType, RefusesOkWithoutAKindAndReturnsTheChoice) {
    TDbType t = dbSqlServer;
    std::wstring name = L"keep";
    bool stayedOpen = false;
    {
        // The block ends this script before the second one starts. Otherwise the destructor of the
        // first would clear the current pointer that the second has just set.
        TScript script({
            [] { return OpenSelectDbTypeDialog() && ::IsWindowVisible(OpenSelectDbTypeDialog()->Handle()); },
            [] {
                TfmSelectDBType* f = OpenSelectDbTypeDialog();
                // List positions equal the kinds' ordinals, which is why the enum value serves as
                // an index here and in SetItemIndex below.
                EXPECT_EQ(f->lvDBs->ItemIndex(), dbSqlServer); // preselected
                // The kinds' pictures are the process's shared list, a kind at its ordinal.
                const auto shown =
                    reinterpret_cast<HIMAGELIST>(::SendMessageW(f->lvDBs->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
                EXPECT_EQ(shown, SharedRes().ilSchCmpObj.Handle());
                SaveWindowPng(L"select_db_type.png", f->Handle());
                // Nothing selected, then Enter: the dialog stays.
                LVITEMW it{};
                // The mask names the selected bit and the state stays zero, so the bit is cleared;
                // item -1 applies this to all items of the list.
                it.stateMask = LVIS_SELECTED;
                ::SendMessageW(f->lvDBs->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(&it));
                PostKey(f->edName->Handle(), VK_RETURN);
                return true;
            },
            [&] {
                TfmSelectDBType* f = OpenSelectDbTypeDialog();
                // Windows delivers posted messages ahead of WM_TIMER, so the Enter has been taken
                // from the queue by the time this step runs. Had it closed the dialog, the null
                // check ends the script and the expectation on stayedOpen reports it.
                stayedOpen = f && ::IsWindowVisible(f->Handle());
                if (!f) return true;
                f->lvDBs->SetItemIndex(dbPostgre);
                SetWndText(f->edName, L"");
                PostKey(f->edName->Handle(), VK_RETURN);
                return true;
            },
        });
        EXPECT_TRUE(SelectDbType(t, name));
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(t, dbPostgre);
    EXPECT_EQ(name, L"");
    {
        TScript script(
            {[] { return OpenSelectDbTypeDialog() && ::IsWindowVisible(OpenSelectDbTypeDialog()->Handle()); },
             [] {
                 PostKey(OpenSelectDbTypeDialog()->edName->Handle(), VK_ESCAPE);
                 return true;
             }});
        // Set to a new value, so the check after Escape shows that a cancelled dialog leaves the
        // caller's variables alone.
        name = L"other";
        EXPECT_FALSE(SelectDbType(t, name));
    }
    EXPECT_EQ(t, dbPostgre);
    EXPECT_EQ(name, L"other");
    // Both dialogs are gone; the shared list stays whole for its other users.
    HIMAGELIST kinds = SharedRes().ilSchCmpObj.Handle();
    ASSERT_NE(kinds, nullptr);
    ASSERT_EQ(ImageList_GetImageCount(kinds), kSchCmpObjImageCount) << "the kinds, then the compare's objects";
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's context: a new memory context holds a monochrome bitmap, and a bitmap
    // compatible with that would lose the colours read below.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    // Two kinds by name and the last one by count, which catches a list whose pictures are shifted
    // or cut short.
    for (int kind : {int(dbOracle), int(dbPostgre), kDbTypeCount - 1}) {
        SCOPED_TRACE(kind);
        const RECT all{0, 0, 16, 16};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        // Drawn with the mask over a white ground: the centre pixel must have the kind's colour,
        // while the corner must still show the white from FillRect.
        ImageList_Draw(kinds, kind, dc, 0, 0, ILD_TRANSPARENT);
        EXPECT_EQ(::GetPixel(dc, 8, 8), DbTypeColour(kind)) << "the drum's body in the kind's colour";
        EXPECT_EQ(::GetPixel(dc, 0, 0), RGB(255, 255, 255)) << "the ground is the mask";
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

} // namespace

namespace {

TEST(ConnAuth, WindowsOrSqlServerAuthentication) {
    std::wstring user = L"sa", pswd = L"old";
    std::wstring caption;
    bool boxesEnabled = false;
    {
        TScript script({
            [] { return OpenConnAuthDialog() && ::IsWindowVisible(OpenConnAuthDialog()->Handle()); },
            [&] {
                TfmConnAuth* f = OpenConnAuthDialog();
                caption = f->Caption();
                // The flag starts out false here, and is known to be true before the second
                // dialog, so each check can pass only if its script has really set it.
                boxesEnabled = ::IsWindowEnabled(f->edUserName->Handle()) != FALSE;
                EXPECT_EQ(WndText(f->edUserName), L"sa");
                // With a user name given, the dialog starts in the password box. GetFocus sees
                // this because the timer callback runs on the dialog's own thread.
                EXPECT_EQ(::GetFocus(), f->edUserPswd->Handle());
                SetWndText(f->edUserPswd, L"n3w");
                PostKey(f->edUserPswd->Handle(), VK_RETURN);
                return true;
            },
        });
        EXPECT_TRUE(AskConnAuth(dbSqlServer, user, pswd));
    }
    EXPECT_EQ(caption, L"SQL Server Authentication");
    EXPECT_TRUE(boxesEnabled);
    EXPECT_EQ(user, L"sa");
    EXPECT_EQ(pswd, L"n3w");
    // An empty user starts with Windows authentication: the boxes are off, OK empties both.
    user.clear();
    // Not empty on purpose, so that the later check shows OK clearing it.
    pswd = L"kept?";
    {
        TScript script({
            [] { return OpenConnAuthDialog() && ::IsWindowVisible(OpenConnAuthDialog()->Handle()); },
            [&] {
                TfmConnAuth* f = OpenConnAuthDialog();
                boxesEnabled = ::IsWindowEnabled(f->edUserName->Handle()) != FALSE;
                // Goes to the authentication box, because the edit boxes are disabled in this
                // mode.
                PostKey(f->cbAuth->Handle(), VK_RETURN);
                return true;
            },
        });
        EXPECT_TRUE(AskConnAuth(dbSqlServer, user, pswd));
    }
    EXPECT_FALSE(boxesEnabled);
    EXPECT_TRUE(user.empty());
    EXPECT_TRUE(pswd.empty());
    // Cancel leaves both.
    user = L"u";
    pswd = L"p";
    {
        TScript script({[] { return OpenConnAuthDialog() && ::IsWindowVisible(OpenConnAuthDialog()->Handle()); },
                        [&] {
                            PostKey(OpenConnAuthDialog()->edUserPswd->Handle(), VK_ESCAPE);
                            return true;
                        }});
        EXPECT_FALSE(AskConnAuth(dbSqlServer, user, pswd));
    }
    EXPECT_EQ(user, L"u");
    EXPECT_EQ(pswd, L"p");
}

} // namespace

namespace {

// The registry counts bytes including the terminator: "QvHome" is stored as (6 + 1) * 2 = 14
// bytes.
void SetRegStr(HKEY k, const wchar_t* name, const std::wstring& v) {
    ::RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                     DWORD((v.size() + 1) * sizeof(wchar_t)));
}

// Two Oracle homes in the registry of the test's prefix, in this enumeration order: one with a
// names file and an include, one whose names file leaves a description open.
struct TOracleHomes {
    std::wstring good, broken;
    TOracleHomes() {
        HKEY probe = nullptr;
        // The key must not exist beforehand: homes already there would change the expected lists,
        // and the destructor deletes the whole SOFTWARE\Oracle tree.
        EXPECT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, KEY_READ, &probe), ERROR_SUCCESS)
            << "an Oracle key already exists in this prefix";
        ::SetEnvironmentVariableW(L"TNS_ADMIN", nullptr);
        const std::wstring data = QV_DBFORMS_DATA;
        // The trailing backslash is part of the home path, so the expected library is simply the
        // home followed by "bin\oci.dll".
        good = std::filesystem::path(data + L"/orahome").make_preferred().wstring() + L"\\";
        broken = std::filesystem::path(data + L"/orabroken").make_preferred().wstring() + L"\\";
        HKEY ora = nullptr, all = nullptr, a = nullptr, b = nullptr;
        ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ora,
                          nullptr);
        ::RegCreateKeyExW(ora, L"ALL_HOMES", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &all, nullptr);
        SetRegStr(all, L"DEFAULT_HOME", L"QvHome");
        ::RegCreateKeyExW(ora, L"KEY_QvA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &a, nullptr);
        SetRegStr(a, L"ORACLE_HOME_NAME", L"QvHome");
        SetRegStr(a, L"ORACLE_HOME", good);
        ::RegCreateKeyExW(ora, L"KEY_QvB", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &b, nullptr);
        SetRegStr(b, L"ORACLE_HOME_NAME", L"QvBroken");
        SetRegStr(b, L"ORACLE_HOME", broken);
        for (HKEY k : {all, a, b, ora}) ::RegCloseKey(k);
    }
    ~TOracleHomes() { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Oracle"); }
};

// Copies the items out, as the combo box no longer exists when the test compares them.
std::vector<std::wstring> ComboItems(TComboBox* c) {
    std::vector<std::wstring> out;
    for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(c->Items()->Get(i));
    return out;
}

} // namespace

TEST_F(ConnectDialog, OracleHomesOfferTheirLibrariesAndNetServiceNames) {
    // Has to exist before the dialog opens, which takes its libraries and service names from these
    // homes.
    TOracleHomes homes;
    TConnRecord saved;
    saved.dbType = dbOracle;
    saved.dcType = dcOci;
    saved.srvName = L"SAVED_ALIAS";
    saved.userName = L"scott";
    TConnectPref* pconn = AddTestConn(options, saved);
    std::unique_ptr<TDBManager> dbm;
    std::vector<std::wstring> servers, libraries, afterChoice;
    std::wstring library, server;
    std::size_t boxesAtShow = 0;
    TScript script({
        DialogUp,
        [&] {
            TfmConnect* f = OpenConnectDialog();
            boxesAtShow = TBoxes::texts.size();
            servers = ComboItems(f->cbServer);
            libraries = ComboItems(f->cbDllName);
            library = WndText(f->cbDllName);
            // The first home's library: its names replace those of the second.
            f->cbDllName->SetItemIndex(0);
            ::SendMessageW(f->Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(f->cbDllName->Handle()), CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(f->cbDllName->Handle()));
            // Windows raises no CBN_SELCHANGE for a selection made from code, so the notification
            // above is delivered by hand. It is sent and not posted, so the server list is already
            // refilled here.
            afterChoice = ComboItems(f->cbServer);
            server = WndText(f->cbServer);
            f->SetModalResult(mrCancel);
            return true;
        },
    });
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrCancel);
    EXPECT_EQ(libraries, (std::vector<std::wstring>{homes.good + L"bin\\oci.dll", homes.broken + L"bin\\oci.dll"}));
    EXPECT_EQ(library, homes.broken + L"bin\\oci.dll"); // nothing loaded: the last offered
    // The saved connection first, then the names read before the open description.
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_NE(servers[0].find(L"SAVED_ALIAS"), std::wstring::npos);
    EXPECT_EQ(std::vector<std::wstring>(servers.begin() + 1, servers.end()),
              (std::vector<std::wstring>{L"FIRST", L"OPEN_ONE"}));
    // The broken file was told once the dialog showed, with its place.
    ASSERT_EQ(boxesAtShow, 1u);
    EXPECT_NE(TBoxes::texts[0].find(L"OPEN_ONE is not closed"), std::wstring::npos) << EncodeUtf8(TBoxes::texts[0]);
    EXPECT_NE(TBoxes::texts[0].find(L"line 2"), std::wstring::npos);
    ASSERT_EQ(afterChoice.size(), 4u);
    EXPECT_EQ(std::vector<std::wstring>(afterChoice.begin() + 1, afterChoice.end()),
              (std::vector<std::wstring>{L"PRODDB", L"SHARED_DW", L"TESTDB"}));
    EXPECT_EQ(server, L"SAVED_ALIAS"); // the typed server stays
    // Still the one message about the broken file: switching to the good home, include and all,
    // reports nothing.
    EXPECT_EQ(TBoxes::texts.size(), 1u);
}

} // namespace qv

namespace qv {

// An ADO.NET connection offers the data providers its add-in names, after the kind's default.
TEST_F(ConnectDialog, AdoNetProvidersComeFromTheAddin) {
    TAdoNetStandIn addin;
    addin.providers = L"System.Data.SqlClient.SqlClientFactory\r\nSystem.Data.Odbc.OdbcFactory";
    // Replaces the process-wide factory with one that returns the local addin. AddRef accounts for
    // the reference the receiver takes over, so its Release does not use up the addin's own.
    AdoNetCreateObject() = [&](const GUID&, TComClient&) -> IDbManager* {
        addin.AddRef();
        return &addin;
    };
    TConnRecord saved;
    saved.dbType = dbSqlServer;
    saved.dcType = dcAdoNet;
    saved.srvName = L"srv";
    saved.dll = L"System.Data.SqlClient.SqlClientFactory, System.Data";
    TConnectPref* pconn = AddTestConn(options, saved);
    std::unique_ptr<TDBManager> dbm = CreateDBManager(dbSqlServer, dcAdoNet);
    std::vector<std::wstring> providers;
    TScript script({
        DialogUp,
        [&] {
            TfmConnect* f = OpenConnectDialog();
            providers = ComboItems(f->cbDllName);
            f->SetModalResult(mrCancel);
            return true;
        },
    });
    EXPECT_EQ(ShowConnectDialog(&dbm, &pconn, false, 0, false), mrCancel);
    // The addin gives bare factory names, and the dialog offers them with their assembly:
    // "System.Data.Odbc.OdbcFactory" becomes "System.Data.Odbc.OdbcFactory, System.Data", the form
    // in which the saved connection holds its provider.
    for (const wchar_t* p :
         {L"System.Data.SqlClient.SqlClientFactory, System.Data", L"System.Data.Odbc.OdbcFactory, System.Data"})
        EXPECT_NE(std::find(providers.begin(), providers.end(), p), providers.end()) << EncodeUtf8(p);
    EXPECT_FALSE(addin.CallsOf(L"GetProviders(System.Data)").empty());
    // The earlier factory refers to the local addin, so it must not outlive this test. The manager
    // is then released while the addin still exists.
    AdoNetCreateObject() = [](const GUID&, TComClient&) -> IDbManager* { return nullptr; };
    dbm.reset();
}

} // namespace qv
