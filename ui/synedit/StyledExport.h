// A memo's text with its colours as a rich-text (RTF) or HTML document: what "Export to RTF",
// "Export to HTML" and "Copy as RTF" write. The text comes as the memo holds it (UTF-8) with the
// style number of each byte; the styles' looks are given by the caller. Every character of the
// text is kept: RTF writes what lies beyond ASCII as \u escapes, HTML is UTF-8; the characters
// each format reserves are escaped, so no text can change the document's structure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct TExportStyle {
    uint32_t fore = 0, back = 0xFFFFFF; // 0x00BBGGRR
    bool bold = false, italic = false, underline = false;
};

struct TExportLook {
    std::wstring font = L"Courier New";
    int sizePoints = 10;
    std::vector<TExportStyle> styles; // by style number; a number beyond it takes the default
    TExportStyle defaults;            // the default style (the memo's background and text colour)
};

// The RTF document (7-bit text) of utf8, whose byte i has style styles[i].
std::string StyledRtf(std::string_view utf8, const std::vector<uint8_t>& styles, const TExportLook& look);
// The HTML document (UTF-8) of the same, titled.
std::string StyledHtml(std::string_view utf8, const std::vector<uint8_t>& styles, const TExportLook& look,
                       const std::wstring& title);

} // namespace qv
