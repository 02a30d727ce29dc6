#include "docmng/HostCaptions.h"

#include <cstdio>

#include "docmng/Revisions.h"
#include "foundation/TextRules.h"

namespace qv {

std::wstring PgaCaptionFile(const std::wstring& caption) {
    const size_t open = caption.rfind(L'[');
    if (open == std::wstring::npos) return {};
    const size_t close = caption.find(L']', open + 1);
    return close == std::wstring::npos ? std::wstring() : caption.substr(open + 1, close - open - 1);
}

std::wstring PgaFileName(const std::wstring& caption, uintptr_t wnd) {
    if (caption.size() >= 7 && EqualIdentText(std::wstring_view(caption).substr(0, 7), L"pgAdmin")) return {};
    std::wstring f = PgaCaptionFile(caption);
    if (!f.empty()) return f;
    wchar_t hex[16] = {};
    std::swprintf(hex, 16, L"%08X", unsigned(uint32_t(wnd)));
    return L"~" + std::wstring(hex) + L".sql";
}

std::wstring PgaDocName(const std::wstring& caption) {
    const std::wstring f = PgaCaptionFile(caption);
    return f.empty() ? std::wstring(L"Query") : DocNamePart(f);
}

bool PgaSaved(const std::wstring& caption) { return caption.empty() || caption.back() != L'*'; }

} // namespace qv
