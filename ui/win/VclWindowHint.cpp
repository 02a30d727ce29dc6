#include "ui/win/VclWindowHint.h"

#include "ui/vcl/win/Controls.h"
#include "ui/vcl/win/VclModule.h"

namespace qv {

std::wstring VclWindowHint(HWND wnd) {
    if (!wnd || !::IsWindow(wnd)) return {};
    // Only the window's own mark: an ancestor that is a control says nothing of this window.
    auto* c = static_cast<TWinControl*>(::GetPropW(wnd, VclWindowProp().c_str()));
    return c ? c->Hint() : std::wstring();
}

} // namespace qv
