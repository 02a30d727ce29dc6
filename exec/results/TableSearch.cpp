#include "exec/results/TableSearch.h"

#include <algorithm>

#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

bool TTableSearch::Search(const std::wstring& cellText, int& sPos, int& sLen) {
    sPos = 0;
    sLen = 0;
    if (regExpr) {
        if (!re_ || reText_ != text || reCase_ != caseSense) {
            auto flags = std::regex_constants::ECMAScript;
            if (!caseSense) flags |= std::regex_constants::icase;
            try {
                re_ = std::make_unique<std::wregex>(text, flags);
            } catch (const std::regex_error& e) {
                re_.reset();
                throw ETableSearchPattern("The regular expression \"" + EncodeUtf8(text) + "\" is not valid: " +
                                          e.what());
            }
            reText_ = text;
            reCase_ = caseSense;
        }
        // The first match that is not empty; an empty one counts only for an empty cell, so
        // a pattern like "x*" does not stop at every cell with a zero-length mark.
        for (auto it = std::wsregex_iterator(cellText.begin(), cellText.end(), *re_); it != std::wsregex_iterator();
             ++it) {
            if (it->length(0) == 0 && !cellText.empty()) continue;
            sPos = int(it->position(0)) + 1;
            sLen = int(it->length(0));
            break;
        }
        if (sPos == 0) return false;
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
    auto same = std::find_if(hist.begin(), hist.end(), [&](const std::wstring& h) { return EqualIdentText(h, v.text); });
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
