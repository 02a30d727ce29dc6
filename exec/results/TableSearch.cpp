/*
 * Tests one cell's text against the current criteria and keeps the search history. Search uses a
 * plain comparison or a regular expression; the latter goes to the installed engine or, without
 * one, to PortableRegexFind, which caches its compiled pattern in the search object. Confirm
 * replaces the criteria that later searches use.
 */
#include "exec/results/TableSearch.h"

#include <algorithm>

#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
TTableRegexFind gRegexFind = nullptr;
} // namespace

void SetTableRegexFind(TTableRegexFind find) { gRegexFind = find; }

// PCRE2, compiled once per text and case.
bool PortableRegexFind(TTableSearch& s, const std::wstring& cellText, std::size_t& pos, std::size_t& len) {
    if (!s.re_.Compiled() || s.reText_ != s.text || s.reCase_ != s.caseSense) {
        if (const std::wstring why = s.re_.Compile(s.text, !s.caseSense); !why.empty())
            throw ETableSearchPattern("The regular expression \"" + EncodeUtf8(s.text) +
                                      "\" is not valid: " + EncodeUtf8(why));
        // The key is stored only after a successful compile, so a bad pattern throws again at the
        // next cell.
        s.reText_ = s.text;
        s.reCase_ = s.caseSense;
    }
    return s.re_.First(cellText, pos, len);
}

bool TTableSearch::Search(const std::wstring& cellText, int& sPos, int& sLen) {
    sPos = 0;
    sLen = 0;
    if (regExpr) {
        std::size_t pos = 0, len = 0;
        const bool found =
            gRegexFind ? gRegexFind(text, caseSense, cellText, pos, len) : PortableRegexFind(*this, cellText, pos, len);
        if (!found) return false;
        sPos = int(pos) + 1;
        sLen = int(len);
    } else {
        std::size_t pos = 0; // 1-based, 0 when absent
        if (caseSense) {
            // An empty text would be found at position 0 of every cell, so it is made to match
            // nothing.
            const std::size_t at = text.empty() ? std::wstring::npos : cellText.find(text);
            pos = at == std::wstring::npos ? 0 : at + 1;
        } else {
            pos = PosIdentText(text, cellText);
        }
        if (pos == 0) return false;
        sPos = int(pos);
        sLen = int(text.size());
    }
    // A match as long as the cell must cover it all. On a whole-cell failure sPos and sLen are
    // already set, so go by the result.
    return !wholeCell || std::size_t(sLen) == cellText.size();
}

void TTableSearch::Confirm(const TSearchInTableValues& v) {
    text = v.text;
    auto same =
        std::find_if(hist.begin(), hist.end(), [&](const std::wstring& h) { return EqualIdentText(h, v.text); });
    // Erasing first lets the newest spelling win: "ABC" confirmed over {"x", "abc"} gives {"ABC",
    // "x"}.
    if (same != hist.end()) hist.erase(same);
    hist.insert(hist.begin(), v.text);
    if (hist.size() > kHistMax) hist.resize(kHistMax);
    caseSense = v.caseSense;
    wholeCell = v.wholeCell;
    regExpr = v.regExpr;
    searchBack = v.searchBack;
    selRange = v.selRange;
    entireTbl = v.entireTbl;
}

TSearchInTableValues TTableSearch::Values() const {
    // The order follows TSearchInTableValues, not this class; with six bools a swap would compile
    // unnoticed.
    return {text, caseSense, wholeCell, regExpr, searchBack, selRange, entireTbl};
}

TTableSearch& TableSearch() {
    static TTableSearch search;
    return search;
}

} // namespace qv
