// Forms under Wine: dialog keys through the thread hook, the modal loop, tab order, the close
// handling, alignment after a resize and two copies of the layer in one process.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/Errors.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/vcl/win/VclModule.h"

namespace qv {

namespace {

void PostKey(HWND wnd, WORD vk) {
    ::PostMessageW(wnd, WM_KEYDOWN, vk, 1);
    ::PostMessageW(wnd, WM_KEYUP, vk, 0xC0000001);
}

void SetShift(bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}

template <class T>
T* Add(TWinControl* parent, int x, int y, int w, int h, const wchar_t* caption = L"") {
    auto* c = new T(parent->ParentForm() ? static_cast<TComponent*>(parent->ParentForm()) : parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    if (*caption) c->SetCaption(caption);
    return c;
}

struct TDialog {
    std::unique_ptr<TForm> form{new TForm(nullptr)};
    TEdit* edit;
    TButton* ok;
    TButton* cancel;
    TDialog() {
        form->SetCaption(L"Dialog");
        form->SetBorderStyle(bsDialog);
        form->SetPosition(poScreenCenter);
        form->SetBounds(0, 0, 320, 140);
        edit = Add<TEdit>(form.get(), 10, 10, 200, 21);
        ok = Add<TButton>(form.get(), 60, 60, 75, 25, L"OK");
        ok->SetDefault(true);
        ok->FModalResult = mrOk;
        cancel = Add<TButton>(form.get(), 145, 60, 75, 25, L"Cancel");
        cancel->FCancel = true;
        cancel->FModalResult = mrCancel;
    }
};

} // namespace

// Enter in the edit box presses the default button, Esc the cancel button; meanwhile the
// thread's other window (the host's) is disabled, and it is enabled and active again after.
TEST(Forms, ShowModalEndsThroughDefaultAndCancelButtons) {
    HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ::SetActiveWindow(host);
    struct Case {
        WORD key;
        int result;
    };
    for (const Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
        SCOPED_TRACE(c.key);
        TDialog d;
        bool hostEnabledDuringModal = true;
        d.form->OnShow = [&](TObject*) { hostEnabledDuringModal = ::IsWindowEnabled(host); };
        d.form->HandleNeeded();
        PostKey(d.edit->Handle(), c.key);
        EXPECT_EQ(d.form->ShowModal(), c.result);
        EXPECT_FALSE(hostEnabledDuringModal);
        EXPECT_TRUE(::IsWindowEnabled(host));
        EXPECT_FALSE(::IsWindowVisible(d.form->Handle()));
        EXPECT_EQ(::GetActiveWindow(), host);
    }
    ::DestroyWindow(host);
}

// Enter in a multi-line memo that wants returns stays in the memo: no button is pressed.
TEST(Forms, EnterInMemoIsNotADialogKey) {
    TDialog d;
    auto* memo = Add<TMemo>(d.form.get(), 10, 35, 200, 20);
    int clicks = 0;
    d.ok->FModalResult = mrNone;
    d.ok->OnClick = [&](TObject*) { ++clicks; };
    d.form->Show();
    memo->SetFocus();
    PostKey(memo->Handle(), VK_RETURN);
    PumpQueued();
    EXPECT_EQ(clicks, 0);
    PostKey(d.edit->Handle(), VK_RETURN);
    PumpQueued();
    EXPECT_EQ(clicks, 1);
}

// Tab follows TabOrder (not creation order), skips disabled and non-tab-stop controls, goes
// into a group box and wraps; Shift+Tab goes back. Driven from a plain host loop.
TEST(Forms, TabFollowsTabOrderThroughTheHostLoop) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* a = Add<TEdit>(&form, 10, 10, 100, 21);
    auto* b = Add<TEdit>(&form, 10, 40, 100, 21);
    auto* disabled = Add<TEdit>(&form, 10, 70, 100, 21);
    disabled->SetEnabled(false);
    auto* group = Add<TGroupBox>(&form, 150, 10, 200, 100, L"Group");
    auto* inner = Add<TCheckBox>(group, 10, 20, 100, 17, L"Inner");
    auto* noStop = Add<TButton>(&form, 10, 120, 75, 25, L"No stop");
    noStop->SetTabStop(false);
    auto* first = Add<TButton>(&form, 100, 120, 75, 25, L"First");
    first->SetTabOrder(0);
    form.Show();
    EXPECT_EQ(::GetFocus(), first->Handle());
    std::vector<HWND> seen;
    for (int i = 0; i < 4; ++i) {
        PostKey(::GetFocus(), VK_TAB);
        PumpQueued();
        seen.push_back(::GetFocus());
    }
    EXPECT_EQ(seen, (std::vector<HWND>{a->Handle(), b->Handle(), inner->Handle(), first->Handle()}));
    SetShift(true);
    PostKey(::GetFocus(), VK_TAB);
    PumpQueued();
    SetShift(false);
    EXPECT_EQ(::GetFocus(), inner->Handle());
    // A control deleted while its parent lives leaves the tab order with it.
    delete b;
    EXPECT_EQ(form.TabList().size(), 5u);
    ::SetFocus(a->Handle());
    PostKey(a->Handle(), VK_TAB);
    PumpQueued();
    EXPECT_EQ(::GetFocus(), inner->Handle());
}

// OnCloseQuery vetoes a close; once allowed, caFree frees the form (and its controls) after
// the message that closed it.
TEST(Forms, CloseQueryVetoThenCloseFreesTheForm) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 150);
    auto* edit = Add<TEdit>(form, 10, 10, 100, 21);
    bool allow = false;
    int closes = 0;
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        action = caFree;
    };
    form->Show();
    HWND wnd = form->Handle();
    HWND editWnd = edit->Handle();
    ::PostMessageW(wnd, WM_CLOSE, 0, 0);
    PumpQueued();
    EXPECT_TRUE(IsVclFormAlive(form));
    EXPECT_TRUE(::IsWindowVisible(wnd));
    EXPECT_EQ(closes, 0);
    allow = true;
    ::PostMessageW(wnd, WM_CLOSE, 0, 0);
    PumpQueued();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(IsVclFormAlive(form));
    EXPECT_FALSE(::IsWindow(wnd));
    EXPECT_FALSE(::IsWindow(editWnd));
}

// After a resize the top panel still spans the client width, the client panel fills the rest
// and a button anchored right and bottom keeps its distance to both edges (seen in the pixels).
TEST(Forms, AlignmentAfterResizeInPixels) {
    TForm form(nullptr);
    form.SetBorderStyle(bsSizeable);
    form.SetBounds(0, 0, 300, 200);
    form.HandleNeeded();
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    auto* top = Add<TPanel>(&form, 0, 0, 10, 40);
    top->SetAlign(alTop);
    top->SetColor(clRed);
    top->FBevelOuter = bvNone;
    auto* client = Add<TPanel>(&form, 0, 0, 10, 10);
    client->SetAlign(alClient);
    client->SetColor(clBlue);
    client->FBevelOuter = bvNone;
    auto* button = Add<TButton>(client, 210, 125, 80, 25, L"OK");
    button->SetAnchors({akRight, akBottom});
    form.Show();
    form.SetClientWidth(500);
    form.SetClientHeight(300);
    PumpQueued();
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 500, 40));
    EXPECT_EQ(client->BoundsRect(), Bounds(0, 40, 500, 260));
    EXPECT_EQ(button->BoundsRect(), Bounds(410, 225, 80, 25));

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 500, 300);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ASSERT_TRUE(::PrintWindow(form.Handle(), dc, PW_CLIENTONLY));
    EXPECT_EQ(::GetPixel(dc, 480, 20), RGB(255, 0, 0));
    EXPECT_EQ(::GetPixel(dc, 480, 100), RGB(0, 0, 255));
    EXPECT_EQ(::GetPixel(dc, 20, 290), RGB(0, 0, 255));
    EXPECT_NE(::GetPixel(dc, 450, 40 + 237), RGB(0, 0, 255)); // the button's face
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
}

// The layer in a DLL and in this program at once: each module registers its own "TEdit" and
// marks its windows with its own property, and each copy's hook handles only its own forms.
TEST(Forms, TwoCopiesOfTheLayerInOneProcess) {
    HMODULE dll = ::LoadLibraryW(L"" QV_VCLTESTDLL);
    ASSERT_TRUE(dll);
    auto open = reinterpret_cast<HWND (*)()>(::GetProcAddress(dll, "DllOpenForm"));
    auto editOf = reinterpret_cast<HWND (*)()>(::GetProcAddress(dll, "DllEditHandle"));
    auto clicks = reinterpret_cast<int (*)()>(::GetProcAddress(dll, "DllClicks"));
    auto closeForm = reinterpret_cast<void (*)()>(::GetProcAddress(dll, "DllCloseForm"));
    ASSERT_TRUE(open && editOf && clicks && closeForm);

    TDialog mine;
    int myClicks = 0;
    mine.ok->FModalResult = mrNone;
    mine.ok->OnClick = [&](TObject*) { ++myClicks; };
    mine.form->Show();
    HWND dllForm = open();
    ASSERT_TRUE(dllForm);
    HWND dllEdit = editOf();

    wchar_t cls[64];
    ::GetClassNameW(dllEdit, cls, 64);
    EXPECT_STREQ(cls, L"TEdit");
    ::GetClassNameW(mine.edit->Handle(), cls, 64);
    EXPECT_STREQ(cls, L"TEdit");
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(dllEdit, GWLP_HINSTANCE)), dll);
    EXPECT_EQ(reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(mine.edit->Handle(), GWLP_HINSTANCE)), VclInstance());
    EXPECT_EQ(::GetPropW(dllEdit, VclWindowProp().c_str()), nullptr);
    WNDCLASSEXW wc{sizeof(wc)};
    EXPECT_TRUE(::GetClassInfoExW(dll, L"TEdit", &wc));
    EXPECT_TRUE(::GetClassInfoExW(VclInstance(), L"TEdit", &wc));

    ::SetForegroundWindow(dllForm);
    PumpQueued();
    PostKey(dllEdit, VK_RETURN);
    PumpQueued();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(myClicks, 0);

    ::SetForegroundWindow(mine.form->Handle());
    PumpQueued();
    PostKey(mine.edit->Handle(), VK_RETURN);
    PumpQueued();
    EXPECT_EQ(myClicks, 1);
    EXPECT_EQ(clicks(), 1);
    closeForm();
    ::FreeLibrary(dll);
}

// A handler that throws never unwinds through the system's code: the window procedure's guard
// stops it (the silent abort as well as any other exception) and the form keeps working.
TEST(Forms, ExceptionsStopAtTheWindowProcedure) {
    TDialog d;
    int clicks = 0;
    d.ok->FModalResult = mrNone;
    d.ok->OnClick = [&](TObject*) {
        if (++clicks == 1) throw EAbort();
        throw std::runtime_error("handler failed");
    };
    d.form->Show();
    ::SendMessageW(d.ok->Handle(), BM_CLICK, 0, 0);
    ::SendMessageW(d.ok->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    PostKey(d.edit->Handle(), VK_RETURN);
    PumpQueued();
    EXPECT_EQ(clicks, 3);
}

// The message form: the buttons asked for, in their fixed order, centred under the text; Enter
// answers through the default (OK/Yes) and Esc through Cancel, else No.
TEST(Dialogs, MessageDialogButtonsAndKeys) {
    struct Case {
        TMsgDlgButtons buttons;
        WORD key;
        int result;
    };
    const Case cases[] = {
        {mbYesNoCancel, VK_RETURN, mrYes},
        {mbYesNoCancel, VK_ESCAPE, mrCancel},
        {mbYesNo, VK_ESCAPE, mrNo},
        {mbOKCancel, VK_RETURN, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        std::unique_ptr<TForm> form(CreateMessageDialog(L"Save the changes to the script?", mtConfirmation, c.buttons));
        std::vector<TButton*> buttons;
        for (int i = 0; i < form->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TButton*>(form->Controls(i))) buttons.push_back(b);
        ASSERT_GE(buttons.size(), 2u);
        for (std::size_t i = 1; i < buttons.size(); ++i)
            EXPECT_GT(buttons[i]->Left(), buttons[i - 1]->BoundsRect().Right);
        EXPECT_NEAR(buttons.front()->Left(), form->ClientWidth() - buttons.back()->BoundsRect().Right, 1);
        auto* text = static_cast<TLabel*>(form->FindComponent(L"Message"));
        EXPECT_LT(text->BoundsRect().Bottom, buttons.front()->Top());
        // Sent to the form's window: the key reaches the focused control through the hook.
        form->OnShow = [&](TObject*) { PostKey(form->Handle(), c.key); };
        EXPECT_EQ(form->ShowModal(), c.result);
    }
}

// The input query gives the edited text on OK and leaves the value alone on Cancel.
TEST(Dialogs, InputQueryEditsTheValue) {
    std::unique_ptr<TForm> form(CreateInputQueryDialog(L"Rename", L"New &name:", L"old"));
    auto* edit = static_cast<TEdit*>(form->FindComponent(L"Edit"));
    ASSERT_TRUE(edit);
    form->OnShow = [&](TObject*) {
        ::SetWindowTextW(edit->Handle(), L"new_name");
        PostKey(edit->Handle(), VK_RETURN);
    };
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(edit->GetText(), L"new_name");
}

// A timer ticks through the host's loop alone, and stops when disabled.
TEST(Timer, TicksThroughTheHostLoop) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetInterval(20);
    for (int i = 0; i < 20 && ticks < 2; ++i) PumpQueued();
    EXPECT_GE(ticks, 2);
    timer.SetEnabled(false);
    const int stopped = ticks;
    PumpQueued();
    PumpQueued();
    EXPECT_EQ(ticks, stopped);
}

namespace {
void SetCtrl(bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
}
} // namespace

// Menu shortcuts reach the items through the hook (the main menu's and those of an owned
// pop-up menu, disabled items excepted) and menu commands reach them through WM_COMMAND.
TEST(Menus, ShortCutsAndCommandsClickTheItems) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* edit = Add<TEdit>(&form, 10, 10, 100, 21);
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    file->FCaption = L"&File";
    menu->Items()->Add(file);
    auto* save = new TMenuItem(&form);
    save->FCaption = L"&Save";
    save->FShortCut = scCtrl | 'S';
    file->Add(save);
    auto* off = new TMenuItem(&form);
    off->FCaption = L"Disabled";
    off->FShortCut = scCtrl | 'D';
    off->FEnabled = false;
    file->Add(off);
    auto* popup = new TPopupMenu(&form);
    auto* copyName = new TMenuItem(&form);
    copyName->FCaption = L"Copy name";
    copyName->FShortCut = scCtrl | 'N';
    popup->Items()->Add(copyName);
    form.SetMenu(menu);
    std::vector<std::wstring> clicked;
    for (TMenuItem* i : {save, off, copyName}) i->OnClick = [&, i](TObject*) { clicked.push_back(i->FCaption); };
    form.Show();
    EXPECT_TRUE(::GetMenu(form.Handle()));

    SetCtrl(true);
    for (WORD key : {'S', 'D', 'N'}) PostKey(edit->Handle(), key);
    PumpQueued();
    SetCtrl(false);
    EXPECT_EQ(clicked, (std::vector<std::wstring>{L"&Save", L"Copy name"}));
    ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(save->Command(), 0), 0);
    EXPECT_EQ(clicked.size(), 3u);
    EXPECT_EQ(ShortCutToText(scCtrl | scShift | 'F'), L"Ctrl+Shift+F");
}

namespace {
// What an item's picture draws at (x, y) of a 24 x 24 cell on a ground of `ground`, drawn as
// its owner window draws it when the menu shows; 0x12345678 when the item has no picture.
COLORREF DrawnItemPicture(HMENU m, int pos, COLORREF ground, int x, int y, bool selected = false) {
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_BITMAP | MIIM_DATA | MIIM_STATE | MIIM_ID;
    if (!::GetMenuItemInfoW(m, UINT(pos), TRUE, &mi) || mi.hbmpItem != HBMMENU_CALLBACK) return 0x12345678;
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, mi.wID, 0, 0, mi.dwItemData};
    if (!MenuPictureMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&mis)) || mis.itemWidth < 16) return 0x12345678;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP cell = ::CreateCompatibleBitmap(screen, 24, 24);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, cell);
    const RECT all{0, 0, 24, 24};
    HBRUSH b = ::CreateSolidBrush(ground);
    ::FillRect(dc, &all, b);
    ::DeleteObject(b);
    DRAWITEMSTRUCT dis{ODT_MENU, 0, mi.wID, ODA_DRAWENTIRE, 0, nullptr, dc, all, mi.dwItemData};
    dis.itemState = (mi.fState & MFS_GRAYED ? ODS_GRAYED : 0) | (selected ? ODS_SELECTED : 0);
    const bool drawn = MenuPictureMessage(WM_DRAWITEM, reinterpret_cast<LPARAM>(&dis));
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(cell);
    ::DeleteDC(dc);
    return drawn ? c : 0x12345678;
}
} // namespace

// Items show the picture of their level's images: the menu's, or a sub-menu's own, drawn by
// the owner on the item's ground (highlighted or not), greyed when the item is disabled. An
// item without an index, or with one past the list, has none.
TEST(Menus, ItemsShowTheirLevelsPicturesGreyedWhenDisabled) {
    const auto squares = [](COLORREF c) {
        return MakeDrawnImageList(2, [c](HDC dc, int i) {
            HBRUSH b = ::CreateSolidBrush(i == 0 ? c : RGB(0, 0, 200));
            const RECT r{4, 4, 12, 12};
            ::FillRect(dc, &r, b);
            ::DeleteObject(b);
        });
    };
    HIMAGELIST own = squares(RGB(220, 0, 0)), sub = squares(RGB(0, 160, 0));
    TPopupMenu menu(nullptr);
    menu.FImages = own;
    const auto add = [](TMenuItem* parent, const wchar_t* caption, int image, bool enabled = true) {
        auto* i = new TMenuItem(nullptr);
        i->FCaption = caption;
        i->FImageIndex = image;
        i->FEnabled = enabled;
        parent->Add(i);
        return i;
    };
    add(menu.Items(), L"Red", 0);
    add(menu.Items(), L"Blue, disabled", 1, false);
    add(menu.Items(), L"None", -1);
    add(menu.Items(), L"Past the end", 7);
    TMenuItem* more = add(menu.Items(), L"More", -1);
    more->FSubMenuImages = sub;
    add(more, L"Green", 0);

    HMENU m = menu.Items()->BuildPopup(menu.FImages);
    const COLORREF light = RGB(240, 240, 240), hilite = RGB(50, 100, 200);
    // The picture is centred in the cell: its square covers 8..15 of the 24 pixels.
    EXPECT_EQ(DrawnItemPicture(m, 0, light, 12, 12), RGB(220, 0, 0));
    EXPECT_EQ(DrawnItemPicture(m, 0, light, 5, 5), light) << "the ground is transparent";
    EXPECT_EQ(DrawnItemPicture(m, 0, hilite, 5, 5, true), hilite) << "also on a highlighted item";
    const COLORREF grey = DrawnItemPicture(m, 1, light, 12, 12);
    EXPECT_TRUE(GetRValue(grey) == GetBValue(grey) && GetGValue(grey) == GetBValue(grey) && grey != light)
        << std::hex << grey;
    EXPECT_EQ(DrawnItemPicture(m, 2, light, 12, 12), 0x12345678u);
    EXPECT_EQ(DrawnItemPicture(m, 3, light, 12, 12), 0x12345678u);
    EXPECT_EQ(DrawnItemPicture(::GetSubMenu(m, 4), 0, light, 12, 12), RGB(0, 160, 0));
    ::DestroyMenu(m);
    MEASUREITEMSTRUCT other{ODT_MENU, 0, 1, 0, 0, 12345};
    EXPECT_FALSE(MenuPictureMessage(WM_MEASUREITEM, reinterpret_cast<LPARAM>(&other))) << "another's item";
    ForgetMenuImageBitmaps(own);
    ForgetMenuImageBitmaps(sub);
    ImageList_Destroy(own);
    ImageList_Destroy(sub);
}

// A control's hint shows after the pause (not before) near the pointer, and goes when the
// pointer leaves; a control without ShowHint shows none.
TEST(Hints, ShowAfterThePauseAndHideOnLeave) {
    // The pointer goes out of the way first: where an earlier test left it over the new window,
    // the system's own mouse moves would take the hover away.
    MovePointerTo({::GetSystemMetrics(SM_CXSCREEN) - 5, ::GetSystemMetrics(SM_CYSCREEN) - 5});
    HintSettings().HintPause = 150;
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* withHint = Add<TButton>(&form, 10, 10, 75, 25, L"Save");
    withHint->SetHint(L"Save the script");
    withHint->SetShowHint(true);
    auto* without = Add<TButton>(&form, 100, 10, 75, 25, L"Other");
    without->SetHint(L"Never shown");
    form.Show();
    ::SendMessageW(withHint->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PumpQueued();
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    for (int i = 0; i < 30 && !ActiveHintWindow(); ++i) PumpQueued();
    THintWindow* hint = ActiveHintWindow();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(::IsWindowVisible(hint->Handle()));
    wchar_t text[64]{};
    ::GetWindowTextW(hint->Handle(), text, 64);
    EXPECT_STREQ(text, L"Save the script");
    ::SendMessageW(withHint->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ActiveHintWindow(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(hint->Handle()));

    ::SendMessageW(without->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    for (int i = 0; i < 10; ++i) PumpQueued();
    EXPECT_EQ(ActiveHintWindow(), nullptr);
}

} // namespace qv
