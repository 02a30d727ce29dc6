#include "ui/vcl/win/Menus.h"

#include <algorithm>
#include <set>

#include "ui/vcl/win/ImgList.h"

namespace qv {

namespace {

std::set<TMenu*> gMenus;

// Menu command ids: unique in the module, kept clear of the dialog ids (IDOK ...).
UINT NextCommand() {
    static UINT id = 0x1000;
    id = id >= 0xEFFF ? 0x1000 : id + 1;
    return id;
}

} // namespace

std::wstring ShortCutToText(TShortCut sc) {
    if (!sc) return {};
    std::wstring s;
    if (sc & scCtrl) s += L"Ctrl+";
    if (sc & scShift) s += L"Shift+";
    if (sc & scAlt) s += L"Alt+";
    const UINT vk = sc & 0xFF;
    UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    switch (vk) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            scan |= 0x100; // the extended keys, or the name of the numeric pad's key is given
    }
    wchar_t name[64]{};
    if (::GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 64) > 0)
        s += name;
    else
        s += static_cast<wchar_t>(vk);
    return s;
}

void AppendMenuEntry(HMENU menu, std::wstring text, UINT id, bool enabled, bool checked, bool isDefault, HMENU sub,
                     HIMAGELIST images, int image) {
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mi.fType = MFT_STRING;
    mi.fState = (enabled ? 0 : MFS_GRAYED) | (checked ? MFS_CHECKED : 0) | (isDefault ? MFS_DEFAULT : 0);
    mi.wID = id;
    mi.dwTypeData = text.data();
    if (sub) {
        mi.fMask |= MIIM_SUBMENU;
        mi.hSubMenu = sub;
    }
    if (image >= 0) SetMenuItemPicture(mi, images, image);
    ::InsertMenuItemW(menu, UINT(::GetMenuItemCount(menu)), TRUE, &mi);
}

TShortCut ShortCutOfKey(WORD key) {
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (::GetKeyState(VK_SHIFT) < 0) sc |= scShift;
    if (::GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
    if (::GetKeyState(VK_MENU) < 0) sc |= scAlt;
    return sc;
}

QV_IMPLEMENT_CLASS(TMenuItem);
void TMenuItem::DefineProps(TClassBuilder<TMenuItem>& b) {
    b.Prop(L"Caption", &TMenuItem::FCaption);
    b.Prop(L"Checked", &TMenuItem::FChecked).Default(false);
    b.Prop(L"Default", &TMenuItem::FDefault).Default(false);
    b.Prop(L"Enabled", &TMenuItem::FEnabled).Default(true);
    b.Prop(L"ImageIndex", &TMenuItem::FImageIndex).Default(-1);
    b.Prop(L"ShortCut", &TMenuItem::FShortCut).Default(0);
    b.Prop(L"Visible", &TMenuItem::FVisible).Default(true);
    b.Prop(L"OnClick", &TMenuItem::OnClick);
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(NextCommand()) {}

TMenuItem::~TMenuItem() {
    if (FParentItem) FParentItem->Remove(this);
    for (TMenuItem* i : std::vector<TMenuItem*>(FItems)) {
        i->FParentItem = nullptr;
        if (!i->Owner()) delete i;
    }
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item->FParentItem) item->FParentItem->Remove(item);
    item->FParentItem = this;
    FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), item);
}

void TMenuItem::Remove(TMenuItem* item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    item->FParentItem = nullptr;
}

void TMenuItem::Click() {
    if (FEnabled && OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindCommand(UINT id) {
    if (FCommand == id) return this;
    for (TMenuItem* i : FItems)
        if (TMenuItem* f = i->FindCommand(id)) return f;
    return nullptr;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut sc) {
    if (!FEnabled || !FVisible) return nullptr;
    if (FShortCut == sc && FParentItem) return this;
    for (TMenuItem* i : FItems)
        if (TMenuItem* f = i->FindShortCut(sc)) return f;
    return nullptr;
}

HMENU TMenuItem::BuildPopup(HIMAGELIST images) {
    if (FSubMenuImages) images = FSubMenuImages;
    HMENU m = ::CreatePopupMenu();
    for (TMenuItem* i : FItems) {
        if (!i->FVisible) continue;
        if (i->FCaption == L"-") {
            ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring text = i->FCaption;
        if (i->FShortCut) text += L"\t" + ShortCutToText(i->FShortCut);
        AppendMenuEntry(m, std::move(text), i->FCommand, i->FEnabled, i->FChecked, i->FDefault,
                        i->Count() ? i->BuildPopup(images) : nullptr, images, i->FImageIndex);
    }
    return m;
}

TComponent* TMenuItem::GetParentComponent() const {
    if (!FParentItem) return nullptr;
    if (!FParentItem->FParentItem) return FParentItem->Owner(); // the menu's root item
    return FParentItem;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const {
    for (TMenuItem* i : FItems) proc(i);
}

QV_IMPLEMENT_CLASS(TMenu);
void TMenu::DefineProps(TClassBuilder<TMenu>&) {}

// The root item belongs to no owner: form text never sees it, only its children.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { gMenus.insert(this); }

TMenu::~TMenu() {
    gMenus.erase(this);
    delete FItems;
}

bool TMenu::IsShortCut(TShortCut sc) {
    TMenuItem* item = FItems->FindShortCut(sc);
    if (!item) return false;
    item->Click();
    return true;
}

bool TMenu::DispatchCommand(UINT id) {
    TMenuItem* item = FItems->FindCommand(id);
    if (!item || item == FItems) return false;
    item->Click();
    return true;
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const {
    FItems->GetChildren(proc, root);
}

TMenu* FindMenuOfCommand(UINT id) {
    for (TMenu* m : gMenus)
        if (m->Items()->FindCommand(id) && m->Items()->Command() != id) return m;
    return nullptr;
}

QV_IMPLEMENT_CLASS(TMainMenu);
void TMainMenu::DefineProps(TClassBuilder<TMainMenu>&) {}

HMENU TMainMenu::BuildMenuBar() {
    HMENU popup = FItems->BuildPopup(FImages);
    HMENU bar = ::CreateMenu();
    // Move the pop-up's entries onto a bar: same texts, commands and sub-menus.
    const int n = ::GetMenuItemCount(popup);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256]{};
        MENUITEMINFOW mi{sizeof(mi)};
        mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_BITMAP | MIIM_DATA;
        mi.dwTypeData = text;
        mi.cch = 255;
        ::GetMenuItemInfoW(popup, i, TRUE, &mi);
        mi.dwTypeData = text;
        ::InsertMenuItemW(bar, i, TRUE, &mi);
    }
    while (::GetMenuItemCount(popup) > 0) ::RemoveMenu(popup, 0, MF_BYPOSITION);
    ::DestroyMenu(popup);
    return bar;
}

QV_IMPLEMENT_CLASS(TPopupMenu);
void TPopupMenu::DefineProps(TClassBuilder<TPopupMenu>& b) { b.Prop(L"OnPopup", &TPopupMenu::OnPopup); }

void TPopupMenu::Popup(int x, int y, HWND owner) {
    if (OnPopup) OnPopup(this);
    HMENU m = FItems->BuildPopup(FImages);
    const UINT id = TrackMenuWithPictures(m, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner);
    ::DestroyMenu(m);
    if (id) DispatchCommand(id);
}

} // namespace qv
