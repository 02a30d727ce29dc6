// The tabbed editor's text processor: the rule file read at start and written at exit, the
// Edit menu's submenu of the rule groups by category, running a group on the current document
// as one undo step, a group's short cut, and a picture of the submenu open.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Scintilla.h"
#include "editors/textproc/MultiReplace.h"
#include "editors/tests/win/DialogChildren.h"
#include "editors/win/EditFrm.h"
#include "editors/win/EditorBars.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/ScrivletMain.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

// The tests rely on this order: two Tidy groups at 0 and 1, the Quotes group at 2 and the group
// without a category at 3. The menu test counts entries by it, and the dialog test picks list rows
// by these indexes, so a new group belongs at the end.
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
    // The short cut packs the key code into the low byte and the modifiers above it: 0x6000 with
    // 'T' (0x54) gives 0x6054, which the menu test presses as Ctrl+Shift+T.
    add(L"Trim trailing blanks", L"Tidy", 0x6000 | 'T', {L"[ \\t]+$", L"", rfRegularExpr, 0, {}});
    add(L"Double to single quotes", L"Quotes", 0, {L"\"", L"'", 0, 0, {}});
    add(L"Not in the menu", L"", 0, {L"x", L"y", 0, 0, {}});
    return mr;
}

// The caption must match exactly, ampersand included, and at most 31 characters of it are read.
// Null comes back both when no item matches and when the matching item opens no popup.
HMENU SubMenu(HMENU menu, const wchar_t* caption) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[32] = {};
        ::GetMenuStringW(menu, UINT(i), text, 32, MF_BYPOSITION);
        if (std::wstring(text) == caption) return ::GetSubMenu(menu, i);
    }
    return nullptr;
}

// Holds 255 characters and the terminator, so longer text is cut; a test that compares documents
// through this must keep them shorter.
std::wstring MemoText(HWND memo) {
    wchar_t buf[256] = {};
    ::SendMessageW(memo, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf));
    return buf;
}

// Goes through SendInput rather than a window message, so the menu's modal loop gets it as real
// keyboard input. Press and release travel in one call, which keeps other input from falling
// between them.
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
    // The number of ticks handled so far; MenuTick picks its action by it and counts on with every
    // call.
    int step = 0;
    // Stays false if the menu closes before the last step, which is how the test notices that no
    // picture was taken.
    bool saved = false;
    HWND main = nullptr;
};
// A timer callback gets no pointer of the caller's, so the state reaches MenuTick through this
// global. MenuTick uses it unchecked: it must be set before the timer starts and cleared only
// after the timer is killed.
TMenuShot* gShot = nullptr;

// Windows draws each open popup level in a top-level window of its own, of class #32768. The
// rectangle behind l starts as the main window's and grows by every visible popup, so the picture
// takes in submenus that reach past the frame.
BOOL CALLBACK UnionMenus(HWND w, LPARAM l) {
    wchar_t cls[16] = {};
    ::GetClassNameW(w, cls, 16);
    if (::lstrcmpW(cls, L"#32768") == 0 && ::IsWindowVisible(w)) {
        RECT m{};
        ::GetWindowRect(w, &m);
        ::UnionRect(reinterpret_cast<RECT*>(l), reinterpret_cast<RECT*>(l), &m);
    }
    // TRUE keeps the enumeration going; stopping at the first popup would leave the deeper levels
    // out of the picture.
    return TRUE;
}

// Does one step per tick, so the menu has a whole timer interval to react and repaint before the
// next key. Ticks 0 and 1 press Up, 2 and 3 press Right, 4 only waits, and the sixth call takes
// the picture and closes the menu.
void CALLBACK MenuTick(HWND, UINT, UINT_PTR id, DWORD) {
    TMenuShot& s = *gShot;
    switch (s.step++) {
        case 0:
        case 1:
            PressKey(VK_UP);
            break; // from the bottom: Incremental Search, then the submenu
        case 2:
            PressKey(VK_RIGHT);
            break;
        case 3:
            PressKey(VK_RIGHT);
            break;
        case 4:
            break; // painted
        default: {
            RECT r{};
            ::GetWindowRect(s.main, &r);
            ::EnumWindows(UnionMenus, reinterpret_cast<LPARAM>(&r));
            // A popup or the frame may reach beyond the primary screen, so the rectangle is cut to
            // what can be copied from it.
            const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            ::IntersectRect(&r, &r, &screen);
            // The picture comes before EndMenu, which takes the popups off the screen. Ending the
            // menu is also what lets TrackPopupMenu return to the test.
            s.saved = SaveScreenPng(s.png, r);
            ::KillTimer(nullptr, id);
            ::EndMenu();
        }
    }
}

// Takes the first child with the caption, ampersand included; null means there is none.
HWND Button(HWND dlg, const wchar_t* caption) {
    const std::vector<HWND> b = ChildrenOf(dlg, nullptr, caption);
    return b.empty() ? nullptr : b[0];
}
// The click is sent, not posted, so the button's handler has run when this returns. A missing
// button is recorded as a failure with its caption, and the calling code carries on.
void Click(HWND dlg, const wchar_t* caption) {
    if (HWND b = Button(dlg, caption))
        ::SendMessageW(b, BM_CLICK, 0, 0);
    else
        ADD_FAILURE() << "no button " << EncodeUtf8(caption);
}
// Selects item i of a list box as a click would: the selection, then its notification.
void SelectItem(HWND list, int i) {
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
    ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
}
// LB_GETTEXTLEN leaves out the terminator, so a length of up to 255 fits the buffer. A longer item
// gives an empty string; so does a bad index, because its error value of -1 passes the test but
// the text call then writes nothing useful.
std::wstring ItemText(HWND list, int i) {
    wchar_t buf[256] = {};
    if (::SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < 256)
        ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
    return buf;
}
// A window that exists but is still hidden counts as absent, so a dialog is found only once it
// shows.
HWND TopWindow(const wchar_t* caption) {
    HWND w = ::FindWindowW(nullptr, caption);
    return w && ::IsWindowVisible(w) ? w : nullptr;
}
// Returns 0 when no caption matches. An item that opens a popup has no command id, and
// GetMenuItemID gives UINT(-1) for it, so a comparison with 0 does not tell that case apart.
UINT ItemIdOf(HMENU menu, const wchar_t* caption) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
        if (std::wstring(text) == caption) return ::GetMenuItemID(menu, i);
    }
    return 0;
}
// Climbs three levels from the test data folder: with data in r/a/b/c the picture goes to r/build.
fs::path PngPath(const char* name) {
    return fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" / name;
}

// A test's editor folder (the settings file and its rule and macro files beside it), with the
// window classes registered; the folder and the question handler go at the end.
struct TEditorDir {
    // The process id is part of the name, so test processes running side by side do not share a
    // folder.
    fs::path dir;
    // The registrations are checked with EXPECT because the ASSERT macros return from the
    // function, which a constructor does not allow.
    explicit TEditorDir(const char* stem) {
        InstallWin32Seams();
        EXPECT_TRUE(RegisterSynMemoClasses());
        EXPECT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
        dir = fs::temp_directory_path() / (stem + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(dir);
    }
    // Tests declare this object before the main window, so it is destroyed after it and the window
    // still finds its folder while it goes. The error code overload keeps a failed removal from
    // throwing out of the destructor.
    ~TEditorDir() {
        TSyntEditMain::SetAskHandler(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST(TabbedEditorTextProcessor, RuleFileMenuRunShortCutAndPicture) {
    InstallWin32Seams();
    ASSERT_TRUE(RegisterSynMemoClasses());
    ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
    const fs::path dir = fs::temp_directory_path() / ("qv_textproc_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path mrt = dir / "Scrivlet.mrt";
    // The rule file has to be in place, beside the settings file and with the same stem, before
    // the main window is created, since it is read at start.
    SaveMultiReplaceFile(SampleGroups(), mrt.wstring());
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; }); // no save at close
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    // With the first copy gone, the load at the end of the test can succeed only on a file that
    // the closing editor wrote.
    fs::remove(mrt); // written again at exit

    // The submenu: one popup per category, the group without one left out.
    // A maximised document puts its own menu first: the menus are found by caption.
    HMENU edit = SubMenu(::GetMenu(main->Handle()), L"&Edit");
    ASSERT_TRUE(edit);
    HMENU tp = SubMenu(edit, L"Te&xt Processor");
    ASSERT_TRUE(tp);
    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(tp), 0);
    // The system sends WM_INITMENUPOPUP only when a menu really opens, so the test sends it by
    // hand before counting. Tidy has two entries and Quotes one, which accounts for three of the
    // four sample groups.
    ASSERT_EQ(::GetMenuItemCount(tp), 2);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(tp, 0)), 2);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(tp, 1)), 1);

    // A group from the menu runs on the current document, one undo step.
    HWND memo = main->Frame(0)->Master();
    // Has work for each of the three groups in the menu: a lower-case select, blanks at both line
    // ends and double quotes. Running the wrong group would therefore show in the result.
    const std::wstring text = L"select 1   \r\nfrom \"dual\"  ";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(memo, SCI_EMPTYUNDOBUFFER, 0, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, ::GetMenuItemID(::GetSubMenu(tp, 0), 0), 0);
    // Only the word changes; the blanks and the quotes that remain show that the other groups did
    // not run.
    EXPECT_EQ(MemoText(memo), L"SELECT 1   \r\nfrom \"dual\"  ");
    ::SendMessageW(memo, SCI_UNDO, 0, 0);
    // The undo buffer was emptied after the text was set, so setting it is not a step of its own
    // and one undo must lead from the group's result straight back to this text.
    EXPECT_EQ(MemoText(memo), text);

    // Its short cut (Ctrl+Shift+T) in the document runs the trimming group.
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // 0x80 is the bit that marks a key as down. SetKeyboardState changes the state this thread
    // sees, so the hook finds both modifiers held although nobody presses them.
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    // The key message is built by hand and given straight to the hook, so the test does not depend
    // on the message loop or the focus.
    const MSG key{memo, WM_KEYDOWN, 'T', 0, 0, {}};
    EXPECT_TRUE(EditorHookTextProcessorKey(key, memo));
    // Released at once, or later keys in this thread would still look as if Ctrl and Shift were
    // held. The second call then shows that a plain T is not claimed by the hook.
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
    EXPECT_FALSE(EditorHookTextProcessorKey(key, memo));
    // Both lines lose their blanks, so the pattern's $ matches at each line end and not just at
    // the end of the text, and the line break itself stays. The word is lower-case again because
    // of the undo above.
    EXPECT_EQ(MemoText(memo), L"select 1\r\nfrom \"dual\"");

    // The picture: the Edit menu open on the text processor's first category.
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 700, 420, SWP_SHOWWINDOW);
    ::SetForegroundWindow(main->Handle());
    PumpMessages(300);
    // A pointer resting over the menu could select an item itself and spoil the count of key
    // presses, so it is parked away from the popups.
    MovePointerTo({690, 1000});
    TMenuShot shot;
    shot.main = main->Handle();
    shot.png = (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" /
                "editors_text_processor_menu.png")
                   .wstring();
    gShot = &shot;
    RECT wr{};
    ::GetWindowRect(main->Handle(), &wr);
    // With no window the id passed in is ignored, and the one returned is needed to stop the
    // timer. TrackPopupMenu blocks until the menu ends, and its own loop delivers the ticks. The
    // KillTimer after it covers a menu that closed before MenuTick could stop the timer itself.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 300, MenuTick);
    ::TrackPopupMenu(edit, TPM_LEFTALIGN | TPM_TOPALIGN, wr.left + 40, wr.top + 60, 0, main->Handle(), nullptr);
    ::KillTimer(nullptr, timer);
    gShot = nullptr;
    EXPECT_TRUE(shot.saved);

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(memo));
    TMultiReplace back;
    LoadMultiReplaceFile(back, mrt.wstring());
    // All four groups return, the one the menu leaves out included.
    EXPECT_EQ(back.groups.size(), 4u) << "the rule file is written at exit";
    // The window object goes before the handler is cleared and the folder removed, so whatever it
    // still does at its end finds both in place.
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
    // The closing tag of the root is left out on purpose, so ParseMacros throws although the one
    // macro inside is complete. The stream is a temporary and is closed at the end of the
    // statement, before the editor starts.
    std::ofstream(mcs, std::ios::binary)
        << "<macros><macro name='Upper'><step msg='2170' wparam='0' text='X'/></macro>";
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    HMENU macros = SubMenu(::GetMenu(main->Handle()), L"&Macros");
    ASSERT_TRUE(macros);
    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(macros), 0);
    EXPECT_EQ(::GetSubMenu(macros, 0), nullptr) << "a damaged file gives no named macros: Play is plain";
    // The ids count from kMacroFirstId: 0 is Play, 1 Record, 2 Stop and 4 the macro editor.
    EXPECT_TRUE(::GetMenuState(macros, kMacroFirstId, MF_BYCOMMAND) & MF_GRAYED) << "nothing recorded yet";
    // GetMenuState answers a missing id with all bits set, which would look greyed, so this check
    // also shows that the item exists.
    EXPECT_FALSE(::GetMenuState(macros, kMacroFirstId + 1, MF_BYCOMMAND) & MF_GRAYED);

    HWND memo = main->Frame(0)->Master();
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 1, 0); // Record
    EXPECT_TRUE(EditorHookRecordingMacro());
    ::SendMessageW(memo, WM_CHAR, L'q', 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 2, 0); // Stop
    EXPECT_FALSE(EditorHookRecordingMacro());
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId, 0); // Play
    // One q was typed while recording and one is added by Play.
    EXPECT_EQ(MemoText(memo), L"qq");

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    std::ifstream in(mcs, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "<macros><macro name='Upper'><step msg='2170' wparam='0' text='X'/></macro>")
        << "a file that could not be read is not replaced by an empty one";
    // Windows does not delete a file that is held open like this, so the stream is closed before
    // the folder is removed.
    in.close();
    main.reset();
    TSyntEditMain::SetAskHandler(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The Search menu's dialog lists every group (those without a category too), refuses a group
// that needs a selection the document does not have, and runs the one chosen as one undo step.
TEST(TabbedEditorTextProcessor, SearchMenuDialogChoosesAGroupAndRunsIt) {
    const TEditorDir folder("qv_rungroup_");
    const fs::path& dir = folder.dir;
    TMultiReplace groups = SampleGroups();
    TReplaceGroup sel;
    sel.displayName = L"Selection to upper";
    sel.category = L"Tidy";
    sel.target = rtSelection;
    sel.rules.push_back({L"a", L"A", 0, 0, {}});
    // Appended behind the four sample groups, so it is row 4 of the dialog's list.
    groups.groups.push_back(sel);
    SaveMultiReplaceFile(groups, (dir / "Scrivlet.mrt").wstring());
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    HWND memo = main->Frame(0)->Master();
    const std::wstring text = L"select \"a\" from dual";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(memo, SCI_EMPTYUNDOBUFFER, 0, 0);
    const UINT run = ItemIdOf(SubMenu(::GetMenu(main->Handle()), L"&Search"), L"&Text Processor...");
    ASSERT_NE(run, 0u);

    std::vector<std::wstring> items;
    bool selRefused = false, quotesRuns = false;
    // The callbacks find the dialog, work in it before the picture, end it, and open it. The
    // command is sent, so that last callback returns only when its handler is done with the
    // dialog.
    const int shot = ModalShot(
        PngPath("editors_run_group_dialog.png").wstring(), [] { return TopWindow(L"Run Text Processor"); },
        [&](HWND dlg) {
            const std::vector<HWND> lists = ChildrenOf(dlg, L"listbox");
            // An ASSERT inside a lambda leaves only the lambda; the test goes on, and the checks
            // after ModalShot then fail on the values left unset.
            ASSERT_EQ(lists.size(), 1u);
            for (int i = 0; i < int(::SendMessageW(lists[0], LB_GETCOUNT, 0, 0)); ++i)
                items.push_back(ItemText(lists[0], i));
            SelectItem(lists[0], 4);
            selRefused = !::IsWindowEnabled(Button(dlg, L"R&un"));
            // The order matters: Run uses the row selected last, so the quotes group is picked
            // after the refused one.
            SelectItem(lists[0], 2);
            quotesRuns = ::IsWindowEnabled(Button(dlg, L"R&un"));
        },
        [](HWND dlg) { Click(dlg, L"R&un"); }, [&] { ::SendMessageW(main->Handle(), WM_COMMAND, run, 0); });
    EXPECT_EQ(shot, 0);
    // A row is the group's name, three blanks and the category in brackets; a group without a
    // category shows its name alone.
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Upper-case SELECT   [Tidy]", L"Trim trailing blanks   [Tidy]",
                                                L"Double to single quotes   [Quotes]", L"Not in the menu",
                                                L"Selection to upper   [Tidy]"}));
    EXPECT_TRUE(selRefused) << "no selection in the document";
    EXPECT_TRUE(quotesRuns);
    EXPECT_EQ(MemoText(memo), L"select 'a' from dual");
    ::SendMessageW(memo, SCI_UNDO, 0, 0);
    EXPECT_EQ(MemoText(memo), text) << "one undo step";

    // Cancel runs nothing (the picture: a group that needs a selection says so).
    ModalShot(
        PngPath("editors_run_group_refused.png").wstring(), [] { return TopWindow(L"Run Text Processor"); },
        [](HWND dlg) { SelectItem(ChildrenOf(dlg, L"listbox")[0], 4); }, [](HWND dlg) { Click(dlg, L"Cancel"); },
        [&] { ::SendMessageW(main->Handle(), WM_COMMAND, run, 0); });
    EXPECT_EQ(MemoText(memo), text);

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
}

// While a macro records the status bar says "Recording" (and not once it stops, or when its
// document closes); New/Edit opens the macro editor, whose named macros Play then lists.
TEST(TabbedEditorMacros, RecordingLabelAndTheMacroEditorNamesWhatPlayOffers) {
    const TEditorDir folder("qv_macroedit_");
    const fs::path& dir = folder.dir;
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 900, 400, SWP_SHOWWINDOW);
    PumpMessages(200);
    HWND memo = main->Frame(0)->Master();
    const std::vector<HWND> status = ChildrenOf(main->Handle(), L"statusbar");
    ASSERT_EQ(status.size(), 1u);
    // Reads part 8, counted from zero. SB_GETTEXTW is not told the size of the buffer, so the
    // part's text has to stay below 64 characters.
    auto label = [&] {
        wchar_t buf[64] = {};
        ::SendMessageW(status[0], SB_GETTEXTW, 8, reinterpret_cast<LPARAM>(buf));
        return std::wstring(buf);
    };
    EXPECT_EQ(label(), L"");
    // The Macros tool bar (hidden until the user shows it) follows the recording.
    HWND macroBar = nullptr;
    for (int i = 0; i < main->Bars()->BarCount(); ++i)
        if (std::wstring(main->Bars()->Def(i).name) == L"ToolBarMacros") {
            EXPECT_FALSE(main->Bars()->Visible(i));
            main->Bars()->SetVisible(i, true); // as the band's popup does: shown, then laid out
            ::SendMessageW(main->Handle(), WM_SIZE, 0, 0);
            macroBar = main->Bars()->Bar(i);
        }
    ASSERT_TRUE(macroBar);
    auto enabled = [&](UINT id) { return ::SendMessageW(macroBar, TB_ISBUTTONENABLED, id, 0) != 0; };
    main->UpdateBarStates();
    EXPECT_TRUE(enabled(kMacroRecordId));
    EXPECT_FALSE(enabled(kMacroStopId));
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroRecordId, 0);
    EXPECT_EQ(label(), L"Recording");
    // Nothing calls UpdateBarStates after the command here, so the buttons must have followed the
    // start of the recording without it.
    EXPECT_FALSE(enabled(kMacroRecordId));
    EXPECT_TRUE(enabled(kMacroStopId));
    EXPECT_TRUE(enabled(kMacroCancelId));
    ::SendMessageW(memo, WM_CHAR, L'-', 0);
    ::SendMessageW(memo, WM_CHAR, L'-', 0);
    ::SendMessageW(memo, WM_KEYDOWN, VK_HOME, 0);
    PumpMessages(200);
    RECT sr{};
    ::GetWindowRect(status[0], &sr);
    EXPECT_TRUE(SaveScreenPng(PngPath("editors_status_recording.png").wstring(), sr));
    EXPECT_TRUE(SaveWindowPng(PngPath("editors_recording_window.png").wstring(), main->Handle()));
    RECT part{};
    ::SendMessageW(status[0], SB_GETRECT, 8, reinterpret_cast<LPARAM>(&part));
    EXPECT_GT(part.right - part.left, 60) << "the label has room for its word";
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 2, 0); // Stop
    EXPECT_EQ(label(), L"");

    // A recording in a document that closes ends with it.
    ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 1, 0);
    EXPECT_EQ(label(), L"Recording");
    // The second document is made while the first records, so the window still has a document when
    // Frame(0) closes.
    main->CreateFrame(L"");
    PumpQueued();
    ASSERT_EQ(main->FrameCount(), 2);
    // Taken before the close, because Frame(0) means the other document afterwards.
    HWND recorded = main->Frame(0)->Master();
    ::SendMessageW(main->Frame(0)->Window(), WM_CLOSE, 0, 0);
    PumpQueued();
    EXPECT_FALSE(::IsWindow(recorded));
    EXPECT_FALSE(EditorHookRecordingMacro());
    EXPECT_EQ(label(), L"");
    // The old handle belongs to the closed document; the one left has moved up to index 0.
    memo = main->Frame(0)->Master();

    // The editor: an empty name is refused, "Comment" keeps the recording; its steps are listed.
    HMENU macros = SubMenu(::GetMenu(main->Handle()), L"&Macros");
    ASSERT_TRUE(macros);
    std::vector<std::wstring> steps;
    // Starts at -1 so that a callback that never ran is not mistaken for an empty list.
    int afterEmpty = -1;
    const int shot = ModalShot(
        PngPath("editors_macro_editor.png").wstring(), [] { return TopWindow(L"Macros"); },
        [&](HWND dlg) {
            const std::vector<HWND> lists = ChildrenOf(dlg, L"listbox"), edits = ChildrenOf(dlg, L"edit");
            // The first list holds the macro names, the second the steps of the macro selected in
            // it.
            ASSERT_EQ(lists.size(), 2u);
            ASSERT_EQ(edits.size(), 1u);
            ::SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"  "));
            Click(dlg, L"Add &Last");
            afterEmpty = int(::SendMessageW(lists[0], LB_GETCOUNT, 0, 0));
            ::SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Comment"));
            Click(dlg, L"Add &Last");
            ::SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Second"));
            Click(dlg, L"Add &Last");
            SelectItem(lists[0], 0);
            for (int i = 0; i < int(::SendMessageW(lists[1], LB_GETCOUNT, 0, 0)); ++i)
                steps.push_back(ItemText(lists[1], i));
        },
        [](HWND dlg) { Click(dlg, L"OK"); }, [&] { ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 4, 0); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(afterEmpty, 0) << "a blank name is refused";
    // These are the steps of the recording that was stopped, so the one cut off by the closing
    // document did not take its place as the last macro.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"Type \"-\"", L"Type \"-\"", L"Home"}));

    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(macros), 0);
    HMENU play = ::GetSubMenu(macros, 0);
    ASSERT_TRUE(play) << "named macros make Play a submenu";
    // Two entries stand before the names: "Comment" is at position 2, which leaves position 3 for
    // "Second".
    ASSERT_EQ(::GetMenuItemCount(play), 4);
    wchar_t name[32] = {};
    ::GetMenuStringW(play, 2, name, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(name), L"Comment");
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"select 1"));
    ::SendMessageW(main->Handle(), WM_COMMAND, ::GetMenuItemID(play, 2), 0);
    EXPECT_EQ(MemoText(memo), L"--select 1");

    // Cancel keeps the macros as they were: Delete in the editor, then Cancel.
    ModalShot(
        PngPath("editors_macro_editor_cancel.png").wstring(), [] { return TopWindow(L"Macros"); },
        [](HWND dlg) {
            SelectItem(ChildrenOf(dlg, L"listbox")[0], 0);
            Click(dlg, L"&Delete");
        },
        [](HWND dlg) { Click(dlg, L"Cancel"); },
        [&] { ::SendMessageW(main->Handle(), WM_COMMAND, kMacroFirstId + 4, 0); });
    ::SendMessageW(main->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(macros), 0);
    // A count of 3 would mean that Delete had reached the editor's own macros and not just the
    // dialog's.
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(macros, 0)), 4);

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    main.reset();
    std::ifstream in(dir / "Scrivlet.mcs", std::ios::binary);
    const std::string file(std::istreambuf_iterator<char>(in), {});
    // Double quotes, as MacrosText writes its attributes.
    EXPECT_NE(file.find("name=\"Comment\""), std::string::npos) << "the named macros are kept at exit";
    EXPECT_NE(file.find("name=\"Second\""), std::string::npos);
}

// The Search tool bar's Sync Edit: a selection becomes a range whose repeated words the user
// edits together, in the master and the split view alike; pressed again in the range, it ends
// it. A selection without a repeated word is told so and changes nothing.
TEST(TabbedEditorSyncEdit, ToolBarButtonMakesARangeWhoseWordsAreEditedTogether) {
    const TEditorDir folder("qv_syncedit_");
    const fs::path& dir = folder.dir;
    // The handler keeps a reference to this, so it is declared before the main window and outlives
    // it.
    std::vector<std::wstring> told;
    TSyntEditMain::SetAskHandler([&](const std::wstring& text, UINT) {
        told.push_back(text);
        return IDNO;
    });
    auto main = std::make_unique<TSyntEditMain>((dir / "Scrivlet.ini").wstring());
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    UINT sync = 0;
    // The button's id is looked up by its bar's name and the start of its hint. A hint may be
    // null, which must not reach the wstring constructor, so that is tested first.
    for (int b = 0; b < main->Bars()->BarCount(); ++b)
        for (const TBarButton& btn : main->Bars()->Def(b).buttons)
            if (btn.hint && std::wstring(btn.hint).starts_with(L"Sync Edit") &&
                std::wstring(main->Bars()->Def(b).name) == L"ToolBarSearch")
                sync = btn.id;
    ASSERT_NE(sync, 0u) << "the Search tool bar has Sync Edit";
    TEditorFrame* f = main->Frame(0);
    HWND memo = f->Master();
    // The word "o" occurs four times and "total" twice, while "orders" only begins with an o and
    // must stay as it is.
    const std::wstring text = L"select o.id, o.total\r\nfrom orders o\r\nwhere o.total > 10\r\n";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(memo, EM_SETSEL, 0, 6);
    ::SendMessageW(main->Handle(), WM_COMMAND, sync, 0);
    EXPECT_EQ(told.size(), 1u) << "\"select\" alone repeats nothing";
    EXPECT_FALSE(MemoInSyncEditRange(memo));

    ::SendMessageW(memo, EM_SETSEL, 0, LPARAM(text.size()));
    ::SendMessageW(main->Handle(), WM_COMMAND, sync, 0);
    ASSERT_TRUE(MemoInSyncEditRange(memo));
    EXPECT_TRUE(main->CommandState(sync).checked);
    ::SendMessageW(memo, EM_SETSEL, 8, 8); // after "o" of "o.id"
    ::SendMessageW(memo, WM_CHAR, L'r', 0);
    ::SendMessageW(memo, WM_CHAR, L'd', 0);
    // "select " is 7 characters, so position 8 is just behind the first o. Both typed letters
    // appear at all four places.
    EXPECT_EQ(MemoText(memo), L"select ord.id, ord.total\r\nfrom orders ord\r\nwhere ord.total > 10\r\n");

    // The split view shares the range: typing there edits the group too.
    ::SendMessageW(main->Handle(), WM_COMMAND, ItemIdOf(SubMenu(::GetMenu(main->Handle()), L"&View"), L"&Split View"),
                   0);
    PumpQueued();
    ASSERT_TRUE(f->Slave());
    ::SendMessageW(f->Slave(), EM_SETSEL, 24, 24); // after "total" of "ord.total"
    ::SendMessageW(f->Slave(), WM_CHAR, L's', 0);
    // Position 24 is 7 for "select ", 6 for "ord.id", 2 for the comma and blank, and 9 for
    // "ord.total". The s typed there in the split view also reaches the total in the last line.
    EXPECT_EQ(MemoText(memo), L"select ord.id, ord.totals\r\nfrom orders ord\r\nwhere ord.totals > 10\r\n");
    ::SendMessageW(main->Handle(), WM_COMMAND, ItemIdOf(SubMenu(::GetMenu(main->Handle()), L"&View"), L"&Split View"),
                   0);
    PumpQueued();

    // Asked at position 30, the indicator must run from 0 to the end of the text. Letters typed
    // without it would split the run and give nearer bounds.
    EXPECT_EQ(::SendMessageW(memo, SCI_INDICATORSTART, kSyncRangeIndicator, 30), 0) << "the range is whole";
    EXPECT_EQ(::SendMessageW(memo, SCI_INDICATOREND, kSyncRangeIndicator, 30),
              ::SendMessageW(memo, SCI_GETLENGTH, 0, 0));
    // The picture: the range, its boxed words and the gutter's mark at its last line.
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 700, 360, SWP_SHOWWINDOW);
    ::SendMessageW(memo, EM_SETSEL, 10, 10);
    PumpMessages(300);
    EXPECT_TRUE(SaveWindowPng(PngPath("editors_sync_edit.png").wstring(), main->Handle()));

    ::SendMessageW(main->Handle(), WM_COMMAND, sync, 0); // in the range, no selection: ends it
    EXPECT_FALSE(MemoInSyncEditRange(memo));
    ::SendMessageW(memo, WM_CHAR, L'x', 0);
    // Position 10 is behind the first ord; with the range ended the x goes in there alone.
    EXPECT_EQ(MemoText(memo), L"select ordx.id, ord.totals\r\nfrom orders ord\r\nwhere ord.totals > 10\r\n");

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
}
