// Completion on every test server through an attached editor: an EDIT of this process attached
// as the test host's target, connected on attach to a database made for this process on the
// server (PostgreSQL, MariaDB) or to a SQLite file, and typed into key by key as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "aids/SnipBody.h"
#include "assist/list/HistoryUnit.h"
#include "attach/TargetCompletion.h"
#include "attach/tests/win/CancelConnectDialogs.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/DdlView.h"
#include "ui/TabIcons.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "refactor/win/DependForm.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "attach/win/TargetHover.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/PanHint.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/win/PanWnd.h"
#include "foundation/tests/TestFiles.h"
#include "foundation/tests/CaretMark.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

const std::string kPid = std::to_string(::GetCurrentProcessId());

// The editor's text (through WM_GETTEXT, which also reaches another process's window).
std::wstring Text(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0) + 1), L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), LPARAM(s.data()))));
    return s;
}

void Type(HWND w, const std::wstring& s) {
    for (wchar_t c : s) {
        ::SendMessageW(w, WM_CHAR, c, 0x00000001);
        PumpQueued(1);
    }
}

// A key as the keyboard sends it: down, the character it makes (when it makes one), up.
void Key(HWND w, UINT vk, wchar_t ch = 0) {
    const LPARAM scan = LPARAM(::MapVirtualKeyW(vk, 0)) << 16;
    ::SendMessageW(w, WM_KEYDOWN, vk, scan | 1);
    if (ch) ::SendMessageW(w, WM_CHAR, ch, scan | 1);
    ::SendMessageW(w, WM_KEYUP, vk, scan | 0xC0000001);
    PumpQueued(2);
}

// The key with Shift held (the thread's key state, which the target reads).
void ShiftKey(HWND w, UINT vk, wchar_t ch) {
    BYTE ks[256];
    ::GetKeyboardState(ks);
    ks[VK_SHIFT] = ks[VK_LSHIFT] = 0x80;
    ::SetKeyboardState(ks);
    Key(w, vk, ch);
    ks[VK_SHIFT] = ks[VK_LSHIFT] = 0;
    ::SetKeyboardState(ks);
}

// Puts text into the editor with the caret at '|' (the end without one).
void SetText(HWND w, const std::wstring& marked) {
    const TCaretMarked m = SplitCaretMark(marked);
    ::SetWindowTextW(w, m.text.c_str());
    ::SendMessageW(w, EM_SETSEL, WPARAM(m.caret), LPARAM(m.caret));
    PumpQueued(2);
}

struct TServer {
    const char* name;
    TDbType dbType;
};

class TargetComplete : public testing::TestWithParam<TServer> {
protected:
    fs::path dir = fs::path("Z:/tmp/qv_target_complete_" + kPid + "_" + GetParam().name);
    std::wstring dbName = DecodeUtf8("qvtc_" + kPid);
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;

    // The server's connection for a database (empty: the test database of the scripts).
    TDbConnInfo ServerConn(const std::wstring& db) {
        TDbConnInfo c = GetParam().dbType == dbPostgre ? PgConnInfo() : MyConnInfo();
        if (!db.empty()) c.dbName = db;
        return c;
    }

    void MakeDatabase() {
        const TDbType kind = GetParam().dbType;
        std::unique_ptr<TDBManager> dbm;
        if (kind == dbSqlite) {
            dbm = CreateDBManager(dbSqlite, dcOdbc);
            TDbConnInfo c;
            c.dbType = dbSqlite;
            c.dcType = dcOdbc;
            c.driver = L"SQLite3";
            c.dbName = SqliteFile();
            ASSERT_TRUE(dbm->Connect(c)) << EncodeUtf8(dbm->lastError);
        } else {
            TDbConnInfo admin = ServerConn(L"");
            dbm = CreateDBManager(kind, admin.dcType);
            ASSERT_TRUE(dbm->Connect(admin)) << EncodeUtf8(dbm->lastError);
            (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + dbName);
            ASSERT_TRUE(dbm->ExecNonQuery(L"CREATE DATABASE " + dbName)) << EncodeUtf8(dbm->lastError);
            dbm->Disconnect();
            dbm = CreateDBManager(kind, admin.dcType);
            ASSERT_TRUE(dbm->Connect(ServerConn(dbName))) << EncodeUtf8(dbm->lastError);
        }
        const std::wstring key = kind == dbSqlite ? L"INTEGER PRIMARY KEY" : L"INT PRIMARY KEY";
        for (const std::wstring& s : std::vector<std::wstring>{
                 L"CREATE TABLE customer (id " + key + L", name VARCHAR(40) NOT NULL)",
                 L"CREATE TABLE customer_address (customer_id INT REFERENCES customer(id), city VARCHAR(40))",
                 L"CREATE TABLE invoice (id " + key + L", customer_id INT REFERENCES customer(id), total INT)",
                 L"CREATE VIEW cust_view AS SELECT id FROM customer"})
            ASSERT_TRUE(dbm->ExecNonQuery(s)) << EncodeUtf8(s) << ": " << EncodeUtf8(dbm->lastError);
        dbm->Disconnect();
    }
    void DropDatabase() {
        const TDbType kind = GetParam().dbType;
        if (kind == dbSqlite) return;
        TDbConnInfo admin = ServerConn(L"");
        auto dbm = CreateDBManager(kind, admin.dcType);
        if (!dbm->Connect(admin)) return;
        if (kind == dbPostgre)
            (void)dbm->ExecNonQuery(L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                    dbName + L"'");
        (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + dbName);
        dbm->Disconnect();
    }
    std::wstring SqliteFile() { return DecodeUtf8(dir.string().substr(2)) + L"/shop.db"; }

    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        MakeDatabase();
        if (HasFatalFailure()) return;
        const TDbType kind = GetParam().dbType;
        ASSERT_TRUE(WriteTestOptions(
            dir / "Quorvane.qvs", L"attach_tests.exe",
            [&](TConnectPref& c) {
                c.FCaption = L"Test server";
                c.dbType = kind;
                if (kind == dbSqlite) {
                    c.dcType = dcOdbc;
                    c.dbName = SqliteFile();
                    c.dll = L"SQLite3";
                    return;
                }
                const TDbConnInfo s = ServerConn(dbName);
                c.dcType = s.dcType;
                c.srvName = s.srvName;
                c.srvPort = std::to_wstring(s.srvPort);
                c.dbName = dbName;
                c.userName = s.userName;
                c.userPswd = s.userPswd;
            },
            kind));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        SetHistoryFileName((dir / "Quorvane.qvh").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        main = ::CreateWindowExW(0, L"STATIC", L"completion host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 400,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 620, 360,
                                 main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        ::SetFocus(edit);
        PumpQueued();
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->AssistMng(), nullptr);
        ASSERT_TRUE(t->AssistMng()->dbm && t->AssistMng()->dbm->connected) << "the target connects on attach";
    }
    void TearDown() override {
        if (::IsWindow(main)) ::DestroyWindow(main);
        FreeTargetAssistPan();
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SetTargetCompletion(nullptr);
        FreeHistoryList();
        SysSeams().msgBox = nullptr;
        DropDatabase();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The hint the target prepares for the name at offset pos of line 0.
    TAssistHint HintAt(int pos) {
        TEditPos at{pos, 0, pos, 0};
        TAssistHint h;
        if (ITargetCompletion* c = t->Assist()) c->PrepareHint(*t, at, h);
        return h;
    }
    TAssistPan* OpenPan() {
        TAssistPan* p = TargetAssistPan();
        return p && ::IsWindowVisible(PanWindow(p)) ? p : nullptr;
    }
    std::vector<std::wstring> Rows() {
        std::vector<std::wstring> rows;
        if (TAssistPan* p = OpenPan())
            for (int r = 0; r < p->model.dataLen; ++r)
                if (PCacheObject o = p->model.RowObject(r)) rows.push_back(o->name());
        return rows;
    }
    void Shot(const std::string& what) {
        RECT er{}, pr{};
        ::GetWindowRect(main, &er);
        if (TAssistPan* p = OpenPan())
            ::GetWindowRect(PanWindow(p), &pr);
        else
            pr = er;
        const RECT r{std::min(er.left, pr.left), std::min(er.top, pr.top), std::max(er.right, pr.right),
                     std::max(er.bottom, pr.bottom)};
        SaveScreenPng(DecodeUtf8(std::string("target_complete_") + GetParam().name + "_" + what + ".png"), r);
    }
};

} // namespace

TEST_P(TargetComplete, TablesAfterFromEnterTakesTheChoiceEscLeavesTheText) {
    Type(edit, L"select * from cu");
    ASSERT_NE(OpenPan(), nullptr);
    EXPECT_TRUE(t->isPopVis);
    // Tables first, then views, each by name; only the names that begin with the letters.
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"customer", L"customer_address", L"cust_view"}));
    Shot("from");

    // Esc closes the list, is not passed to the host and leaves the text as typed.
    Key(edit, VK_ESCAPE, 27);
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_FALSE(t->isPopVis);
    EXPECT_EQ(Text(edit), L"select * from cu");

    // Two letters more, and the show-completion command opens it again for the typed letters with
    // the first row selected; Down and Enter write the second name in their place.
    Type(edit, L"sto");
    EXPECT_EQ(OpenPan(), nullptr); // letters alone are no trigger
    ::SendMessageW(edit, WM_COMMAND, cmdShowAssistance, 0);
    PumpUntil([&] { return OpenPan() != nullptr; });
    ASSERT_NE(OpenPan(), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"customer", L"customer_address"}));
    Key(edit, VK_DOWN);
    Key(edit, VK_RETURN, L'\r');
    EXPECT_EQ(OpenPan(), nullptr);
    const std::wstring after = Text(edit);
    // PostgreSQL's factory options qualify a chosen table with its schema.
    const std::wstring qual = GetParam().dbType == dbPostgre ? L"public." : L"";
    EXPECT_EQ(after.rfind(L"select * from " + qual + L"customer_address", 0), 0u) << EncodeUtf8(after);
    EXPECT_EQ(after.find(L'\r'), std::wstring::npos); // the Enter never reached the host

    // Letters that begin no name: no list, and the caret hint says why.
    SetText(edit, L"select * from customer c where c.zzz");
    ::SendMessageW(edit, WM_COMMAND, cmdShowAssistance, 0);
    PumpUntil([] { return TPanHint::Shared().IsShown(); });
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_TRUE(TPanHint::Shared().IsShown());
    EXPECT_EQ(TPanHint::Shared().txt, L"No matching column names found, this text cannot be completed.");
    RECT hr{}, er{};
    ::GetWindowRect(TPanHint::Shared().wnd, &hr);
    ::GetWindowRect(edit, &er);
    EXPECT_GT(hr.top, er.top); // below the caret's line
    EXPECT_LT(hr.top, er.top + 60);
    Shot("nomatch");
    Type(edit, L" "); // the next key takes it away
    EXPECT_FALSE(TPanHint::Shared().IsShown());
}

TEST_P(TargetComplete, JoinOffersTheForeignKeysAndTheChoiceWritesTheCondition) {
    SetText(edit, L"select * from customer c");
    Type(edit, L" join ");
    ASSERT_NE(OpenPan(), nullptr);
    TAssistPan* p = OpenPan();
    // The tables that reference customer, each with its condition.
    std::vector<std::wstring> joins;
    for (int r = 0; r < p->model.dataLen; ++r)
        if (PCacheObject o = p->model.RowObject(r); o && o->OType() == otJoinTbl) joins.push_back(o->name());
    EXPECT_EQ(joins, (std::vector<std::wstring>{L"customer_address", L"invoice"}));
    Shot("join");
    int inv = -1;
    for (int r = 0; r < p->model.dataLen; ++r)
        if (PCacheObject o = p->model.RowObject(r); o && o->OType() == otJoinTbl && o->name() == L"invoice") inv = r;
    ASSERT_GE(inv, 0);
    p->SetSelection(inv, false);
    Key(edit, VK_RETURN, L'\r');
    const std::wstring s = Text(edit);
    // PostgreSQL's factory options qualify joined tables with their schema.
    const std::wstring table = GetParam().dbType == dbPostgre ? L"public.invoice" : L"invoice";
    EXPECT_EQ(s, L"select * from customer c join " + table + L" AS i\r\n    ON i.customer_id = c.id");
}

TEST_P(TargetComplete, ColumnsAfterAnAliasCheckBoxesWriteAndRemoveTheList) {
    SetText(edit, L"select | from customer c");
    Type(edit, L"c.");
    ASSERT_NE(OpenPan(), nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"id", L"name"}));
    TAssistPan* p = OpenPan();
    ASSERT_TRUE(p->model.RowMap(0) && p->model.RowMap(0)->isChBoxes);
    // The first column is selected as the list opens: Right checks it, Down and Right the next.
    EXPECT_EQ(p->model.dataSel, 0);
    Key(edit, VK_RIGHT);
    EXPECT_EQ(Text(edit), L"select c.id from customer c");
    Key(edit, VK_DOWN);
    Key(edit, VK_RIGHT);
    EXPECT_EQ(Text(edit), L"select c.id, c.name from customer c");
    EXPECT_NE(OpenPan(), nullptr); // the list stays open for more
    Shot("columns");
    // Right on a checked column removes it with its separator.
    Key(edit, VK_UP);
    Key(edit, VK_RIGHT);
    EXPECT_EQ(Text(edit), L"select c.name from customer c");
    Key(edit, VK_ESCAPE, 27);
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_EQ(Text(edit), L"select c.name from customer c");
}

namespace {

// Puts snippets in front of the test target's snippet group (the group's key Space) in the
// options file and renews the target's snippet manager from it.
struct TSnipDef {
    std::wstring caption, body;
    int action = 0;
};
void AddSnippets(const fs::path& file, const std::vector<TSnipDef>& snips) {
    {
        TPrefsRoot root(file.wstring());
        ASSERT_TRUE(root.Load());
        auto* tp = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
        ASSERT_TRUE(tp && tp->snips);
        tp->snips->_keyChar = skSpace;
        tp->snips->isCase = false;
        for (size_t i = 0; i < snips.size(); ++i) {
            auto* s = static_cast<TSnipPref*>(tp->snips->InsKid(int(i)));
            s->FCaption = snips[i].caption;
            s->body = snips[i].body;
            s->action = snips[i].action;
        }
        ASSERT_TRUE(root.Save());
    }
    TPrefsRoot fresh(file.wstring());
    ASSERT_TRUE(fresh.Load());
    TargetList->PrefsReloadSnips(fresh);
}

} // namespace

// A snippet whose body needs a catalogue pick opens the list with the database's tables and
// views; the pick finishes the expansion with the table's name and columns.
TEST_P(TargetComplete, ASnippetPicksATableFromTheListAndWritesItsColumns) {
    AddSnippets(dir / "Quorvane.qvs", {{L"qvsel", L"SELECT $COLUMNS$\r\nFROM $OBJECT$ |"}});
    if (HasFatalFailure()) return;
    SetText(edit, L"  ");
    Type(edit, L"qvsel ");
    ASSERT_NE(OpenPan(), nullptr) << "the pick list opens: " << EncodeUtf8(Text(edit));
    EXPECT_EQ(Text(edit), L"  qvsel"); // the expansion waits for the pick
    // The tables and views of the connected database by name (its schemas and databases follow).
    std::vector<std::wstring> rows = Rows();
    rows.resize(std::min<size_t>(rows.size(), 4));
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"customer", L"customer_address", L"cust_view", L"invoice"}));
    Shot("snippet_pick");

    // Letters filter the list (and go away with the pick); Enter picks.
    Type(edit, L"inv");
    EXPECT_EQ(Rows(), (std::vector<std::wstring>{L"invoice"}));
    Key(edit, VK_RETURN, L'\r');
    EXPECT_EQ(OpenPan(), nullptr);
    const std::wstring qual = GetParam().dbType == dbPostgre ? L"public." : L"";
    const std::wstring want = L"  SELECT id, customer_id, total\r\n  FROM " + qual + L"invoice ";
    EXPECT_EQ(Text(edit), want);
    DWORD caret = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&caret), 0);
    EXPECT_EQ(caret, DWORD(want.size()));

    // Esc closes the list and writes nothing; the next pick still finishes its own expansion.
    SetText(edit, L"");
    Type(edit, L"qvsel ");
    ASSERT_NE(OpenPan(), nullptr);
    Key(edit, VK_ESCAPE, 27);
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_EQ(Text(edit), L"qvsel");
}

// A snippet that writes a column list lets the pick list's column rows be ticked: ticking
// changes nothing in the editor and keeps the list open, and the table's pick then writes only
// the columns ticked, in the table's order.
TEST_P(TargetComplete, ASnippetWritesOnlyTheColumnsTickedInThePickList) {
    AddSnippets(dir / "Quorvane.qvs", {{L"qvsel", L"SELECT $COLUMNS$\r\nFROM $OBJECT$ |"}});
    if (HasFatalFailure()) return;
    // The table's columns are in the cache already (a hint over its name loaded them).
    SetText(edit, L"select * from invoice");
    HintAt(16);
    SetText(edit, L"");
    Type(edit, L"qvsel ");
    TAssistPan* p = OpenPan();
    ASSERT_NE(p, nullptr);
    auto rowOf = [&](const wchar_t* name) {
        for (int r = 0; r < p->model.dataLen; ++r)
            if (PCacheObject o = p->model.RowObject(r); o && o->name() == name) return r;
        return -1;
    };
    const int inv = rowOf(L"invoice");
    ASSERT_GE(inv, 0);
    ASSERT_GE(p->model.RowObject(inv)->subId, 2) << "its columns loaded";
    // Left on the table's row shows its columns below it, each with a box.
    p->SetSelection(inv, false);
    Key(edit, VK_LEFT);
    const int id = rowOf(L"id"), total = rowOf(L"total");
    ASSERT_EQ(id, inv + 1);
    ASSERT_EQ(total, inv + 3);
    ASSERT_TRUE(p->model.RowMap(id)->isChBoxes);
    // Enter on a column row ticks it: the list stays, the editor keeps its text.
    for (int row : {total, id}) {
        p->SetSelection(row, false);
        Key(edit, VK_RETURN, L'\r');
        ASSERT_NE(OpenPan(), nullptr);
    }
    EXPECT_EQ(Text(edit), L"qvsel");
    EXPECT_EQ(p->chBoxes.ItemCount(), 2);
    Shot("snippet_pick_ticked");
    // The table's row picks it with the two columns.
    p->SetSelection(inv, false);
    Key(edit, VK_RETURN, L'\r');
    EXPECT_EQ(OpenPan(), nullptr);
    const std::wstring qual = GetParam().dbType == dbPostgre ? L"public." : L"";
    EXPECT_EQ(Text(edit), L"SELECT id, total\r\nFROM " + qual + L"invoice ");
}

// A snippet that shows its results runs its block on the target's connection; what the display
// reports goes to the Messages pane's entries (the log while the target has no pane), and a
// failed block says so. Nothing is inserted.
TEST_P(TargetComplete, AShowResultsSnippetRunsItsBlockIntoTheMessages) {
    AddSnippets(dir / "Quorvane.qvs", {{L"qvadd", L"$$INSERT INTO customer (id, name) VALUES (7, 'Ann')$$", 2},
                                       {L"qvbad", L"$$SELECT nope FROM customer$$", 2}});
    if (HasFatalFailure()) return;
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    auto log = [&] { return ReadFileBytes(dir / "log.txt"); };
    Type(edit, L"qvadd ");
    EXPECT_EQ(Text(edit), L"");
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(log().find("Messages (info) line 1: 1 row affected."), std::string::npos) << log();
    std::wstring name;
    {
        auto dbm = CreateDBManager(GetParam().dbType, t->AssistMng()->dbm->dcType);
        ASSERT_TRUE(dbm->Connect(t->AssistMng()->dbm->dbConn)) << EncodeUtf8(dbm->lastError);
        name = ExecQueryText(*dbm, L"SELECT name FROM customer WHERE id = 7");
        dbm->Disconnect();
    }
    EXPECT_EQ(TrimStr(name), L"Ann") << "the block ran on the server";

    Type(edit, L"qvbad ");
    EXPECT_EQ(Text(edit), L"");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"An error occurred in user-defined query, see Messages pane for details.");
    EXPECT_NE(log().find("Messages (error) line 1: "), std::string::npos) << log();
    EXPECT_NE(log().find("nope"), std::string::npos);
}

TEST_P(TargetComplete, HintsShowTheColumnsAndTheDdlComesFromTheServer) {
    SetText(edit, L"select * from customer");
    const TAssistHint h = HintAt(17); // inside "customer"
    EXPECT_EQ(h.code, 5);
    EXPECT_EQ(h.title, L"customer");
    EXPECT_EQ(h.txt, L"id\r\nname");
    EXPECT_EQ(h.lineIcons.empty() ? 0 : h.lineIcons[0], 'P');
    ASSERT_NE(h.ctxObj, nullptr);

    TAssistManager* am = t->AssistMng();
    TAssistData ad;
    ad.dbType = GetParam().dbType;
    ASSERT_TRUE(am->FindObjContext(ad, h.ctxObj, true));
    std::wstring err;
    const std::wstring ddl = am->GetObjectDDL(ad, &err, false, false, 0);
    if (GetParam().dbType == dbPostgre) {
        // PostgreSQL's table DDL comes from pg_dump, which this test machine does not have for
        // Windows: the user is told where to look, and nothing else is written.
        EXPECT_EQ(ddl, L"");
        EXPECT_NE(err.find(L"customer"), std::wstring::npos) << EncodeUtf8(err);
        return;
    }
    EXPECT_NE(UpperStr(ddl).find(L"CREATE TABLE"), std::wstring::npos) << EncodeUtf8(err);
    EXPECT_NE(ddl.find(L"customer"), std::wstring::npos);
    EXPECT_NE(ddl.find(L"name"), std::wstring::npos);
}

namespace {

// Pixels of a colour in a rectangle of a window's client area, as the screen shows it.
int ScreenColorCount(HWND w, int x0, int y0, int x1, int y1, COLORREF c) {
    HDC screen = ::GetDC(nullptr);
    POINT o{0, 0};
    ::ClientToScreen(w, &o);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += ::GetPixel(screen, o.x + x, o.y + y) == c;
    ::ReleaseDC(nullptr, screen);
    return n;
}

} // namespace

// The DDL view is attached as a target over the opening editor's connection: a name inside it
// shows its DDL in the same view, "Go Back" returns to the page before at its scroll, and the
// corner buttons show which way the history can go.
TEST_P(TargetComplete, TheDdlViewIsATargetWithAHistoryAndCornerButtons) {
    SetText(edit, L"select * from cust_v|iew");
    ::SendMessageW(edit, WM_COMMAND, cmdShowObjectDdl, 0);
    PumpUntil([&] { return FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr) != nullptr; });
    auto* view = static_cast<TDdlView*>(FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Caption(), L"cust_view");
    EXPECT_EQ(view->curIcon, tiViewDDL);
    EXPECT_EQ(view->FIcon, GetRsrcBmp(DdlTabIcon(tiViewDDL), clBlack)) << "the tab shows the kind's picture";
    EXPECT_TRUE(RsrcBmpExists(DdlTabIcon(tiTableDDL)));
    const std::wstring viewDdl = view->Text();
    const size_t at = UpperStr(viewDdl).find(L"CUSTOMER");
    ASSERT_NE(at, std::wstring::npos) << EncodeUtf8(viewDdl);
    TTargetManager* vt = TTargetManager::Get(view->memo);
    ASSERT_NE(vt, nullptr) << "the memo is a target";
    EXPECT_EQ(vt, view->reditTrm);
    EXPECT_EQ(vt->code, tmDdlView);
    EXPECT_EQ(vt->AssistMng(), t->AssistMng()) << "the opening editor's connection";
    EXPECT_TRUE(TargetList->Contains(vt));

    // The buttons at the top right: back and forward disabled (grey), copy in the ink colour.
    ::InvalidateRect(view->memo, nullptr, TRUE);
    ::UpdateWindow(view->memo);
    PumpQueued();
    RECT rc{};
    ::GetClientRect(view->memo, &rc);
    const COLORREF ink = RGB(0x20, 0x50, 0xA0), grey = RGB(0xB8, 0xB8, 0xB8);
    auto button = [&](int b, COLORREF c) {
        const int x = DdlButtonsX(rc.right, view->bmOffs) + (b - 1) * kDdlButtonW,
                  y = DdlButtonsY(rc.bottom, view->bottomBtns);
        return ScreenColorCount(view->memo, x, y, x + kDdlButtonW, y + 14, c);
    };
    EXPECT_GT(button(dbBack, grey), 5);
    EXPECT_EQ(button(dbBack, ink), 0);
    EXPECT_GT(button(dbCopyAll, ink), 5);

    // A click on the name inside the view, as Ctrl+click runs it: the same pane, a new page.
    const int one = int(at) + 2;
    ::SendMessageW(view->memo, 2160 /* SCI_SETSEL */, one, one);
    ::SendMessageW(view->memo, WM_COMMAND, cmdShowObjectDdl, 0);
    PumpQueued();
    EXPECT_EQ(FindPane(IsPaneOf<TDdlView>, edit, L"", view), view);
    EXPECT_EQ(view->Caption(), L"customer");
    EXPECT_EQ(view->FTabHint, L"SQL code for customer");
    EXPECT_NE(view->Text(), viewDdl);
    EXPECT_TRUE(view->hist.CanBack());
    ::InvalidateRect(view->memo, nullptr, TRUE);
    ::UpdateWindow(view->memo);
    PumpQueued();
    EXPECT_GT(button(dbBack, ink), 5) << "back is enabled";
    EXPECT_GT(button(dbForward, grey), 5);
    RECT wr{};
    ::GetWindowRect(main, &wr);
    SaveScreenPng((fs::temp_directory_path() / (std::string("qv_ddl_view_") + GetParam().name + ".png")).wstring(), wr);

    // The mouse over "Copy All" makes it hot.
    const int cx = DdlButtonsX(rc.right, view->bmOffs) + 2 * kDdlButtonW + 8,
              cy = DdlButtonsY(rc.bottom, view->bottomBtns) + 6;
    ::SendMessageW(view->memo, WM_MOUSEMOVE, 0, MAKELPARAM(cx, cy));
    EXPECT_EQ(view->curImg, dbCopyAll);
    auto memoHint = [&] {
        wchar_t buf[128] = {};
        TOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.hwnd = view->memo;
        ti.uId = UINT_PTR(view->memo);
        ti.lpszText = buf;
        if (view->memoTip) ::SendMessageW(view->memoTip, TTM_GETTEXTW, 128, LPARAM(&ti));
        return std::wstring(buf);
    };
    EXPECT_EQ(memoHint(), DdlButtonHint(dbCopyAll)) << "the memo's hint is the button's";
    ::SendMessageW(view->memo, WM_MOUSEMOVE, 0, MAKELPARAM(cx, cy + 40));
    EXPECT_EQ(view->curImg, 0);
    EXPECT_EQ(memoHint(), L"");

    view->ButtonClick(dbBack);
    EXPECT_EQ(view->Caption(), L"cust_view");
    EXPECT_EQ(view->Text(), viewDdl);
    EXPECT_EQ(view->curIcon, tiViewDDL);
    EXPECT_TRUE(view->hist.CanForward());
    view->ButtonClick(dbForward);
    EXPECT_EQ(view->Caption(), L"customer");

    // Copy to Editor replaces the opening editor's text.
    view->ButtonClick(dbCopyToEditor);
    EXPECT_EQ(Text(edit), view->Text());
    // Saving: text formats only, other formats refused without a file.
    const fs::path file = dir / "ddl.sql";
    EXPECT_TRUE(view->SaveData(file.wstring(), 1));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(view->SaveData((dir / "ddl.xls").wstring(), 2));
    EXPECT_FALSE(fs::exists(dir / "ddl.xls"));

    // Another request from the editor makes a second pane.
    SetText(edit, L"select * from cust_v|iew");
    ::SendMessageW(edit, WM_COMMAND, cmdShowObjectDdl, 0);
    PumpQueued();
    EXPECT_NE(FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr), nullptr);
    int panes = 0;
    FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr, [&](TPan*, void*) {
        ++panes;
        return false;
    });
    EXPECT_EQ(panes, 2);
}

TEST_P(TargetComplete, TheUsageHistoryOrdersTheNextList) {
    // Two statements written with the list's help go to the history when the list closes.
    for (const wchar_t* letters : {L"inv", L"cust_"}) {
        SetText(edit, L"select * from");
        Type(edit, L" " + std::wstring(letters));
        ASSERT_NE(OpenPan(), nullptr) << EncodeUtf8(letters);
        Key(edit, VK_DOWN);
        Key(edit, VK_RETURN, L'\r');
    }
    // Tab after "sel" is no trigger of the history: it is typed.
    SetText(edit, L"sel");
    Key(edit, VK_TAB, L'\t');
    EXPECT_TRUE(OpenPan() == nullptr || OpenPan()->code != std::uintptr_t(apcHistory));
    Key(edit, VK_ESCAPE, 27);
    SetText(edit, L"");
    // "sel" and Shift+Enter offer them as the history list; the Enter is not typed.
    Type(edit, L"sel");
    ShiftKey(edit, VK_RETURN, L'\r');
    ASSERT_NE(OpenPan(), nullptr);
    EXPECT_EQ(Text(edit), L"sel");
    const std::vector<std::wstring> first = Rows();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(OpenPan()->code, std::uintptr_t(apcHistory));
    Shot("history");
    // The newest first; taking the older one writes it in place of the trigger and puts it first
    // on the next list.
    const std::wstring qual = GetParam().dbType == dbPostgre ? L"public." : L"";
    EXPECT_EQ(first[0].rfind(L"select * from " + qual + L"cust_view", 0), 0u) << EncodeUtf8(first[0]);
    EXPECT_EQ(first[1].rfind(L"select * from " + qual + L"invoice", 0), 0u) << EncodeUtf8(first[1]);
    EXPECT_EQ(OpenPan()->model.dataSel, -1); // nothing is selected in the history list
    Key(edit, VK_DOWN);
    Key(edit, VK_DOWN);
    Key(edit, VK_RETURN, L'\r');
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_EQ(Text(edit), first[1]);
    SetText(edit, L"");
    Type(edit, L"sel");
    ShiftKey(edit, VK_RETURN, L'\r');
    ASSERT_NE(OpenPan(), nullptr);
    const std::vector<std::wstring> next = Rows();
    EXPECT_EQ(next, (std::vector<std::wstring>{first[1], first[0]}));
}

// Right on a schema row writes the schema and types the point after it: the list of its
// objects opens through the key the list posted, as if the user had typed it.
TEST_P(TargetComplete, RightOnASchemaOpensItsObjectsThroughThePostedKey) {
    const TDbType kind = GetParam().dbType;
    const std::wstring schema = kind == dbPostgre ? L"public" : kind == dbMySql ? dbName : L"main";
    SetText(edit, L"select * from");
    Type(edit, L" ");
    TAssistPan* p = OpenPan();
    ASSERT_NE(p, nullptr);
    int row = -1;
    for (int r = 0; r < p->model.dataLen && row < 0; ++r)
        if (PCacheObject o = p->model.RowObject(r); o && o->OType() == otSchema && EqualText(o->name(), schema))
            row = r;
    ASSERT_GE(row, 0) << "the schema is offered";
    p->SetSelection(row, false);
    Key(edit, VK_RIGHT);
    PumpUntil([&] { return Text(edit) == L"select * from " + schema + L"."; }); // the posted key
    EXPECT_EQ(Text(edit), L"select * from " + schema + L".");
    ASSERT_NE(OpenPan(), nullptr) << "the objects of the schema are listed";
    const std::vector<std::wstring> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"customer"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"invoice"), rows.end());
}

// A keyword of the target's formatting style, typed in an empty editor, opens the keyword list;
// Enter writes the keyword.
TEST_P(TargetComplete, LettersInAnEmptyEditorOpenTheKeywordList) {
    SetText(edit, L"");
    Type(edit, L"up");
    TAssistPan* p = OpenPan();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model.aData.ctxType, ctxKwList);
    const std::vector<std::wstring> rows = Rows();
    ASSERT_FALSE(rows.empty());
    std::wstring all;
    for (const std::wstring& r : rows) all += r + L"|";
    EXPECT_NE(std::find(rows.begin(), rows.end(), L"UPDATE"), rows.end()) << EncodeUtf8(all);
    Shot("keywords");
    for (int r = 0; r < p->model.dataLen; ++r)
        if (PCacheObject o = p->model.RowObject(r); o && o->name() == L"UPDATE") p->SetSelection(r, false);
    Key(edit, VK_RETURN, L'\r');
    EXPECT_EQ(OpenPan(), nullptr);
    EXPECT_EQ(UpperStr(Text(edit)).rfind(L"UPDATE", 0), 0u) << EncodeUtf8(Text(edit));
}

// The edit command on a table, as a hint's "Edit" link sends it: its code opens as a new
// document (here a file in the temporary folder, the target opening nothing else).
TEST_P(TargetComplete, TheEditCommandOpensTheObjectsCodeAsADocument) {
    t->pref->fileOpen = 1;
    SetText(edit, L"select * from customer");
    const TAssistHint h = HintAt(17);
    ASSERT_NE(h.ctxObj, nullptr);
    static std::vector<std::wstring> warnings;
    warnings.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        warnings.push_back(text);
        return 1;
    };
    wchar_t tmp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, tmp);
    auto docs = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(tmp))
            if (e.path().filename().wstring().rfind(L"customer 20", 0) == 0 && e.path().extension() == ".sql")
                found.push_back(e.path());
        return found;
    };
    for (const fs::path& f : docs()) fs::remove(f);
    if (ITargetCompletion* c = t->Assist()) c->ObjCmd(*t, h.ctxObj, 61084);
    const std::vector<fs::path> files = docs();
    if (GetParam().dbType == dbPostgre) {
        // Without pg_dump for Windows here there is no code: the user is told, nothing is written.
        EXPECT_TRUE(files.empty());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(L"customer"), std::wstring::npos) << EncodeUtf8(warnings[0]);
        return;
    }
    EXPECT_TRUE(warnings.empty()) << EncodeUtf8(warnings.empty() ? L"" : warnings[0]);
    ASSERT_EQ(files.size(), 1u);
    const std::string code = ReadFileBytes(files[0]);
    fs::remove(files[0]);
    const std::wstring text = UpperStr(DecodeUtf8(code));
    // The editable form: the table dropped, then made again.
    EXPECT_EQ(text.rfind(L"DROP TABLE ", 0), 0u) << code;
    EXPECT_NE(text.find(L"CREATE TABLE"), std::wstring::npos) << code;
    EXPECT_NE(text.find(L"NAME"), std::wstring::npos) << code;
}

namespace {

// Puts the pointer in the screen's corner when a test that moved it ends, so that no later
// test finds it resting over its window.
struct TPointerAway {
    ~TPointerAway() { MovePointerTo({::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1}); }
};

// The screen point of the character at index i of an EDIT, a few pixels into it.
POINT CharPoint(HWND edit, int i) {
    const LRESULT p = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(i), 0);
    POINT pt{short(LOWORD(p)) + 3, short(HIWORD(p)) + 6};
    ::ClientToScreen(edit, &pt);
    return pt;
}

// The object code documents the edit command left in the temporary folder for a name.
std::vector<fs::path> EditDocuments(const std::wstring& name) {
    wchar_t tmp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, tmp);
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().wstring().rfind(name + L" 20", 0) == 0 && e.path().extension() == ".sql")
            found.push_back(e.path());
    return found;
}

void SaveAround(const std::string& file, HWND main, HWND hint) {
    RECT wr{}, hr{};
    ::GetWindowRect(main, &wr);
    ::GetWindowRect(hint, &hr);
    const RECT r{std::min(wr.left, hr.left), std::min(wr.top, hr.top), std::max(wr.right, hr.right),
                 std::max(wr.bottom, hr.bottom)};
    SaveScreenPng(DecodeUtf8(file), r);
}

} // namespace

namespace {

// The focus comes to the editor from outside the program (no window of it had the focus).
void FocusFromOutside(HWND main, HWND edit) {
    ::SetForegroundWindow(main);
    ::SetFocus(nullptr);
    PumpUntil([] { return ::GetFocus() == nullptr; });
    ::SetFocus(edit);
    PumpUntil([&] { return ::GetFocus() == edit; });
}

// The editor gets the focus back from another window of the program.
void FocusFromMain(HWND main, HWND edit) {
    ::SetFocus(main);
    PumpUntil([&] { return ::GetFocus() == main; });
    ::SetFocus(edit);
    PumpUntil([&] { return ::GetFocus() == edit; });
}

} // namespace

// The editor getting the focus shows the connection context in its bottom right corner while
// the editor keeps the focus and the foreground; a key or the focus leaving hides it, and the
// editor regaining the focus from a window of the same program does not show it again.
TEST_P(TargetComplete, TheContextHintShowsOnFocusAndKeysOrLeavingHideIt) {
    HideContextHint();
    FocusFromOutside(main, edit);
    ASSERT_TRUE(PumpUntil(ContextHintShown)) << "the hint after the focus came in";
    THyperHint* h = ContextHint();
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);
    EXPECT_EQ(h->m.code, hkConnection);
    EXPECT_EQ(h->m.title, L"Quorvane - Connection Context");
    EXPECT_EQ(h->m.timeout, 5) << "the target's ctxHint";
    std::wstring expected;
    switch (GetParam().dbType) {
        case dbPostgre:
            expected = L"Server: " + PgConnInfo().srvName + L"\r\nDatabase: " + dbName;
            break;
        case dbMySql:
            expected = L"\r\nSchema: " + dbName; // after the server's host name
            break;
        default:
            expected = L"Server: local\r\nSchema: main";
            break;
    }
    if (GetParam().dbType == dbMySql) {
        EXPECT_EQ(h->m.txt.rfind(L"Server: ", 0), 0u) << EncodeUtf8(h->m.txt);
        ASSERT_GT(h->m.txt.size(), expected.size());
        EXPECT_EQ(h->m.txt.substr(h->m.txt.size() - expected.size()), expected) << EncodeUtf8(h->m.txt);
    } else {
        EXPECT_EQ(h->m.txt, expected);
    }
    // In the editor's bottom right corner, at least 220 wide.
    RECT er{}, hr{};
    ::GetClientRect(edit, &er);
    ::MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&er), 2);
    ::GetWindowRect(h->wnd, &hr);
    EXPECT_EQ(hr.right, er.right);
    EXPECT_EQ(hr.bottom, er.bottom);
    EXPECT_GE(hr.right - hr.left, 220);
    EXPECT_LE(hr.right - hr.left, er.right - er.left);
    ASSERT_TRUE(PumpUntil([&] { return h->blend >= 255; })) << "faded in";
    // Painted in the info-tip colour, which the test connection keeps (its colour is 0).
    HDC dc = ::GetDC(h->wnd), mem = ::CreateCompatibleDC(dc);
    HBITMAP bmp = ::CreateCompatibleBitmap(dc, hr.right - hr.left, hr.bottom - hr.top);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::PrintWindow(h->wnd, mem, 0);
    EXPECT_EQ(::GetPixel(mem, 4, (hr.bottom - hr.top) / 2), ::GetSysColor(COLOR_INFOBK));
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(h->wnd, dc);
    SaveAround(std::string("target_complete_") + GetParam().name + "_context_hint.png", main, h->wnd);

    Key(edit, VK_RIGHT);
    EXPECT_FALSE(h->IsShown()) << "a key hides it at once";
    FocusFromMain(main, edit);
    PumpMessages(200); // time for a hint that must not come
    EXPECT_FALSE(h->IsShown()) << "the same editor regaining the focus from the program";

    FocusFromOutside(main, edit);
    ASSERT_TRUE(PumpUntil(ContextHintShown)) << "after the focus had left the program";
    ::SetFocus(main);
    PumpUntil([&] { return !h->IsShown(); });
    EXPECT_FALSE(h->IsShown()) << "the focus leaving hides it";
}

// A click on "Change Connection..." asks the connection dialog, connected as the target is (a
// cancelled change keeps the session); one on "Turn Off" switches the
// target's option off and hides the hint, the editor keeping the focus; then, as with a target sharing the host's connection or a DDL view, the focus shows
// nothing. Asked for, it shows and stays for the option's seconds.
TEST_P(TargetComplete, TurnOffAndTargetsWithoutTheContextHint) {
    TPointerAway away;
    HideContextHint();
    FocusFromOutside(main, edit);
    ASSERT_TRUE(PumpUntil(ContextHintShown));
    THyperHint* h = ContextHint();
    RECT hr{}, er{};
    ::GetWindowRect(h->wnd, &hr);
    ::GetWindowRect(edit, &er);

    // "Change Connection..." asks, also when connected.
    TDBManager& dbm = *t->AssistMng()->dbm;
    const TDbType kind0 = GetParam().dbType;
    const wchar_t* sessionSql = kind0 == dbPostgre ? L"SELECT pg_backend_pid()"
                                : kind0 == dbMySql ? L"SELECT CONNECTION_ID()"
                                                   : nullptr;
    bool ok = false;
    const std::wstring session = sessionSql ? ExecQueryText(dbm, sessionSql, &ok) : L"";
    ASSERT_TRUE(MovePointerTo({hr.left + 12, hr.bottom - 8}));
    EXPECT_TRUE(PumpUntil([&] { return h->m.overId == 2; })) << "over Change Connection...";
    // The connection dialog comes although the target is connected: the user may choose another
    // server. Cancelled, the target keeps its session.
    static int dialogsSeen;
    dialogsSeen = 0;
    auto answering = std::make_unique<TTestAnswersConnectDialog>();
    const UINT_PTR answer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
        if (TfmConnect* f = OpenConnectDialog(); f && dialogsSeen == 0) {
            ++dialogsSeen;
            f->Close();
        }
    });
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    // The command runs after the click's own message: the hint may be gone before the dialog
    // comes, so the wait is for the dialog first and then for both to be gone.
    EXPECT_TRUE(PumpUntil([&] { return dialogsSeen > 0; }));
    EXPECT_TRUE(PumpUntil([&] { return !h->IsShown() && !OpenConnectDialog(); }));
    ::KillTimer(nullptr, answer);
    answering.reset();
    EXPECT_EQ(dialogsSeen, 1) << "Change Connection... asks the connection dialog, also when connected";
    TDBManager& dbm2 = *t->AssistMng()->dbm;
    if (sessionSql && dbm2.connected) {
        const std::wstring again = ExecQueryText(dbm2, sessionSql, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(again, session) << "a cancelled change keeps the session";
    }
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);

    FocusFromOutside(main, edit);
    ASSERT_TRUE(PumpUntil(ContextHintShown));
    ::GetWindowRect(h->wnd, &hr);
    ASSERT_TRUE(MovePointerTo({hr.right - 12, hr.bottom - 8}));
    EXPECT_TRUE(PumpUntil([&] { return h->m.overId == 3; })) << "over Turn Off";
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return t->pref->ctxHint == 0; })) << "the option is off";
    EXPECT_TRUE(PumpUntil([&] { return !h->IsShown(); }));
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);
    auto nothingOnFocus = [&](const char* what) {
        FocusFromOutside(main, edit);
        PumpMessages(200); // time for a hint that must not come
        EXPECT_FALSE(ContextHintShown()) << what;
    };
    nothingOnFocus("the option off");
    t->pref->ctxHint = 5;
    t->connShared = true;
    nothingOnFocus("a shared connection");
    t->connShared = false;
    const TTargetType kind = t->code;
    t->code = tmDdlView;
    nothingOnFocus("a DDL view");
    t->code = kind;
    // Shown on request, for the target's time-out: gone a second after it faded in, unless the
    // pointer rests on it.
    ASSERT_TRUE(MovePointerTo({er.left + 20, er.top + 20}));
    t->pref->ctxHint = 1;
    t->ShowDbContext();
    ASSERT_TRUE(PumpUntil(ContextHintShown)) << "shown on request";
    EXPECT_EQ(h->m.timeout, 1);
    ASSERT_TRUE(PumpUntil([&] { return h->blend >= 255; }));
    const DWORD faded = ::GetTickCount();
    EXPECT_TRUE(PumpUntil([&] { return !h->IsShown(); })) << "hidden after its time-out";
    EXPECT_GE(::GetTickCount() - faded, 900u);
    EXPECT_EQ(::GetFocus(), edit);
}

// The mouse rests on a view's name: its hint opens over the editor, and a real click on its
// "Edit" link opens the view's code as a document while the editor keeps the focus and stays in
// the foreground.
TEST_P(TargetComplete, TheEditLinkOfTheHoverHintOpensTheCodeWithoutTakingTheFocus) {
    TPointerAway away;
    t->pref->fileOpen = 1;
    static std::vector<std::wstring> warnings;
    warnings.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        warnings.push_back(text);
        return 1;
    };
    for (const fs::path& f : EditDocuments(L"cust_view")) fs::remove(f);
    SetText(edit, L"select * from cust_view");
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    ASSERT_TRUE(MovePointerTo(CharPoint(edit, 17)));
    THyperHint* hint = nullptr;
    PumpUntil([&] {
        hint = SharedHyperHint();
        return hint && hint->IsShown();
    });
    ASSERT_TRUE(hint && hint->IsShown()) << "the hint of the name under the resting mouse";
    EXPECT_EQ(hint->m.code, hkObject);
    EXPECT_EQ(hint->m.title, L"cust_view");
    EXPECT_EQ(hint->m.txt, L"id");
    ASSERT_TRUE(hint->m.cmdLinks[3].visible) << "views are edited as code";
    EXPECT_FALSE(hint->m.cmdLinks[2].visible);
    PumpUntil([&] { return hint->blend == 255 && ::GetUpdateRect(hint->wnd, nullptr, FALSE) == FALSE; });
    SaveAround(std::string("target_complete_") + GetParam().name + "_object_hint.png", main, hint->wnd);

    // Moving within the name keeps the hint; the click lands on the link.
    RECT hr{};
    ::GetWindowRect(hint->wnd, &hr);
    const TRect& link = hint->m.cmdLinks[3].bound;
    ASSERT_TRUE(MovePointerTo({hr.left + (link.left + link.right) / 2, hr.top + (link.top + link.bottom) / 2}));
    EXPECT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->m.overId, 103) << "the pointer is over the Edit link";
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpUntil([&] { return !hint->IsShown(); });
    PumpMessages(500); // time for a focus change that must not come
    EXPECT_FALSE(hint->IsShown());
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);
    EXPECT_EQ(Text(edit), L"select * from cust_view");
    const std::vector<fs::path> files = EditDocuments(L"cust_view");
    EXPECT_TRUE(warnings.empty()) << EncodeUtf8(warnings.empty() ? L"" : warnings[0]);
    ASSERT_EQ(files.size(), 1u) << (warnings.empty() ? "" : EncodeUtf8(warnings[0]));
    const std::string code = ReadFileBytes(files[0]);
    fs::remove(files[0]);
    EXPECT_NE(UpperStr(DecodeUtf8(code)).find(L"VIEW"), std::wstring::npos) << code;
    EXPECT_NE(code.find("customer"), std::string::npos) << code;
}

// Ctrl+hover underlines the name under the mouse in blue with the hand cursor and shows its
// hint; Ctrl+click runs the name's action instead of placing the caret; releasing Ctrl removes
// the underline.
TEST_P(TargetComplete, CtrlHoverUnderlinesTheNameAndCtrlClickRunsItsAction) {
    TPointerAway away;
    SetText(edit, L"select name from customer where zzqv = 1|");
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    ASSERT_TRUE(MovePointerTo(CharPoint(edit, 1)));
    ::keybd_event(VK_CONTROL, 0, 0, 0);
    PumpQueued();
    ASSERT_TRUE(MovePointerTo(CharPoint(edit, 19)));
    PumpUntil(HotUnderlineShown);
    ASSERT_TRUE(HotUnderlineShown()) << "the name under the mouse is underlined";
    const TRect u = HotUnderlineRect();
    const LRESULT from = ::SendMessageW(edit, EM_POSFROMCHAR, 17, 0), to = ::SendMessageW(edit, EM_POSFROMCHAR, 25, 0);
    EXPECT_EQ(u.left, short(LOWORD(from)));
    EXPECT_EQ(u.right, short(LOWORD(to)));
    // Blue glyphs and the line on the screen.
    HDC screen = ::GetDC(nullptr);
    POINT o{u.left, u.top};
    ::ClientToScreen(edit, &o);
    int blue = 0;
    for (int y = 0; y < u.bottom - u.top; ++y)
        for (int x = 0; x < u.right - u.left; ++x) blue += ::GetPixel(screen, o.x + x, o.y + y) == RGB(0, 0, 255);
    ::ReleaseDC(nullptr, screen);
    EXPECT_GT(blue, u.right - u.left) << "more than the line is blue";
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
    THyperHint* hint = SharedHyperHint();
    ASSERT_TRUE(hint && hint->IsShown());
    EXPECT_EQ(hint->m.title, L"customer");
    SaveAround(std::string("target_complete_") + GetParam().name + "_ctrl_hover.png", main, hint->wnd);

    // Ctrl+click on a word the catalogue does not know: the DDL pane opens at the editor with a
    // comment that names it, and the caret stays.
    ASSERT_TRUE(MovePointerTo(CharPoint(edit, 34)));
    PumpQueued();
    // Moving the pointer on the virtual desktop takes the keyboard state from the X server,
    // where Ctrl is not down: it is pressed again for the click.
    ::keybd_event(VK_CONTROL, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpUntil([&] { return FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr) != nullptr; });
    ::keybd_event(VK_CONTROL, 0, KEYEVENTF_KEYUP, 0);
    PumpQueued();
    auto* view = static_cast<TDdlView*>(FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr));
    ASSERT_NE(view, nullptr) << "a DDL pane at the editor";
    EXPECT_EQ(view->Caption(), L"zzqv");
    EXPECT_NE(view->Text().find(L"'zzqv' is not recognized as a valid object name"), std::wstring::npos)
        << EncodeUtf8(view->Text());
    DWORD s = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(s, 40u) << "the click went to the action, not to the editor";
    EXPECT_FALSE(HotUnderlineShown());
    EXPECT_NE(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
}

namespace {

// A left click at a screen point, by the mouse, then the wait for what it does.
void ClickAt(POINT p, const std::function<bool()>& done) {
    ASSERT_TRUE(MovePointerTo(p));
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpUntil(done);
    PumpMessages(300); // time for a focus change that must not come
}

// The token rectangle of characters [from, to) of an EDIT's first line, in its client coordinates.
TRect TokenRect(HWND edit, int from, int to) {
    const LRESULT a = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(from), 0),
                  b = ::SendMessageW(edit, EM_POSFROMCHAR, WPARAM(to), 0);
    return {short(LOWORD(a)), short(HIWORD(a)), short(LOWORD(b)), short(HIWORD(a)) + 14};
}

} // namespace

// The declaration hint's click selects the declaration; a database hint's menu counts the
// schema's objects in place and hands its other lines to the target, all without taking the
// focus from the editor.
TEST_P(TargetComplete, DeclarationAndDatabaseHintsActOnTheirClicks) {
    TPointerAway away;
    SetText(edit, L"declare v int; select v from customer|");
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    TAssistHint decl;
    decl.code = 4;
    decl.txt = L"v int";
    decl.tokenPos = {8, 0, 9, 0};
    const TRect vr = TokenRect(edit, 22, 23);
    ShowObjectHint(*t, decl, vr.left, vr.bottom - 5, vr);
    THyperHint* hint = SharedHyperHint();
    ASSERT_TRUE(hint && hint->IsShown());
    EXPECT_EQ(hint->m.code, hkToken);
    RECT hr{};
    ::GetWindowRect(hint->wnd, &hr);
    ClickAt({(hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2}, [&] { return !hint->IsShown(); });
    DWORD s = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, WPARAM(&s), LPARAM(&e));
    EXPECT_EQ(s, 8u);
    EXPECT_EQ(e, 9u);
    EXPECT_FALSE(hint->IsShown());
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);

    // The hint of the table's schema, its objects not counted yet.
    TEditPos at{31, 0, 31, 0};
    TAssistHint obj;
    if (ITargetCompletion* c = t->Assist()) c->PrepareHint(*t, at, obj);
    ASSERT_NE(obj.ctxObj, nullptr);
    TAssistManager* am = t->AssistMng();
    TAssistData ad;
    ad.dbType = GetParam().dbType;
    ASSERT_TRUE(am->FindObjContext(ad, static_cast<PCacheObject>(obj.ctxObj), true));
    ASSERT_NE(ad.pobj[2], nullptr);
    TAssistHint sch;
    sch.code = 8;
    sch.title = ad.pobj[2]->name();
    sch.txt = L" ";
    sch.txtMenu = {{L"Count database objects...", 61042}, {L"-", 0}, {L"Script table data...", 60948}};
    sch.ctxObj = ad.pobj[2];
    const TRect cr = TokenRect(edit, 29, 37);
    ShowObjectHint(*t, sch, cr.left, cr.bottom - 5, cr);
    ASSERT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->m.code, hkMenu);
    ::GetWindowRect(hint->wnd, &hr);
    const TRect count = hint->m.txtMenu[0].bnd;
    ClickAt({hr.left + (count.left + count.right) / 2, hr.top + (count.top + count.bottom) / 2},
            [&] { return hint->m.txtMenu.size() == 2u; });
    ASSERT_TRUE(hint->IsShown()) << "counting keeps the hint open";
    EXPECT_NE(hint->m.txt.find(L"tables"), std::wstring::npos) << EncodeUtf8(hint->m.txt);
    EXPECT_NE(hint->m.txt.find(L"view"), std::wstring::npos) << EncodeUtf8(hint->m.txt);
    ASSERT_EQ(hint->m.txtMenu.size(), 2u);
    PumpUntil([&] { return ::GetUpdateRect(hint->wnd, nullptr, FALSE) == FALSE; });
    SaveAround(std::string("target_complete_") + GetParam().name + "_counted.png", main, hint->wnd);
    // Another line goes to the target's window as a hint command.
    ::GetWindowRect(hint->wnd, &hr);
    const TRect script = hint->m.txtMenu[1].bnd;
    ClickAt({hr.left + (script.left + script.right) / 2, hr.top + (script.top + script.bottom) / 2},
            [&] { return !hint->IsShown(); });
    EXPECT_FALSE(hint->IsShown());
    // "Script table data..." reaches the target's export (whose dialog this host lacks).
    PumpUntil([&] { return ReadFileBytes(dir / "log.txt").find("Scripting to export") != std::string::npos; });
    const std::string log = ReadFileBytes(dir / "log.txt");
    EXPECT_NE(log.find("Scripting to export"), std::string::npos) << log;
    EXPECT_EQ(log.find("command 60948: not available"), std::string::npos) << log;
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);
}

// Quick Schema Object Search opens the search over the schemas the user ticks, and the data
// script command with a table name (a custom command's or another tool's) scripts that table.
TEST_P(TargetComplete, QuickObjectSearchAndTheScriptOfANamedTableReachTheirWindows) {
    t->DoCmd(cmdQuickObjectSearch, 0);
    TfmDependencies* f = OpenDependencies();
    ASSERT_NE(f, nullptr) << ReadFileBytes(dir / "log.txt");
    EXPECT_EQ(f->Caption(), L"Schema Object Search - Step 1 of 2");
    f->Close();
    PumpUntil([] { return OpenDependencies() == nullptr; });
    const std::wstring name = L"customer";
    {
        TPtrGrant grant(name.c_str(), TPtrKind::CommandArg);
        t->DoCmd(cmdScriptData, reinterpret_cast<intptr_t>(name.c_str()));
    }
    PumpUntil([&] { return ReadFileBytes(dir / "log.txt").find("Scripting to export") != std::string::npos; });
    const std::string log = ReadFileBytes(dir / "log.txt");
    EXPECT_NE(log.find("Scripting to export"), std::string::npos) << log;
    EXPECT_EQ(log.find("not available in this build"), std::string::npos) << log;
    EXPECT_EQ(log.find(" not run: "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Servers, TargetComplete,
                         testing::Values(TServer{"sqlite", dbSqlite}, TServer{"postgresql", dbPostgre},
                                         TServer{"mariadb", dbMySql}),
                         [](const testing::TestParamInfo<TServer>& i) { return std::string(i.param.name); });

namespace {

// The visible popups (pane windows) of a process.
std::vector<HWND> PanePopups(DWORD pid) {
    struct Find {
        DWORD pid;
        std::vector<HWND> found;
    } f{pid, {}};
    ::EnumWindows(
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            DWORD p = 0;
            ::GetWindowThreadProcessId(w, &p);
            wchar_t cls[32];
            ::GetClassNameW(w, cls, 32);
            if (p == f->pid && std::wstring(cls) == L"QvPane" && ::IsWindowVisible(w)) f->found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// What a host process shows when a case fails there: each visible top-level window's class
// and caption, so a dialog or message box that took the keys is named in the failure.
std::string HostWindows(DWORD pid) {
    struct Find {
        DWORD pid;
        std::string text;
    } f{pid, {}};
    ::EnumWindows(
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            DWORD p = 0;
            ::GetWindowThreadProcessId(w, &p);
            if (p != f->pid || !::IsWindowVisible(w)) return TRUE;
            wchar_t cls[64] = {}, caption[128] = {};
            ::GetClassNameW(w, cls, 64);
            ::GetWindowTextW(w, caption, 128);
            f->text += " [" + EncodeUtf8(cls) + " \"" + EncodeUtf8(caption) + "\"]";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    std::string text = f.text.empty() ? " (no visible window)" : f.text;
    // Where the keyboard is: the host thread's focus and the foreground window's class.
    const auto cls = [](HWND w) {
        wchar_t c[64] = {};
        if (w) ::GetClassNameW(w, c, 64);
        return w ? EncodeUtf8(c) : std::string("none");
    };
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    HWND main = ::FindWindowW(L"QvTestHostMain", nullptr);
    const DWORD tid = main ? ::GetWindowThreadProcessId(main, nullptr) : 0;
    if (tid && ::GetGUIThreadInfo(tid, &gi))
        text += "; host focus " + cls(gi.hwndFocus) + ", active " + cls(gi.hwndActive);
    return text + "; foreground " + cls(::GetForegroundWindow());
}

// The engine library loaded by the test host program itself (its own load path), attached to the
// host's EDIT with the options in the engine's folder: typing "select * from pr" opens the list
// in that process, and Down and Enter there write the second table. The text the EDIT then
// starts with is expected.
void CompleteInTheTestHost(const std::wstring& expected) {
    const std::wstring shot = fs::absolute("target_complete_testhost.png").wstring();
    fs::remove(shot);
    const fs::path options = fs::path(WinPath(QV_ENGINE_DLL)).parent_path() / "Quorvane.qvs";
    const std::string optionsBytes = ReadFileBytes(options);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + WinPath(QV_TESTHOST_EXE) + L"\" --title CompleteHost --engine \"" +
                       WinPath(QV_ENGINE_DLL) + L"\" --api \"" + kTestTarget + L"\" --screenshot \"" + shot + L"\"";
    ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The host ends with the test, whichever way the test ends.
    struct TEnd {
        PROCESS_INFORMATION& pi;
        ~TEnd() {
            if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 1);
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
    } end{pi};
    HWND host = nullptr;
    PumpUntil([&] { return (host = ::FindWindowW(L"QvTestHostMain", L"CompleteHost")) != nullptr; });
    ASSERT_NE(host, nullptr);
    HWND ed = ::GetDlgItem(host, 101);
    PumpUntil([&] { return (::SendMessageW(host, WM_APP + 0x300, 0, 0) & 1) != 0; }, 20000);
    ASSERT_EQ(::SendMessageW(host, WM_APP + 0x300, 0, 0) & 1, 1) << "the engine attached the EDIT";
    ::SetWindowTextW(ed, L"");
    Type(ed, L"select * from pr");
    std::vector<HWND> popups;
    PumpUntil([&] { return !(popups = PanePopups(pi.dwProcessId)).empty(); }, 30000);
    ASSERT_EQ(popups.size(), 1u) << "the list opens in the host; its text [" << EncodeUtf8(Text(ed))
                                 << "], its windows:" << HostWindows(pi.dwProcessId) << "; its options "
                                 << (ReadFileBytes(options) == optionsBytes ? "as written" : "changed since");
    RECT pr{}, er{};
    ::GetWindowRect(popups[0], &pr);
    ::GetWindowRect(ed, &er);
    EXPECT_GT(pr.top, er.top);
    EXPECT_LT(pr.top, er.top + 60);
    ::SendMessageW(host, WM_APP + 0x302, 0, 0); // the host's own screenshot, list open
    EXPECT_TRUE(fs::exists(shot));
    // The first row is selected; the second is product_group (the user's usage history may
    // follow below a separator).
    Key(ed, VK_DOWN);
    Key(ed, VK_RETURN, L'\r');
    PumpUntil([&] { return PanePopups(pi.dwProcessId).empty(); });
    EXPECT_TRUE(PanePopups(pi.dwProcessId).empty());
    EXPECT_EQ(Text(ed).rfind(expected, 0), 0u) << "[" << EncodeUtf8(Text(ed)) << "]";
    ::PostMessageW(host, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 10000 * TestWaitScale()), WAIT_OBJECT_0);
}

} // namespace

// Connected to PostgreSQL, whose factory options qualify a chosen table with its schema.
TEST(TargetCompleteHost, TheEngineInTheTestHostCompletesFromPostgreSql) {
    const TDbConnInfo pg = PgConnInfo();
    const std::wstring db = DecodeUtf8("qvth_" + kPid);
    {
        auto dbm = CreateDBManager(dbPostgre, pg.dcType);
        ASSERT_TRUE(dbm->Connect(pg)) << EncodeUtf8(dbm->lastError);
        (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + db);
        ASSERT_TRUE(dbm->ExecNonQuery(L"CREATE DATABASE " + db));
        TDbConnInfo c = pg;
        c.dbName = db;
        auto d2 = CreateDBManager(dbPostgre, pg.dcType);
        ASSERT_TRUE(d2->Connect(c)) << EncodeUtf8(d2->lastError);
        ASSERT_TRUE(d2->ExecNonQuery(L"CREATE TABLE product (id INT PRIMARY KEY, title TEXT)"));
        ASSERT_TRUE(d2->ExecNonQuery(L"CREATE TABLE product_group (id INT PRIMARY KEY)"));
        ASSERT_TRUE(d2->ExecNonQuery(L"CREATE TABLE supplier (id INT PRIMARY KEY)"));
        d2->Disconnect();
    }
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    ASSERT_TRUE(WriteTestOptions(
        dataDir / "Quorvane.qvs", L"qv_testhost.exe",
        [&](TConnectPref& c) {
            c.FCaption = L"Test PostgreSQL";
            c.dbType = dbPostgre;
            c.dcType = pg.dcType;
            c.srvName = pg.srvName;
            c.srvPort = std::to_wstring(pg.srvPort);
            c.dbName = db;
            c.userName = pg.userName;
            c.userPswd = pg.userPswd;
        },
        dbPostgre));
    CompleteInTheTestHost(L"select * from public.product_group");
    fs::remove(dataDir / "Quorvane.qvs");
    auto dbm = CreateDBManager(dbPostgre, pg.dcType);
    if (dbm->Connect(pg)) {
        (void)dbm->ExecNonQuery(L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db +
                                L"'");
        (void)dbm->ExecNonQuery(L"DROP DATABASE IF EXISTS " + db);
    }
}

// Connected to a SQLite file through the machine's ODBC driver: the one database a 32-bit host
// reaches where only 64-bit server clients are built.
TEST(TargetCompleteHost, TheEngineInTheTestHostCompletesFromASqliteFile) {
    ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
    const fs::path dir = fs::path("Z:/tmp/qv_testhost_sqlite_" + kPid);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::wstring file = DecodeUtf8(dir.string().substr(2)) + L"/shop.db";
    {
        auto dbm = CreateDBManager(dbSqlite, dcOdbc);
        TDbConnInfo c;
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = file;
        ASSERT_TRUE(dbm->Connect(c)) << EncodeUtf8(dbm->lastError);
        for (const wchar_t* sql : {L"CREATE TABLE product (id INTEGER PRIMARY KEY, title TEXT)",
                                   L"CREATE TABLE product_group (id INTEGER PRIMARY KEY)",
                                   L"CREATE TABLE supplier (id INTEGER PRIMARY KEY)"})
            ASSERT_TRUE(dbm->ExecNonQuery(sql)) << EncodeUtf8(dbm->lastError);
        dbm->Disconnect();
    }
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    ASSERT_TRUE(WriteTestOptions(dataDir / "Quorvane.qvs", L"qv_testhost.exe", file));
    CompleteInTheTestHost(L"select * from product_group");
    fs::remove(dataDir / "Quorvane.qvs");
    fs::remove_all(dir);
}

} // namespace qv
