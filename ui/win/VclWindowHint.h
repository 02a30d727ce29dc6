// The hint of a window that is a control of this module's forms layer, read without the forms
// layer's headers (their colour names clash with the panes').
#pragma once
#include <windows.h>

#include <string>

namespace qv {

// The hint of the forms-layer control whose own window wnd is; empty for any other window
// (another module's controls included) and for a control without a hint.
std::wstring VclWindowHint(HWND wnd);

} // namespace qv
