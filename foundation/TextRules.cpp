// Case folds and compares.
#include "foundation/TextRules.h"

namespace qv {

namespace {
// Stops at the first pair whose folded units differ; if the shared part is equal, the shorter text
// sorts first: "ab" against "ABC" gives -1.
template <class Fold>
int CompareFolded(std::wstring_view a, std::wstring_view b, Fold fold) noexcept {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class Ch, class Fold>
bool EqualFolded(std::basic_string_view<Ch> a, std::basic_string_view<Ch> b, Fold fold) {
    // Every fold used here maps one unit to one unit, so texts of unequal length can never match,
    // and the loop may index b by a's length.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}
} // namespace

bool EqualAsciiText(std::wstring_view a, std::wstring_view b) noexcept {
    return EqualFolded(a, b, [](wchar_t c) { return AsciiUpper(c); });
}

bool EqualAsciiText(std::string_view a, std::string_view b) noexcept {
    return EqualFolded(a, b, [](char c) { return AsciiUpper(c); });
}

bool StartsAsciiText(std::wstring_view s, std::wstring_view prefix) noexcept {
    // The size test goes first because substr would quietly return fewer units for a short s. An
    // empty prefix matches any text.
    return s.size() >= prefix.size() && EqualAsciiText(s.substr(0, prefix.size()), prefix);
}

int CompareAsciiText(std::wstring_view a, std::wstring_view b) noexcept {
    return CompareFolded(a, b, [](wchar_t c) { return AsciiUpper(c); });
}

std::wstring AsciiUpperStr(std::wstring_view s) {
    std::wstring r(s);
    for (wchar_t& c : r) c = AsciiUpper(c);
    return r;
}

std::wstring AsciiLowerStr(std::wstring_view s) {
    std::wstring r(s);
    for (wchar_t& c : r) c = AsciiLower(c);
    return r;
}

std::size_t PosAsciiText(std::wstring_view sub, std::wstring_view s, std::size_t start) noexcept {
    // A start of 0 is raised to 1; otherwise start - 1 would wrap to the largest size_t.
    if (start < 1) start = 1;
    if (sub.empty() || sub.size() > s.size()) return 0;
    // i is 0-based and the result 1-based: "b" in "xAB" matches at i = 2 and returns 3, leaving 0
    // free to mean absent.
    for (std::size_t i = start - 1; i + sub.size() <= s.size(); ++i)
        if (EqualAsciiText(s.substr(i, sub.size()), sub)) return i + 1;
    return 0;
}

wchar_t IdentUpper(wchar_t c) noexcept {
    if (c < 0x80) return AsciiUpper(c);
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return wchar_t(c - 0x20);  // à..þ, not ÷
    // The capital lies outside Latin-1; subtracting 0x20 would give 0xDF, which is ß.
    if (c == 0xFF) return wchar_t(0x178);                                 // ÿ
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return wchar_t(c - 0x20); // α..ω, not final ς
    // Both small sigmas fold onto one capital, so names differing only in ς and σ are equal.
    if (c == 0x3C2) return wchar_t(0x3A3);                                // ς -> Σ
    if (c >= 0x430 && c <= 0x44F) return wchar_t(c - 0x20);               // а..я
    if (c >= 0x450 && c <= 0x45F) return wchar_t(c - 0x50);               // ѐ..џ
    return c;
}

bool EqualIdentText(std::wstring_view a, std::wstring_view b) noexcept { return EqualFolded(a, b, IdentUpper); }

bool EqualParamName(std::wstring_view a, std::wstring_view b) noexcept {
    // Drops at most one "@" per side: "@id" equals "ID", but "@@id" does not.
    if (!a.empty() && a[0] == L'@') a.remove_prefix(1);
    if (!b.empty() && b[0] == L'@') b.remove_prefix(1);
    return EqualIdentText(a, b);
}

// Capitals are what get compared, so "_" (0x5F) sorts after every ASCII letter.
int CompareIdentText(std::wstring_view a, std::wstring_view b) noexcept { return CompareFolded(a, b, IdentUpper); }

std::size_t PosIdentText(std::wstring_view sub, std::wstring_view s, std::size_t start) noexcept {
    if (start < 1) start = 1;
    if (sub.empty() || sub.size() > s.size()) return 0;
    for (std::size_t i = start - 1; i + sub.size() <= s.size(); ++i)
        if (EqualIdentText(s.substr(i, sub.size()), sub)) return i + 1;
    return 0;
}

} // namespace qv
