// The keyword and snippet lists of the cache, and the word before the caret that offers them.
#include "assist/cache/KeywordList.h"

#include "assist/cache/AssistCache.h"
#include "assist/EditUnit.h"

namespace qv {

// The first call for a list turns it into cache objects and notes their array numbers in kwSnips;
// later calls only match word against them. There 0 means not built yet, 1 built but empty, and a
// number above 1 is an index into obj. An empty word builds the keyword arrays and returns null. A
// hit returns the first object of a whole array, not the matching one, and leaves the narrowing
// text in ad.filter.
PCacheObject TAssistCache::GetKwList(TAssistData& ad, const void* kwList, const std::vector<TKwItem>& items,
                                     const void* snipList, const std::vector<TSnipItem>* snips,
                                     const std::wstring& word) {
    auto refOf = [&](const void* list) -> TKwSnipsRef& {
        // A list is known by its address alone, so once it is built its items are not read again
        // here.
        for (auto& r : kwSnips)
            if (r.kwSnip == list) return r;
        kwSnips.push_back(TKwSnipsRef{list, 0, 0});
        return kwSnips.back();
    };
    size_t kwIdx;
    {
        TKwSnipsRef& ref = refOf(kwList);
        // The index is kept instead of the reference, because a later refOf may grow kwSnips and
        // move its entries.
        kwIdx = size_t(&ref - kwSnips.data());
        if (ref.kwObjID == 0) {
            if (items.empty()) {
                ref.kwObjID = 1;
                ref.kwPrefId = 1;
            } else {
                int others = AllocRaw(0, false), prefs = AllocRaw(0, false);
                for (const auto& it : items) {
                    TCacheRaw r = TCacheRaw::Zero();
                    r.SetName(it.body);
                    r.typ[0] = 'K';
                    r.typ[1] = 1;
                    raw[size_t(it.preferred ? prefs : others)].push_back(r);
                }
                int kwId = raw[size_t(others)].empty() ? 1 : FillObjects(others);
                int prefId = raw[size_t(prefs)].empty() ? 1 : FillObj(prefs);
                rawCnt = int(raw.size());
                if (kwId > 1) obj[size_t(kwId)][0].subId = uint16_t(kwId);
                if (prefId > 1) obj[size_t(prefId)][0].subId = uint16_t(prefId);
                kwSnips[kwIdx].kwObjID = kwId;
                kwSnips[kwIdx].kwPrefId = prefId;
            }
        }
    }
    if (word.empty()) return nullptr;
    static std::wstring kwFilterText;
    PCacheObject result = nullptr;
    const TKwSnipsRef ref = kwSnips[kwIdx];
    auto begins = [&](const TCacheObject& o) {
        return CompareText16(o.raw->name, word.c_str(), int(word.size())) == 0;
    };
    if (ref.kwObjID > 1) {
        auto& arr = obj[size_t(ref.kwObjID)];
        int nearest = 0;
        PCacheObject hit = FindObj_(arr, word.c_str(), nearest, int(arr.size()) - 1);
        // Without an exact hit the word may still be the start of a keyword, so the objects at the
        // reported position and just after it are both tested. The index is held to the last
        // object.
        int at = hit ? nearest : std::min(nearest + 1, int(arr.size()) - 1);
        bool match = hit || begins(arr[size_t(at)]) || begins(arr[size_t(nearest)]);
        bool prefMatch = false;
        if (!match && ref.kwPrefId > 1)
            for (auto& o : obj[size_t(ref.kwPrefId)])
                if (begins(o)) {
                    prefMatch = true;
                    break;
                }
        // A match among the preferred keywords alone still returns the other array, with the
        // preferred one beside it in pobj[3].
        if (match || prefMatch) {
            result = &arr[0];
            ad.pobj[3] = ref.kwPrefId > 1 ? &obj[size_t(ref.kwPrefId)][0] : nullptr;
        }
    } else if (ref.kwPrefId > 1) {
        for (auto& o : obj[size_t(ref.kwPrefId)])
            if (begins(o)) {
                ad.pobj[3] = &obj[size_t(ref.kwPrefId)][0];
                break;
            }
    }
    if (snips && snipList) {
        size_t sIdx = size_t(&refOf(snipList) - kwSnips.data());
        if (kwSnips[sIdx].kwObjID == 0) {
            int rid = AllocRaw(0, false);
            int index = 0;
            for (const auto& s : *snips) {
                if (s.enabled) {
                    TCacheRaw r = TCacheRaw::Zero();
                    r.SetColName(s.caption);
                    std::wstring body = s.body;
                    std::wstring compact;
                    for (wchar_t ch : body) {
                        if (ch <= L' ') {
                            if (!compact.empty() && compact.back() != L' ') compact += L' ';
                        } else
                            compact += ch;
                    }
                    // Runs of blanks and line breaks have become single blanks by now, so a
                    // snippet of several lines shows as one line of at most 56 characters.
                    r.SetColType(compact.substr(0, 56));
                    // The position in the full snippet list, disabled entries counted: with the
                    // second of three disabled, the other two get 0 and 2.
                    r.objId = index;
                    r.typ[0] = 'K';
                    r.typ[1] = 5;
                    raw[size_t(rid)].push_back(r);
                }
                ++index;
            }
            kwSnips[sIdx].kwObjID = raw[size_t(rid)].empty() ? 1 : FillObjects(rid);
            rawCnt = int(raw.size());
        }
        int sid = kwSnips[sIdx].kwObjID;
        if (sid > 1) {
            bool snipMatch = false;
            for (auto& o : obj[size_t(sid)])
                if (begins(o)) {
                    snipMatch = true;
                    break;
                }
            // Once keywords match, the snippets come along even if none begins with word. If only
            // a snippet matches, the snippet array itself becomes the result.
            if (snipMatch || result) {
                if (!result) result = &obj[size_t(sid)][0];
                ad.pobj[4] = &obj[size_t(sid)][0];
            }
        }
    }
    if (result) {
        // ad.filter is a bare pointer, so the text has to outlive this call; the next hit
        // overwrites it.
        kwFilterText = word;
        ad.filter = kwFilterText.c_str();
    }
    return result;
}

PCacheObject TAssistCache::GetKwList(TAssistData& ad, int showAfter, const wchar_t* cmpltn, const TKwSource& src) {
    if (showAfter <= 0 || !src.kwList || !src.items) return nullptr;
    std::wstring word;
    if (cmpltn && *cmpltn) {
        word = cmpltn;
    } else {
        if (!src.ec) return nullptr;
        TEditCtrl& ec = *src.ec;
        TEditPos pos;
        if (!ec.GetCurLine(&pos)) return nullptr;
        // The caret becomes an offset into the line's text, which starts at the third character of
        // ec.line.txt, hence the 2 below.
        const int caret = pos.sPos - ec.line.pos.sPos;
        if (caret < 0 || caret > ec.line.len) return nullptr;
        std::wstring text(ec.line.txt.data() + 2, size_t(ec.line.len));
        if (!KwWordBeforeCaret(text, caret, showAfter, ad.key, word)) return nullptr;
        // The key is not in the editor yet: the cache holds the word as it will read.
        ec.SetChar(pos.sPos, ad.key);
        ec.ResetLine();
    }
    return GetKwList(ad, src.kwList, *src.items, src.snipList, src.snips, word);
}

// With showAfter 3, the line "se", the caret at 2 and the key "l", need is 2 and word becomes
// "sel". For the line "xse" with the caret at 3 the "x" before the word refuses it. With showAfter
// 1 the word is the key alone.
bool KwWordBeforeCaret(const std::wstring& line, int caret, int showAfter, wchar_t key, std::wstring& word) {
    word.clear();
    if (showAfter <= 0) return false;
    int need = showAfter - 1;
    if (caret < need || caret > int(line.size())) return false;
    for (int i = caret - need; i < caret; ++i)
        if (line[size_t(i)] <= L' ') return false;
    int before = caret - need - 1;
    if (before >= 0 && !IsSeparSql(line[size_t(before)], false)) return false;
    word = line.substr(size_t(caret - need), size_t(need));
    word += key;
    return true;
}

} // namespace qv
