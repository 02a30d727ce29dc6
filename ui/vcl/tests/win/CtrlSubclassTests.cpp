// Control subclasses under Wine: the list view's column-click sort cycle, and the editing keys
// of a combo box's edit box.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Global.h"
#include "ui/vcl/win/CtrlSubclass.h"
#include "ui/vcl/win/Vcl.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

void ClickColumn(HWND lv, int column) {
    HWND header = reinterpret_cast<HWND>(::SendMessageW(lv, LVM_GETHEADER, 0, 0));
    RECT r{};
    ::SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&r));
    const LPARAM pt = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(header, WM_LBUTTONUP, 0, pt);
    PumpQueued();
}

// The captions in the window's own order.
std::wstring ViewOrder(HWND lv) {
    std::wstring s;
    const int n = static_cast<int>(::SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        wchar_t buf[32]{};
        LVITEMW it{};
        it.pszText = buf;
        it.cchTextMax = 32;
        ::SendMessageW(lv, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&it));
        s += buf;
        s += L' ';
    }
    return s;
}

// The keyboard state the subclass reads: exactly these modifiers down.
void Modifiers(bool ctrl, bool shift) {
    BYTE state[256]{};
    ::GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_MENU] = 0;
    ::SetKeyboardState(state);
}

void PutClipboard(HWND owner, const std::wstring& s) {
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(mem), s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(mem);
    ::SetClipboardData(CF_UNICODETEXT, mem);
    ::CloseClipboard();
}

std::wstring WindowText(HWND wnd) {
    wchar_t buf[128]{};
    ::GetWindowTextW(wnd, buf, 128);
    return buf;
}

} // namespace

// Three clicks on a column: ascending, descending, then the order the list was filled in; the
// integer column compares values at the ends of the 32-bit range; a column beyond an item's
// sub-items sorts it as empty.
TEST(ListViewSubClass, ClickCycleReturnsToTheFilledOrder) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 420, 300);
    auto* lv = new TListView(&form);
    lv->SetParent(&form);
    lv->SetBounds(10, 10, 380, 220);
    lv->AddColumn(L"Name", 100);
    lv->AddColumn(L"Rows", 100)->FTag = 1;
    lv->AddColumn(L"Note", 100);
    struct Row {
        const wchar_t *name, *rows, *note;
    } rows[] = {{L"b", L"2147483647", L"x"}, {L"a", L"-2147483648", nullptr}, {L"c", L"5", L"a"}, {L"d", L"-1", L"m"}};
    for (const Row& r : rows) {
        TListItem* it = lv->AddItem(r.name);
        it->SubItems->Add(r.rows);
        if (r.note) it->SubItems->Add(r.note);
    }
    form.Show();
    PumpQueued();
    HWND wnd = lv->Handle();
    new TListViewSubClass(lv); // frees itself with the window
    EXPECT_EQ(ViewOrder(wnd), L"b a c d ");

    ClickColumn(wnd, 1);
    EXPECT_EQ(lv->Tag(), 2);
    EXPECT_EQ(ViewOrder(wnd), L"a d c b ");
    ClickColumn(wnd, 1);
    EXPECT_EQ(lv->Tag(), -2);
    EXPECT_EQ(ViewOrder(wnd), L"b c d a ");
    ClickColumn(wnd, 1);
    EXPECT_EQ(lv->Tag(), 0);
    EXPECT_EQ(ViewOrder(wnd), L"b a c d ");
    EXPECT_EQ(lv->Items(0)->Caption, L"b"); // the items follow the view

    ClickColumn(wnd, 2);
    EXPECT_EQ(lv->Tag(), 3);
    EXPECT_EQ(ViewOrder(wnd), L"a c d b "); // "a" has no note: an empty text
    ClickColumn(wnd, 0);
    EXPECT_EQ(ViewOrder(wnd), L"a b c d ");
}

// In the edit box of the combo box, Ctrl+V, Shift+Insert and Backspace work even though an outer
// filter eats the messages the edit box would get from them; Ctrl+A selects all; plain Insert
// and Ctrl+Shift+V do nothing of ours.
TEST(ComboBoxSubClass, EditKeysReachTheEditBox) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    auto* cmb = new TMyComboBoxStyleEmb(&form);
    cmb->SetParent(&form);
    cmb->SetBounds(10, 10, 200, 24);
    form.Show();
    PumpQueued();
    HWND edit = cmb->EditHandle();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(cmb->subCls, nullptr);
    // The host's filter, outside ours: it swallows paste and typed characters.
    TSubProc host(edit, [](TSubclass* sub, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_PASTE || msg == WM_CHAR) return 0;
        return sub->TSubclass::WndProc(msg, w, l);
    });
    ::SetWindowTextW(edit, L"abc");
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    PutClipboard(edit, L"XY");

    Modifiers(false, false);
    ::SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(WindowText(edit), L"ab");
    ::SendMessageW(edit, WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_EQ(WindowText(edit), L"ab");

    Modifiers(true, false);
    ::SendMessageW(edit, WM_KEYDOWN, 'V', 0);
    EXPECT_EQ(WindowText(edit), L"abXY");
    ::SendMessageW(edit, WM_KEYDOWN, 'A', 0);
    DWORD s = 9, e = 9;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 4u);
    ::SendMessageW(edit, WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(WindowText(edit), L"");

    Modifiers(true, true);
    ::SendMessageW(edit, WM_KEYDOWN, 'V', 0);
    EXPECT_EQ(WindowText(edit), L"");
    Modifiers(false, true);
    ::SendMessageW(edit, WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_EQ(WindowText(edit), L"abXY"); // the cut text came back
    Modifiers(false, false);

    // A new window gets a new subclass on its new edit box.
    host.SetSubclassed(false);
    cmb->RecreateWnd();
    PumpQueued();
    EXPECT_NE(cmb->subCls, nullptr);
    EXPECT_EQ(cmb->subCls->wnd, cmb->EditHandle());
}

// A paint filter stops the control's painting until it is freed; a filter after the control's
// handling sees the control's result; an auto-freeing subclass goes with its window.
TEST(MyWndProc, FiltersAroundTheControl) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 200, 60);
    form.Show();
    PumpQueued();
    HWND wnd = panel->Handle();
    int paints = 0;
    TSubProc counter(wnd, [&](TSubclass* sub, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        if (msg == WM_PAINT) ++paints;
        return sub->TSubclass::WndProc(msg, w, l);
    });
    // The filter comes later, so it sees the messages before the counter does.
    TMyWndProc* quiet = SuppressPaint(panel);
    ::InvalidateRect(wnd, nullptr, TRUE);
    ::UpdateWindow(wnd);
    EXPECT_EQ(paints, 0);
    RECT upd{};
    EXPECT_FALSE(::GetUpdateRect(wnd, &upd, FALSE)); // validated: no paint storm
    delete quiet;
    ::InvalidateRect(wnd, nullptr, TRUE);
    ::UpdateWindow(wnd);
    EXPECT_EQ(paints, 1);

    LRESULT seen = -1;
    new TMyWndProc(panel, {}, [&](TWinControl* c, TMessage& m) {
        if (m.Msg == WM_GETDLGCODE) seen = m.Result;
        EXPECT_EQ(c, panel);
    });
    const LRESULT code = ::SendMessageW(wnd, WM_GETDLGCODE, 0, 0);
    EXPECT_EQ(seen, code);

    auto* pan = new TPanSubClass(wnd);
    pan->autoFree = true;
    EXPECT_EQ(GetSubclass(wnd, PanPropName), pan);
    counter.SetSubclassed(false);
    delete panel; // its window goes, and with it the filter and the auto-freeing subclass
    EXPECT_FALSE(::IsWindow(wnd));
}

// A link label swaps its colours on each enter and leave; the target becomes its hint.
TEST(MakeLinkLabel, HoverSwapsColoursBackAndForth) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(10, 10, 150, 16);
    label->SetCaption(L"Project site");
    const TColor normal = label->Font()->FColor, hover = 0x0000FF;
    MakeLinkLabel(label, L"https://example.invalid/", hover);
    EXPECT_EQ(label->Hint(), L"https://example.invalid/");
    EXPECT_TRUE(static_cast<bool>(label->OnClick));
    label->Perform(CM_MOUSEENTER);
    EXPECT_EQ(label->Font()->FColor, hover);
    label->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(label->Font()->FColor, normal);
    label->Perform(CM_MOUSEENTER);
    EXPECT_EQ(label->Font()->FColor, hover);

    auto* plain = new TLabel(&form);
    MakeLinkLabel(plain, L"", hover);
    EXPECT_FALSE(static_cast<bool>(plain->OnClick));
    EXPECT_EQ(plain->Hint(), L"");
}

} // namespace qv
