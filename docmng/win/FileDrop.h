// One file dropped onto a host window as if dragged from the shell, for hosts that open a file
// only that way: WM_DROPFILES to the nearest window of wnd's ancestry that accepts dropped files
// (the point in its client coordinates), else through the OLE drop target wnd registered, with a
// drag-enter, a drag-over and the drop offering a copy (a target refuses a drop that offers no
// effect, or that no drag-enter announced). The block and the data object are the forms layer's
// (ui/vcl/win/OleDragDrop.h).
#pragma once
#include <windows.h>

#include <string>

namespace qv {

// False when nothing accepted the drop (no accepting window, no OLE target, no memory).
bool DropFileOnWindow(HWND wnd, const std::wstring& fileName);

} // namespace qv
