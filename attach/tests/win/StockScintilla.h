// The stock Scintilla.dll as a host ships it, for the tests over Scintilla windows (its path
// comes from the build as QV_STOCK_SCINTILLA_DLL, else the search path finds it).
#pragma once
#include <windows.h>

#include <string>

namespace qv {

inline HMODULE StockScintilla() {
#ifdef QV_STOCK_SCINTILLA_DLL
    std::string path = QV_STOCK_SCINTILLA_DLL;
    if (HMODULE m = ::LoadLibraryA(path.c_str())) return m;
    for (char& c : path)
        if (c == '/') c = '\\';
    return ::LoadLibraryA(("Z:" + path).c_str());
#else
    return ::LoadLibraryW(L"Scintilla.dll");
#endif
}

} // namespace qv
