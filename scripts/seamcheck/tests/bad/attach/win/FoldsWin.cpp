// Samples of the Win32 case folds: each marked line must be found.
#include <windows.h>

void Up(wchar_t* s, DWORD n) { ::CharUpperBuffW(s, n); }                         // expect: case-fold
void Low(wchar_t* s) { ::CharLowerW(s); }                                        // expect: case-fold
bool Same(const wchar_t* a, const wchar_t* b) { return ::lstrcmpiW(a, b) == 0; } // expect: case-fold
bool Eq(const wchar_t* a, const wchar_t* b) {
    return ::CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; // expect: case-fold
}
int Cmp(const wchar_t* a, const wchar_t* b) {
    return CompareStringW(0, NORM_IGNORECASE, a, -1, b, -1); // expect: case-fold
}
int Map(const wchar_t* a, wchar_t* b) { return LCMapStringW(0, LCMAP_UPPERCASE, a, -1, b, 9); } // expect: case-fold

void Register(HINSTANCE inst) {
    WNDCLASSW wc{};
    ::RegisterClassW(&wc); // expect: register-class
    WNDCLASSEXW wx{};
    if (!RegisterClassExW(&wx)) return; // expect: register-class
    RegisterClassA(nullptr);            // expect: register-class
    ::RegisterClassExA(nullptr);        // expect: register-class
}
