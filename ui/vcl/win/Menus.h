// Menus: items with captions, shortcuts and click events, built into system menus. The key
// hook gives a form's shortcuts to its main menu and to the pop-up menus it owns, since the
// host's loop knows no accelerator table of ours.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "ui/vcl/win/Controls.h"

namespace qv {

// A shortcut: the virtual key with scShift, scCtrl, scAlt added.
using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// "Ctrl+Shift+F", "F5", "Del" ... (the system's key names); an empty text for 0.
std::wstring ShortCutToText(TShortCut sc);

class TMenuItem : public TComponent {
    QV_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    std::wstring FCaption; // "-" is a separator
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    // The item's picture in the image list of its level (-1 none).
    int FImageIndex = -1;
    // The images of this item's children (a sub-menu with pictures of its own); null: the
    // images of the level above.
    HIMAGELIST FSubMenuImages = nullptr;
    TNotifyEvent OnClick;
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int i) const { return FItems.at(static_cast<std::size_t>(i)); }
    // Takes item as a child (at the end or at index); the owner stays whoever created it.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    TMenuItem* ParentItem() const { return FParentItem; }
    virtual void Click();
    // The item (this or under it) whose command id or shortcut this is; nullptr when none.
    TMenuItem* FindCommand(UINT id);
    TMenuItem* FindShortCut(TShortCut sc);
    UINT Command() const { return FCommand; }
    // A system menu of the children (a pop-up menu), rebuilt on each call; the caller owns it.
    // The children's pictures come from images (or this item's own sub-menu images).
    HMENU BuildPopup(HIMAGELIST images = nullptr);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

private:
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParentItem = nullptr;
    UINT FCommand;
};

class TMenu : public TComponent {
    QV_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() const { return FItems; }
    // The pictures of the items (FImageIndex); null: none.
    HIMAGELIST FImages = nullptr;
    // Clicks the enabled, visible item with that shortcut: true when one was found.
    bool IsShortCut(TShortCut sc);
    bool DispatchCommand(UINT id);
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;

protected:
    TMenuItem* FItems;
};

class TMainMenu : public TMenu {
    QV_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
    // The menu bar of the items; the caller (the form) owns it.
    HMENU BuildMenuBar();
};

class TPopupMenu : public TMenu {
    QV_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    TNotifyEvent OnPopup;
    // Shows the menu at screen point x, y and runs the chosen item's click.
    void Popup(int x, int y, HWND owner);
};

// Appends an entry to a system menu: its text (a shortcut's after a tab), command id, states,
// sub-menu (null: none) and picture `image` of `images` (-1 or no list: none, see
// SetMenuItemPicture). Every menu of ours is built with it.
void AppendMenuEntry(HMENU menu, std::wstring text, UINT id, bool enabled, bool checked, bool isDefault, HMENU sub,
                     HIMAGELIST images, int image);

// The shortcut of a key-down message now (virtual key plus the modifiers held).
TShortCut ShortCutOfKey(WORD key);
// The menu (main or pop-up) owning the command id among all menus; nullptr when none.
TMenu* FindMenuOfCommand(UINT id);

} // namespace qv
