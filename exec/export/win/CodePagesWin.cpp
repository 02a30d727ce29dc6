/*
 * Lists the code pages known to the system's multi-language COM service and installs that listing
 * as CodePageSource. Each item pairs a page's number with its description; 1200 and 65001 come
 * first, then the others in the enumerator's order.
 */
#include "exec/export/win/CodePagesWin.h"

#include <windows.h>
#include <mlang.h>

#include "exec/export/CodePages.h"
#include "foundation/win/ComClient.h"

namespace qv {

namespace {

// CLSID_CMultiLanguage and IID_IMultiLanguage, spelled out: MinGW's uuid library may lack them.
const CLSID kClsidMultiLanguage = {0x275c23e2, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};
const IID kIidMultiLanguage = {0x275c23e1, 0x3747, 0x11d0, {0x9f, 0xea, 0x00, 0xaa, 0x00, 0x3f, 0x86, 0x46}};

bool SystemCodePages(std::vector<TCodePageItem>& pages) {
    pages.clear();
    TComPtr<IUnknown> unk = ComCreateObject(kClsidMultiLanguage, kIidMultiLanguage);
    if (!unk) return false;
    // The object was requested by this interface's id, so the cast only restores the type.
    auto* ml = static_cast<IMultiLanguage*>(unk.Get());
    MIMECPINFO info{};
    for (UINT cp : {1200u, 65001u})
        if (SUCCEEDED(ml->GetCodePageInfo(cp, &info))) pages.push_back({info.uiCodePage, info.wszDescription});
    IEnumCodePage* en = nullptr;
    if (SUCCEEDED(ml->EnumCodePages(0, &en)) && en) {
        en->Reset();
        ULONG got = 0;
        info = MIMECPINFO{};
        while (en->Next(1, &info, &got) == S_OK && got == 1) {
            // These two were asked for by number above and would otherwise be listed twice.
            if (info.uiCodePage != 1200 && info.uiCodePage != 65001)
                pages.push_back({info.uiCodePage, info.wszDescription});
            info = MIMECPINFO{};
        }
        en->Release();
    }
    return true;
}

} // namespace

void InstallSystemCodePages() { CodePageSource() = SystemCodePages; }

} // namespace qv
