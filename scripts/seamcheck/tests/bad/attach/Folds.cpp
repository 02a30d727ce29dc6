// Samples of case folding outside its home: each marked line must be found.
#include <cwctype>

wchar_t A(wchar_t c) { return wchar_t(std::towlower(c)); } // expect: case-fold
wchar_t B(wchar_t c) { return wchar_t(towupper(c)); } // expect: case-fold
char C(char c) { return char(::tolower(c)); } // expect: case-fold
char D(char c) { return char(std::toupper(c)); } // expect: case-fold
auto E = ::towlower; // expect: case-fold
int F(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); } // expect: case-fold
int G(const char* a, const char* b) { return _stricmp(a, b) + strcasecmp(a, b); } // expect: case-fold
int H(const wchar_t* a, const wchar_t* b) { return wcscasecmp(a, b) + _wcsnicmp(a, b, 2); } // expect: case-fold
wchar_t I(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; } // expect: case-fold
char J(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; } // expect: case-fold
wchar_t K(wchar_t c) { return wchar_t(c - L'a' + L'A'); } // expect: case-fold
char L2(char c) { return char(c + 'a' - 'A'); } // expect: case-fold
void M(wchar_t& c) {
    if (c >= L'a' && c <= L'z')
        c -= 32; // expect: case-fold
    if (c >= 'A' && c <= 'Z') {
        c |= 0x20; // expect: case-fold
    }
}
char N(char c) { return (c >= 'a' && c <= 'z') ? char(c & 0xDF) : c; } // expect: case-fold
char O(char c) { return c >= 'a' ? char(c ^ 0x20) : c; } // expect: case-fold
void P(wchar_t& c) { c = wchar_t(towlower(c)); } // seam-check: allow command-number — the wrong rule; expect: case-fold
