// The test host's plain Scintilla window (control id 104): the stock, unpatched Scintilla.dll
// registering the global class "Scintilla", as a host program that ships Scintilla would.
// UTF-8 code page; text with a non-ASCII identifier. No window when the DLL cannot be loaded.
#include <windows.h>

#include <string>

namespace qv {

namespace {

HMODULE LoadStockScintilla() {
#ifdef QV_STOCK_SCINTILLA_DLL
    std::string path = QV_STOCK_SCINTILLA_DLL;
    if (HMODULE m = ::LoadLibraryA(path.c_str())) return m;
    for (char& c : path)
        if (c == '/') c = '\\';
    if (HMODULE m = ::LoadLibraryA(("Z:" + path).c_str())) return m; // a Unix path under Wine
#endif
    return ::LoadLibraryW(L"Scintilla.dll");
}

} // namespace

HWND CreatePlainScintilla(HWND parent, HINSTANCE inst) {
    if (!LoadStockScintilla()) return nullptr;
    HWND w = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 600, 0, 300, 150, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(104)), inst, nullptr);
    if (w) {
        ::SendMessageW(w, 2037 /* SCI_SETCODEPAGE */, 65001, 0);
        ::SendMessageW(w, 2181 /* SCI_SETTEXT */, 0, reinterpret_cast<LPARAM>("select n\xC3\xA4me from t"));
    }
    return w;
}

} // namespace qv
