// A dialog's controls as a user finds them: by a part of their class name (any case) or by
// their caption, in creation order, children of children included.
#pragma once
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

namespace qv {

struct TDialogChildren {
    std::vector<HWND> found;
    const wchar_t* clsPart;
    const wchar_t* text;
    static BOOL CALLBACK Visit(HWND w, LPARAM l) {
        auto& c = *reinterpret_cast<TDialogChildren*>(l);
        wchar_t cls[64] = {}, text[128] = {};
        ::GetClassNameW(w, cls, 64);
        ::GetWindowTextW(w, text, 128);
        std::wstring lower(cls);
        for (wchar_t& ch : lower) ch = wchar_t(std::towlower(ch));
        if ((c.clsPart && lower.find(c.clsPart) != std::wstring::npos) || (c.text && std::wstring(text) == c.text))
            c.found.push_back(w);
        return TRUE;
    }
};

// clsPart in lower case ("edit", "combobox"), or nullptr to match by text only.
inline std::vector<HWND> ChildrenOf(HWND dlg, const wchar_t* clsPart, const wchar_t* text = nullptr) {
    TDialogChildren c{{}, clsPart, text};
    ::EnumChildWindows(dlg, TDialogChildren::Visit, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

inline HWND ChildOf(HWND dlg, const wchar_t* clsPart, const wchar_t* text = nullptr) {
    const std::vector<HWND> w = ChildrenOf(dlg, clsPart, text);
    return w.empty() ? nullptr : w[0];
}

} // namespace qv
