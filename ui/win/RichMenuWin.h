// The undo and clipboard context menu attached to a multi-line edit control: items hide or
// grey out by the edit's state when it opens, and act on the edit when chosen.
#pragma once
#include <windows.h>

#include <functional>

#include "foundation/win/Subclass.h"

namespace qv {

class TRichMenu : public TSubclass {
public:
    TRichMenu(HWND edit, bool shortMenu);
    // The menu for the edit's state now (the caller destroys it).
    HMENU Build() const;
    // What the item with this tag does: 1 undo, 2 cut, 3 copy, 4 paste, 5 delete, 6 select all.
    void Act(int tag);
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::function<void(int tag)> OnMenuClick; // before the menu acts
    bool shortMenu;
};

// Gives the edit its menu (owned by the edit: freed when the window goes).
TRichMenu* AttachRichMenu(HWND edit, bool shortMenu);
// One tab stop every n characters (n x 4 dialog units) and the text limit of a rich edit.
void SetEditTabsAndLimit(HWND wnd, int n, int limit);

} // namespace qv
