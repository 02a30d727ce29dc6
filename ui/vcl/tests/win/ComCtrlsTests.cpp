// Common controls under Wine: the list view's texts, column clicks and sorting; page switching;
// values that go through the system controls and back.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "ui/vcl/win/Vcl.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

void ClickAt(HWND wnd, const RECT& r) {
    const LPARAM pt = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, pt);
    ::SendMessageW(wnd, WM_LBUTTONUP, 0, pt);
}

std::wstring ItemText(HWND lv, int item, int sub) {
    wchar_t buf[64]{};
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 64;
    ::SendMessageW(lv, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&it));
    return buf;
}

} // namespace

// The view asks the items for their texts (sub-items included, missing ones empty); a click on
// a header column reaches OnColumnClick, and a sort leaves the items in the view's new order.
TEST(ListView, TextsColumnClickAndSort) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* lv = new TListView(&form);
    lv->SetParent(&form);
    lv->SetBounds(10, 10, 360, 200);
    lv->AddColumn(L"Name", 100);
    lv->AddColumn(L"Rows", 80);
    for (const auto& [name, rows] : {std::pair{L"orders", L"10"}, {L"items", L"9"}, {L"notes", L""}}) {
        TListItem* it = lv->AddItem(name);
        if (*rows) it->SubItems->Add(rows);
    }
    form.Show();
    PumpQueued();
    HWND wnd = lv->Handle();
    EXPECT_EQ(ItemText(wnd, 0, 0), L"orders");
    EXPECT_EQ(ItemText(wnd, 1, 1), L"9");
    EXPECT_EQ(ItemText(wnd, 2, 1), L"");

    TListColumn* clicked = nullptr;
    lv->OnColumnClick = [&](TObject*, TListColumn* c) {
        clicked = c;
        lv->AlphaSort();
    };
    lv->OnCompare = [&](TObject*, TListItem* a, TListItem* b, int, int& result) {
        auto rows = [](TListItem* i) { return i->SubItems->Count() ? std::stoi(i->SubItems->Get(0)) : -1; };
        result = rows(a) < rows(b) ? -1 : rows(a) > rows(b) ? 1 : 0;
    };
    HWND header = reinterpret_cast<HWND>(::SendMessageW(wnd, LVM_GETHEADER, 0, 0));
    RECT r{};
    ::SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    ClickAt(header, r);
    PumpQueued();
    ASSERT_EQ(clicked, lv->Column(1));
    EXPECT_EQ(lv->Items(0)->Caption, L"notes");
    EXPECT_EQ(lv->Items(1)->Caption, L"items");
    EXPECT_EQ(lv->Items(2)->Caption, L"orders");
    EXPECT_EQ(ItemText(wnd, 0, 0), L"notes");
    EXPECT_EQ(lv->Items(2)->Index(), 2);
}

// An item's text colour comes from OnItemTextColor while it is not selected (the others keep
// the view's); its tip comes from OnInfoTip, asked through the view's own tip notification.
TEST(ListView, ItemTextColoursAndTips) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* lv = new TListView(&form);
    lv->SetParent(&form);
    lv->SetBounds(10, 10, 360, 200);
    lv->AddColumn(L"Action", 150);
    lv->AddColumn(L"Message", 180);
    for (const wchar_t* c : {L"WWWWWWWWWW", L"WWWWWWWWWW", L"WWWWWWWWWW"}) lv->AddItem(c)->SubItems->Add(L"MMMMMMMM");
    lv->OnItemTextColor = [&](TListItem* it, COLORREF& c) {
        if (it->Index() != 1) return false;
        c = RGB(255, 0, 0);
        return true;
    };
    lv->OnInfoTip = [&](TObject*, TListItem* it, std::wstring& tip) {
        if (it->Index() == 2) tip = L"the whole text of the third line";
    };
    form.Show();
    lv->SetItemIndex(-1);
    ::InvalidateRect(lv->Handle(), nullptr, TRUE);
    ::UpdateWindow(lv->Handle());
    PumpQueued();
    SaveWindowPng(L"listview_colours.png", form.Handle());
    // Red pixels in the second row only, in both columns.
    auto redIn = [&](int item, int sub) {
        RECT r{};
        r.top = sub;
        r.left = LVIR_LABEL;
        ::SendMessageW(lv->Handle(), LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&r));
        int red = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF p = ScreenPixel(lv->Handle(), x, y);
                // (the selection's colours, even mid-paint, are no red)
                red += GetRValue(p) > 200 && GetGValue(p) < 90 && GetBValue(p) < 90;
            }
        return red;
    };
    EXPECT_GT(redIn(1, 0), 10);
    EXPECT_GT(redIn(1, 1), 10);
    EXPECT_EQ(redIn(0, 0), 0);
    EXPECT_EQ(redIn(2, 1), 0);
    // Selected, the item is drawn in the selection's colours.
    lv->SetItemIndex(1);
    ::UpdateWindow(lv->Handle());
    ASSERT_EQ(lv->ItemIndex(), 1);
    PumpQueued();
    EXPECT_EQ(redIn(1, 0), 0);

    EXPECT_TRUE(::SendMessageW(lv->Handle(), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP);
    auto tipOf = [&](int item) {
        wchar_t buf[80] = L"";
        NMLVGETINFOTIPW tip{};
        tip.hdr.hwndFrom = lv->Handle();
        tip.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(lv->Handle()));
        tip.hdr.code = LVN_GETINFOTIPW;
        tip.pszText = buf;
        tip.cchTextMax = 80;
        tip.iItem = item;
        ::SendMessageW(form.Handle(), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
        return std::wstring(buf);
    };
    EXPECT_EQ(tipOf(2), L"the whole text of the third line");
    EXPECT_EQ(tipOf(0), L"");
    EXPECT_EQ(tipOf(7), L""); // past the items: nothing asked
}

// Only the active sheet shows, filling the page's display area; a click on a tab switches.
TEST(PageControl, SheetsSwitchByTabAndProgram) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* pc = new TPageControl(&form);
    pc->SetParent(&form);
    pc->SetAlign(alClient);
    auto* first = new TTabSheet(&form);
    first->SetPageControl(pc);
    first->SetCaption(L"General");
    auto* second = new TTabSheet(&form);
    second->SetPageControl(pc);
    second->SetCaption(L"Advanced");
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };
    form.Show();
    PumpQueued();
    EXPECT_TRUE(::IsWindowVisible(first->Handle()));
    EXPECT_FALSE(::IsWindowVisible(second->Handle()));
    const RECT d = pc->DisplayRect();
    EXPECT_EQ(first->BoundsRect(), (TLayoutRect{d.left, d.top, d.right, d.bottom}));
    EXPECT_GT(d.top, 10);

    RECT tab{};
    ::SendMessageW(pc->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    ClickAt(pc->Handle(), tab);
    PumpQueued();
    EXPECT_EQ(pc->ActivePage(), second);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(::IsWindowVisible(second->Handle()));
    EXPECT_FALSE(::IsWindowVisible(first->Handle()));
    pc->SetActivePageIndex(0);
    EXPECT_TRUE(::IsWindowVisible(first->Handle()));
    EXPECT_EQ(::SendMessageW(pc->Handle(), TCM_GETCURSEL, 0, 0), 0);
}

// Values set before the window exists reach it, and the window's values come back: the
// controls are the real system ones under the layer's class names.
TEST(CommonControls, ValuesGoThroughTheSystemControls) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* bar = new TProgressBar(&form);
    bar->SetParent(&form);
    bar->SetRange(0, 200);
    bar->SetPosition(150);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 40, 60, 21);
    auto* ud = new TUpDown(&form);
    ud->FMax = 10;
    ud->FAssociate = edit;
    ud->SetParent(&form);
    ud->SetPosition(7);
    auto* date = new TDateTimePicker(&form);
    date->SetParent(&form);
    date->SetBounds(10, 80, 150, 21);
    date->SetDateTime(46372.0); // 2026-12-16
    auto* rich = new TRichEdit(&form);
    rich->SetParent(&form);
    rich->SetBounds(10, 110, 200, 60);
    rich->Lines()->SetText(L"select 1\r\nfrom dual");
    form.Show();
    PumpQueued();

    wchar_t cls[64];
    ::GetClassNameW(bar->Handle(), cls, 64);
    EXPECT_STREQ(cls, L"TProgressBar");
    EXPECT_EQ(::SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 150);
    EXPECT_EQ(::SendMessageW(bar->Handle(), PBM_GETRANGE, FALSE, 0), 200);
    EXPECT_EQ(edit->GetText(), L"7");
    ::SendMessageW(ud->Handle(), UDM_SETPOS32, 0, 3);
    EXPECT_EQ(ud->Position(), 3);
    SYSTEMTIME st{};
    ::SendMessageW(date->Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wMonth, 12);
    EXPECT_EQ(st.wDay, 16);
    EXPECT_NEAR(date->DateTime(), 46372.0, 1.0 / 86400);
    EXPECT_EQ(rich->Lines()->Count(), 2);
    EXPECT_EQ(rich->Lines()->Get(1), L"from dual");
}

} // namespace qv
