// Widths of the standard faces for printable ASCII (32..126), in 1/1000 of the font size.
#include "ui/report/RepFonts.h"

#include <cmath>

#include "foundation/TextRules.h"

namespace qv {

namespace {

// Both tables are indexed by character code minus 32, so their 95 entries must stay in code order:
// 'A' (65) reads entry 33, which is 667 here and 722 in the bold table.
const short kHelv[95] = {278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // space .. /
                         556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // 0 .. ?
                         1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // @ .. O
                         667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // P .. _
                         333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // ` .. o
                         556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};     // p .. ~
const short kHelvBold[95] = {278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
                             556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
                             975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
                             667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
                             333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
                             611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// A fixed-pitch face that is not in this list is measured and written as Helvetica, so its lines
// break at proportional widths.
bool IsFixedFace(const std::wstring& name) {
    static const wchar_t* fixed[] = {L"Courier",        L"Courier New", L"Consolas",
                                     L"Lucida Console", L"Fixedsys",    L"Terminal"};
    for (const wchar_t* f : fixed)
        if (EqualIdentText(name, f)) return true;
    return false;
}

} // namespace

// Only the name and the bold flag choose the face; size and colour play no part.
TRepFace RepFaceOf(const TRepFont& font) {
    if (IsFixedFace(font.name)) return font.bold ? rfCourierBold : rfCourier;
    return font.bold ? rfHelveticaBold : rfHelvetica;
}

const char* RepFaceName(TRepFace face) {
    switch (face) {
        case rfHelveticaBold:
            return "Helvetica-Bold";
        case rfCourier:
            return "Courier";
        case rfCourierBold:
            return "Courier-Bold";
        default:
            return "Helvetica";
    }
}

// The fixed faces are answered first, so they give 600 for non-ASCII characters too. The range
// test keeps the table index within 0..94.
int RepCharWidth(TRepFace face, char32_t ch) {
    if (face == rfCourier || face == rfCourierBold) return 600;
    const short* t = face == rfHelveticaBold ? kHelvBold : kHelv;
    if (ch >= 32 && ch <= 126) return t[ch - 32];
    return face == rfHelveticaBold ? 611 : 556;
}

// Points are 1/72 inch and report units 1/96 inch, so 10 points give 13.33 units.
double RepFontPx(const TRepFont& font) { return font.size * 96.0 / 72.0; }

// Adds up whole thousandths and scales once at the end, so no rounding builds up along the text.
// "Hi" in Arial 10 is 722 + 222 = 944, times 13.33 / 1000, or about 12.6 units.
double RepTextWidth(const TRepFont& font, const std::wstring& text) {
    const TRepFace f = RepFaceOf(font);
    long sum = 0;
    for (wchar_t ch : text) {
        if (ch >= 0xDC00 && ch <= 0xDFFF) continue; // the second half of a pair counts once
        sum += RepCharWidth(f, char32_t(ch));
    }
    return sum * RepFontPx(font) / 1000.0;
}

double RepLineHeight(const TRepFont& font) { return RepFontPx(font) * 1.15; }
double RepAscent(const TRepFont& font) { return RepFontPx(font) * 0.905; }

// Splits the text at line ends first, then wraps each paragraph by itself. Every paragraph gives
// at least one line, so an empty text comes back as one empty line and not as an empty list.
std::vector<std::wstring> RepWrapText(const TRepFont& font, const std::wstring& text, double width) {
    std::vector<std::wstring> out;
    std::vector<std::wstring> paras;
    std::wstring cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L'\r' || ch == L'\n') {
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            paras.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // Pushed even when empty: "a" followed by a line end gives two lines, the second one empty.
    paras.push_back(cur);
    for (const std::wstring& p : paras) {
        // A width of zero or less turns wrapping off; only the line ends break the text then.
        if (width <= 0 || RepTextWidth(font, p) <= width) {
            out.push_back(p);
            continue;
        }
        std::wstring line;
        size_t i = 0;
        while (i < p.size()) {
            // the next word with the blanks before it
            size_t j = i;
            while (j < p.size() && p[j] == L' ') ++j;
            while (j < p.size() && p[j] != L' ') ++j;
            const std::wstring piece = p.substr(i, j - i);
            // The blanks before a word are measured and kept with it, so an indent at the start of
            // a paragraph survives.
            if (RepTextWidth(font, line + piece) <= width) {
                line += piece;
                i = j;
                continue;
            }
            // The word is not consumed here: only its leading blanks are skipped, and the next
            // pass tries it again on an empty line.
            if (!line.empty()) {
                out.push_back(line);
                line.clear();
                while (i < p.size() && p[i] == L' ') ++i;
                continue;
            }
            // one word wider than the line: cut it where it overflows
            size_t k = i;
            std::wstring part;
            while (k < j && RepTextWidth(font, part + p[k]) <= width) part += p[k++];
            // At least one character is taken even when none fits; otherwise i would not advance
            // and the loop would never end.
            if (part.empty()) part = p[k++];
            out.push_back(part);
            // The rest of the word goes through the loop again, so its tail can share a line with
            // the words after it.
            i = k;
        }
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

const wchar_t* RepScreenFace(const TRepFont& font) {
    const TRepFace f = RepFaceOf(font);
    return f == rfCourier || f == rfCourierBold ? L"Courier New" : L"Arial";
}

} // namespace qv
