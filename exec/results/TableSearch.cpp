#include "exec/results/TableSearch.h"

#include <algorithm>

#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {
TTableRegexFind gRegexFind = nullptr;
} // namespace

void SetTableRegexFind(TTableRegexFind find) { gRegexFind = find; }

// std::regex, compiled once per text and case.
bool PortableRegexFind(TTableSearch& s, const std::wstring& cellText, std::size_t& pos, std::size_t& len) {
    if (!s.re_ || s.reText_ != s.text || s.reCase_ != s.caseSense) {
        auto flags = std::regex_constants::ECMAScript;
        if (!s.caseSense) flags |= std::regex_constants::icase;
        try {
            s.re_ = std::make_unique<std::wregex>(s.text, flags);
        } catch (const std::regex_error& e) {
            s.re_.reset();
            throw ETableSearchPattern("The regular expression \"" + EncodeUtf8(s.text) +
                                      "\" is not valid: " + e.what());
        }
        s.reText_ = s.text;
        s.reCase_ = s.caseSense;
    }
    for (auto it = std::wsregex_iterator(cellText.begin(), cellText.end(), *s.re_); it != std::wsregex_iterator();
         ++it) {
        if (it->length(0) == 0) continue;
        pos = std::size_t(it->position(0));
        len = std::size_t(it->length(0));
        return true;
    }
    return false;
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
            const std::size_t at = text.empty() ? std::wstring::npos : cellText.find(text);
            pos = at == std::wstring::npos ? 0 : at + 1;
        } else {
            pos = PosIdentText(text, cellText);
        }
        if (pos == 0) return false;
        sPos = int(pos);
        sLen = int(text.size());
    }
    return !wholeCell || std::size_t(sLen) == cellText.size();
}

void TTableSearch::Confirm(const TSearchInTableValues& v) {
    text = v.text;
    auto same =
        std::find_if(hist.begin(), hist.end(), [&](const std::wstring& h) { return EqualIdentText(h, v.text); });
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
    return {text, caseSense, wholeCell, regExpr, searchBack, selRange, entireTbl};
}

TTableSearch& TableSearch() {
    static TTableSearch search;
    return search;
}

} // namespace qv
