// The clicks of a tree view whose state pictures are check boxes its owner draws and keeps: a
// click on a state picture (and the double click a second click soon after makes) and Space on
// the selected item go to the owner's toggle instead of the tree, while the owner's enabled()
// says the boxes are shown. A subclass of the tree, behind the subclass chain's guard; removed
// with the object.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "foundation/win/Subclass.h"

namespace qv {

class TCheckTreeClicks final : public TSubclass {
public:
    // enabled may be empty (always); item is the tree's item whose box was clicked or selected.
    TCheckTreeClicks(HWND tree, std::function<bool()> enabled, std::function<void(HTREEITEM item)> toggle);
    ~TCheckTreeClicks() override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::function<bool()> FEnabled;
    std::function<void(HTREEITEM)> FToggle;
};

} // namespace qv
