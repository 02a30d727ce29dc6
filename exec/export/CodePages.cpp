/*
 * Builds the code page choices of the export dialog from a replaceable source function.
 * CodePageList asks the function held by CodePageSource for its pages and arranges them behind
 * "Default"; CodePageIndex turns a stored code page back into a position in that list. The source
 * is one shared variable, so a replacement must be set before the list is built.
 */
#include "exec/export/CodePages.h"

namespace qv {

bool PortableCodePages(std::vector<TCodePageItem>& pages) {
    pages = {{1200, L"Unicode"},
             {65001, L"Unicode (UTF-8)"},
             {1201, L"Unicode (Big-Endian)"},
             {1250, L"Central European (Windows)"},
             {1251, L"Cyrillic (Windows)"},
             {1252, L"Western European (Windows)"},
             {1253, L"Greek (Windows)"},
             {1254, L"Turkish (Windows)"},
             {1255, L"Hebrew (Windows)"},
             {1256, L"Arabic (Windows)"},
             {1257, L"Baltic (Windows)"},
             {1258, L"Vietnamese (Windows)"},
             {874, L"Thai (Windows)"},
             {932, L"Japanese (Shift-JIS)"},
             {936, L"Chinese Simplified (GB2312)"},
             {949, L"Korean"},
             {950, L"Chinese Traditional (Big5)"},
             {20866, L"Cyrillic (KOI8-R)"},
             {28591, L"Western European (ISO)"},
             {28592, L"Central European (ISO)"},
             {28605, L"Latin 9 (ISO)"}};
    return true;
}

TCodePageSource& CodePageSource() {
    static TCodePageSource s = PortableCodePages;
    return s;
}

std::vector<TCodePageItem> CodePageList() {
    std::vector<TCodePageItem> list = {{0, L"Default"}};
    std::vector<TCodePageItem> pages;
    // A null source is treated like one that returns false, and whatever a failing source put into
    // pages is ignored.
    if (!CodePageSource() || !CodePageSource()(pages)) return list;
    // UTF-16 and UTF-8 come first, then the rest as the system gives them, each once.
    for (std::uint32_t first : {1200u, 65001u})
        for (const auto& p : pages)
            if (p.cp == first) {
                list.push_back(p);
                break;
            }
    for (const auto& p : pages) {
        if (p.cp == 0 || p.cp == 1200 || p.cp == 65001) continue;
        bool seen = false;
        // Compared with what is already listed, so of two entries with the same number the first
        // keeps its place and text.
        for (const auto& l : list) seen = seen || l.cp == p.cp;
        if (!seen) list.push_back(p);
    }
    return list;
}

int CodePageIndex(const std::vector<TCodePageItem>& list, std::uint32_t codePage) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].cp == codePage) return int(i);
    return 0;
}

} // namespace qv
