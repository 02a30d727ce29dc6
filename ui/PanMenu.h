// Context menus addressed by integer codes: panes fill one when it opens and every click
// arrives at one handler with the item's code. A tree of items built here; ui/win/PanWnd
// turns it into a Windows menu, so the rules (tables, search, radio checks) are portable.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One row of a menu table: id 0 is a separator; sub rows follow as this item's sub-menu.
struct TPanMenuItemInfo {
    std::int32_t id;
    std::int32_t sub;
    const wchar_t* txt;
};

using TMenuClickEvent = std::function<void(int mId)>;

class TPanMenuItem {
public:
    TPanMenuItem(std::uint32_t code, std::wstring caption, bool visible, bool isCoded = true)
        : code(code), caption(std::move(caption)), visible(visible), isCoded(isCoded) {}
    bool IsSeparator() const { return caption == L"-"; }
    TPanMenuItem* AddItem(std::uint32_t code, const std::wstring& caption, bool visible = true);
    TPanMenuItem* AddSeparator();

    std::uint32_t code;
    std::wstring caption;
    bool visible;
    bool isCoded; // a coded item; plain items (other code) are skipped by FindItem
    bool enabled = true;
    bool checked = false;
    std::uintptr_t bitmap = 0; // a picture lent by its owner (never deleted by the menu)
    // Or image imageIndex of an image list (its handle), drawn on the item's own ground and
    // greyed while the item is disabled.
    std::uintptr_t images = 0;
    int imageIndex = -1;
    std::vector<std::unique_ptr<TPanMenuItem>> items;
};

class TPanMenu {
public:
    explicit TPanMenu(TMenuClickEvent onClick = {}) : DoClick(std::move(onClick)) {}
    TPanMenuItem* AddItem(std::uint32_t code, const std::wstring& caption, bool visible = true);
    TPanMenuItem* InsItem(std::uint32_t code, const std::wstring& caption, int pos);
    // nullptr (and nothing added) when parCode names no item.
    TPanMenuItem* AddSubItem(std::uint32_t parCode, std::uint32_t code, const std::wstring& caption,
                             bool visible = true);
    TPanMenuItem* AddSubItem(TPanMenuItem* parItem, std::uint32_t code, const std::wstring& caption,
                             bool visible = true);
    void AddSeparator();
    void InsSeparator(int pos);
    // Depth first below root (the top level when nil); separators and plain items are
    // skipped together with their sub-menus.
    TPanMenuItem* FindItem(std::uint32_t code, TPanMenuItem* root = nullptr);
    void SetItemCaption(std::uint32_t code, const std::wstring& caption);
    void SetItemEnabled(std::uint32_t code, bool val);
    void SetItemVisible(std::uint32_t code, bool val);
    void SetItemChecked(std::uint32_t code, bool val);
    // parCode's item made visible; with code != 0 exactly its sub-item of that code checked.
    void SetSubItemChecked(std::uint32_t parCode, std::uint32_t code);
    void ClearItemsBitmaps(TPanMenuItem* root = nullptr);
    // A pre-order table: each item's sub rows follow it. A table that ends early stops there.
    void LoadItems(const TPanMenuItemInfo* rows, int high);
    void Clear() { top.clear(); }
    int ItemCount() const { return static_cast<int>(top.size()); }
    // The click of the item with this code (from the menu toolkit).
    void Click(int code) const {
        if (DoClick) DoClick(code);
    }

    TMenuClickEvent DoClick;
    std::vector<std::unique_ptr<TPanMenuItem>> top;
};

} // namespace qv
