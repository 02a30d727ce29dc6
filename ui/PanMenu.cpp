#include "ui/PanMenu.h"

#include <algorithm>

namespace qv {

TPanMenuItem* TPanMenuItem::AddItem(std::uint32_t c, const std::wstring& capt, bool vis) {
    items.push_back(std::make_unique<TPanMenuItem>(c, capt, vis));
    return items.back().get();
}

TPanMenuItem* TPanMenuItem::AddSeparator() {
    items.push_back(std::make_unique<TPanMenuItem>(0, L"-", true, false));
    return items.back().get();
}

TPanMenuItem* TPanMenu::AddItem(std::uint32_t c, const std::wstring& capt, bool vis) {
    top.push_back(std::make_unique<TPanMenuItem>(c, capt, vis));
    return top.back().get();
}

TPanMenuItem* TPanMenu::InsItem(std::uint32_t c, const std::wstring& capt, int pos) {
    pos = std::max(0, std::min(pos, ItemCount()));
    return top.insert(top.begin() + pos, std::make_unique<TPanMenuItem>(c, capt, true))->get();
}

TPanMenuItem* TPanMenu::AddSubItem(std::uint32_t parCode, std::uint32_t c, const std::wstring& capt, bool vis) {
    TPanMenuItem* par = FindItem(parCode);
    return par ? par->AddItem(c, capt, vis) : nullptr;
}

TPanMenuItem* TPanMenu::AddSubItem(TPanMenuItem* par, std::uint32_t c, const std::wstring& capt, bool vis) {
    return par ? par->AddItem(c, capt, vis) : nullptr;
}

void TPanMenu::AddSeparator() { top.push_back(std::make_unique<TPanMenuItem>(0, L"-", true, false)); }

void TPanMenu::InsSeparator(int pos) {
    pos = std::max(0, std::min(pos, ItemCount()));
    top.insert(top.begin() + pos, std::make_unique<TPanMenuItem>(0, L"-", true, false));
}

namespace {
TPanMenuItem* FindIn(std::vector<std::unique_ptr<TPanMenuItem>>& list, std::uint32_t c) {
    for (auto& it : list) {
        if (!it->isCoded || it->IsSeparator()) continue;
        if (it->code == c) return it.get();
        if (TPanMenuItem* found = FindIn(it->items, c)) return found;
    }
    return nullptr;
}

void ClearBitmaps(std::vector<std::unique_ptr<TPanMenuItem>>& list) {
    for (auto& it : list) {
        it->bitmap = 0;
        it->imageIndex = -1;
        ClearBitmaps(it->items);
    }
}

// Loads n rows (or all that remain when n < 0) into list; returns the cursor after them.
int LoadRows(std::vector<std::unique_ptr<TPanMenuItem>>& list, const TPanMenuItemInfo* rows, int high, int cur, int n) {
    for (int taken = 0; cur <= high && (n < 0 || taken < n); ++taken) {
        const TPanMenuItemInfo& r = rows[cur++];
        if (r.id == 0) {
            list.push_back(std::make_unique<TPanMenuItem>(0, L"-", true, false));
            continue;
        }
        list.push_back(std::make_unique<TPanMenuItem>(static_cast<std::uint32_t>(r.id), r.txt ? r.txt : L"", true));
        if (r.sub > 0) cur = LoadRows(list.back()->items, rows, high, cur, r.sub);
    }
    return cur;
}
} // namespace

TPanMenuItem* TPanMenu::FindItem(std::uint32_t c, TPanMenuItem* root) { return FindIn(root ? root->items : top, c); }

void TPanMenu::SetItemCaption(std::uint32_t c, const std::wstring& capt) {
    if (TPanMenuItem* it = FindItem(c)) it->caption = capt;
}
void TPanMenu::SetItemEnabled(std::uint32_t c, bool val) {
    if (TPanMenuItem* it = FindItem(c)) it->enabled = val;
}
void TPanMenu::SetItemVisible(std::uint32_t c, bool val) {
    if (TPanMenuItem* it = FindItem(c)) it->visible = val;
}
void TPanMenu::SetItemChecked(std::uint32_t c, bool val) {
    if (TPanMenuItem* it = FindItem(c)) it->checked = val;
}

void TPanMenu::SetSubItemChecked(std::uint32_t parCode, std::uint32_t c) {
    TPanMenuItem* par = FindItem(parCode);
    if (!par) return;
    par->visible = true;
    if (c == 0) return;
    for (auto& it : par->items) it->checked = it->isCoded && !it->IsSeparator() && it->code == c;
}

void TPanMenu::ClearItemsBitmaps(TPanMenuItem* root) { ClearBitmaps(root ? root->items : top); }

void TPanMenu::LoadItems(const TPanMenuItemInfo* rows, int high) { LoadRows(top, rows, high, 0, -1); }

} // namespace qv
