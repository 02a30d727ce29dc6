// The first child window of a class under a window (the dialogs' preview memos).
#pragma once
#include <windows.h>

#include <string>

namespace qv {

inline HWND ChildOfClass(HWND parent, const wchar_t* cls) {
    struct TFind {
        const wchar_t* cls;
        HWND found;
    } f{cls, nullptr};
    ::EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<TFind*>(lp);
            wchar_t name[64] = {};
            ::GetClassNameW(w, name, 64);
            if (std::wstring(name) != f->cls) return TRUE;
            f->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

} // namespace qv
