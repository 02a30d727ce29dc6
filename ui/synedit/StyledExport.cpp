/*
 * Turns styled text into an RTF or an HTML document. Both exports first let Runs cut the UTF-8
 * bytes into stretches of one style, then write each run with the look that StyleOf finds for its
 * style number. RTF refers to colours by their place in a table at the head of the document, so
 * all runs are scanned for colours before any text is written. HTML gets one CSS class for each
 * style number in use and one span a run.
 */
#include "ui/synedit/StyledExport.h"

#include <cstdio>
#include <map>

#include "foundation/TextCodec.h"

namespace qv {

namespace {

// The text cut into runs of one style, each run's code points.
struct TRun {
    uint8_t style = 0;
    std::u32string text;
};

// Decodes UTF-8 (a malformed byte reads as U+FFFD) into runs; a character takes its lead byte's style.
std::vector<TRun> Runs(std::string_view s, const std::vector<uint8_t>& styles) {
    std::vector<TRun> runs;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Bytes past the end of styles count as style 0, so a styles array shorter than the text
        // is allowed.
        const uint8_t st = i < styles.size() ? styles[i] : 0;
        // The length follows from the lead byte's high bits: 110 is two bytes, 1110 three, 11110
        // four. 0 stands for a byte that can't lead, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = 0xFFFD;
        // A sequence cut off by the end of the text uses up only its lead byte; the bytes left are
        // then looked at one by one.
        if (len == 0 || i + std::size_t(len) > s.size()) {
            len = 1;
        } else {
            cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            for (int k = 1; k < len; ++k) {
                const unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
                if ((d >> 6) != 2) {
                    cp = 0xFFFD;
                    // Stops before the byte that doesn't fit, so it is read again as a lead: E2 41
                    // gives U+FFFD and then "A".
                    len = k;
                    break;
                }
                // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        if (runs.empty() || runs.back().style != st) runs.push_back({st, {}});
        runs.back().text += cp;
        i += std::size_t(len);
    }
    return runs;
}

// A style number beyond the look's list takes the defaults. The reference points into look, which
// must outlive it.
const TExportStyle& StyleOf(const TExportLook& look, uint8_t st) {
    return st < look.styles.size() ? look.styles[st] : look.defaults;
}

// Red is in the lowest byte here, unlike the 0xRRGGBB of the style file: 0x0000FF gives "#FF0000".
std::string Hex(uint32_t bgr) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02X%02X%02X", unsigned(bgr & 0xFF), unsigned((bgr >> 8) & 0xFF),
                  unsigned((bgr >> 16) & 0xFF));
    return b;
}

} // namespace

std::string StyledRtf(std::string_view utf8, const std::vector<uint8_t>& styles, const TExportLook& look) {
    const std::vector<TRun> runs = Runs(utf8, styles);
    // The colour table: every colour the runs use, numbered from 1 (0 is "auto").
    std::map<uint32_t, int> colours;
    std::vector<uint32_t> order;
    // Gives a colour its number in the table; one seen before keeps the number it has.
    auto colour = [&](uint32_t c) {
        auto [it, added] = colours.emplace(c, int(order.size()) + 1);
        if (added) order.push_back(c);
        return it->second;
    };
    // The defaults are entered even if no run uses them, because the header names the default
    // background. Every colour looked up later must be entered by now, or colours[] would add it
    // as 0, which means "auto".
    colour(look.defaults.fore);
    colour(look.defaults.back);
    for (const TRun& r : runs) {
        colour(StyleOf(look, r.style).fore);
        colour(StyleOf(look, r.style).back);
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern\\fcharset0 ";
    // Keeps printable ASCII only, without the characters that would end the font entry or open and
    // close groups.
    for (wchar_t ch : look.font)
        if (ch >= 32 && ch < 127 && ch != L'\\' && ch != L'{' && ch != L'}' && ch != L';') out += char(ch);
    // The ";" right after \colortbl is the empty entry 0, so the first colour in order gets number
    // 1.
    out += ";}}{\\colortbl;";
    for (uint32_t c : order)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
               std::to_string((c >> 16) & 0xFF) + ";";
    // \fs counts half points, so 10 points are written as \fs20.
    out += "}\n\\f0\\fs" + std::to_string(look.sizePoints * 2) + "\\cb" + std::to_string(colours[look.defaults.back]) +
           " ";
    for (const TRun& r : runs) {
        const TExportStyle& st = StyleOf(look, r.style);
        // Each run is a group of its own, so bold or a colour ends with its "}". The blank after
        // the control words ends the last of them and is not part of the text; without it the
        // run's first letters or digits would be read as part of that word.
        out += "{\\cf" + std::to_string(colours[st.fore]) + "\\highlight" + std::to_string(colours[st.back]) +
               "\\chcbpat" + std::to_string(colours[st.back]) + (st.bold ? "\\b" : "") + (st.italic ? "\\i" : "") +
               (st.underline ? "\\ul" : "") + " ";
        for (std::size_t i = 0; i < r.text.size(); ++i) {
            const char32_t cp = r.text[i];
            if (cp == U'\r') {
                if (i + 1 < r.text.size() && r.text[i + 1] == U'\n') ++i;
                out += "\\par\n";
            } else if (cp == U'\n') {
                out += "\\par\n";
            } else if (cp == U'\t') {
                out += "\\tab ";
            } else if (cp == U'\\' || cp == U'{' || cp == U'}') {
                out += '\\';
                out += char(cp);
            } else if (cp >= 32 && cp < 127) {
                out += char(cp);
            } else if (cp < 32) {
                // other control characters are left out
            } else {
                // A 16-bit signed \u each UTF-16 unit, "?" for readers without Unicode.
                auto unit = [&](unsigned u) { out += "\\u" + std::to_string(int(int16_t(uint16_t(u)))) + "?"; };
                if (cp >= 0x10000) {
                    // Splits the code point into a surrogate pair: for U+1F600 v is 0xF600, which
                    // gives D83D and DE00, written as -10179 and -8704.
                    const char32_t v = cp - 0x10000;
                    unit(0xD800 + unsigned(v >> 10));
                    unit(0xDC00 + unsigned(v & 0x3FF));
                } else {
                    unit(unsigned(cp));
                }
            }
        }
        out += "}";
    }
    out += "}\n";
    return out;
}

std::string StyledHtml(std::string_view utf8, const std::vector<uint8_t>& styles, const TExportLook& look,
                       const std::wstring& title) {
    const std::vector<TRun> runs = Runs(utf8, styles);
    // Escapes text for HTML. CR LF and a lone CR become one line feed, and control characters
    // other than line feed and tab are dropped.
    auto esc = [](const std::u32string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char32_t cp = s[i];
            switch (cp) {
                case U'&':
                    out += "&amp;";
                    break;
                case U'<':
                    out += "&lt;";
                    break;
                case U'>':
                    out += "&gt;";
                    break;
                case U'"':
                    out += "&quot;";
                    break;
                case U'\r':
                    if (i + 1 < s.size() && s[i + 1] == U'\n') ++i;
                    out += "\n";
                    break;
                default:
                    if (cp >= 32 || cp == U'\n' || cp == U'\t') PutUtf8(out, cp);
            }
        }
        return out;
    };
    std::u32string t32;
    for (wchar_t ch : title) t32 += char32_t(ch);
    std::string font;
    // The name goes between single quotes inside the style element, so quotes, "<" and the
    // characters that CSS gives a meaning are dropped.
    for (wchar_t ch : look.font)
        if (ch >= 32 && ch < 127 && ch != L'\'' && ch != L'"' && ch != L'<' && ch != L'>' && ch != L'\\' &&
            ch != L';' && ch != L'{' && ch != L'}')
            font += char(ch);
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + esc(t32) +
                      "</title>\n<style>\npre { font-family: '" + font +
                      "', monospace; font-size: " + std::to_string(look.sizePoints) +
                      "pt; color: " + Hex(look.defaults.fore) + "; background: " + Hex(look.defaults.back) + "; }\n";
    // One flag for each value a uint8_t style can have, so any run's style is a valid index.
    std::vector<bool> used(256, false);
    for (const TRun& r : runs) used[r.style] = true;
    for (int st = 0; st < 256; ++st) {
        if (!used[std::size_t(st)]) continue;
        const TExportStyle& s = StyleOf(look, uint8_t(st));
        out += ".s" + std::to_string(st) + " { color: " + Hex(s.fore) + "; background: " + Hex(s.back) + ";" +
               (s.bold ? " font-weight: bold;" : "") + (s.italic ? " font-style: italic;" : "") +
               (s.underline ? " text-decoration: underline;" : "") + " }\n";
    }
    out += "</style>\n</head>\n<body>\n<pre>";
    // Blanks and line feeds show as they are inside pre. Since a span comes first, a line feed at
    // the start of the text isn't swallowed, as HTML does with one right after the pre tag.
    for (const TRun& r : runs) out += "<span class=\"s" + std::to_string(r.style) + "\">" + esc(r.text) + "</span>";
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

} // namespace qv
