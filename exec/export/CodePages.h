// The output code pages that the export dialog (and the test-data and transfer options) offer:
// "Default" first, then UTF-16 and UTF-8, then every other code page the system's
// multi-language service lists, in its order. On Windows the list comes from that service
// (win/CodePagesWin); natively a fixed portable list stands in, so the rules are tested there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TCodePageItem {
    std::uint32_t cp = 0; // 0 "Default": the system ANSI code page
    std::wstring text;
};

// What the system offers: each code page with its description, the service's own order;
// false when the service cannot be created (the list is then "Default" only).
using TCodePageSource = bool (*)(std::vector<TCodePageItem>& pages);
TCodePageSource& CodePageSource();
// The portable source: a fixed list of common Windows code pages.
bool PortableCodePages(std::vector<TCodePageItem>& pages);

// The dialog's list from the source, and the index to select for codePage (0 when absent).
std::vector<TCodePageItem> CodePageList();
int CodePageIndex(const std::vector<TCodePageItem>& list, std::uint32_t codePage);

} // namespace qv
