// The attach entries, the target list and the target window procedure in this process, on
// real EDIT windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "api/win/ErrorForm.h"
#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "refactor/FormatManager.h"
#include "attach/TargetCompletion.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/ApiTarget.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetHook.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/win/AdoNetDBM.h"
#include "tools/adonetstandin/AdoNetStandIn.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"
#include "attach/Markers.h"
#include "attach/win/EditorDocks.h"
#include "ui/win/BaseForm.h"
#include "tools/pngshot/PngShot.h"
#include "edit/win/AccessEC.h"
#include "ui/synedit/win/SynMemo.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

int boxes = 0;
std::wstring lastBox;

// A host window with an EDIT whose messages a recorder sees after the target (the "host").
struct Host {
    HWND main = nullptr, edit = nullptr;
    static inline std::vector<UINT> seen;
    static inline WNDPROC editProc = nullptr;
    static LRESULT CALLBACK Recorder(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        seen.push_back(m);
        return ::CallWindowProcW(editProc, w, m, wp, lp);
    }
    Host() {
        main = ::CreateWindowExW(0, L"STATIC", L"attach test host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"select 1\r\nfrom dual", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300,
                                 200, main, nullptr, nullptr, nullptr);
        editProc =
            reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder)));
        seen.clear();
    }
    ~Host() {
        if (::IsWindow(main)) ::DestroyWindow(main);
    }
    bool HostSaw(UINT m) const {
        for (UINT s : seen)
            if (s == m) return true;
        return false;
    }
    std::wstring Text() const {
        wchar_t buf[256];
        int n = ::GetWindowTextW(edit, buf, 256);
        return std::wstring(buf, static_cast<size_t>(n));
    }
};

void SetModifiers(bool ctrl, bool alt) {
    BYTE ks[256];
    ::GetKeyboardState(ks);
    ks[VK_CONTROL] = ctrl ? 0x80 : 0;
    ks[VK_MENU] = alt ? 0x80 : 0;
    ks[VK_SHIFT] = 0;
    ::SetKeyboardState(ks);
}

class Attach : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_attach_tests";
    fs::path logFile;

    void SetUp() override {
        static bool seams = false;
        if (!seams) {
            InstallWin32Seams();
            seams = true;
        }
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ++boxes;
            lastBox = text;
            return 1;
        };
        boxes = 0;
        lastBox.clear();
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        logFile = dir / ("log" + std::to_string(::GetTickCount()) + ".txt");
        SetLogFileName(logFile.wstring());
        FreshProcessState();
    }
    void TearDown() override {
        FreshProcessState();
        SetModifiers(false, false);
    }
    static void FreshProcessState() {
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        TargetOptionsKeyCell = ClosePanesKeyCell = nullptr;
        AddinActiveCell = nullptr;
    }
    TTargetManager* AttachEdit(Host& h) {
        return static_cast<TTargetManager*>(AttachAttachWindow(h.edit, nullptr, kTestTarget));
    }
    std::string Log() { return ReadFileBytes(logFile); }
};

TEST_F(Attach, ApiModeEntriesWithoutAWindowOrWithABadNameShowNoBox) {
    EXPECT_EQ(AttachAttachWindow(nullptr, nullptr, L"X"), nullptr);
    ASSERT_NE(TargetList, nullptr);
    EXPECT_TRUE(AttachedMode);
    ASSERT_NE(TargetList->prefs, nullptr); // the options were loaded
    Host h;
    EXPECT_EQ(AttachAttachWindow(h.edit, nullptr, L"ref:abc"), nullptr);
    EXPECT_EQ(AttachAttachWindow(h.edit, nullptr, L"REF:12"), nullptr);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(AttachAttachWindow(h.edit, nullptr, L"No Such Target"), nullptr);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(lastBox, L"Can't find registered target for \"No Such Target\"");
}

TEST_F(Attach, AnEditTargetAnswersAndItsAdapterReadsLinesAndCaret) {
    Host h;
    uint32_t conn = 0x80000001u;
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(h.edit, &conn, kTestTarget));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TTargetManager::Get(h.edit), t);
    EXPECT_EQ(t->connHandle, static_cast<UINT_PTR>(0x80000001u)); // widened without sign
    EXPECT_EQ(t->code, tmBase);
    ::SendMessageW(h.edit, EM_SETSEL, 12, 12); // line 1, column 2
    TEditPos pos;
    ASSERT_GE(t->edit->ec->GetCurSel(&pos), 0);
    EXPECT_EQ(pos.sLine, 1);
    EXPECT_EQ(pos.sPos - t->edit->ec->GetLinePos(1), 2);
    TEditPos line;
    ASSERT_TRUE(t->edit->ec->GetCurLine(&line));
    const TEditToken& cache = t->edit->ec->line; // the line's text follows the cache's CR LF
    EXPECT_EQ(std::wstring(cache.txt.data() + 2, static_cast<size_t>(cache.len)), L"from dual");

    auto* intf = reinterpret_cast<ITargetIntf*>(::SendMessageW(h.edit, WM_APP_GETTARGETINTF, 0, 0));
    ASSERT_NE(intf, nullptr);
    intf->AddRef();
    int key = -1;
    BSTR cap = intf->GetCommandInfo(60894, &key);
    const std::wstring caption(cap); // the command table's caption of the assist command
    EXPECT_EQ(caption.substr(0, 5), L"Show ");
    EXPECT_EQ(caption.substr(caption.size() - 10), L"Assistance");
    EXPECT_EQ(key, kCtrlSpace);
    ::SysFreeString(cap);
    cap = intf->GetCommandInfo(12345, &key);
    EXPECT_EQ(::SysStringLen(cap), 0u);
    EXPECT_EQ(key, 0);
    ::SysFreeString(cap);

    const LONG_PTR hostProc = reinterpret_cast<LONG_PTR>(&Host::Recorder);
    EXPECT_NE(::GetWindowLongPtrW(h.edit, GWLP_WNDPROC), hostProc);
    AttachDetachWindow(h.edit);
    EXPECT_EQ(::GetWindowLongPtrW(h.edit, GWLP_WNDPROC), hostProc);
    EXPECT_EQ(TTargetManager::Get(h.edit), nullptr);
    EXPECT_EQ(::SendMessageW(h.edit, WM_APP_GETTARGETINTF, 0, 0), 0);
    // A kept interface outlives its target and answers empty.
    cap = intf->GetCommandInfo(60894, &key);
    EXPECT_EQ(::SysStringLen(cap), 0u);
    ::SysFreeString(cap);
    intf->Release();
    AttachDetachWindow(h.edit); // never attached now: nothing happens
}

TEST_F(Attach, DestroyingTheWindowRemovesItsTarget) {
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    ASSERT_EQ(TargetList->trgList.size(), 1u);
    ::DestroyWindow(h.main);
    EXPECT_TRUE(TargetList->trgList.empty());
    EXPECT_EQ(ActiveTarget, nullptr);
}

TEST_F(Attach, CloseQueryClosesFormsThenFreesTargetsAndTheHostStillCloses) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    TMainWindowSub::Get(h.main, t->pref); // the host's main window carries its subclass
    ASSERT_EQ(MainWindowSubCount(), 1);
    // Two product forms: the newer one fails to close, the older one closes as asked and sees
    // that every form is being closed.
    std::vector<std::string> order;
    TBaseForm* older = new TBaseForm(nullptr);
    older->InitForm(nullptr, L"older", 0);
    older->OnClose = [&](TObject*, TCloseAction& a) {
        order.push_back(ClosingAllForms ? "older closed while all close" : "older closed");
        older->CloseForm(a);
    };
    TBaseForm* broken = new TBaseForm(nullptr);
    broken->InitForm(nullptr, L"broken", 0);
    broken->OnClose = [&](TObject*, TCloseAction&) {
        order.push_back("broken");
        throw std::runtime_error("gone");
    };
    older->Show();
    broken->Show();
    // The hidden editor target of the API entries, with a formatter for a style of the options.
    ASSERT_FALSE(TargetList->prefs->rules.empty());
    ASSERT_TRUE(PrepareFormatter(static_cast<TFormatRulesPref*>(TargetList->prefs->rules[0])));
    const HWND apiForm = APITargetForm()->Handle(), apiMemo = APITargetMemo();
    ASSERT_TRUE(::IsWindow(apiMemo));
    const std::string brokenAt = "Exception: invalid form pointer " + std::to_string(BaseForms().size() - 1);
    EXPECT_EQ(TargetList->CloseQuery(nullptr, 7), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"broken", "older closed while all close"}));
    EXPECT_FALSE(ClosingAllForms);
    EXPECT_FALSE(IsFormAlive(older));
    EXPECT_FALSE(IsFormAlive(broken)) << "a form that failed to close leaves the list";
    const std::string log = Log();
    size_t at = 0;
    for (const char* step : {"CloseQuery 7", "document manager: not available", "source control project: not available",
                             brokenAt.c_str(), "CloseQuery: form closed"}) {
        const size_t p = log.find(step, at);
        EXPECT_NE(p, std::string::npos) << step << " in order in\n" << log;
        if (p != std::string::npos) at = p;
    }
    EXPECT_EQ(MainWindowSubCount(), 0);
    EXPECT_TRUE(TargetList->trgList.empty());
    EXPECT_EQ(TargetList->prefs, nullptr);
    ASSERT_EQ(SavedTargets.size(), 1u);
    EXPECT_EQ(SavedTargets[0].wnd, h.edit);
    EXPECT_EQ(::GetWindowLongPtrW(h.edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Host::Recorder))
        << "the target took its subclass off";
    EXPECT_EQ(::SendMessageW(h.edit, WM_APP_GETTARGETINTF, 0, 0), 0);
    // The hidden target went last, with its formatter, edit manager and windows.
    EXPECT_EQ(APIFormatManager(), nullptr);
    EXPECT_EQ(APITargetEdit(), nullptr);
    EXPECT_EQ(APITargetForm(), nullptr);
    EXPECT_FALSE(::IsWindow(apiForm));
    EXPECT_FALSE(::IsWindow(apiMemo));
    // The host closes as it would without us, and a later attach loads the options again.
    EXPECT_NE(AttachEdit(h), nullptr);
    EXPECT_NE(TargetList->prefs, nullptr);
    ::SendMessageW(h.main, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(h.main));
    EXPECT_TRUE(TargetList->trgList.empty());
    delete broken;
    PumpQueued(1); // the older form's release
}

TEST_F(Attach, CheckWndOnAnAttachedWindowReturnsTheSameManager) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    t->connHandle = 5;
    EXPECT_EQ(TargetList->CheckWnd(h.edit, kTestTarget), t);
    EXPECT_EQ(t->connHandle, 0u);
    EXPECT_EQ(TargetList->trgList.size(), 1u);
}

// The modules' way to give a form's editor a target by its name: attached once, known after.
TEST_F(Attach, AFormsEditorIsAttachedAsTheNamedTargetOnlyWhenTheOptionsHaveIt) {
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    HWND memo =
        ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | ES_MULTILINE, 0, 0, 50, 50, h.main, nullptr, nullptr, nullptr);
    EXPECT_FALSE(AttachNamedTarget(uintptr_t(memo), L"No Such Target"));
    EXPECT_EQ(TTargetManager::Get(memo), nullptr);
    EXPECT_TRUE(AttachNamedTarget(uintptr_t(memo), kTestTarget));
    TTargetManager* t = TTargetManager::Get(memo);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pref->Caption(), kTestTarget);
    EXPECT_TRUE(AttachNamedTarget(uintptr_t(memo), kTestTarget));
    EXPECT_EQ(TTargetManager::Get(memo), t);
    EXPECT_FALSE(AttachNamedTarget(0, kTestTarget));
    ::DestroyWindow(memo);
}

// A host that subclasses its editor again after we attached (from the version the rule names)
// gets the target's procedure back on top when the window is attached once more; other hosts
// keep their order.
namespace {
WNDPROC laterHostProc = nullptr;
std::vector<UINT> laterHostSaw;
LRESULT CALLBACK LaterHost(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    laterHostSaw.push_back(m);
    return ::CallWindowProcW(laterHostProc, w, m, wp, lp);
}
} // namespace

TEST_F(Attach, AHostThatSubclassesAfterAttachingIsPutBelowTheTargetAgain) {
    for (const int version : {1205, 1204}) {
        SCOPED_TRACE(version);
        FreshProcessState();
        Host h;
        TTargetManager* t = AttachEdit(h);
        ASSERT_NE(t, nullptr);
        t->code = tmToadOracle;
        TargetList->hostVersion = version;
        laterHostProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(h.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterHost)));
        EXPECT_EQ(TargetList->CheckWnd(h.edit, kTestTarget), t);
        const bool onTop = version >= 1205;
        EXPECT_EQ(::GetWindowLongPtrW(h.edit, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SubclassTopWndProc), onTop);

        // The target's hot key: swallowed before the later host procedure when ours is on top.
        ::SetWindowTextW(h.edit, L"abc");
        ::SendMessageW(h.edit, EM_SETSEL, 3, 3);
        SetModifiers(true, false);
        laterHostSaw.clear();
        Host::seen.clear();
        ::SendMessageW(h.edit, WM_KEYUP, VK_SPACE, 0xC0390001);
        SetModifiers(false, false);
        const bool laterSawKey =
            std::find(laterHostSaw.begin(), laterHostSaw.end(), UINT(WM_KEYUP)) != laterHostSaw.end();
        EXPECT_EQ(laterSawKey, !onTop);
        EXPECT_FALSE(h.HostSaw(WM_KEYUP));

        // Typing still reaches every procedure once, and the window dies cleanly under both.
        laterHostSaw.clear();
        Host::seen.clear();
        ::SendMessageW(h.edit, WM_CHAR, L'x', 0x002D0001);
        EXPECT_EQ(std::count(laterHostSaw.begin(), laterHostSaw.end(), UINT(WM_CHAR)), 1);
        EXPECT_EQ(std::count(Host::seen.begin(), Host::seen.end(), UINT(WM_CHAR)), 1);
        EXPECT_EQ(h.Text(), L"abcx");
        ::DestroyWindow(h.main);
        EXPECT_TRUE(TargetList->trgList.empty());
    }
}

// A console editor keeps no text to read back: its adapter follows what is typed, and the
// characters it posts itself for a change it made are not typed a second time.
TEST_F(Attach, ALinearConsoleFollowsTheTypedCommandButNotItsOwnEchoes) {
    {
        TPrefsRoot root(PrefsFileOverride);
        ASSERT_TRUE(root.Load());
        for (int i = 0; i < root.targets->Count(); ++i) {
            auto* p = static_cast<TTargetPref*>(root.targets->Kid(i));
            if (p->Caption() == kTestTarget) p->clsName += L",SqlplusWClass";
        }
        ASSERT_TRUE(root.Save());
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SqlplusWClass";
    ::RegisterClassW(&wc);
    HWND console = ::CreateWindowExW(0, wc.lpszClassName, L"SQL*Plus", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                     nullptr, wc.hInstance, nullptr);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(console, nullptr, kTestTarget));
    ASSERT_NE(dynamic_cast<TSqlPlusTM*>(t), nullptr);
    auto* linear = dynamic_cast<TLinearEC*>(t->edit->ec);
    ASSERT_NE(linear, nullptr);
    auto type = [&](const std::wstring& keys) {
        for (wchar_t k : keys) ::SendMessageW(console, WM_CHAR, k, 0x00200001); // as the keyboard sends them
    };
    type(L"select 1");
    EXPECT_EQ(linear->Command(), L"select 1");
    linear->PutText(L" + 2"); // posts the characters to the console
    PumpQueued();
    EXPECT_EQ(linear->Command(), L"select 1 + 2") << "the echoes are not typed again";
    type(L"\b");
    EXPECT_EQ(linear->Command(), L"select 1 + ");
    ::SendMessageW(console, WM_CHAR, L'x', 0); // no key data: not typed at the console
    EXPECT_EQ(linear->Command(), L"select 1 + ");
    type(L"3;\r");
    EXPECT_EQ(linear->Command(), L"") << "the command ran";
    ::DestroyWindow(console);
}

TEST_F(Attach, AHotKeyRunsOnKeyUpAndItsCharacterNeverReachesTheHost) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ::SetWindowTextW(h.edit, L"abc");
    ::SendMessageW(h.edit, EM_SETSEL, 3, 3);
    SetModifiers(true, false);
    Host::seen.clear();
    EXPECT_EQ(::SendMessageW(h.edit, WM_KEYUP, VK_SPACE, 0xC0390001), 0);
    ::SendMessageW(h.edit, WM_CHAR, L' ', 0x00390001);
    EXPECT_FALSE(h.HostSaw(WM_KEYUP));
    EXPECT_FALSE(h.HostSaw(WM_CHAR));
    EXPECT_EQ(h.Text(), L"abc");
    EXPECT_NE(Log().find("DoCmd(60894)"), std::string::npos); // the command reached the dispatcher
    SetModifiers(false, false);
    ::SendMessageW(h.edit, WM_CHAR, L' ', 0x00390001); // a plain blank is typing
    EXPECT_EQ(h.Text(), L"abc ");
}

// Smart undo first brings the last edit back into sight; only Ctrl+Z asks for it, a Z typed
// with Shift or alone is text for the host.
TEST_F(Attach, OnlyCtrlZAloneBringsTheLastEditIntoSight) {
    Host h;
    std::wstring text;
    for (int i = 0; i < 200; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
    ::SetWindowTextW(h.edit, text.c_str());
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->pref->smartUndo);
    const int away = static_cast<int>(text.find(L"line 150"));
    struct Case {
        bool ctrl, shift;
        bool undo;
    };
    for (const Case c :
         {Case{false, false, false}, Case{false, true, false}, Case{true, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.ctrl) + std::to_string(c.shift));
        ::SendMessageW(h.edit, EM_SETSEL, 0, 0);
        t->lastPos = TEditPos{away, 150, away, 150};
        SetModifiers(c.ctrl, false);
        if (c.shift) {
            BYTE ks[256];
            ::GetKeyboardState(ks);
            ks[VK_SHIFT] = 0x80;
            ::SetKeyboardState(ks);
        }
        Host::seen.clear();
        ::SendMessageW(h.edit, WM_KEYDOWN, 'Z', 0x002C0001);
        DWORD s = 0, e = 0;
        ::SendMessageW(h.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        EXPECT_EQ(h.HostSaw(WM_KEYDOWN), !c.undo);
        EXPECT_EQ(static_cast<int>(s), c.undo ? away : 0);
    }
}

TEST_F(Attach, AltKeypadDigitAddsABookmarkAndSwallowsTheCharacterAfterIt) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ::SetWindowTextW(h.edit, L"x");
    SetModifiers(false, true);
    Host::seen.clear();
    EXPECT_EQ(::SendMessageW(h.edit, WM_SYSKEYUP, VK_NUMPAD3, 0xE0510001), 0);
    EXPECT_TRUE(t->ignoreAltUp);
    SetModifiers(false, false);
    ::SendMessageW(h.edit, WM_CHAR, L'3', 0x00040001);
    EXPECT_FALSE(h.HostSaw(WM_SYSKEYUP));
    EXPECT_FALSE(h.HostSaw(WM_CHAR));
    EXPECT_EQ(h.Text(), L"x");
    EXPECT_NE(Log().find("DoCmd(60965)"), std::string::npos); // bmAdd, with the key as its parameter
    ::SendMessageW(h.edit, WM_CHAR, L'4', 0x00050001);        // only the one character was swallowed
    EXPECT_TRUE(h.HostSaw(WM_CHAR));
}

TEST_F(Attach, BookmarksFollowTheLinesAsTheHostsEditChangesThem) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->isKeyHook) << "a plain EDIT: its keys reach the filter through the window procedure";
    ::SetWindowTextW(h.edit, L"select 1\r\nfrom dual\r\nwhere 1 = 1");
    ::SendMessageW(h.edit, WM_APP_RESETBOOKMARK, 2, 1); // the host reports bookmark 2 on "from dual"
    ::SendMessageW(h.edit, WM_APP_RESETBOOKMARK, static_cast<WPARAM>(-1), 2);
    ASSERT_NE(t->Bookmarks(false), nullptr);
    ASSERT_EQ(t->Bookmarks(false)->Count(), 2);
    EXPECT_EQ(t->Bookmarks(false)->FindLine(2)->id, 1) << "the first free id";
    // Enter at the start of line 1: both bookmarks go down with their lines.
    const int lineStart = static_cast<int>(::SendMessageW(h.edit, EM_LINEINDEX, 1, 0));
    ::SendMessageW(h.edit, EM_SETSEL, lineStart, lineStart);
    ::SendMessageW(h.edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(h.edit, WM_CHAR, VK_RETURN, 0x001C0001);
    EXPECT_EQ(::SendMessageW(h.edit, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(t->Bookmarks(false)->Find(2)->line, 2);
    EXPECT_EQ(t->Bookmarks(false)->Find(1)->line, 3);
    // A letter typed into the bookmarked line ends its bookmark; one on another line stays.
    const int l3 = static_cast<int>(::SendMessageW(h.edit, EM_LINEINDEX, 3, 0)) + 2;
    ::SendMessageW(h.edit, EM_SETSEL, l3, l3);
    ::SendMessageW(h.edit, WM_CHAR, L'q', 0x00100001);
    EXPECT_EQ(t->Bookmarks(false)->Find(1), nullptr);
    EXPECT_NE(t->Bookmarks(false)->Find(2), nullptr);
}

TEST_F(Attach, ACaretMovedIntoABracedCommentSelectsItOnce) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->AssistMng(), nullptr);
    t->AssistMng()->pref->autoComm = 1;
    ::SetWindowTextW(h.edit, L"select /*{ pick }*/ a\r\nfrom t");
    auto sel = [&] {
        DWORD s = 0, e = 0;
        ::SendMessageW(h.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        return std::make_pair(int(s), int(e));
    };
    ::SendMessageW(h.edit, EM_SETSEL, 12, 12);
    ::SendMessageW(h.edit, WM_KEYUP, VK_LEFT, 0xC14B0001);
    EXPECT_EQ(sel(), std::make_pair(7, 19)) << "the whole /*{ ... }*/ selected";
    EXPECT_EQ(t->AutoDelCmt(), 0) << "a selection is no caret";
    ::SendMessageW(h.edit, EM_SETSEL, 3, 3);
    ::SendMessageW(h.edit, WM_KEYUP, VK_RIGHT, 0xC14D0001);
    EXPECT_EQ(sel(), std::make_pair(3, 3)) << "outside the comment nothing is selected";
    t->AssistMng()->pref->autoComm = 2;
    ::SendMessageW(h.edit, EM_SETSEL, 10, 10);
    EXPECT_EQ(t->AutoDelCmt(), 3);
    EXPECT_EQ(h.Text(), L"select  a\r\nfrom t") << "deleted with autoComm 2";
    t->AssistMng()->pref->autoComm = 0;
    ::SetWindowTextW(h.edit, L"select /*{ pick }*/ a");
    ::SendMessageW(h.edit, EM_SETSEL, 12, 12);
    EXPECT_EQ(t->AutoDelCmt(), 0) << "switched off";
}

TEST_F(Attach, RepeatedMouseMovesReachTheHostOnce) {
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    Host::seen.clear();
    ::SendMessageW(h.edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    ::SendMessageW(h.edit, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    EXPECT_EQ(std::count(Host::seen.begin(), Host::seen.end(), static_cast<UINT>(WM_MOUSEMOVE)), 1);
}

TEST_F(Attach, CommandRangeAndTheHostsOwnCommands) {
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    Host::seen.clear();
    ::SendMessageW(h.edit, WM_COMMAND, 61085, 0);
    EXPECT_FALSE(h.HostSaw(WM_COMMAND));
    ::SendMessageW(h.edit, WM_COMMAND, 61086, 0);
    EXPECT_TRUE(h.HostSaw(WM_COMMAND));
}

int syncRuns = 0;
void CountRun(void*) { ++syncRuns; }

TEST_F(Attach, PointerMessagesAreActedOnOnlyForLivePointersOfThisProcess) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    struct Fake {
        void (*method)(void*);
        void* data;
    } fake{&CountRun, nullptr};
    syncRuns = 0;
    const uint64_t before = RejectedPtrCount();
    // A record no one registered: what another process or a stale sender would pass.
    ::SendMessageW(h.edit, WM_APP_SYNCCALL, reinterpret_cast<WPARAM>(&fake), 0);
    EXPECT_EQ(syncRuns, 0);
    t->Synchronize(&CountRun, nullptr);
    EXPECT_EQ(syncRuns, 1);
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    const Case bogus[] = {
        {WM_APP_SEARCHWEB, reinterpret_cast<WPARAM>(L"ORA-00942"), 0},
        {WM_APP_HINTCOMMAND, 0x12345678, 60894},
        {WM_APP_SETCONNECTION, 0x1000, MAKELPARAM(dbSqlite, 100)},
        {WM_APP_DOCKPANE, 0, 0x7FFF0000},
        {WM_APP_TEXTCHANGED, 0x5000, 3},
    };
    for (const Case& c : bogus) {
        SCOPED_TRACE(c.msg);
        const uint64_t n = RejectedPtrCount();
        ::SendMessageW(h.edit, c.msg, c.w, c.l);
        EXPECT_EQ(RejectedPtrCount(), n + 1);
    }
    EXPECT_EQ(RejectedPtrCount(), before + 6);
    EXPECT_NE(Log().find("ignored: parameter"), std::string::npos);
    // Another process passes its text by copy instead.
    std::wstring sql = L"select 1";
    COPYDATASTRUCT cds{cdExecuteSql, static_cast<DWORD>((sql.size() + 1) * sizeof(wchar_t)), sql.data()};
    EXPECT_EQ(::SendMessageW(h.edit, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    EXPECT_NE(Log().find("ExecuteSQL"), std::string::npos);
}

TEST_F(Attach, AHostsOwnManagerObjectConnectsTheTargetThroughIt) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    const int kind = am->pref->dbType;
    auto* addin = new TAdoNetStandIn();
    IDbManager* given = addin;
    auto send = [&] {
        const TPtrGrant grant(given, TPtrKind::DbInterface);
        return ::SendMessageW(h.edit, WM_APP_SETCONNECTION, reinterpret_cast<WPARAM>(given), MAKELPARAM(kind, 100));
    };
    // The add-in joins the host's connection: the target is connected through the object.
    addin->joinFlags = 1;
    EXPECT_EQ(send(), 1);
    EXPECT_EQ(t->pref->dcType, dcAdoNet);
    EXPECT_EQ(t->connHandle, 1u);
    ASSERT_NE(dynamic_cast<TAdoNetDBM*>(am->dbm.get()), nullptr);
    EXPECT_EQ(static_cast<TAdoNetDBM*>(am->dbm.get())->idb, given);
    EXPECT_TRUE(am->dbm->connected);
    EXPECT_NE(std::find(addin->calls.begin(), addin->calls.end(), L"JoinHost(wnd|1|0)"), addin->calls.end());
    // A join the add-in refuses leaves the target unconnected, and says so.
    addin->joinFlags = 0;
    EXPECT_EQ(send(), 0);
    EXPECT_FALSE(am->dbm->connected);
    am->dbm.reset(); // gives the add-in's reference back
    EXPECT_EQ(addin->refs, 1);
    addin->Release();
}

TEST_F(Attach, TheHookedModeListStaysAliveWhenAttachWindowSwitchesToApiMode) {
    int32_t key1 = 0x271, key2 = 0x272;
    bool addin = false;
    TPrefsInitRec rec1{&key1, &addin}, rec2{&key2, &addin};
    TTargetListA* hooked = AttachPrefsInit(&rec1);
    ASSERT_NE(hooked, nullptr);
    EXPECT_EQ(AttachPrefsInit(&rec2), hooked); // the same list, the second call's cells
    EXPECT_EQ(TargetOptionsKeyCell, &key2);
    EXPECT_FALSE(AttachedMode);
    const size_t retired = RetiredListCount();
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    EXPECT_TRUE(AttachedMode);
    EXPECT_NE(static_cast<TTargetListA*>(TargetList), hooked);
    EXPECT_EQ(RetiredListCount(), retired + 1);
    // The hook library may still call the old object: it answers, emptied.
    EXPECT_EQ(hooked->GetStatistics(), 0);
    hooked->SetSuspend(false, false);
    // In API mode PrefsInit hands out the API-mode list and leaves the cells alone.
    EXPECT_EQ(AttachPrefsInit(&rec1), static_cast<TTargetListA*>(TargetList));
    EXPECT_EQ(TargetOptionsKeyCell, &key2);
}

TEST_F(Attach, HookedModeLoadingAttachesTheWindowsOfTheRegisteredTargets) {
    Host h;
    ::ShowWindow(h.main, SW_SHOW);
    TTargetListA* list = AttachPrefsInit(nullptr);
    ASSERT_NE(list, nullptr);
    list->PrefsLoad(h.main, true);
    TTargetManager* t = TTargetManager::Get(h.edit);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pref->Caption(), kTestTarget);
    // Only the targets of this host are kept in this process's options.
    for (TPref* p : TargetList->TargetPrefs())
        EXPECT_TRUE(static_cast<TTargetPref*>(p)->IsTargetExe(L"attach_tests.exe"));
    EXPECT_EQ(list->CheckWnd(h.main, L""), nullptr); // a STATIC window is no registered kind
}

TEST_F(Attach, ASharedCompletionManagerIsReleasedOnlyWhenNoOtherTargetUsesIt) {
    Host a, b;
    TTargetManager* ta = AttachEdit(a);
    TTargetManager* tb = AttachEdit(b);
    ASSERT_NE(ta, nullptr);
    ASSERT_NE(tb, nullptr);
    ASSERT_NE(ta->AssistMng(), nullptr);
    EXPECT_EQ(ta->AssistMng(), tb->AssistMng()); // one manager for two targets of one preference
    TAssistManager* shared = tb->AssistMng();
    TargetList->ReleaseSharedOf(ta);
    EXPECT_EQ(tb->AssistMng(), shared);
    AttachDetachWindow(b.edit);
    TargetList->ReleaseSharedOf(ta);
    EXPECT_EQ(ta->AssistMng(), nullptr);
}

TEST_F(Attach, StatisticsKeepSixteenBitsEach) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    t->pref->statist.typedUser = 70000;
    t->pref->statist.typedQV = 3;
    EXPECT_EQ(TargetList->GetStatistics(), (3 << 16) | 4464);
}

TEST_F(Attach, SuspendFrozenStaysSuspended) {
    AttachAttachWindow(nullptr, nullptr, nullptr);
    TargetList->SetSuspend(true, true);
    TargetList->SetSuspend(false, false);
    EXPECT_TRUE(AllSuspended);
    SuspendFrozen = false;
    TargetList->SetSuspend(false, false);
    EXPECT_FALSE(AllSuspended);
}

// Completion doubles: one takes Enter; one is an open list that records what reaches it and
// takes every key-down.
struct TTakeEnter : ITargetCompletion {
    bool CheckKey(TTargetManager&, wchar_t key, intptr_t) override { return key == VK_RETURN; }
};
std::vector<std::pair<TCallbackParm, uintptr_t>> listCalls;
struct TListTakesKeys : ITargetCompletion {
    bool KeyDown(TTargetManager&, unsigned key) override {
        listCalls.push_back({cpKeyDown, key});
        return true;
    }
    bool KeyUp(TTargetManager&, unsigned key) override {
        listCalls.push_back({cpKeyUp, key});
        return false;
    }
    bool Wheel(TTargetManager&, int delta) override {
        listCalls.push_back({cpWheel, uintptr_t(intptr_t(delta))});
        return false;
    }
    void HideList(TTargetManager&) override { listCalls.push_back({cpShow, 0}); }
};

// A plain EDIT (ecStdEdit) hands Enter to the key handling as its character; editors of the
// key-down codes (ecStandard and the memos) as the key-down, whose character is then skipped.
TEST_F(Attach, AnEnterTheCompletionTakesNeverReachesTheHost) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->AssistMng(), nullptr);
    ::SetWindowTextW(h.edit, L"select");
    ::SendMessageW(h.edit, EM_SETSEL, 6, 6);
    TTakeEnter takeEnter;
    t->completion = &takeEnter;
    Host::seen.clear();
    ::SendMessageW(h.edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(h.edit, WM_CHAR, L'\r', 0x001C0001);
    EXPECT_EQ(t->edit->ec->code, ecStdEdit);
    EXPECT_FALSE(h.HostSaw(WM_CHAR));
    EXPECT_EQ(h.Text(), L"select");
    // An editor of the key-down codes: the key-down is taken and its character skipped.
    t->edit->ec->code = ecStandard;
    Host::seen.clear();
    ::SendMessageW(h.edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(h.edit, WM_CHAR, L'\r', 0x001C0001);
    EXPECT_FALSE(h.HostSaw(WM_KEYDOWN));
    EXPECT_FALSE(h.HostSaw(WM_CHAR));
    t->completion = nullptr;
    // Without a taker the same key is the host's.
    ::SendMessageW(h.edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(h.edit, WM_CHAR, L'\r', 0x001C0001);
    EXPECT_TRUE(h.HostSaw(WM_KEYDOWN));
    EXPECT_TRUE(h.HostSaw(WM_CHAR));
}

TEST_F(Attach, TheMessageHookDrivesTheOpenListOfAKeyHookTarget) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    t->isKeyHook = true;
    t->isPopVis = true;
    PopupTarget = t;
    TListTakesKeys list;
    t->completion = &list;
    listCalls.clear();
    SetModifiers(false, false);
    MSG down{h.edit, WM_KEYDOWN, VK_DOWN, 0x01500001, 0, {}};
    TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&down));
    MSG letter{h.edit, WM_KEYDOWN, 'Q', 0x00100001, 0, {}};
    TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&letter));
    // A key of another window is not the list's while the list belongs to this target.
    HWND other =
        ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    MSG elsewhere{other, WM_KEYDOWN, VK_DOWN, 0x01500001, 0, {}};
    TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&elsewhere));
    t->completion = nullptr;
    PopupTarget = nullptr;
    ::DestroyWindow(other);
    EXPECT_EQ(down.message, static_cast<UINT>(WM_NULL));
    EXPECT_EQ(letter.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(elsewhere.message, static_cast<UINT>(WM_KEYDOWN));
    ASSERT_EQ(listCalls.size(), 1u);
    EXPECT_EQ(listCalls[0].first, cpKeyDown);
    EXPECT_EQ(listCalls[0].second, static_cast<uintptr_t>(VK_DOWN));
}

TEST_F(Attach, TheMessageHookRoutesClipboardKeysOfProductFormEditFields) {
    HWND form = ::CreateWindowExW(0, L"STATIC", L"product form", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ::SetPropW(form, FormPropName, form);
    HWND field =
        ::CreateWindowExW(0, L"EDIT", L"abc", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, form, nullptr, nullptr, nullptr);
    WpfHostPresent = true;
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::OpenClipboard(nullptr);
    ::EmptyClipboard();
    ::CloseClipboard();
    SetModifiers(true, false);
    MSG m{field, WM_KEYDOWN, 'C', 0x2E0001, 0, {}};
    TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL)); // swallowed for the host
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(::GlobalLock(data))), L"abc");
    ::GlobalUnlock(data);
    ::CloseClipboard();
    // Outside product forms the host keeps its keys.
    HWND other =
        ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    MSG n{other, WM_KEYDOWN, 'C', 0x2E0001, 0, {}};
    TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(n.message, static_cast<UINT>(WM_KEYDOWN));
    WpfHostPresent = false;
    ::RemovePropW(form, FormPropName);
    ::DestroyWindow(other);
    ::DestroyWindow(form);
}

TEST_F(Attach, TheHiddenApiTargetLoadsTheOptionsOnceAndKeepsOneFormatterAtATime) {
    const std::wstring options = PrefsFileOverride;
    InitAPITarget(options);
    ASSERT_NE(TargetList, nullptr);
    TTargetList* list = TargetList;
    EXPECT_TRUE(AttachedMode);
    ASSERT_NE(list->prefs, nullptr);
    InitAPITarget(L"C:\\elsewhere\\Other.qvs"); // the first caller's options stay
    EXPECT_EQ(TargetList, list);
    EXPECT_EQ(PrefsFileOverride, options);

    ASSERT_GE(list->prefs->rules.size(), 2u);
    auto* first = static_cast<TFormatRulesPref*>(list->prefs->rules[0]);
    auto* other = static_cast<TFormatRulesPref*>(list->prefs->rules[1]);
    std::wstring upper = first->Caption();
    for (wchar_t& c : upper) c = static_cast<wchar_t>(::towupper(c));
    ASSERT_NE(upper, first->Caption());
    EXPECT_FALSE(FindFormatProfile(upper)) << "the profile name is matched exactly";
    EXPECT_EQ(APIFormatManager(), nullptr);
    ASSERT_TRUE(FindFormatProfile(first->Caption()));
    TFormatManager* fm = APIFormatManager();
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->rules, first);
    EXPECT_TRUE(PrepareFormatter(first));
    EXPECT_EQ(APIFormatManager(), fm) << "the same style keeps its manager";
    EXPECT_TRUE(PrepareFormatter(other));
    ASSERT_NE(APIFormatManager(), nullptr);
    EXPECT_EQ(APIFormatManager()->rules, other);
    EXPECT_FALSE(PrepareFormatter(nullptr));

    // The form is never shown; its memo is read and written through the standard adapter.
    const HWND form = APITargetForm()->Handle(), memo = APITargetMemo();
    EXPECT_FALSE(::IsWindowVisible(form));
    EXPECT_EQ(::GetParent(memo), form);
    ASSERT_NE(APITargetEdit(), nullptr);
    TEditCtrl& ec = *APITargetEdit()->ec;
    ec.SetText(L"select a\r\nfrom t");
    EXPECT_EQ(ec.GetLineCount(), 2);
    EXPECT_EQ(ec.GetText(), L"select a\r\nfrom t");
    EXPECT_EQ(ec.GetLineLen(1), 6);

    FreeAPITarget();
    EXPECT_EQ(APIFormatManager(), nullptr);
    EXPECT_EQ(APITargetEdit(), nullptr);
    EXPECT_EQ(APITargetForm(), nullptr);
    EXPECT_FALSE(::IsWindow(form));
    FreeAPITarget(); // nothing left: nothing happens
    // Made again on the next use.
    CreateAPITargetForm();
    EXPECT_NE(APITargetMemo(), nullptr);
    FreeAPITarget();
}

} // namespace

// An error reported from another thread shows its dialog on the first target's thread (the
// target's two error-dialog messages), modal to the host, and answers the caller with its result.
TEST_F(Attach, TheErrorDialogOfAnotherThreadsErrorShowsOnTheFirstTargetsThread) {
    ErrorWindowsOff() = false; // the test runs with QV_UNATTENDED set
    Host h;
    ASSERT_NE(AttachEdit(h), nullptr);
    TErrorHandling mode = ehNormal;
    const std::wstring text = L"attach error probe";
    const wchar_t* items[5] = {text.c_str(), L"", reinterpret_cast<const wchar_t*>(&mode), L"", L""};
    std::atomic<bool> done{false};
    std::atomic<int> result{-1};
    std::atomic<DWORD> dialogThread{0};
    std::atomic<bool> hostDisabled{false};
    std::thread caller([&] {
        result = LogErrorRun(items, 4);
        done = true;
    });
    std::thread user([&] {
        for (int i = 0; i < 400; ++i) {
            HWND dlg = ::FindWindowW(kErrorFormClass, nullptr);
            if (dlg && ::IsWindowVisible(dlg)) {
                dialogThread = ::GetWindowThreadProcessId(dlg, nullptr);
                hostDisabled = !::IsWindowEnabled(h.main);
                ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(idErrClose, BN_CLICKED), 0);
                return;
            }
            ::Sleep(25);
        }
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 20000));
    caller.join();
    user.join();
    EXPECT_EQ(result.load(), IDCANCEL);
    EXPECT_EQ(dialogThread.load(), ::GetCurrentThreadId()) << "made and shown on the target's thread";
    EXPECT_TRUE(hostDisabled.load()) << "modal to the host";
    EXPECT_TRUE(::IsWindowEnabled(h.main));
    EXPECT_EQ(ErrorFormWnd(), nullptr);
}

} // namespace qv
