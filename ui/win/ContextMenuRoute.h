// A child window's context menu handed to its owner: the click or the menu key (then at the
// caret of an edit control or memo) gives the screen point to a callback in place of the
// window's own menu; and the items such a menu is built of.
#pragma once
#include <windows.h>

#include <functional>

namespace qv {

class TComponent;
class TMenuItem;

// For as long as the window lives; the callback runs on the window's thread.
void RouteContextMenu(HWND wnd, std::function<void(POINT screen)> onMenu);

// Adds an item ("-" a separator) owned by owner at the end of parent; click may be empty.
TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const wchar_t* caption, std::function<void()> click,
                       bool enabled = true);

} // namespace qv
