// A file beside the home is not the home.
wchar_t Fold(wchar_t c) { return wchar_t(towlower(c)); } // expect: case-fold
