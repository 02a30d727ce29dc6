// The home of case folding, its header.
inline wchar_t UpperChar(wchar_t c) { return wchar_t(towupper(c)); }
