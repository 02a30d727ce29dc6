// Snippets typed into attached editors: an EDIT attached in this process (the key path, the
// snippet command and reloading the snippet options), and the test host's EDIT and Scintilla
// window attached through the engine in a process of their own.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "aids/Snips.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/SnipAddForm.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "options/win/PrefsForm.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The bar marks where the caret goes and is dropped on expansion. Three lines let the tests see
// the indent typed before the name repeated on the second and third.
constexpr const wchar_t* kBlockBody = L"SELECT *\r\nFROM |\r\nWHERE 1 = 1";

std::wstring Text(HWND w) {
    // WM_GETTEXTLENGTH leaves out the terminator, hence the extra character. WM_GETTEXT returns
    // the count it copied, also without the terminator, and the second resize cuts to that; an
    // empty window gives 0 and an empty string.
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

// Sends the characters one by one as the keyboard delivers them (repeat count 1).
void Type(HWND w, const std::wstring& s) {
    // SendMessage returns after the window procedure has handled the character, so an expansion is
    // already in the text when Type returns. No key-down or key-up goes with it.
    for (wchar_t c : s) ::SendMessageW(w, WM_CHAR, c, 0x00390001);
}

// The factory options with the test target and, in front of its snippet group, the test's
// snippets (the group's key Space). False on failure.
bool WriteSnipOptions(const fs::path& file, const std::wstring& exe, const std::function<void(TSnipsPref&)>& add,
                      const std::wstring& sqliteDb = {}) {
    // The test options are written first and then loaded, changed and saved again, so the snippets
    // go into a complete options tree.
    if (!WriteTestOptions(file, exe, sqliteDb)) return false;
    TPrefsRoot root(file.wstring());
    if (!root.Load()) return false;
    // A missing target and a node of another type both end as null here, so the one check below
    // covers them.
    auto* t = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
    if (!t || !t->snips) return false;
    // A snippet added with key 0 is triggered by this group key. With isCase off, "QVEND;" typed
    // in capitals still finds the snippet "qvend;".
    t->snips->_keyChar = skSpace;
    t->snips->isCase = false;
    add(*t->snips);
    return root.Save();
}

// Inserts one snippet at position at of the group, ahead of the factory ones. The position matters
// to the snippet command, which counts from 1: a snippet inserted at 1 is run as number 2.
TSnipPref* FrontSnip(TSnipsPref& g, int at, const std::wstring& caption, const std::wstring& body,
                     uint8_t keyChar = 0) {
    auto* s = static_cast<TSnipPref*>(g.InsKid(at));
    s->FCaption = caption;
    s->body = body;
    s->_keyChar = keyChar;
    return s;
}

// Gives each test an EDIT of this process, an options file of its own and no target list. The
// options path, TargetList, AttachedMode and the message box hook are globals, so TearDown has to
// put them back for the next test.
class TargetSnips : public testing::Test {
protected:
    // The process id keeps two runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("qv_target_snips_" + std::to_string(::GetCurrentProcessId()));
    HWND main = nullptr, edit = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        // A message box that a test does not expect becomes a failure instead of a modal window
        // that would block the run. It is set after InstallWin32Seams so that this handler is the
        // one in force.
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(WriteSnipOptions(dir / "Quorvane.qvs", L"attach_tests.exe", [](TSnipsPref& g) {
            FrontSnip(g, 0, L"qvblk", kBlockBody);
            FrontSnip(g, 1, L"qvend;", L"END;", 6); // Last Char
        }));
        // The path is set and the old list deleted before a test attaches, because attaching makes
        // the new list, which must come from this file.
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        main = ::CreateWindowExW(0, L"STATIC", L"snippet host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 500, 320,
                                 main, nullptr, nullptr, nullptr);
        ::SetFocus(edit);
        PumpQueued();
    }
    void TearDown() override {
        // IsWindow also covers a SetUp that stopped before the window was made. The EDIT is a
        // child and goes with its parent, ahead of the list that knows it.
        if (::IsWindow(main)) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        PrefsFileOverride.clear();
        SysSeams().msgBox = nullptr;
        // With an error code the removal does not throw, so a file still held open cannot turn the
        // cleanup into a failure.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Reads the selection through the two pointers, which carry full 32-bit positions; the
    // message's return value packs them into 16 bits each. The start is the caret as long as
    // nothing is selected.
    DWORD Caret() const {
        DWORD s = 0, e = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return s;
    }
};

} // namespace

TEST_F(TargetSnips, TypedNameAndTriggerExpandInTheEditorWithIndentAndCaret) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pref->snips, nullptr);
    ASSERT_NE(t->pref->snips->data, nullptr) << "the target's snippet group has its manager";

    // The two spaces are the indent: they stay before SELECT and are repeated before FROM and
    // WHERE. The name is replaced, and neither the trigger space nor the bar is left in the text.
    Type(edit, L"  qvblk ");
    EXPECT_EQ(Text(edit), L"  SELECT *\r\n  FROM \r\n  WHERE 1 = 1");
    // Position 19: ten characters of the first line, two for the line break and seven for "  FROM
    // ".
    EXPECT_EQ(Caret(), DWORD(std::wstring(L"  SELECT *\r\n  FROM ").size())); // at the caret mark
    RECT er{};
    ::GetWindowRect(edit, &er);
    // The picture is taken from the screen, so it has to wait until the EDIT has no region left to
    // paint.
    PumpUntil([&] { return ::GetUpdateRect(edit, nullptr, FALSE) == FALSE; });
    SaveScreenPng(L"target_snippet_expanded.png", er);

    // The trigger typed right after the name only: "x.qvblk " is a member name, no expansion.
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(edit, L"x.qvblk ");
    EXPECT_EQ(Text(edit), L"x.qvblk ");

    // A Last Char snippet: its last character is the trigger and is not typed.
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(edit, L"QVEND;");
    EXPECT_EQ(Text(edit), L"END;");
    // The body has no bar, so the caret ends behind its four characters.
    EXPECT_EQ(Caret(), 4u);

    // The snippet command runs snippet N of the group at the caret; past the group, nothing.
    t->DoCmd(60963 + 2 * 65536, 0);
    // The high part of the command counts from 1, so 2 is "qvend;", inserted at position 1 by
    // SetUp. The caret stood at 4, which puts the second "END;" behind the first.
    EXPECT_EQ(Text(edit), L"END;END;");
    // Count() + 1 is the first number past the group, so the text must stay as it was.
    t->DoCmd(60963 + (t->pref->snips->Count() + 1) * 65536, 0);
    EXPECT_EQ(Text(edit), L"END;END;");
}

TEST_F(TargetSnips, ReloadingTheSnippetOptionsRenewsTheManager) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    // The old node is read once more after the reload to see its manager gone, so the reload has
    // to leave the node itself alive.
    TSnipsPref* oldGroup = t->pref->snips;
    ASSERT_NE(oldGroup, nullptr);
    const std::wstring caption = oldGroup->Caption();

    // The options dialog saved a changed body: the list takes the new groups.
    ASSERT_TRUE(WriteSnipOptions(dir / "Quorvane.qvs", L"attach_tests.exe",
                                 [](TSnipsPref& g) { FrontSnip(g, 0, L"qvblk", L"-- changed |"); }));
    // A second tree, local to this test. The new group's root is checked against the list's own
    // tree below, since a group still tied to this one would dangle after the test.
    TPrefsRoot fresh((dir / "Quorvane.qvs").wstring());
    ASSERT_TRUE(fresh.Load());
    // The same count afterwards means that one manager was freed and one made, with none left over
    // from the old group.
    const size_t managers = TargetList->mngList.size();
    TargetList->PrefsReloadSnips(fresh);
    TSnipsPref* newGroup = t->pref->snips;
    ASSERT_NE(newGroup, nullptr);
    EXPECT_NE(newGroup, oldGroup);
    EXPECT_EQ(newGroup->Caption(), caption);
    EXPECT_EQ(newGroup->root, TargetList->prefs.get());
    EXPECT_EQ(oldGroup->data, nullptr) << "the old node's manager is freed";
    ASSERT_NE(newGroup->data, nullptr);
    EXPECT_EQ(TargetList->mngList.size(), managers);

    Type(edit, L"qvblk ");
    EXPECT_EQ(Text(edit), L"-- changed ");
    // "-- changed " has 11 characters, and the bar stood at its end.
    EXPECT_EQ(Caret(), 11u);
}

namespace {

// Runs step on the "Add Snippet" form once it shows, from a timer inside its modal loop.
std::function<void(TfmAddSnippet*)> gFormStep;
// The form's modal loop dispatches timer messages, which is how the test gets to act while DoCmd
// is still waiting. A tick that comes before the form is visible, or with no step set, does
// nothing and leaves the work to the next one.
void CALLBACK FormTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmAddSnippet* f = OpenAddSnippetForm();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gFormStep) return;
    // The step is taken out before it runs. It pumps messages, so another tick can arrive inside
    // it and must find nothing to run, and it may itself store the following step, which clearing
    // afterwards would wipe out.
    auto step = std::move(gFormStep);
    gFormStep = nullptr;
    step(f);
}

} // namespace

TEST_F(TargetSnips, AddSnippetMakesANewSnippetOfTheSelection) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    // Static because the hook is a lambda without captures; cleared because it keeps its contents
    // between runs of the test.
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    // Nothing selected: the warning, and no form.
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"SELECT 1"));
    t->DoCmd(60962, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kAddSnippetNoSelection);
    EXPECT_EQ(OpenAddSnippetForm(), nullptr);

    // With a selection the form shows it as the new snippet's code; a name already taken is
    // refused, a new one saved.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, FormTick);
    std::wstring shownBody, shownCaption;
    // The locals are captured by reference, which holds because the step runs inside DoCmd below,
    // while this function is still on the stack.
    gFormStep = [&](TfmAddSnippet* f) {
        shownBody = f->memBody->GetText();
        shownCaption = Text(f->Handle());
        // The index chosen here is the value expected in _keyChar after saving, 3.
        f->cbKey->SetItemIndex(3); // Tab
        ::SendMessageW(f->edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"QVBLK"));
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(L"add_snippet_form.png", f->Handle());
        // The second step is stored before OK is posted. Posted messages are delivered ahead of
        // timer ticks, so the taken name is refused first and the next tick enters the free one.
        // It captures nothing, because the closure that made it is gone by then.
        gFormStep = [](TfmAddSnippet* g) {
            ::SendMessageW(g->edName->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"qvone"));
            ::PostMessageW(g->btnOk->Handle(), BM_CLICK, 0, 0);
        };
        ::PostMessageW(f->btnOk->Handle(), BM_CLICK, 0, 0);
    };
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    t->DoCmd(60962, 0);
    ::KillTimer(nullptr, timer);
    // If the form did not show, the step is still stored and refers to locals of this test, so it
    // is dropped here.
    gFormStep = nullptr;
    EXPECT_EQ(shownBody, L"SELECT 1");
    EXPECT_EQ(shownCaption, L"Add Snippet");
    // The first box was the warning about the missing selection, the second is the refusal.
    // "QVBLK" counts as taken although the existing snippet is written "qvblk".
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], L"A snippet named \"QVBLK\" already exists.");

    // Saved in the options file, and typed at once.
    TPrefsRoot saved((dir / "Quorvane.qvs").wstring());
    // Loading a separate tree from disk shows that the snippet reached the file and not just the
    // options in memory.
    ASSERT_TRUE(saved.Load());
    auto* tp = dynamic_cast<TTargetPref*>(saved.targets->FindKid(kTestTarget));
    ASSERT_TRUE(tp && tp->snips);
    auto* s = dynamic_cast<TSnipPref*>(tp->snips->FindKid(L"qvone"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->body, L"SELECT 1");
    EXPECT_EQ(s->_keyChar, 3);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(edit, L"qvone\t");
    EXPECT_EQ(Text(edit), L"SELECT 1");
}

namespace {

// Runs step on the options dialog once it shows, from a timer inside its modal loop.
std::function<void(TfmPrefs*)> gPrefsStep;
// Works like FormTick, for the options dialog: it waits until the dialog is visible and then runs
// the stored step once.
void CALLBACK PrefsTick(HWND, UINT, UINT_PTR, DWORD) {
    TfmPrefs* f = PrefsFormInstance();
    if (!f || !f->HandleAllocated() || !::IsWindowVisible(f->Handle()) || !gPrefsStep) return;
    // Emptied before the call, because the step pumps messages and a nested tick would otherwise
    // run it again. The empty variable also tells the test that the dialog appeared.
    auto step = std::move(gPrefsStep);
    gPrefsStep = nullptr;
    step(f);
}

} // namespace

TEST_F(TargetSnips, ModifySnippetsOpensTheTargetsSetAndItsChangesAreTypedAtOnce) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pref->snips, nullptr);
    // A copy of the caption, so the comparison does not depend on the group node once the dialog
    // has changed the options.
    const std::wstring group = t->pref->snips->Caption();
    std::wstring shownSet, shownSnip;
    gPrefsStep = [&](TfmPrefs* f) {
        // With nothing selected shownSet stays empty, and the comparison after the dialog reports
        // it.
        if (TListItem* it = f->TabListTop->Selected()) shownSet = it->Caption;
        shownSnip = f->edCaption->GetText();
        ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpQueued();
        SaveWindowPng(L"target_modify_snippets.png", f->Handle());
        ::SendMessageW(f->TabMemo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"-- modified |"));
        ::SendMessageW(f->btnOK->Handle(), BM_CLICK, 0, 0);
    };
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 40, PrefsTick);
    EXPECT_EQ(t->DoCmd(60961, 0), 1);
    ::KillTimer(nullptr, timer);
    // An unused step means the dialog did not come up, and the strings below would have nothing to
    // say.
    ASSERT_EQ(gPrefsStep, nullptr) << "the options dialog showed";
    EXPECT_EQ(shownSet, group);
    EXPECT_EQ(shownSnip, L"qvblk") << "the set's first snippet";
    EXPECT_EQ(PrefsFormInstance(), nullptr);

    ::SetFocus(edit);
    Type(edit, L"qvblk ");
    EXPECT_EQ(Text(edit), L"-- modified ");
}

// Query blocks run on the target's connection (a SQLite file through the ODBC driver, which
// opens Unix paths: this program sees them under drive Z:).
TEST(TargetSnipsQuery, BlocksWriteTheirRowsAndALargeResultAsksFirst) {
    // Checked before any global is changed, so a run without the ODBC setup stops here with a
    // hint.
    ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
    InstallWin32Seams();
    // One directory under two names: the driver gets the Unix path of the database, this program
    // uses the Z: path for its own files.
    const std::string unixDir = "/tmp/qv_target_snips_" + std::to_string(::GetCurrentProcessId());
    const fs::path dir = fs::path("Z:" + unixDir);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::wstring db = DecodeUtf8(unixDir + "/snips.db");
    ASSERT_TRUE(WriteSnipOptions(
        dir / "Quorvane.qvs", L"attach_tests.exe",
        [](TSnipsPref& g) {
            // The query between the $$ marks is replaced by its result and the text around it
            // stays, so this gives "n = 42;".
            FrontSnip(g, 0, L"qvq", L"n = $$SELECT 40 + 2$$;");
            // The recursion counts from 1 to 10001, one row more than the 10000 fetched before the
            // question.
            FrontSnip(g, 1, L"qvbig",
                      L"$$WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10001) "
                      L"SELECT x FROM c$$");
            FrontSnip(g, 2, L"qvctx", L"-- $USER$");
        },
        db));
    PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
    SetLogFileName((dir / "log.txt").wstring());
    // Both are static so that the hook, a lambda without captures, can reach them; changing answer
    // between two expansions changes what the user is taken to reply.
    static std::vector<std::wstring> questions;
    static int answer = IDCANCEL;
    questions.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring& caption, unsigned flags) {
        questions.push_back(caption + L": " + text);
        EXPECT_EQ(flags & MB_DEFBUTTON2, unsigned(MB_DEFBUTTON2)) << "Cancel is the default";
        return answer;
    };
    delete TargetList;
    TargetList = nullptr;
    HWND main = ::CreateWindowExW(0, L"STATIC", L"snippet host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 360,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 500, 320,
                                  main, nullptr, nullptr, nullptr);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);

    Type(edit, L"qvq ");
    EXPECT_EQ(Text(edit), L"n = 42;");
    // $USER$ is the schema the connection is in, not the login of its settings.
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(edit, L"qvctx ");
    EXPECT_EQ(Text(edit), L"-- main");

    // 10,001 rows: the question once; Cancel inserts nothing at all.
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(edit, L"qvbig ");
    ASSERT_EQ(questions.size(), 1u);
    // rfind with position 0 tests the beginning of the string: the box's caption, the separator
    // added by the hook, then the message.
    EXPECT_EQ(questions[0].rfind(L"Question: User-defined query [WITH RECURSIVE", 0), 0u) << EncodeUtf8(questions[0]);
    EXPECT_NE(questions[0].find(L"first 10000 rows already fetched"), std::wstring::npos);
    EXPECT_EQ(Text(edit), L"");
    // OK fetches the rest.
    answer = IDOK;
    Type(edit, L"qvbig ");
    EXPECT_EQ(questions.size(), 2u);
    // The whole result is the output (more than the EDIT of this test takes at once).
    const TSnipOutput& made = static_cast<TSnipsManager*>(t->pref->snips->data)->snips->lastOutput;
    const std::wstring& rows = made.text;
    // The checks below cut 7 characters off the end; on a shorter text that subtraction would wrap
    // around.
    ASSERT_GT(rows.size(), 10u);
    EXPECT_FALSE(made.refused);
    EXPECT_EQ(rows.substr(0, 6), L"1\r\n2\r\n");
    EXPECT_EQ(rows.substr(rows.size() - 7), L"\r\n10001");
    // 10001 rows have 10000 line breaks between them and none after the last.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), L'\n'), 10000);

    ::DestroyWindow(main);
    delete TargetList;
    TargetList = nullptr;
    AttachedMode = false;
    PrefsFileOverride.clear();
    SysSeams().msgBox = nullptr;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The test host's own EDIT and Scintilla window, attached through the engine: typing there goes
// through the engine's subclass in that process.
TEST(TargetSnipsHost, EditAndScintillaOfTheTestHostExpandSnippets) {
    // Turns a path from the build into one Windows takes: "/b/x.dll" becomes "Z:\b\x.dll", while
    // "C:/b/x.dll" just gets its slashes turned.
    const auto winPath = [](const char* p) {
        std::wstring s(p, p + strlen(p));
        for (wchar_t& c : s)
            if (c == L'/') c = L'\\';
        return s[0] == L'\\' ? L"Z:" + s : s;
    };
    // The host is a process of its own, which PrefsFileOverride of this one does not reach, so the
    // options go beside the engine DLL.
    const fs::path dataDir = fs::path(winPath(QV_ENGINE_DLL)).parent_path();
    ASSERT_TRUE(WriteSnipOptions(dataDir / "Quorvane.qvs", L"qv_testhost.exe",
                                 [](TSnipsPref& g) { FrontSnip(g, 0, L"qvblk", kBlockBody); }));
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Kept in a writable string because CreateProcessW may change the command line it is given.
    // The quotes hold paths with spaces together.
    std::wstring cmd = L"\"" + winPath(QV_TESTHOST_EXE) + L"\" --title SnipHost --engine \"" + winPath(QV_ENGINE_DLL) +
                       L"\" --api \"" + kTestTarget + L"\"";
    ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    HWND hostMain = nullptr;
    PumpUntil([&] { return (hostMain = ::FindWindowW(L"QvTestHostMain", L"SnipHost")) != nullptr; });
    ASSERT_NE(hostMain, nullptr);
    // The reply is a set of bits, tested one by one below so that a failure names the window that
    // was not attached.
    const LRESULT attached = ::SendMessageW(hostMain, WM_APP + 0x300, 0, 0);
    ASSERT_EQ(attached & 1, 1) << "the EDIT is attached";
    ASSERT_EQ(attached & 4, 4) << "the Scintilla window is attached";

    const std::wstring want = L"  SELECT *\r\n  FROM \r\n  WHERE 1 = 1";
    const DWORD caretWant = DWORD(std::wstring(L"  SELECT *\r\n  FROM ").size());
    HWND hostEdit = ::GetDlgItem(hostMain, 101);
    ::SendMessageW(hostEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    Type(hostEdit, L"  qvblk ");
    EXPECT_EQ(Text(hostEdit), want);
    // Uses the packed return value in place of pointers. Its low word is the selection's start,
    // and position 19 fits easily into 16 bits.
    EXPECT_EQ(DWORD(LOWORD(::SendMessageW(hostEdit, EM_GETSEL, 0, 0))), caretWant);

    HWND sci = ::GetDlgItem(hostMain, 104);
    ::SendMessageW(sci, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    ::SendMessageW(sci, 2031 /* SCI_SETEOLMODE */, 0 /* CR LF */, 0);
    Type(sci, L"  qvblk ");
    EXPECT_EQ(Text(sci), want);
    // Scintilla counts positions in bytes; the text is plain ASCII, so the number matches the
    // EDIT's.
    EXPECT_EQ(DWORD(::SendMessageW(sci, 2008 /* SCI_GETCURRENTPOS */, 0, 0)), caretWant);

    ::PostMessageW(hostMain, WM_CLOSE, 0, 0);
    // The host gets ten seconds to close by itself and is then ended, so that it does not outlive
    // the test.
    if (::WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    // This file lies in the build's directory and not in a temporary one, so it has to be removed
    // by name.
    fs::remove(dataDir / "Quorvane.qvs");
}

} // namespace qv
