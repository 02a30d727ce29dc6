// The home of case folding: the folds here are the rule itself.
#include <cwctype>

wchar_t LowerChar(wchar_t c) { return wchar_t(std::towlower(c)); }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
int CompareText(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b); }
