// A tests folder is not scanned.
wchar_t Lower(wchar_t c) { return wchar_t(towlower(c)); }
void Go() { DoCmd(60894); try { Run(); } catch (...) {} ::RegisterClassW(&wc); }
