// The tabbed editor's incremental search: Ctrl+E's command starts it in the current document,
// typed characters select the next match from the start, Backspace and F3 step, Esc ends it;
// the "Search for:" panel shows the text just above the status bar while it runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <filesystem>

#include "Scintilla.h"
#include "editors/win/EditFrm.h"
#include "editors/win/ScrivletMain.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

// Passing both pointers makes EM_GETSEL write full 32-bit positions; its packed return value holds
// 16 bits for each end. An empty selection comes back as two equal numbers.
std::pair<DWORD, DWORD> Sel(HWND memo) {
    DWORD s = 0, e = 0;
    ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
}

// WM_CHAR is sent, not posted, so the memo has handled the characters when Type returns and a
// check may follow at once without pumping messages.
void Type(HWND memo, const wchar_t* text) {
    for (; *text; ++text) ::SendMessageW(memo, WM_CHAR, *text, 0);
}

// Walks the direct children of one class, passing each hit back as the place to go on from, and
// skips hidden ones. The result is nullptr when none is visible.
HWND VisibleChild(HWND parent, const wchar_t* cls) {
    for (HWND w = ::FindWindowExW(parent, nullptr, cls, nullptr); w; w = ::FindWindowExW(parent, w, cls, nullptr))
        if (::IsWindowVisible(w)) return w;
    return nullptr;
}

} // namespace

TEST(TabbedEditorIncrementalSearch, TypingSelectsMatchesAndThePanelShowsTheText) {
    InstallWin32Seams();
    ASSERT_TRUE(RegisterSynMemoClasses());
    ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
    TSyntEditMain::SetAskHandler([](const std::wstring&, UINT) { return IDNO; });
    auto main = std::make_unique<TSyntEditMain>(L"");
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 640, 360, SWP_SHOWWINDOW);
    PumpQueued();
    HWND memo = main->Frame(0)->Master();
    // Line one has 27 characters and a line break of two, so line two starts at 29. That puts
    // "name" at 7 to 11 and "Names" at 36 to 41, the positions the checks below use.
    const std::wstring text = L"select name from customers;\r\nselect Names, total from orders;\r\n";
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(memo, EM_SETSEL, 0, 0);
    ::SetFocus(memo);
    // The last search is shared by the whole process; without this reset an earlier test's text or
    // case setting could steer the matches here.
    LastMemoSearch() = {};
    RECT before{};
    ::GetWindowRect(main->MdiClient(), &before);

    ::SendMessageW(main->Handle(), WM_COMMAND, 40050, 0); // Ctrl+E
    EXPECT_EQ(::SendMessageW(memo, WM_QV_INCSEARCH, 0, 0), 1);
    Type(memo, L"nam");
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(7), DWORD(10)));
    Type(memo, L"es"); // "names": the first "name" does not go on, the match moves on
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(36), DWORD(41))) << "case is ignored";
    EXPECT_EQ(LastMemoSearch().text, L"names");
    EXPECT_EQ(text, [&] {
        wchar_t buf[128] = {};
        ::GetWindowTextW(memo, buf, 128);
        return std::wstring(buf);
    }()) << "nothing typed into the text";
    ::SendMessageW(memo, WM_KEYDOWN, VK_BACK, 0);
    // "name" is looked for from the start again and not from the current match, so the selection
    // goes back from line two to 7..11.
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(7), DWORD(11)));
    ::SendMessageW(main->Handle(), WM_COMMAND, 40050, 0); // again: the next match
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(36), DWORD(40)));

    // The panel sits between the documents and the status bar.
    HWND panel = VisibleChild(main->Handle(), L"TqvSearchPanel");
    ASSERT_TRUE(panel);
    RECT pr{}, cr{}, sr{};
    ::GetWindowRect(panel, &pr);
    ::GetWindowRect(main->MdiClient(), &cr);
    ::GetWindowRect(::FindWindowExW(main->Handle(), nullptr, STATUSCLASSNAMEW, nullptr), &sr);
    // These are screen coordinates, so equal edges mean that the panel touches both neighbours
    // with no gap or overlap.
    EXPECT_EQ(cr.bottom, pr.top);
    EXPECT_EQ(pr.bottom, sr.top);
    EXPECT_LT(cr.bottom, before.bottom);
    PumpMessages(200);
    // Moves the pointer below the 360 pixel high window, so that no hover effect gets into the
    // picture.
    MovePointerTo({630, 1000});
    const fs::path png = fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" /
                         "editors_incremental_search.png";
    EXPECT_TRUE(SaveWindowPng(png.wstring(), main->Handle()));
    EXPECT_EQ(ScreenPixel(panel, 3, 3), RGB(211, 218, 237));

    ::SendMessageW(memo, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(::SendMessageW(memo, WM_QV_INCSEARCH, 0, 0), 0);
    EXPECT_FALSE(::IsWindowVisible(panel));
    ::GetWindowRect(main->MdiClient(), &cr);
    EXPECT_EQ(cr.bottom, before.bottom);
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(36), DWORD(40))) << "ends where it stands";
    Type(memo, L"x"); // typing edits again
    // The "x" replaces the four selected characters 36 to 40, which leaves an empty selection
    // behind it at 37.
    EXPECT_EQ(Sel(memo), std::make_pair(DWORD(37), DWORD(37)));

    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    main.reset();
    TSyntEditMain::SetAskHandler(nullptr);
}
