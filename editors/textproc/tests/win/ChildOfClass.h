// The first child window of a class under a window (the dialogs' preview memos).
#pragma once
#include <windows.h>

#include <string>

namespace qv {

struct TChildOfClassFind {
    const wchar_t* cls;
    HWND found;
    static BOOL CALLBACK Visit(HWND w, LPARAM lp) {
        auto* f = reinterpret_cast<TChildOfClassFind*>(lp);
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        if (std::wstring(name) != f->cls) return TRUE;
        f->found = w;
        return FALSE;
    }
};

inline HWND ChildOfClass(HWND parent, const wchar_t* cls) {
    TChildOfClassFind f{cls, nullptr};
    ::EnumChildWindows(parent, TChildOfClassFind::Visit, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

} // namespace qv
