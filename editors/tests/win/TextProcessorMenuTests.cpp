// The tabbed editor's text processor: the rule file read at start and written at exit, the
// Edit menu's submenu of the rule groups by category, running a group on the current document
// as one undo step, a group's short cut, and a picture of the submenu open.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

#include "Scintilla.h"
#include "editors/textproc/MultiReplace.h"
#include "editors/win/EditFrm.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/ScrivletMain.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

TMultiReplace SampleGroups() {
    TMultiReplace mr;
    auto add = [&](const wchar_t* name, const wchar_t* cat, int shortcut, TReplaceItem rule) {
        TReplaceGroup g;
        g.displayName = name;
        g.category = cat;
        g.shortcut = shortcut;
        g.rules.push_back(std::move(rule));
        mr.groups.push_back(std::move(g));
    };
    add(L"Upper-case SELECT", L"Tidy", 0, {L"\\bselect\\b", L"SELECT", rfRegularExpr, 0, {}});
    add(L"Trim trailing blanks", L"Tidy", 0x6000 | 'T', {L"[ \\t]+$", L"", rfRegularExpr, 0, {}});
    add(L"Double to single quotes", L"Quotes", 0, {L"\"", L"'", 0, 0, {}});
    add(L"Not in the menu", L"", 0, {L"x", L"y", 0, 0, {}});
    return mr;
}

HMENU SubMenu(HMENU menu, const wchar_t* caption) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[32] = {};
        ::GetMenuStringW(menu, UINT(i), text, 32, MF_BYPOSITION);
        if (std::wstring(text) == caption) return ::GetSubMenu(menu, i);
    }
    return nullptr;
}

std::wstring MemoText(HWND memo) {
    wchar_t buf[256] = {};
    ::SendMessageW(memo, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf));
    return buf;
}

void PressKey(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}

// Steps through the open menu from its modal loop: Up to the text processor's item, Right
// into the text processor's submenu and its first category, then the picture.
struct TMenuShot {
    std::wstring png;
    int step = 0;
    bool saved = false;
    HWND main = nullptr;
};
TMenuShot* gShot = nullptr;

BOOL CALLBACK UnionMenus(HWND w, LPARAM l) {
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (::lstrcmpW(cls, L"#32768") == 0 && ::IsWindowVisible(w)) {
        RECT m{};
        ::GetWindowRect(w, &m);
        ::UnionRect(reinterpret_cast<RECT*>(l), reinterpret_cast<RECT*>(l), &m);
    }
    return TRUE;
}

void CALLBACK MenuTick(HWND, UINT, UINT_PTR id, DWORD) {
    TMenuShot& s = *gShot;
    switch (s.step++) {
        case 0:
        case 1: PressKey(VK_UP); break; // from the bottom: Incremental Search, then the submenu
        case 2: PressKey(VK_RIGHT); break;
        case 3: PressKey(VK_RIGHT); break;
        case 4: break; // painted
        default: {
            RECT r{};
            ::GetWindowRect(s.main, &r);
            ::EnumWindows(UnionMenus, reinterpret_cast<LPARAM>(&r));
            const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            ::IntersectRect(&r, &r, &screen);
            s.saved = SaveScreenPng(s.png, r);
            ::KillTimer(nullptr, id);
            ::EndMenu();
        }
    }
}

} // namespace

TEST(TabbedEditorTextProcessor, RuleFileMenuRunShortCutAndPicture) {
    InstallWin32Seams();
    ASSERT_TRUE(RegisterSynMemoClasses());
    ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
    const fs::path dir = fs::temp_directory_path() / ("qv_textproc_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path mrt = dir / "Scrivlet.mrt";
    SaveMultiReplaceFile(SampleGroups(), mrt.wstring());
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; }); // no save at close
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    fs::remove(mrt); // written again at exit

    // The submenu: one popup per category, the group without one left out.
    // A maximised document puts its own menu first: the menus are found by caption.
    HMENU edit = SubMenu(::GetMenu(main->Handle()), L"&Edit");
    ASSERT_TRUE(edit);
    HMENU tp = SubMenu(edit, L"Te&xt Processor");
    ASSERT_TRUE(tp);
    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tp), 0);
    ASSERT_EQ(::GetMenuItemCount(tp), 2);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(tp, 0)), 2);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(tp, 1)), 1);

    // A group from the menu runs on the current document, one undo step.
    HWND memo = main->Frame(0)->Master();
    const std::wstring text = L"select 1   \r\nfrom \"dual\"  ";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(memo, SCI_EMPTYUNDOBUFFER, 0, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, ::GetMenuItemID(::GetSubMenu(tp, 0), 0), 0);
    EXPECT_EQ(MemoText(memo), L"SELECT 1   \r\nfrom \"dual\"  ");
    ::SendMessageW(memo, SCI_UNDO, 0, 0);
    EXPECT_EQ(MemoText(memo), text);

    // Its short cut (Ctrl+Shift+T) in the document runs the trimming group.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    const MSG key{memo, WM_KEYDOWN, 'T', 0, 0, {}};
    EXPECT_TRUE(EditorHookTextProcessorKey(key, memo));
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_FALSE(EditorHookTextProcessorKey(key, memo));
    EXPECT_EQ(MemoText(memo), L"select 1\r\nfrom \"dual\"");

    // The picture: the Edit menu open on the text processor's first category.
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 700, 420, SWP_SHOWWINDOW);
    ::SetForegroundWindow(main->Handle());
    PumpMessages(300);
    MovePointerTo({690, 1000});
    TMenuShot shot;
    shot.main = main->Handle();
    shot.png = (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" /
                "editors_text_processor_menu.png")
                   .wstring();
    gShot = &shot;
    RECT wr{};
    ::GetWindowRect(main->Handle(), &wr);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, MenuTick);
    ::TrackPopupMenu(edit, TPM_LEFTALIGN | TPM_TOPALIGN, wr.left + 40, wr.top + 60, 0, main->Handle(), nullptr);
    ::KillTimer(nullptr, timer);
    gShot = nullptr;
    EXPECT_TRUE(shot.saved);

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(memo));
    TMultiReplace back;
    LoadMultiReplaceFile(back, mrt.wstring());
    EXPECT_EQ(back.groups.size(), 4u) << "the rule file is written at exit";
    main.reset();
    TSyntEditMain::SetAskHandler(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(TabbedEditorMacros, MenuRecordsAndPlaysInTheCurrentDocumentAndTheFileIsKept) {
    InstallWin32Seams();
    ASSERT_TRUE(RegisterSynMemoClasses());
    ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
    const fs::path dir = fs::temp_directory_path() / ("qv_macros_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path mcs = dir / "Scrivlet.mcs";
    std::ofstream(mcs, std::ios::binary) << "<macros><macro name='Upper'><step msg='2170' wparam='0' text='X'/></macro>";
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    HMENU macros = SubMenu(::GetMenu(main->Handle()), L"&Macros");
    ASSERT_TRUE(macros);
    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(macros), 0);
    EXPECT_EQ(::GetSubMenu(macros, 0), nullptr) << "a damaged file gives no named macros: Play is plain";
    EXPECT_TRUE(::GetMenuState(macros, kMacroFirstId, MF_BYCOMMAND) & MF_GRAYED) << "nothing recorded yet";
    EXPECT_FALSE(::GetMenuState(macros, kMacroFirstId + 1, MF_BYCOMMAND) & MF_GRAYED);

    HWND memo = main->Frame(0)->Master();
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 1, 0); // Record
    EXPECT_TRUE(EditorHookRecordingMacro());
    ::SendMessageW(memo, WM_CHAR, L'q', 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 2, 0); // Stop
    EXPECT_FALSE(EditorHookRecordingMacro());
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId, 0); // Play
    EXPECT_EQ(MemoText(memo), L"qq");

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    std::ifstream in(mcs, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "<macros><macro name='Upper'><step msg='2170' wparam='0' text='X'/></macro>")
        << "a file that could not be read is not replaced by an empty one";
    in.close();
    main.reset();
    TSyntEditMain::SetAskHandler(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
