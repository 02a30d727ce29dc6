// The controls extension forms add to the standard ones, read from form text and shown under
// Wine: the check list box, the radio group, the bevel, the scroll box, the track bar, and the
// tool bar painted from an image list whose pictures the form text holds. Each is sampled where
// it paints and driven as a user drives it, its events told.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "tools/pngshot/PngShot.h"
#include "ui/dfm/FormText.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

// A 24-bit BMP file of `count` w x h pictures side by side, picture i filled with colours[i],
// its bottom-left pixel magenta (the transparent colour).
std::wstring BmpHex(int w, int h, const std::vector<COLORREF>& colours) {
    // BMP rows are padded to a multiple of four bytes. Two pictures 16 wide give width 32 and 96
    // bytes a row, already a multiple; a width of 1 would need 3 bytes and get 4.
    const int count = int(colours.size()), width = w * count, stride = ((width * 3 + 3) / 4) * 4;
    // 54 bytes of headers, then the rows: 54 + 96 * 16 = 1590 for the form's strip. The vector
    // starts zeroed, so header fields not set below, compression among them, read as 0
    // (uncompressed), and so does any row padding.
    std::vector<uint8_t> b(54 + std::size_t(stride * h));
    // Writes the value low byte first, as BMP headers want it, whatever the machine's own order:
    // 1590 (0x636) is stored as 36 06 00 00.
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    // The pixels begin after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height means the rows are stored from the bottom up, so y == 0 in the loop below
    // is the lowest row.
    put32(22, uint32_t(h));
    // Planes and bits per pixel are 16-bit fields; both values fit the low byte and the high one
    // stays 0.
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y) // bottom row first
        for (int x = 0; x < width; ++x) {
            // Only the corner of the whole strip turns magenta, so it belongs to picture 0; the
            // later pictures are solid. x / w picks the picture: with w = 16, x = 15 is still
            // picture 0 and x = 16 is picture 1.
            COLORREF c = x == 0 && y == 0 ? RGB(255, 0, 255) : colours[std::size_t(x / w)];
            uint8_t* p = &b[54 + std::size_t(y * stride + x * 3)];
            // A 24-bit pixel is stored blue, green, red.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    std::wstring hex;
    const wchar_t* digits = L"0123456789ABCDEF";
    // Two digits a byte, high half first and with nothing between them: 'B' (0x42) becomes 42.
    for (uint8_t v : b) {
        hex += digits[v >> 4];
        hex += digits[v & 15];
    }
    return hex;
}

// The tests lean on these numbers: the red and blue pictures, ItemIndex 1, Position 5 of Max 20,
// and pnFar at Top 260 in a scroll box only 100 high, which is what makes the box scroll.
std::wstring FormText() {
    return L"object fm: TForm\n  Left = 0\n  Top = 0\n  Caption = 'Palette'\n  ClientWidth = 520\n"
           L"  ClientHeight = 300\n"
           L"  object il: TImageList\n    Bitmap = {" +
           BmpHex(16, 16, {RGB(220, 0, 0), RGB(0, 0, 220)}) +
           L"}\n  end\n"
           L"  object tb: TToolBar\n    Images = il\n"
           L"    object btOpen: TToolButton\n      ImageIndex = 0\n    end\n"
           L"    object btSep: TToolButton\n      Style = tbsSeparator\n    end\n"
           L"    object btBold: TToolButton\n      ImageIndex = 1\n      Style = tbsCheck\n    end\n  end\n"
           L"  object clb: TCheckListBox\n    Left = 8\n    Top = 40\n    Width = 150\n    Height = 80\n"
           L"    Items.Strings = (\n      'Tables'\n      'Views'\n      'Routines')\n  end\n"
           L"  object rg: TRadioGroup\n    Left = 170\n    Top = 36\n    Width = 160\n    Height = 90\n"
           L"    Caption = 'Case'\n    Items.Strings = (\n      'Upper'\n      'Lower'\n      'As is')\n"
           L"    ItemIndex = 1\n  end\n"
           L"  object bv: TBevel\n    Left = 8\n    Top = 130\n    Width = 320\n    Height = 4\n"
           L"    Shape = bsTopLine\n  end\n"
           L"  object bx: TBevel\n    Left = 340\n    Top = 36\n    Width = 170\n    Height = 90\n  end\n"
           L"  object sb: TScrollBox\n    Left = 8\n    Top = 140\n    Width = 200\n    Height = 100\n"
           L"    object pnFar: TPanel\n      Left = 10\n      Top = 260\n      Width = 150\n      Height = 30\n"
           L"      Caption = 'far below'\n    end\n  end\n"
           L"  object tr: TTrackBar\n    Left = 220\n    Top = 150\n    Width = 200\n    Height = 45\n"
           L"    Max = 20\n    Position = 5\n    Frequency = 5\n  end\nend\n";
}

// Holds the form for one test. Pointers from Get are into that form, so they are for use only
// while this object lives.
struct TPaletteForm {
    std::unique_ptr<TForm> form;
    template <class T>
    T* Get(const wchar_t* name) {
        // Gives null both for an unknown name and for a component of another class.
        return dynamic_cast<T*>(form->FindComponent(name));
    }
    TPaletteForm() {
        // Registration comes before reading because the text names its classes only as strings,
        // such as TToolBar.
        RegisterVclClasses();
        form.reset(new TForm(nullptr));
        ReadFormInto(*form, FormText());
        form->Show();
        PumpQueued();
    }
};

} // namespace

TEST(PaletteControls, FormTextMakesThemAndTheyPaint) {
    TPaletteForm f;
    auto* tb = f.Get<TToolBar>(L"tb");
    auto* il = f.Get<TImageList>(L"il");
    ASSERT_TRUE(tb && il);
    EXPECT_EQ(il->Count(), 2);
    EXPECT_EQ(tb->ButtonCount(), 3);
    // The form text sets no Align, so this is the tool bar's own default.
    EXPECT_EQ(tb->Align(), alTop);
    auto* open = f.Get<TToolButton>(L"btOpen");
    auto* bold = f.Get<TToolButton>(L"btBold");
    EXPECT_EQ(open->Left(), 0);
    EXPECT_EQ(bold->Left(), 23 + 8) << "after the button and the separator";
    {
        TPrintedClient shot(tb->Handle());
        // A button 23 wide centres a 16-pixel picture at 3, so 11 is near the picture's middle,
        // far from the magenta corner.
        EXPECT_EQ(shot.Pixel(open->Left() + 11, open->Top() + 11), RGB(220, 0, 0));
        EXPECT_EQ(shot.Pixel(bold->Left() + 11, bold->Top() + 11), RGB(0, 0, 220));
        // The left column and last row of the centred picture: the one pixel BmpHex made magenta,
        // where the bar's ground must show through.
        EXPECT_EQ(shot.Pixel(open->Left() + (open->Width() - 16) / 2, open->Top() + (open->Height() - 16) / 2 + 15),
                  ::GetSysColor(COLOR_BTNFACE))
            << "the magenta corner is transparent";
    }

    auto* clb = f.Get<TCheckListBox>(L"clb");
    clb->SetChecked(1, true);
    PumpQueued();
    // Counts dark pixels inside item i's box, leaving out two pixels on each side so the frame is
    // not counted. Each call takes a new shot and so sees the present state.
    auto ink = [&](int i) {
        const RECT r = clb->CheckRect(i);
        TPrintedClient shot(clb->Handle());
        int n = 0;
        for (int x = r.left + 2; x < r.right - 2; ++x)
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                if (GetRValue(shot.Pixel(x, y)) < 100) ++n;
        return n;
    };
    EXPECT_GT(ink(1), 5) << "a checked box shows its mark";
    EXPECT_EQ(ink(0), 0);

    auto* bx = f.Get<TBevel>(L"bx");
    {
        // The bevels are sampled in the form's own picture, at their Left and Top in the form.
        TPrintedClient shot(f.form->Handle());
        EXPECT_EQ(shot.Pixel(bx->Left() + 10, bx->Top()), ::GetSysColor(COLOR_BTNSHADOW)) << "a lowered box";
        EXPECT_EQ(shot.Pixel(bx->Left() + bx->Width() - 1, bx->Top() + 10), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        auto* bv = f.Get<TBevel>(L"bv");
        EXPECT_EQ(shot.Pixel(bv->Left() + 50, bv->Top()), ::GetSysColor(COLOR_BTNSHADOW)) << "a line";
        EXPECT_EQ(shot.Pixel(bv->Left() + 50, bv->Top() + 1), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    {
        auto* sb = f.Get<TScrollBox>(L"sb");
        TPrintedClient shot(sb->Handle());
        // The far panel starts at 260, so nothing covers this point.
        EXPECT_EQ(shot.Pixel(20, 20), ::GetSysColor(COLOR_BTNFACE)) << "the scroll box's ground";
    }
    auto* rg = f.Get<TRadioGroup>(L"rg");
    EXPECT_EQ(rg->ItemIndex(), 1);
    EXPECT_TRUE(rg->Button(1)->Checked());
    EXPECT_FALSE(rg->Button(0)->Checked());
    EXPECT_GT(rg->Button(1)->Top(), rg->Button(0)->Top());
    EXPECT_TRUE(SaveWindowPng(L"palette_controls.png", f.form->Handle()));
}

TEST(PaletteControls, TheirEventsFollowTheUser) {
    TPaletteForm f;
    std::vector<std::wstring> told;
    // The returned handler keeps its own copy of the pointer to the name, and all handlers add to
    // the one list, which is cleared between controls.
    auto tell = [&](const wchar_t* what) { return [&told, what](TObject*) { told.push_back(what); }; };

    auto* clb = f.Get<TCheckListBox>(L"clb");
    clb->OnClickCheck = tell(L"check");
    // In the clicks below, 4 pixels in from the box's corner hits the box and 60 lands on the
    // item's text.
    const RECT box = clb->CheckRect(2);
    ::SendMessageW(clb->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 4, box.top + 4));
    ::SendMessageW(clb->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(box.left + 4, box.top + 4));
    EXPECT_TRUE(clb->Checked(2));
    ::SendMessageW(clb->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.left + 60, box.top + 4));
    ::SendMessageW(clb->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(box.left + 60, box.top + 4));
    EXPECT_TRUE(clb->Checked(2)) << "a click on the text only selects";
    EXPECT_EQ(clb->ItemIndex(), 2);
    ::SendMessageW(clb->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(clb->Checked(2)) << "Space flips the selected item";
    // Two events for three actions: the click on the box and Space, not the click on the text.
    EXPECT_EQ(told, (std::vector<std::wstring>{L"check", L"check"}));

    told.clear();
    auto* rg = f.Get<TRadioGroup>(L"rg");
    rg->OnClick = tell(L"case");
    ::SendMessageW(rg->Button(2)->Handle(), BM_CLICK, 0, 0);
    PumpQueued();
    EXPECT_EQ(rg->ItemIndex(), 2);
    EXPECT_FALSE(rg->Button(1)->Checked());
    rg->SetItemIndex(0);
    EXPECT_EQ(told, std::vector<std::wstring>{L"case"}) << "the program's choice is not a click";
    // Index 3 follows the three lines from the form text. Adding it must not lose the choice of
    // button 0 made just above.
    rg->Items()->Add(L"Title");
    EXPECT_NE(rg->Button(3), nullptr) << "a new line, a new button";
    EXPECT_TRUE(rg->Button(0)->Checked());

    told.clear();
    auto* tr = f.Get<TTrackBar>(L"tr");
    EXPECT_EQ(tr->Position(), 5);
    tr->OnChange = tell(L"slide");
    ::SetFocus(tr->Handle());
    ::SendMessageW(tr->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(tr->Position(), 6);
    tr->SetPosition(99);
    EXPECT_EQ(tr->Position(), 20) << "kept within Max";
    // Unlike the radio group, the track bar also tells of a position set by the program: once for
    // the key, once for SetPosition.
    EXPECT_EQ(told, (std::vector<std::wstring>{L"slide", L"slide"}));

    told.clear();
    auto* tb = f.Get<TToolBar>(L"tb");
    auto* bold = f.Get<TToolButton>(L"btBold");
    bold->OnClick = tell(L"bold");
    // The separator gets a handler too, so that a click wrongly passed to it would show up in the
    // list.
    f.Get<TToolButton>(L"btSep")->OnClick = tell(L"separator");
    auto click = [&](int x) {
        ::SendMessageW(tb->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 10));
        ::SendMessageW(tb->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
        ::SendMessageW(tb->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
    };
    click(bold->Left() + 5);
    EXPECT_TRUE(bold->FDown) << "a check button stays down";
    click(bold->Left() + 5);
    EXPECT_FALSE(bold->FDown);
    // The first button covers 0 to 22 and the separator 23 to 30, so 25 is on the separator.
    click(25);
    EXPECT_EQ(told, (std::vector<std::wstring>{L"bold", L"bold"})) << "a separator is no button";

    auto* sb = f.Get<TScrollBox>(L"sb");
    auto* below = f.Get<TPanel>(L"pnFar");
    EXPECT_TRUE(::GetWindowLongW(sb->Handle(), GWL_STYLE) & WS_VSCROLL) << "a child below: a bar to reach it";
    // Scrolling moves the child itself, so its Top tells how far the box has scrolled; this start
    // value is checked again at the end.
    const int top = below->Top();
    ::SendMessageW(sb->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    // One line is 16 pixels.
    EXPECT_EQ(below->Top(), top - 16);
    ::SendMessageW(sb->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    RECT cr;
    ::GetClientRect(sb->Handle(), &cr);
    EXPECT_EQ(below->Top() + below->Height(), cr.bottom) << "the last child's bottom at the bottom";
    ::SendMessageW(sb->Handle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(below->Top(), top);
}

} // namespace qv
