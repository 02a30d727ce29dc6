/*
 * Turns a column click into a signed sort state and compares two rows under it. CompareListRows
 * splits the tag into column and direction, fetches both cells through SortText and hands them to
 * CompareAsType, which parses or folds them by kind. Nothing is remembered between calls: the
 * caller holds the tag and fills in savedPos, without which the unsorted order cannot come back.
 */
#include "ui/vcl/ListSort.h"

#include "foundation/TextRules.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

namespace qv {

namespace {

template <class T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The whole text as a decimal 32-bit integer (blanks around allowed, as the library's
// conversion does), else 0.
std::int32_t IntOrZero(const std::wstring& s) {
    const wchar_t* p = s.c_str();
    while (IsBlank(*p)) ++p;
    if (!*p) return 0;
    wchar_t* end = nullptr;
    // wcstoll leaves errno alone on success, so a stale ERANGE would reject a good number.
    errno = 0;
    const long long v = std::wcstoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
    while (IsBlank(*end)) ++end;
    return *end ? 0 : static_cast<std::int32_t>(v);
}

double FloatOrZero(const std::wstring& s) {
    const wchar_t* p = s.c_str();
    while (IsBlank(*p)) ++p;
    if (!*p) return 0;
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    // Rejects infinity (1e400) and also a parsed NaN, which Order would report as equal to every
    // number.
    if (end == p || !std::isfinite(v)) return 0;
    while (IsBlank(*end)) ++end;
    return *end ? 0 : v;
}

int CompareAsciiText(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = AsciiUpper(a[i]), cb = AsciiUpper(b[i]);
        if (ca != cb) return Order<unsigned>(ca, cb);
    }
    // With a common prefix the shorter text comes first: "ab" before "abc".
    return Order(a.size(), b.size());
}

} // namespace

int CompareAsType(const std::wstring& a, const std::wstring& b, std::intptr_t kind) {
    switch (kind) {
        case 1:
            return Order(IntOrZero(a), IntOrZero(b));
        case 2:
            return Order(FloatOrZero(a), FloatOrZero(b));
        default:
            return CompareAsciiText(a, b);
    }
}

std::intptr_t SortTagAfterClick(std::intptr_t tag, int columnIndex) {
    const std::intptr_t n = std::intptr_t(columnIndex) + 1;
    // For column 1 (n = 2) the tag runs 2, -2, 0.
    if (tag == n) return -n;
    if (tag == -n) return 0;
    return n;
}

const std::wstring& SortText(const TListSortRow& row, std::intptr_t n) {
    static const std::wstring empty;
    if (n <= 1) return row.caption;
    const std::size_t i = std::size_t(n - 2);
    return i < row.subItems.size() ? row.subItems[i] : empty;
}

int CompareListRows(const TListSortRow& a, const TListSortRow& b, std::intptr_t tag,
                    const std::vector<std::intptr_t>& columnKinds) {
    if (tag == 0) return Order(a.savedPos, b.savedPos);
    const std::intptr_t n = tag < 0 ? -tag : tag;
    const std::size_t col = std::size_t(n - 1);
    const std::intptr_t kind = col < columnKinds.size() ? columnKinds[col] : 0;
    const int r = CompareAsType(SortText(a, n), SortText(b, n), kind);
    // Order yields only -1, 0 or 1, so negating cannot overflow. Equal cells give 0 with no
    // fallback to savedPos; their order is up to the caller's sort.
    return tag < 0 ? -r : r;
}

} // namespace qv
