// The completion list model: building the groups for a request, filtering, ordering and
// expanding rows.
#include "assist/list/AssistList.h"

#include <algorithm>

#include "assist/EditUnit.h"
#include "assist/cache/AssistCache.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"

namespace qv {

namespace {

// The databases handled like SQL Server: ObjKinds offers no object types for them, and MapInit
// adds the database list to ALTER lists.
bool IsMs(TDbType d) { return d == dbSqlServer || d == dbSybASE || d == dbSybASA; }

TObjSet Bits(std::initializer_list<TObjType> ts) {
    TObjSet s = 0;
    for (TObjType t : ts) s |= ObjBit(t);
    return s;
}

// Levels whose rows are catalogue objects. MapInsert cuts these by object type, TAPMap::SetFilter
// may search them as sorted by name, and SortBestMatch ranks them.
bool IsObjectList(TQueryType q) {
    return q == qtDatabases || q == qtSchemas || q == qtObjects || q == qtPackage || q == qtObjType;
}

// The number of text columns after the two fixed ones. The TAPMap constructor adds 2, so a group
// of table columns gets 2 + 3 = 5 widths. A join list has three when it is nested, not yet
// expanded or shown for ctxJoinOn, otherwise one.
int TextCols(TQueryType q, int level, int exp, TContextType ctx) {
    switch (q) {
        case qtDatabases:
        case qtSchemas:
        case qtObjects:
        case qtPackage:
        case qtObjType:
            return 2;
        case qtColumns:
        case qtArgs:
            return 3;
        case qtJoins:
            return level > 0 || exp == 0 || ctx == ctxJoinOn ? 3 : 1;
        case qtNone:
            return exp == mapLine ? 0 : 1;
        default:
            return 2;
    }
}

} // namespace

// ---- matching ----

namespace {
// Methods 0 to 4 over a name of either code-unit width (catalogue rows are UTF-16).
template <class C>
bool MatchUnits(int method, const C* name, size_t n, std::wstring_view f) {
    // An empty filter matches every name, whatever the method.
    if (f.empty()) return true;
    // Equal units need no case fold; ASCII folds inline, the rest through the shared rule.
    auto same = [](wchar_t a, wchar_t b) {
        if (a == b) return true;
        if (a < 128 && b < 128) return AsciiUpper(a) == AsciiUpper(b);
        return IdentUpper(a) == IdentUpper(b);
    };
    switch (method) {
        case 1:
        case 3:
            // The sizes are unsigned, so the loop compares p + f.size() with n instead of
            // subtracting, which could wrap around.
            if (f.size() > n) return false;
            for (size_t p = 0; p + f.size() <= n; ++p) {
                size_t k = 0;
                while (k < f.size() && same(wchar_t(name[p + k]), f[k])) ++k;
                if (k == f.size()) return true;
            }
            return false;
        case 2:
        case 4: {
            size_t k = 0;
            for (size_t i = 0; i < n && k < f.size(); ++i)
                if (same(wchar_t(name[i]), f[k])) ++k;
            return k == f.size();
        }
        default: {
            // Methods 0 and any unlisted number compare the start of the name.
            if (f.size() > n) return false;
            for (size_t k = 0; k < f.size(); ++k)
                if (!same(wchar_t(name[k]), f[k])) return false;
            return true;
        }
    }
}
// Counts at most cap units, so a name that fills its whole field without a closing zero is not
// read past the end.
size_t Len16(const char16_t* s, size_t cap) {
    size_t n = 0;
    while (n < cap && s[n]) ++n;
    return n;
}
// Compares two names in their fixed fields of 132 units without regard to case. They are equal
// when both end at the same unit or the field is used up.
bool SameName16(const char16_t* a, const char16_t* b) {
    for (size_t i = 0; i < 132; ++i) {
        if (a[i] != b[i]) {
            if (IdentUpper(wchar_t(a[i])) != IdentUpper(wchar_t(b[i]))) return false;
        }
        if (!a[i]) return true;
    }
    return true;
}
} // namespace

// The form for wide text, such as the strings built by RowText. TAPMap::SetFilter calls MatchUnits
// directly on catalogue names and so avoids a copy per row.
bool NameMatches(int method, std::wstring_view name, std::wstring_view f) {
    return MatchUnits(method, name.data(), name.size(), f);
}

namespace {
// Looks at ASCII letters only, as do the two word tests below.
bool HasLower(std::wstring_view s) {
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; });
}
// The name's own word breaks: a blank or "_" before, or the case change of mixed-case names
// (OrderItem: "Item" starts a word because from "I" on lower case follows, while "Item" itself
// begins upper).
bool StartsWordAt(std::wstring_view n, size_t p) {
    if (p == 0) return true;
    if (n[p - 1] == L' ' || n[p - 1] == L'_') return true;
    // In a name such as ORDERITEM no lower case follows, so there only a blank or an underscore
    // starts a word.
    return HasLower(n.substr(p)) && !(n[p] >= L'a' && n[p] <= L'z') && (n[p - 1] >= L'a' && n[p - 1] <= L'z');
}
bool EndsWordAt(std::wstring_view n, size_t last) {
    size_t next = last + 1;
    if (next >= n.size() || n[next] == L' ' || n[next] == L'_') return true;
    return (n[last] >= L'a' && n[last] <= L'z') && !(n[next] >= L'a' && n[next] <= L'z');
}
} // namespace

// Method 3: 0 no match, 1 at the start, 2 a whole word, 3 starts a word, 4 inside a word.
// Method 4: 100 x (index of the last filter character) - 99 x (index of the first), or -99 x the
// first when not all were found.
int MatchScore(int method, std::wstring_view name, std::wstring_view f) {
    // Lower scores sort first in SortBestMatch, so close characters win and an early start breaks
    // near ties. In OrderItem "de" is found at 2 and 3 and scores 300 - 198 = 102, while "oi" at 0
    // and 5 scores 500.
    if (method == 4) {
        int first = -1, lastIdx = -1;
        size_t k = 0;
        for (size_t i = 0; i < name.size() && k < f.size(); ++i)
            if (IdentUpper(name[i]) == IdentUpper(f[k])) {
                if (k == 0) first = int(i);
                lastIdx = int(i);
                ++k;
            }
        if (first < 0) return 0;
        return k == f.size() ? 100 * lastIdx - 99 * first : -99 * first;
    }
    if (f.empty() || f.size() > name.size()) return 0;
    // The first occurrence decides and later ones are not looked at. "item" in OrderItem is found
    // at 5, starts a word and ends with the name, which gives 2.
    for (size_t p = 0; p + f.size() <= name.size(); ++p) {
        if (!EqualIdentText(name.substr(p, f.size()), f)) continue;
        if (p == 0) return 1;
        if (!StartsWordAt(name, p)) return 4;
        return EndsWordAt(name, p + f.size() - 1) ? 2 : 3;
    }
    return 0;
}

// Splits a row's text into pieces of one colour for drawing. The pieces point into text, so it
// must outlive the result and stay unchanged. Their lengths add up to the length of the text.
std::vector<TMatchPiece> BuildMatchChain(const std::wstring& text, std::wstring_view f, int method, uint32_t matchColor,
                                         uint32_t textColor) {
    std::vector<TMatchPiece> r;
    const wchar_t* t = text.c_str();
    const int n = int(text.size());
    // Skips empty ranges and lengthens the last piece when colour and position continue it.
    // Callers can therefore pass a match at the very start or end, or go character by character,
    // without producing empty or needlessly split pieces.
    auto add = [&](int from, int to, uint32_t c) {
        if (to <= from) return;
        if (!r.empty() && r.back().color == c && r.back().txt + r.back().len == t + from)
            r.back().len += to - from;
        else
            r.push_back({t + from, to - from, c});
    };
    if (f.empty()) {
        add(0, n, textColor);
        return r;
    }
    if (method == 2 || method == 4) {
        // Marks the same earliest fits as MatchUnits does for these methods, one character at a
        // time; add joins neighbours of one colour.
        size_t k = 0;
        for (int i = 0; i < n; ++i) {
            const bool hit = k < f.size() && IdentUpper(t[i]) == IdentUpper(f[k]);
            if (hit) ++k;
            add(i, i + 1, hit ? matchColor : textColor);
        }
        return r;
    }
    // Stays -1 when nothing is to be marked. The prefix methods take position 0 without comparing,
    // so they expect a text that has passed the filter already.
    int at = -1;
    if (method == 1 || method == 3) {
        for (int p = 0; p + int(f.size()) <= n && at < 0; ++p)
            if (EqualIdentText(std::wstring_view(t + p, f.size()), f)) at = p;
    } else if (int(f.size()) < n) {
        at = 0;
    }
    if (at < 0) {
        add(0, n, textColor);
        return r;
    }
    add(0, at, textColor);
    add(at, at + int(f.size()), matchColor);
    add(at + int(f.size()), n, textColor);
    return r;
}

// ---- columns ----

int TAPMapRect::ColLeft(int colId) const {
    // Columns from index 2 on are followed by a gap of 3. With widths 14, 18, 50 and 40, column 2
    // starts at 32 and column 3 at 32 + 50 + 3 = 85.
    int x = 0;
    for (int i = 0; i < colId && i < int(cols.size()); ++i) x += cols[size_t(i)] + (i >= 2 ? 3 : 0);
    return x;
}

// ---- one group ----

TAPMap::TAPMap(TAssistListModel* model, PCacheObject obj, int objId, int _arrPos, int _level, int _exp,
               TQueryType _qType, TAssistCtxData* _ctx)
    : owner(model), ctxData(_ctx), qType(_qType), level(uint8_t(_level)), exp(uint8_t(_exp)), expInit(uint8_t(_exp)) {
    // An explicit array id wins over the object's own child array. Ids below 2 stand for no array,
    // which is why the code here tests arrId >= 2 before it touches the cache.
    arrId = objId ? objId : (obj ? obj->subId : 0);
    arrPos = pos0 = _arrPos;
    TAssistCache* c = owner->cache;
    // Headers and separators are one row each and have no cache rows behind them.
    if (exp == mapHeaderShut || exp == mapHeaderOpen || exp == mapLine) {
        len = 1;
    } else if (arrId >= 2 && c && arrId < int(c->obj.size())) {
        // The group first covers everything from arrPos to the end of the array. Callers that want
        // a part of it overwrite pos0, len and len0 afterwards.
        len = std::max(0, int(c->obj[size_t(arrId)].size()) - arrPos);
    }
    // Must come before the widths are set, because isChBoxes decides the width of the first
    // column.
    if (exp == mapPlain) owner->DecideCheckBoxes(*this);
    if ((exp == mapHistInList || exp == mapHistList) && owner->aPref) isHistMFU = owner->aPref->historySort == hsMFU;
    len0 = len;
    // Only a group made at array position 0 gets its own column widths. Code that creates a
    // further part of a list passes a position above 0 and then shares the first part's rect.
    if (_arrPos == 0) {
        rect = std::make_shared<TAPMapRect>();
        isRect = true;
        rect->distH = 20 * level;
        rect->cols.assign(size_t(2 + TextCols(qType, level, exp, owner->aData.ctxType)), 0);
        rect->cols[0] = qType == qtColumns && level == 0 && !isChBoxes && !ctxData ? 2 : 14;
        rect->cols[1] = 18;
        if (exp == mapLine) rect->cols.assign(2, 0);
    }
}

// The rows that pass the filter, or all rows of the group when no filter entries exist. Entries
// end at the first one of length 0.
int TAPMap::GetLen0() const {
    if (filter.empty()) return len0;
    int n = 0;
    for (const auto& e : filter) {
        if (e.len == 0) break;
        n += e.len;
    }
    return n;
}

// Turns a row number within the group into an array position. With entries of 2 rows from 10 and 3
// rows from 20, row 3 skips the first entry and becomes 21. Rows outside the group give -1.
int TAPMap::GetRowCachePos(int i) const {
    if (i < 0) return -1;
    if (filter.empty()) return i < len ? arrPos + i : -1;
    for (const auto& e : filter) {
        if (e.len == 0) break;
        if (i < e.len) return e.pos + i;
        i -= e.len;
    }
    return -1;
}

// The result points into the cache's vector and is good only until that array changes. Headers,
// separators and positions outside the array give null.
PCacheObject TAPMap::GetRowData(int i) const {
    if (i < 0 || exp == mapHeaderShut || exp == mapHeaderOpen || exp == mapLine) return nullptr;
    int p = GetRowCachePos(i);
    TAssistCache* c = owner->cache;
    if (p < 0 || !c || arrId < 2 || arrId >= int(c->obj.size()) || p >= int(c->obj[size_t(arrId)].size()))
        return nullptr;
    return &c->obj[size_t(arrId)][size_t(p)];
}

namespace {
// Appends a run, joining it to the last one when they touch.
void PushRun(std::vector<TAPMapFilter>& v, int pos, int n) {
    // An entry of length 0 would read as the end mark of a filter, so empty runs are never stored.
    if (n <= 0) return;
    if (!v.empty() && v.back().pos + v.back().len == pos)
        v.back().len += n;
    else
        v.push_back({n, pos});
}
} // namespace

// The rows before filtering, without an end mark. runs is filled only when there is more than one
// range; a single range lives in pos0 and len0.
std::vector<TAPMapFilter> TAPMap::Ranges() const {
    if (!runs.empty()) return runs;
    if (len0 <= 0) return {};
    return {{len0, pos0}};
}

// The rows shown now, as ranges. They are clipped to len because a group can show fewer rows than
// its entries cover, for example after its section was collapsed.
std::vector<TAPMapFilter> TAPMap::Visible() const {
    std::vector<TAPMapFilter> v;
    if (filter.empty()) {
        PushRun(v, arrPos, len);
        return v;
    }
    int left = len;
    for (const auto& e : filter) {
        if (e.len == 0 || left <= 0) break;
        PushRun(v, e.pos, std::min(e.len, left));
        left -= e.len;
    }
    return v;
}

// Replaces both views of the group at once: base holds the rows before filtering, vis the rows
// shown. Ranges that touch are joined only when they are neighbours in the list, so both must come
// in display order.
void TAPMap::Assign(std::vector<TAPMapFilter> base, const std::vector<TAPMapFilter>& vis) {
    std::vector<TAPMapFilter> merged;
    for (const auto& r : base) PushRun(merged, r.pos, r.len);
    len0 = 0;
    for (const auto& r : merged) len0 += r.len;
    if (!merged.empty()) pos0 = merged[0].pos;
    if (merged.size() > 1)
        runs = std::move(merged);
    else
        runs.clear();
    filter.clear();
    len = 0;
    for (const auto& e : vis) {
        PushRun(filter, e.pos, e.len);
        len += e.len;
    }
    // With nothing shown, the filter stays empty and len is 0, and the group still remembers its
    // rows in pos0 and len0 for the next filter pass.
    arrPos = filter.empty() ? pos0 : filter[0].pos;
    if (!filter.empty()) filter.push_back({0, 0});
}

// A range that continues the group just lengthens it; the first gap turns pos0 and len0 into the
// first entry of runs. From rows 0 to 2, adding 3 and 4 gives one range of 5, and adding row 7
// then gives runs of 5 and 1. The filter is not updated, so ShowAllRows has to follow before rows
// are looked up.
void TAPMap::AppendRows(int pos, int n) {
    if (!runs.empty() || pos != pos0 + len0) {
        if (runs.empty()) runs.push_back({len0, pos0});
        PushRun(runs, pos, n);
    }
    len0 += n;
    len += n;
}

// Every row before filtering is shown: a group of several runs lists them as its entries.
void TAPMap::ShowAllRows() {
    // Leaves len alone: SetFilter has already set it back to len0, and AppendRows keeps it
    // current.
    filter.clear();
    if (runs.empty()) return;
    filter = runs;
    filter.push_back({0, 0});
}

// The text a row is matched, measured and ranked by. A join row takes it from its child row 2.
// History rows carry leading characters that are cut off: a most-used list within a SELECT drops 6
// + 7 = 13. A name that is not longer than that gives an empty text.
std::wstring TAPMap::RowText(PCacheObject o) const {
    if (!o || !o->raw) return {};
    if (qType == qtJoins) return o->get_raw(2)->Name();
    std::wstring n = o->name();
    if (exp == mapHistInList || exp == mapHistList) {
        size_t skip = isHistMFU ? 6 : 0;
        const TContextType ctx = owner->aData.ctxType;
        if (exp == mapHistInList && ctx != ctxFrom) skip += ctx == ctxExec || ctx == ctxCall ? 5 : 7;
        n = skip < n.size() ? n.substr(skip) : std::wstring();
    }
    return n;
}

// Works out the rows of this group that pass the filter and returns their number. It starts from
// pos0 and len0 each time, not from the last result, so a shortened filter brings rows back. A
// null fstr counts as an empty filter. mapId is the group's index and is needed to reach its
// header.
int TAPMap::SetFilter(const wchar_t* fstr, int flen, int mapId) {
    arrPos = pos0;
    len = isHide == 2 ? 0 : len0;
    const std::wstring_view f(fstr ? fstr : L"", fstr ? size_t(flen) : 0);
    const int method = owner->MatchMethod(*this);
    const bool dupl = owner->removeDupl;
    TAssistCache* c = owner->cache;
    auto& prevMaps = owner->dataMap;
    // The first position not below the filter in [lo, hi) of a sorted array.
    auto lowerBound = [&](const std::vector<TCacheObject>& arr, int lo, int hi, const std::wstring& fs) {
        // Only the first fs.size() units are compared, so a name that begins with the filter
        // counts as equal and the search ends at the first such name. The result is hi when all
        // names are below.
        while (lo < hi) {
            int m = lo + (hi - lo) / 2;
            if (CompareText16(arr[size_t(m)].raw->name, fs.c_str(), int(fs.size())) < 0)
                lo = m + 1;
            else
                hi = m;
        }
        return lo;
    };
    if (qType == qtNone && (exp == mapHeaderShut || exp == mapHeaderOpen || exp == mapLine)) {
        // A header is counted as empty and a separator as one row for now; the model's SetFilter
        // corrects both once the rows around them are known.
        len = exp == mapLine ? 1 : 0;
    } else if (len0 == 0 || arrId < 2 || !c) {
        filter.clear();
        len = 0;
    } else if (isHide == 1 && f.empty()) {
        filter.clear();
        len = 0; // hidden until the user types
    } else if (qType == qtColumns || qType == qtArgs || qType == qtJoins || method != 0 || dupl ||
               exp == mapHistInList || exp == mapHistList) {
        if (f.empty() && !dupl) {
            ShowAllRows();
        } else {
            // A star in a SELECT list is not taken as a name to look for: past starts out true, no
            // row is scanned and the group ends up empty. History rows are still matched by their
            // text.
            const bool star =
                f == L"*" && owner->aData.ctxType == ctxSelect && exp != mapHistInList && exp != mapHistList;
            const auto& arr = c->obj[size_t(arrId)];
            filter.clear();
            int n = 0;
            const bool plainName = qType != qtJoins && exp != mapHistInList && exp != mapHistList;
            // Only rows the group owned before filtering are scanned. The array may hold rows of
            // other kinds between these ranges.
            const auto ranges = Ranges();
            int from = pos0;
            // Catalogue levels of objects are sorted by name: the names that start with the filter are
            // one run and only duplicates within it need the row-by-row pass. Columns, arguments and
            // the script's names keep their own order and are scanned whole.
            const bool sortedRun = method == 0 && plainName && IsObjectList(qType) && !f.empty() && !star;
            // The search runs over the whole span, gaps included, and the loop then starts each
            // range no earlier than the position found.
            if (sortedRun)
                from = lowerBound(arr, pos0, std::min(ranges.back().pos + ranges.back().len, int(arr.size())),
                                  std::wstring(f));
            bool past = star;
            for (const auto& r : ranges) {
                if (past) break;
                const int to = std::min(r.pos + r.len, int(arr.size()));
                for (int p = std::max(from, r.pos); p < to; ++p) {
                    PCacheObject o = const_cast<PCacheObject>(&arr[size_t(p)]);
                    // Names are matched in place; only history and join rows build their text.
                    if (!f.empty() && (plainName ? !MatchUnits(method, o->raw->name, Len16(o->raw->name, 132), f)
                                                 : !NameMatches(method, RowText(o), f))) {
                        // In the sorted case the first row that does not match ends the run of
                        // matches, and past also stops the remaining ranges. Elsewhere matching
                        // rows can still follow.
                        if (sortedRun) {
                            past = true; // past the run
                            break;
                        }
                        continue;
                    }
                    // Rows of equal name are neighbours in a sorted array, so of three overloads
                    // in a row the first stays and the other two equal the row before them.
                    if (dupl && p > 0 && SameName16(arr[size_t(p - 1)].raw->name, o->raw->name)) continue;
                    PushRun(filter, p, 1);
                    ++n;
                }
            }
            // The end mark is added even when nothing matched. A filter holding just the mark
            // means no rows, so GetLen0 gives 0, while an empty one would stand for the whole
            // group.
            filter.push_back({0, 0});
            len = n;
        }
        if (exp == mapHistInList && owner->aPref) len = std::min(len, std::max(owner->aPref->historyCtx, 0));
        if (exp == mapHistInList && !filter.empty()) {
            // Keep the entries of the rows shown only.
            int k = 0, shown = 0;
            while (k < int(filter.size()) && filter[size_t(k)].len > 0 && shown < len) shown += filter[size_t(k++)].len;
            // Brings the entries in line with the shortened len. With entries of 4 and 5 rows and
            // 6 allowed, the loop takes both and counts 9, so the last one loses 3 and keeps 2.
            filter.resize(size_t(k));
            if (k > 0 && shown > len) filter.back().len -= shown - len;
            filter.push_back({0, 0});
        }
    } else if (!f.empty() && isHide != 2) {
        // Prefix filter over an array sorted by name: the matches are one block from lo to e, so
        // no entries are needed and arrPos and len describe it. Groups hidden until the user types
        // also get their rows back here.
        filter.clear();
        auto& arr = c->obj[size_t(arrId)];
        const std::wstring fs(f);
        const auto ranges = Ranges();
        const int end = ranges.back().pos + ranges.back().len;
        const int lo = lowerBound(arr, pos0, end, fs);
        int e = lo;
        while (e < end && CompareText16(arr[size_t(e)].raw->name, fs.c_str(), int(fs.size())) == 0) ++e;
        arrPos = lo;
        len = e - lo;
        if (!runs.empty()) {
            // The run of names, as far as it lies in the group's own runs.
            len = 0;
            // Keeps the part of the block that lies in each range. For a block from 10 up to 20
            // and ranges 5 to 11 and 15 to 24, this gives rows 10 and 11 and rows 15 to 19, 7 in
            // all.
            for (const auto& r : runs) {
                const int a = std::max(lo, r.pos), b = std::min(e, r.pos + r.len);
                if (a < b) {
                    PushRun(filter, a, b - a);
                    len += b - a;
                }
            }
            filter.push_back({0, 0});
            if (len > 0) arrPos = filter[0].pos;
        }
    } else {
        ShowAllRows();
    }
    // The limit on history rows also holds when no entries were built, as for an empty filter over
    // a single range.
    if (exp == mapHistInList && filter.empty() && owner->aPref)
        len = std::min(len, std::max(owner->aPref->historyCtx, 0));
    // Handles a collapsed section, whose header stands directly before its rows. Typing opens it
    // if any row matches, and an empty filter shuts it and hides the rows again. Sections that
    // began open are left alone because of expInit.
    if (mapId > 0 && mapId < int(prevMaps.size())) {
        TAPMap* prev = prevMaps[size_t(mapId - 1)].get();
        if (prev->expInit == mapHeaderShut && prev->qType == qtNone) {
            if (f.empty()) {
                len = 0;
                prev->exp = mapHeaderShut;
            } else {
                prev->exp = len > 0 ? mapHeaderOpen : mapHeaderShut;
            }
        }
    }
    return len;
}

// Sets the column widths from the rows' texts. With maxLen above 0, the widths only grow to fit
// the first maxLen rows of this group. With 0 they are worked out anew from the groups that share
// this rect. Separators and the history within a list keep their widths.
void TAPMap::AdjustRect(int maxLen) {
    if (!rect || exp == mapLine || exp == mapHistInList) return;
    auto& m = owner->measure;
    // Without a measuring function each character counts as 7 wide.
    auto width = [&](const std::wstring& s) { return m ? m(s) : int(s.size()) * 7; };
    auto measureRows = [&](TAPMap& g, int limit) {
        for (int i = 0; i < g.len && i < limit; ++i) {
            PCacheObject o = g.GetRowData(i);
            if (!o) continue;
            int w = width(g.RowText(o)) + 5;
            if (g.rect->cols.size() > 2) g.rect->cols[2] = std::max(g.rect->cols[2], w);
            if (g.rect->cols.size() > 3 && (g.qType == qtColumns || g.qType == qtArgs))
                g.rect->cols[3] = std::max(g.rect->cols[3], width(Str16(o->raw->col_type, 60)) + 5);
            if (g.rect->cols.size() > 4 && (g.qType == qtColumns || g.qType == qtArgs))
                g.rect->cols[4] = std::max(g.rect->cols[4], width(L"auto, not null") + 5);
            if (g.rect->cols.size() > 3 && o->OType() == otSnip) // a snippet shows its body
                g.rect->cols[3] = std::max(g.rect->cols[3], width(Str16(o->raw->col_type, 60)) + 5);
            // Lists of objects with exactly two text columns show the type name in the second. A
            // type beyond otLast uses entry 0, so the table is not read out of range.
            if (g.rect->cols.size() == 4 && IsObjectList(g.qType)) {
                const TObjType t = o->OType();
                g.rect->cols[3] = std::max(g.rect->cols[3], width(ObjTypeInfo[t <= otLast ? t : 0].name) + 5);
            }
        }
    };
    if (maxLen > 0) {
        measureRows(*this, maxLen);
        return;
    }
    // The first two columns have fixed widths and are not reset.
    for (size_t i = 2; i < rect->cols.size(); ++i) rect->cols[i] = 0;
    // At most about a thousand rows are measured, so a large catalogue does not hold up the list.
    // Rows after that do not influence the widths.
    int budget = 1000;
    int id = owner->MapIndex(this);
    // Groups placed before the owner that share its columns (the script's temporary tables before
    // the objects) are measured too.
    for (int k = 0; k < id && budget > 0; ++k) {
        TAPMap& g = *owner->dataMap[size_t(k)];
        if (g.rect != rect || g.exp == mapLine) continue;
        measureRows(g, budget);
        budget -= g.len;
    }
    // Deeper groups with their own widths lie between the parts of an expanded list and are passed
    // over. The first group with other widths at this level or above ends the walk.
    for (size_t k = size_t(std::max(id, 0)); k < owner->dataMap.size() && budget > 0; ++k) {
        TAPMap& g = *owner->dataMap[k];
        if (g.exp == mapLine) continue;
        if (g.rect != rect) {
            if (k != size_t(id) && g.level <= level) break;
            continue;
        }
        measureRows(g, budget);
        budget -= g.len;
    }
    if (isDog2 && rect->cols.size() > 4) rect->cols[4] = std::min(rect->cols[4], 210);
}

// Makes this group share the column widths of other, so that both line up. Each column takes the
// larger of the two widths. Nothing happens when they share them already.
void TAPMap::JoinToRect(TAPMap* other) {
    if (!other || !other->rect || other->rect == rect) return;
    auto& dst = other->rect->cols;
    if (rect) {
        for (size_t i = 0; i < dst.size() && i < rect->cols.size(); ++i) dst[i] = std::max(dst[i], rect->cols[i]);
        // Groups that used this one's widths must move along, and they are recognised by the old
        // rect, so this has to run before rect is replaced.
        if (isRect)
            for (auto& g : owner->dataMap)
                if (g.get() != this && g->rect == rect) g->rect = other->rect;
    }
    rect = other->rect;
    // One owner per shared rect is enough: the model calls AdjustRect only for groups with isRect
    // set.
    isRect = false;
}

// ---- the model ----

TAssistListModel::TAssistListModel() = default;
TAssistListModel::~TAssistListModel() = default;

// Drops the rows and the filter but leaves the request, the cache and the preferences in place.
void TAssistListModel::Clear() {
    topRow = 0;
    // resizeMap and histBottom hold plain pointers to groups owned by dataMap, so they are reset
    // together with it.
    resizeMap.clear();
    dataMap.clear();
    dataLen = 0;
    dataSel = -1;
    histBottom = nullptr;
    keys.clear();
    removeDupl = false;
}

// The user's matching style applies to catalogue names, columns, arguments and joins. Keywords,
// history and other lists are matched by method 0. A setting out of range is brought into 0 to 4.
int TAssistListModel::MatchMethod(const TAPMap& m) const {
    const bool byName = m.qType == qtDatabases || m.qType == qtSchemas || m.qType == qtObjects ||
                        m.qType == qtColumns || m.qType == qtArgs || m.qType == qtJoins;
    if (!byName || aData.ctxType == ctxKwList || !aPref) return 0;
    return std::clamp(int(aPref->flt_Style), 0, 4);
}

// The user's setting for a type: 0 shows it, 1 hides it until something is typed, 2 leaves it out.
// filterPos counts from 1, and a type without a valid position is shown.
char TAssistListModel::ObjFilterOf(TObjType t) const {
    if (!aPref || t > otLast) return 0;
    int img = ObjTypeInfo[t].filterPos;
    if (img <= 0 || img > int(aPref->objFilter.size())) return 0;
    return char(aPref->objFilter[size_t(img - 1)]);
}

int TAssistListModel::MapIndex(const TAPMap* m) const {
    for (size_t i = 0; i < dataMap.size(); ++i)
        if (dataMap[i].get() == m) return int(i);
    return -1;
}

int TAssistListModel::CountRows() const {
    int n = 0;
    for (auto& m : dataMap) n += m->len;
    return n;
}

// pos goes in as a row of the list and comes back as a row of the group found. With groups of 3, 0
// and 5 rows, row 4 gives index 2 and pos 1; empty groups are passed over. Past the end both the
// result and pos are -1.
int TAssistListModel::MapFind(int& pos) const {
    if (pos < 0) return -1;
    for (size_t i = 0; i < dataMap.size(); ++i) {
        if (pos < dataMap[i]->len) return int(i);
        pos -= dataMap[i]->len;
    }
    pos = -1;
    return -1;
}

// The nearest group above of a lower level, which is the one this group was expanded from. Groups
// at level 0 have none.
TAPMap* TAssistListModel::MapFindUp(int mapId) const {
    if (mapId <= 0 || mapId >= int(dataMap.size())) return nullptr;
    int lvl = dataMap[size_t(mapId)]->level;
    if (lvl == 0) return nullptr;
    for (int i = mapId - 1; i >= 0; --i)
        if (dataMap[size_t(i)]->level < lvl) return dataMap[size_t(i)].get();
    return nullptr;
}

PCacheObject TAssistListModel::RowObject(int row) const {
    // MapFind rewrites row, so the lookup after it uses the row within the group.
    int m = MapFind(row);
    return m < 0 ? nullptr : dataMap[size_t(m)]->GetRowData(row);
}

TAPMap* TAssistListModel::RowMap(int row) const {
    int m = MapFind(row);
    return m < 0 ? nullptr : dataMap[size_t(m)].get();
}

// Takes ownership, brings pos into range and returns the index really used. The group's rows are
// added to dataLen at once, so a caller that shortens the group afterwards must take the
// difference off dataLen itself.
int TAssistListModel::InsertAt(int pos, std::unique_ptr<TAPMap> m) {
    pos = std::clamp(pos, 0, int(dataMap.size()));
    dataLen += m->len;
    dataMap.insert(dataMap.begin() + pos, std::move(m));
    return pos;
}

// Runs from the TAPMap constructor, before the group is part of dataMap, so it relies only on the
// group's own fields and the request.
void TAssistListModel::DecideCheckBoxes(TAPMap& m) const {
    if (adapterCode == 3) return;
    const TContextType ctx = aData.ctxType, ctx0 = aData.ctxType0;
    PCacheObject owner = aData.pobj[3];
    const bool notRecord = OTypeOf(owner) != otPackRec;
    if (isSnipPick) { // a snippet's pick: boxes only where it asked for them, to mark columns
        m.isChBoxes = isSnipCheck && m.qType == qtColumns && notRecord;
        return;
    }
    if (m.qType == qtColumns && notRecord) {
        // Columns get boxes when both the place and the context allow it. Nested columns have them
        // in fewer contexts than top-level ones, and an UPDATE has them only at its start or in
        // its SET list.
        const bool placeOk = m.level == 0 || ctx == ctxSelect || ctx == ctxUpdate || ctx == ctxDeclare;
        const bool ctxOk = aData.isLevelExp || ctx == ctxSelect || ctx == ctxInsert || ctx == ctxGroup ||
                           ctx == ctxDeclare || ctx == ctxBy ||
                           (ctx == ctxUpdate &&
                            (ctx0 == ctxComma || ctx0 == ctxSet || aData.ctxKw == kwNone || aData.ctxKw == kwUpdate));
        if (placeOk && ctxOk) m.isChBoxes = true;
    }
    if (m.qType == qtArgs && !(aData.filterTypes & ObjBit(otParm))) m.isChBoxes = true;
    if (ctx == ctxDog || (ctx == ctxFetch && aData.ctxKw == kwInto)) m.isChBoxes = true;
    // The flags below matter only for groups with boxes and stay unset for the others.
    if (!m.isChBoxes) return;
    if (m.qType == qtColumns && !m.ctxData && m.level == 0 && ctx == ctxSelect) {
        m.isFrom = true;
        m.isAlias1 = true;
    } else if (m.qType == qtColumns && (ctx == ctxFrom || ctx == ctxJoin) && m.level == 0) {
        m.isAlias1 = true;
        m.isCommaEnd = true;
    } else if (m.level > 0) {
        m.isFrom = true;
        if (m.qType == qtColumns) m.isAlias1 = true;
    }
}

// The object types worth offering at a level in the current context, as a bit set. A set with all
// bits means no restriction, which is also the answer for a part of an array that does not start
// at 0.
TObjSet TAssistListModel::ObjKinds(TQueryType qt, int arrPos) const {
    const TObjSet all = ~TObjSet(0);
    if (arrPos != 0) return all;
    const TContextType ctx = aData.ctxType;
    const TKwType kw = aData.ctxKw;
    const TDbType db = aData.dbType;
    const TObjSet tv = Bits({otTable, otView, otMView});
    const TObjSet syn = Bits({otSynonym, otSynPublic});
    if (ctx == ctxAll && aData.filterTypes &&
        (qt == qtObjects || qt == qtPackage ||
         ((qt == qtDatabases || qt == qtSchemas) && (aData.filterTypes & Bits({otSchema, otRole, otLogin}))))) {
        // The caller asked for given types. Some of them live inside other objects, so their
        // containers are added or they could not be reached: asking for parameters alone also lets
        // procedures, functions and table functions through.
        TObjSet s = aData.filterTypes;
        if (s & ObjBit(otPackVar)) s |= ObjBit(otPackage);
        if ((s & ObjBit(otLast)) && !(s & tv)) s |= tv;
        if ((s & ObjBit(otParm)) && !(s & Bits({otProc, otFunc, otTblFunc}))) s |= Bits({otProc, otFunc, otTblFunc});
        return s;
    }
    if (qt == qtSchemas) {
        // Roles and logins are rows of the schema level, so ALTER ROLE and ALTER LOGIN pick them
        // out there. GRANT TO takes any of them.
        if (ctx == ctxAlter && kw == kwRole) return ObjBit(otRole);
        if (ctx == ctxAlter && kw == kwLogin) return ObjBit(otLogin);
        if (ctx == ctxGrantTo) return all;
        return ObjBit(otSchema);
    }
    if (qt == qtObjType) {
        if (aData.ctxBrace && aData.key != L'.') return 0;
        return Bits({otProc, otFunc});
    }
    if (qt != qtObjects) return all;
    TObjSet s = all;
    const TObjSet declare = tv | ObjBit(otTblFunc);
    switch (ctx) {
        case ctxNone:
            if (kw == kwCreate && aData.isDot) s = 0;
            break;
        case ctxSelect:
            s = IsPgFamily(db) ? tv | Bits({otProc, otFunc, otTblFunc, otBuiltFunc, otSequence}) | syn
                               : tv | Bits({otFunc, otTblFunc, otBuiltFunc, otSequence, otObjType, otPackage}) | syn;
            break;
        case ctxInsert:
        case ctxUpdate:
        case ctxMerge:
        case ctxDelete:
            // Both an INSERT after VALUES and an UPDATE past its target expect an expression, so
            // functions, sequences and packages are offered there. Elsewhere these statements
            // expect the table or view to change.
            if ((ctx == ctxInsert && kw == kwValues) || (ctx == ctxUpdate && kw != kwNone && kw != kwUpdate))
                s = Bits({otFunc, otTblFunc, otBuiltFunc, otSequence, otObjType, otPackage}) | syn;
            else
                s = tv | syn;
            break;
        case ctxFrom:
        case ctxJoin:
            s = tv | ObjBit(otTblFunc) | syn;
            break;
        case ctxWhere:
        case ctxGroup:
            s = Bits({otFunc, otTblFunc, otBuiltFunc, otObjType, otPackage}) | syn;
            break;
        case ctxExec:
        case ctxCall:
            // What can be executed differs by database: MySQL takes procedures only, and the
            // PostgreSQL family functions as well.
            if (db == dbMySql)
                s = ObjBit(otProc);
            else if (db == dbDB2)
                s = Bits({otProc, otPackage});
            else if (IsPgFamily(db))
                s = Bits({otProc, otFunc, otTblFunc});
            else
                s = Bits({otProc, otFunc, otObjType, otPackage});
            break;
        case ctxSet:
            s = Bits({otFunc, otTblFunc, otBuiltFunc, otPackage});
            break;
        case ctxAlter:
            switch (kw) {
                case kwTable:
                    s = ObjBit(otTable);
                    break;
                case kwView:
                    s = Bits({otView, otMView});
                    break;
                case kwProc:
                    s = ObjBit(otProc);
                    break;
                case kwFunc:
                    s = Bits({otFunc, otTblFunc});
                    break;
                case kwPack:
                    s = ObjBit(otPackage);
                    break;
                case kwType:
                    s = ObjBit(otObjType);
                    break;
                case kwSequence:
                    s = ObjBit(otSequence);
                    break;
                case kwSynonym:
                    s = syn;
                    break;
                case kwTrigger:
                    s = ObjBit(otTrigger);
                    break;
                default:
                    break;
            }
            break;
        case ctxSequence:
            s = ObjBit(otSequence);
            break;
        case ctxGrantOn:
            if (kw == kwInsert)
                s = tv;
            else if (kw == kwExec)
                s = Bits({otProc, otFunc, otObjType, otPackage});
            else if (kw == kwSelect)
                s = declare;
            else if (db == dbOracle)
                s = tv | Bits({otProc, otFunc, otTblFunc, otObjType, otPackage});
            break;
        case ctxDeclare:
            s = declare;
            break;
        case ctxAll:
            if (kw == kwTable)
                s = declare;
            else if (kw == kwProc)
                s = Bits({otProc, otFunc, otTblFunc});
            break;
        default:
            break;
    }
    // Last corrections for every context above: a public synonym belongs to no schema and so
    // cannot follow a dot, and object types are not offered for the SQL Server family.
    if (aData.isDot) s &= ~ObjBit(otSynPublic);
    if (IsMs(db)) s &= ~ObjBit(otObjType);
    return s;
}

// Adds a group for an array at index pos and returns it; dataMap owns it. A list of objects is
// first cut into runs of one type, and only wanted types are kept, which may add several groups
// after the first. When nothing fits, an empty group is still added, so callers can always use the
// result and its rect.
TAPMap* TAssistListModel::MapInsert(PCacheObject pobj, int pos, int arrPos, int level, int exp, TQueryType qType,
                                    TAssistCtxData* ctx, int arrId) {
    auto g = std::make_unique<TAPMap>(this, pobj, arrId, arrPos, level, exp, qType, ctx);
    TAPMap* first = g.get();
    const int id = first->arrId;
    if (arrPos == 0 && IsObjectList(qType) && id >= 2 && cache && id < int(cache->obj.size()) && exp != mapHistInList &&
        exp != mapHistList) {
        const TObjSet kinds = ObjKinds(qType, arrPos);
        const TObjSet routines = Bits({otProc, otFunc, otTblFunc});
        const TDbType db = aPref ? aPref->dbType : aData.dbType;
        // These databases allow overloaded routines, which are several rows of one name. The flag
        // holds for the whole list, and each group then drops repeats in its SetFilter.
        if ((db == dbDB2 || IsPgFamily(db)) && (kinds & routines)) removeDupl = true;
        const int method = MatchMethod(*first);
        // Asks for one entry per row instead of one per run of a type. Ranking needs this because
        // SortBestMatch scores only groups of a single row.
        const bool bySingle = method == 3 || method == 4 || (kinds & Bits({otSynonym, otSynPublic})) || removeDupl;
        // The cache keeps one run map per array; it is made again only when the other cut is wanted.
        const auto& have = cache->map[size_t(id)];
        const size_t n = cache->obj[size_t(id)].size();
        // A map with as many entries as the array has rows was cut by single rows. For one row
        // both cuts look alike, hence n > 1.
        if (!have.empty() && (bySingle ? have.size() != n : (have.size() == n && n > 1)))
            cache->map[size_t(id)].clear();
        cache->FillObjMap(id, bySingle);
        const auto& runs = cache->map[size_t(id)];
        const TObjSet synOnly = Bits({otSynonym, otSynPublic});
        // An ALTER statement that names a kind of object shows it even if the user's settings hide
        // that type. The set without the otNone bit tells that the kinds were narrowed.
        const bool ignoreFilter = aData.ctxType == ctxAlter && !(kinds & ObjBit(otNone));
        auto& arr = cache->obj[size_t(id)];
        bool placed = false;
        TAPMap* cur = first;
        int at = int(dataMap.size()) < pos ? int(dataMap.size()) : pos;
        for (const TCacheMap& r : runs) {
            TCacheObject& o = arr[size_t(r.pos)];
            const TObjType t = o.OType(), st = o.SynType();
            const char hide = ignoreFilter ? 0 : ObjFilterOf(t);
            if (hide == 2) continue;
            const bool fits =
                (t < 64 && (kinds & ObjBit(t)) && st < 64 && (kinds & ObjBit(st))) || (kinds & ~synOnly) == 0;
            if (!fits) continue;
            if (!placed) {
                // The constructor gave the group the whole array. It is cut to the first wanted
                // run before InsertAt adds its length to dataLen.
                first->arrPos = first->pos0 = r.pos;
                first->len = first->len0 = r.len;
                if (hide == 1) {
                    first->len = 0;
                    first->isHide = 1;
                }
                at = InsertAt(pos, std::move(g));
                placed = true;
            } else if (hide == 0 && cur->isHide == 0 && method != 3 && method != 4) {
                // Rows of unwanted kinds between two kept runs do not split the group: it keeps both
                // runs, so a catalogue of mixed kinds is a few groups, not one per gap.
                cur->AppendRows(r.pos, r.len);
                // The group is already counted in dataLen, so the rows added to it are counted
                // here.
                dataLen += r.len;
            } else {
                // A position of 0 would make the constructor create separate widths; 1 avoids
                // that, and the real position is set right after.
                auto n = std::make_unique<TAPMap>(this, pobj, id, r.pos == 0 ? 1 : r.pos, level, exp, qType, ctx);
                n->arrPos = n->pos0 = r.pos;
                n->len = n->len0 = r.len;
                n->rect = first->rect;
                n->isRect = false;
                // len0 keeps the number of rows, so SetFilter can bring them back once the user
                // types.
                if (hide == 1) {
                    n->len = 0;
                    n->isHide = 1;
                }
                cur = n.get();
                at = InsertAt(at + 1, std::move(n));
            }
        }
        if (!placed) {
            first->len = first->len0 = 0;
            InsertAt(pos, std::move(g));
        }
        // AppendRows does not build filter entries. Without them, a row after the first gap would
        // be looked up as if the group had none.
        for (int i = MapIndex(first); i >= 0 && i <= at && i < int(dataMap.size()); ++i)
            if (!dataMap[size_t(i)]->runs.empty()) dataMap[size_t(i)]->ShowAllRows();
        // Done last, when the groups sharing these widths are in place and can be measured
        // together.
        first->AdjustRect(0);
        return first;
    }
    int at = InsertAt(pos, std::move(g));
    if (qType == qtArgs) ShapeArgs(at);
    return first;
}

// Overloads of a routine carry their number in each argument row: a new group (after a
// separator) starts at every change of it.
void TAssistListModel::ShapeArgs(int mapId) {
    TAPMap* m = dataMap[size_t(mapId)].get();
    if (m->len < 2 || !cache) return;
    auto& arr = cache->obj[size_t(m->arrId)];
    // Taken before the loop, because the first cut shortens m.
    int start = m->arrPos, end = m->arrPos + m->len;
    int at = mapId;
    for (int p = start + 1; p < end; ++p) {
        if (arr[size_t(p)].raw->arg_overload == arr[size_t(p - 1)].raw->arg_overload) continue;
        TAPMap* cur = dataMap[size_t(at)].get();
        // For five rows with overload numbers 1, 1, 2, 2, 2 the cut falls at the third: the first
        // group keeps 2 rows and the new one gets 3. dataLen loses those 3 here and regains them
        // when the new group is inserted.
        const int cut = p - cur->arrPos;
        const int rest = cur->len - cut;
        dataLen -= rest;
        cur->len = cur->len0 = cut;
        MapInsertLine(at + 1, cur->level, false);
        auto n = std::make_unique<TAPMap>(this, nullptr, m->arrId, p, m->level, m->exp, qtArgs, m->ctxData);
        // The constructor counted to the end of the array, so the length is set to the rows that
        // belong to this routine.
        n->len = n->len0 = rest;
        n->rect = m->rect;
        n->isRect = false;
        at = InsertAt(at + 2, std::move(n));
    }
}

TAPMap* TAssistListModel::MapInsertLine(int pos, int level, bool checkBefore) {
    // With checkBefore, no separator is added at the top or right after another one. Callers use
    // the null result to tell that the insert position has not moved.
    if (checkBefore && (pos <= 0 || (pos - 1 < int(dataMap.size()) && dataMap[size_t(pos - 1)]->exp == mapLine)))
        return nullptr;
    auto g = std::make_unique<TAPMap>(this, nullptr, 0, 0, level, mapLine, qtNone, nullptr);
    TAPMap* r = g.get();
    InsertAt(pos, std::move(g));
    return r;
}

// A section: its header row, the item's rows, and a separator after them.
TAPMap* TAssistListModel::MapInsertCtx(int pos, TAssistCtxData* ctx, int exp) {
    if (!ctx) return nullptr;
    // The three parts all go in at the same index, last part first, so they end up as header, rows
    // and separator. Callers count on this order and find the rows one after the header.
    TAPMap* line = MapInsertLine(pos, 0, false);
    TAPMap* rows = MapInsert(nullptr, pos, 0, 0, mapPlain, ctx->qType, ctx, ctx->subId);
    if (ctx->qType == qtJoins && aData.ctxType != ctxJoinOn && rows->rect) rows->rect->distH = 20;
    auto head = std::make_unique<TAPMap>(this, nullptr, 0, 0, 0, exp, qtNone, ctx);
    TAPMap* h = head.get();
    InsertAt(pos, std::move(head));
    if (exp == mapHeaderShut) {
        // InsertAt has counted the rows and the separator, which a collapsed section does not
        // show. With 5 rows the section added 7 and 6 are taken off, leaving the header. len0
        // keeps the 5 for the next filter pass.
        dataLen -= rows->len + line->len;
        rows->len0 = rows->len;
        rows->len = 0;
        line->len = 0;
    }
    return h;
}

TAPMap* TAssistListModel::MapInsertBuiltIn(int pos, bool lineBefore, bool lineAfter) {
    if (!builtIns || builtIns->subId < 2 || ObjFilterOf(otBuiltFunc) == 2) return nullptr;
    // The main list may already be the built-in functions, and they are not listed twice.
    if (aData.qType == qtObjects && aData.pobj[2] && aData.pobj[2]->subId == builtIns->subId) return nullptr;
    if (lineBefore) MapInsertLine(pos++, 0, true);
    TAPMap* g = MapInsert(builtIns, pos, 0, 0, mapPlain, qtObjects, nullptr, 0);
    if (lineAfter) MapInsertLine(MapIndex(g) + 1, 0, false);
    return g;
}

TAPMap* TAssistListModel::MapInsertHistory(int pos, int exp) {
    if (!historyRows) return nullptr;
    // Picks the history by the statement at the caret; MERGE shares that of UPDATE. Other contexts
    // pass kwNone.
    TKwType kw = kwNone;
    switch (aData.ctxType) {
        case ctxSelect:
            kw = kwSelect;
            break;
        case ctxInsert:
            kw = kwInsert;
            break;
        case ctxUpdate:
        case ctxMerge:
            kw = kwUpdate;
            break;
        case ctxDelete:
            kw = kwDelete;
            break;
        case ctxExec:
            kw = kwExec;
            break;
        case ctxCall:
            kw = kwCall;
            break;
        case ctxFrom:
            kw = kwFrom;
            break;
        default:
            break;
    }
    PCacheObject rows = historyRows(kw, aData.ctxType == ctxFrom);
    if (!rows) return nullptr;
    // Filtered linearly by their text, never by the catalogue's rules.
    TAPMap* g = MapInsert(rows, pos, 0, 0, exp, qtNone, nullptr, 0);
    // The type is qtNone, so MapInsert does not cut the rows by object type, and the group has
    // widths of its own that can be replaced here.
    g->rect->cols = {0, 16, 0};
    if (exp == mapHistInList && aPref) {
        // The whole history was counted on insertion, so the rows cut off are taken from dataLen
        // as well.
        const int cut = std::min(g->len, std::max(aPref->historyCtx, 0));
        dataLen -= g->len - cut;
        g->len = cut;
    }
    g->isOnResize = true;
    resizeMap.push_back(g);
    return g;
}

namespace {
// The declared names of the script that pass keep, in declaration order.
std::vector<const TEditVar*> DeclaredItems(const TMyStringList* vars,
                                           const std::function<bool(const TEditVar&)>& keep) {
    // The result points at the items of vars and is good only while that list is unchanged. Items
    // without a name are skipped, and a null list gives an empty result.
    std::vector<const TEditVar*> r;
    if (!vars) return r;
    for (int i = 0; i < vars->count(); ++i) {
        auto* v = static_cast<const TEditVar*>(vars->GetItem(i));
        if (v && !v->name.empty() && keep(*v)) r.push_back(v);
    }
    return r;
}
} // namespace

TAPMap* TAssistListModel::MapInsertVars(int pos, bool isPack) {
    TAPMap* first = nullptr;
    // A package's own section and variables go above the script's. MapInsertPackage calls this
    // method again with isPack set, which skips this step, so the two do not call each other
    // endlessly. pos then moves past the groups that were added.
    if (!isPack && (aData.dbType == dbOracle || IsPgFamily(aData.dbType))) {
        const int before = int(dataMap.size());
        first = MapInsertPackage(pos);
        pos += int(dataMap.size()) - before;
    }
    if (!cache || ObjFilterOf(otVar) == 2) return first;
    const auto items = DeclaredItems(declVars, [&](const TEditVar& v) {
        return (v.data <= 10 || v.data == 30 || v.data == 31) && v.isInPack == isPack;
    });
    if (items.empty()) return first;
    PCacheObject tmp = cache->GetTmpObj(int(items.size()));
    auto& kids = cache->obj[tmp->subId];
    for (size_t i = 0; i < items.size(); ++i) {
        TCacheRaw* r = tmp->get_raw(int(i));
        r->SetColName(items[i]->name);
        r->SetColType(items[i]->value);
        r->typW = 0x0A56; // "V" and a line feed: a name the script declares
        const std::intptr_t kind = items[i]->data;
        kids[i].typ = uint8_t(kind == 1 ? otPackConst : kind == 2 ? otParm : kind == 3 ? otPackEx : otVar);
    }
    // The header and its rows keep a pointer to this item, so it is a member and not a local.
    TAssistCtxData& head = isPack ? packVarsCtx : varsCtx;
    if (head.caption.empty()) head.caption = head.token = isPack ? L"Package Variables" : L"Variables";
    head.subId = tmp->subId;
    head.qType = qtColumns;
    TAPMap* h = MapInsertCtx(pos, &head, mapHeaderShut);
    // The rows follow their header directly, as MapInsertCtx lays them out.
    TAPMap* rows = dataMap[size_t(MapIndex(h) + 1)].get();
    if (rows->rect) {
        rows->rect->cols.resize(6, 0);
        rows->rect->distH = rows->isChBoxes ? 20 : 18;
    }
    return first ? first : h;
}

TAPMap* TAssistListModel::MapInsertTmpTbl(int pos) {
    if (!cache) return nullptr;
    const bool alter = aData.ctxType == ctxAlter;
    const auto items = DeclaredItems(declVars, [&](const TEditVar& v) {
        if (alter) return v.data == 7;
        // Kinds 7, 30 and 31 also pass the test in MapInsertVars, so such a name can be found in
        // both places.
        return v.data == 7 || v.data == 11 || v.data == 12 || v.data == 30 || v.data == 31;
    });
    if (items.empty()) return nullptr;
    PCacheObject tmp = cache->GetTmpObj(int(items.size()));
    auto& kids = cache->obj[tmp->subId];
    for (size_t i = 0; i < items.size(); ++i) {
        TCacheRaw* r = tmp->get_raw(int(i));
        // One unit of the 132 is left for the closing zero.
        r->SetName(items[i]->name.substr(0, 131));
        r->SetTyp("_T");
        r->objId = 0;
        kids[i].typ = otTable;
    }
    cache->OrderObj(tmp->subId); // filtered by binary search like any catalogue level
    return MapInsert(tmp, pos, 0, 0, mapPlain, qtObjects, nullptr, 0);
}

TAPMap* TAssistListModel::MapInsertPackage(int pos) {
    TAPMap* first = nullptr;
    PCacheObject sch = aData.pobj[2];
    // Only the last declaration of this kind counts. Its package is looked up in the catalogue,
    // and the public members are offered as a collapsed section above the package's variables.
    const auto decl = DeclaredItems(declVars, [](const TEditVar& v) { return v.data == 15; });
    if (sch && cache && !decl.empty()) {
        // The scanner keeps the package's schema, when the script names one, as its value.
        const std::wstring name = decl.back()->name, schName = decl.back()->value;
        if (!schName.empty() && !EqualIdentText(schName, sch->name())) {
            // The package of another schema of the database, loaded when it is not yet.
            PCacheObject db = aData.pobj[1];
            PCacheObject other =
                db && db->subId >= 2 ? cache->FindObjIn(db->subId, schName, ObjBit(otSchema)) : nullptr;
            // A subId of 0 means the level is not loaded yet. It is requested with a copy of the
            // request, so the list's own one is not altered.
            if (other && other->subId == 0 && loadLevel) {
                TAssistData ad = aData;
                ad.pobj[2] = other;
                ad.qType = qtObjects;
                loadLevel(ad);
            }
            // Null when that schema is not found; the package lookup then gives null too and only
            // the variables are added.
            sch = other;
        }
        PCacheObject pack = sch && sch->subId >= 2 ? cache->FindObjIn(sch->subId, name, ObjBit(otPackage)) : nullptr;
        int members = pack && pack->subId >= 2 ? int(cache->obj[pack->subId].size()) : 0;
        if (pack && pack->subId == 0 && loadLevel) {
            TAssistData ad = aData;
            ad.pobj[2] = sch;
            ad.pobj[3] = pack;
            ad.qType = qtPackage;
            members = loadLevel(ad);
        }
        if (pack && members > 1 && pack->subId >= 2) {
            packHeaderCtx.caption = packHeaderCtx.token =
                (schName.empty() ? L"" : LowerStr(schName) + L".") + LowerStr(pack->name()) + L" -- Package Header";
            packHeaderCtx.subId = pack->subId;
            packHeaderCtx.qType = qtPackage;
            first = MapInsertCtx(pos, &packHeaderCtx, mapHeaderShut);
            TAPMap* rows = dataMap[size_t(MapIndex(first) + 1)].get();
            if (rows->rect) rows->rect->distH = rows->isChBoxes ? 20 : 18;
            // Steps over the header, rows and separator just inserted.
            pos = MapIndex(first) + 3;
        }
    }
    TAPMap* vars = MapInsertVars(pos, true);
    return first ? first : vars;
}

// Builds the groups for the request in aData, with a layout per context, and returns whether there
// is any row. It adds to dataMap and does not empty it. The first branch that fits wins, so a name
// after a dot goes before the rules for single statements.
bool TAssistListModel::MapInit() {
    joinExpCnt = aPref ? aPref->joinExpCnt : 0;
    removeDupl = false;
    const TContextType ctx = aData.ctxType;
    // An unknown query type falls back to entry 0, and the level is kept within the five slots of
    // pobj.
    const int lvl = QueryTypeInfo[aData.qType <= qtObjArgs ? aData.qType : 0].level;
    PCacheObject pobj = aData.pobj[std::clamp(lvl, 0, 4)];
    // Each context item brings its own separator; all go to one point, so the last comes first.
    auto insertItems = [&](int at, int exp) {
        if (!ctxItems || ctxItems->empty()) return;
        if (MapInsertLine(at, 0, true)) ++at;
        for (auto& it : *ctxItems) MapInsertCtx(at, &it, exp);
    };
    if (ctx == ctxHistory) {
        MapInsertHistory(0, mapHistList);
    } else if (aData.isDot) {
        TAPMap* g = MapInsert(pobj, 0, 0, 0, mapPlain, aData.qType, nullptr, 0);
        if (aData.qType == qtArgs && (aData.dbType == dbDB2 || IsPgFamily(aData.dbType)) && pobj && loadLevel &&
            cache) {
            // The overloads: every following object of the same name in the parent array.
            int parArr = 0, idx = -1;
            if (cache->FindObjectIdx(pobj, parArr, idx)) {
                auto& par = cache->obj[size_t(parArr)];
                // Relies on the parent array being sorted, so that overloads directly follow each
                // other; the first other name ends the loop.
                for (size_t k = size_t(idx) + 1;
                     k < par.size() && CompareText16(par[k].raw->name, pobj->name().c_str(), 132) == 0; ++k) {
                    TAssistData ad = aData;
                    ad.pobj[3] = &par[k];
                    ad.qType = qtArgs;
                    if (loadLevel(ad) < 2) continue;
                    MapInsertLine(int(dataMap.size()), 0, false);
                    MapInsert(&par[k], int(dataMap.size()), 0, 0, mapPlain, qtArgs, nullptr, 0);
                }
            }
        }
        if (ctx != ctxInsert && g->len > 0) dataSel = 0;
        // Commas before the caret tell which argument is being typed, and the list scrolls to it.
        // Functions are one row further: two commas give row 2 for a procedure and row 3 for a
        // function.
        if (aData.commas > 0 && (aData.qType == qtColumns || aData.qType == qtArgs || aData.qType == qtObjType)) {
            TObjType t = OTypeOf(pobj);
            int row = aData.commas + (t == otFunc || t == otTblFunc || t == otBuiltFunc ? 1 : 0);
            dataSel = -1;
            // More commas than rows means there is nothing left to help with. The test comes
            // before other groups are added, so only the rows of this call count.
            if (row >= CountRows()) return false;
            topRow = row;
        }
        insertItems(int(dataMap.size()), mapHeaderOpen);
        if (aData.qType == qtArgs && ctx != ctxExec && ctx != ctxCall)
            MapInsertBuiltIn(int(dataMap.size()), true, false);
    } else if (aData.isExpand) {
        insertItems(0, mapHeaderOpen);
    } else if (ctx == ctxUpdate && (aData.ctxType0 == ctxComma || aData.ctxType0 == ctxSet) && ctxItems &&
               ctxItems->size() == 1) {
        // With a single table to update, its columns are the whole list.
        MapInsertCtx(0, &(*ctxItems)[0], mapHeaderOpen);
    } else if (ctx == ctxDog || ctx == ctxSharp || ctx == ctxUse || ctx == ctxSet || ctx == ctxFetch ||
               ctx == ctxValues || ctx == ctxDog2) {
        TAPMap* g = MapInsert(pobj, 0, 0, 0, mapPlain, aData.qType, nullptr, 0);
        if (ctx != ctxValues && g->rect) g->rect->cols.resize(6, 0);
        if (ctx == ctxDog2) g->isDog2 = true;
        if (ctx == ctxSet && aData.ctxType0 != ctxSet) MapInsertBuiltIn(int(dataMap.size()), true, false);
        if (ctx == ctxSet && aData.ctxType0 == ctxSet && g->rect) {
            g->rect->cols[1] = 0;
            if (g->rect->cols.size() > 3) g->rect->cols[3] = std::min(g->rect->cols[3], 70);
        }
        if (ctx == ctxSet) MapInsertVars(0, false); // the script's own variables at the top
    } else if (ctx == ctxAlter || ctx == ctxSequence) {
        TAPMap* g = MapInsert(pobj, 0, 0, 0, mapPlain, aData.qType, nullptr, 0);
        const TKwType kw = aData.ctxKw;
        if (ctx == ctxAlter && kw == kwTable && !aData.isDot)
            if (TAPMap* t = MapInsertTmpTbl(0)) t->JoinToRect(g);
        // A range test on the keyword values, so it depends on their order in the enumeration.
        // Schemas, and for the SQL Server family databases, are added because the name may be
        // qualified.
        if ((kw >= kwTable && kw <= kwSynonym) || kw == kwTrigger || ctx == ctxSequence) {
            if (aData.pobj[1])
                MapInsert(aData.pobj[1], int(dataMap.size()), 0, 0, mapPlain, qtSchemas, nullptr, 0)->JoinToRect(g);
            if (IsMs(aData.dbType) && aData.pobj[0])
                MapInsert(aData.pobj[0], int(dataMap.size()), 0, 0, mapPlain, qtDatabases, nullptr, 0)->JoinToRect(g);
        }
    } else if (ctx == ctxJoinOn) {
        if (ctxItems) {
            // Joins are placed first and keep the order of the items, since top moves past each
            // section. The columns follow in a second pass.
            int top = 0;
            for (auto& it : *ctxItems)
                if (it.qType == qtJoins) {
                    int before = int(dataMap.size());
                    MapInsertCtx(top, &it, mapHeaderOpen);
                    top += int(dataMap.size()) - before;
                }
            for (auto& it : *ctxItems)
                if (it.qType == qtColumns) MapInsertCtx(int(dataMap.size()), &it, mapHeaderOpen);
        }
    } else if (ctx == ctxGrantTo) {
        MapInsert(aData.pobj[1], 0, 0, 0, mapPlain, qtSchemas, nullptr, 0);
    } else if (ctx == ctxKwList) {
        TAPMap* g = MapInsert(pobj, 0, 0, 0, mapPlain, aData.qType, nullptr, 0);
        if (g->rect) {
            g->rect->cols.assign(5, 0);
            g->rect->cols[0] = 2;
        }
        // The rows of a list object: its own child array, or the array it is the first row of.
        auto rowsOf = [&](PCacheObject o) {
            int arr = o && o->subId >= 2 ? o->subId : 0, idx = -1;
            if (o && !arr && cache && !cache->FindObjectIdx(o, arr, idx)) arr = 0;
            return arr;
        };
        // The two slots after the list's own level hold the preferred keywords and the snippets.
        // An array that is the main group's own is not shown again.
        const int kwLevel = std::clamp(lvl, 0, 4);
        // The snippets follow the keywords; the preferred keywords come first.
        if (kwLevel + 2 <= 4 && aData.pobj[kwLevel + 2])
            if (const int arr = rowsOf(aData.pobj[kwLevel + 2]); arr >= 2 && arr != g->arrId) {
                MapInsertLine(int(dataMap.size()), 0, false);
                TAPMap* sn = MapInsert(nullptr, int(dataMap.size()), 0, 0, mapPlain, aData.qType, nullptr, arr);
                sn->JoinToRect(g);
                // Snippets need one more column, and the widths are shared, so the keywords get it
                // too.
                if (g->rect && g->rect->cols.size() < 6) g->rect->cols.resize(6, 0);
            }
        if (kwLevel + 1 <= 4 && aData.pobj[kwLevel + 1])
            if (const int arr = rowsOf(aData.pobj[kwLevel + 1]); arr >= 2 && arr != g->arrId) {
                TAPMap* pk = MapInsert(nullptr, 0, 0, 0, mapPlain, aData.qType, nullptr, arr);
                MapInsertLine(MapIndex(pk) + 1, 0, false);
                pk->JoinToRect(g);
            }
    } else {
        // The objects go in first and the other parts are placed around them in the user's order.
        // Each character of order is the code of one part.
        TAPMap* objs = MapInsert(pobj, 0, 0, 0, mapPlain, aData.qType, nullptr, 0);
        int ins = 0;
        const std::wstring order = aPref ? aPref->objOrder : TAssistPref::DefaultObjOrder();
        for (size_t k = 0; k < order.size(); ++k) {
            const int code = order[k];
            const int before = int(dataMap.size());
            if (code == 10) {
                // Code 10 stands for the objects themselves, which may be several groups with
                // shared widths. Parts named before it are put above the objects, parts after it
                // below. For the order 2, 10, 3 the databases come first, then the objects, then
                // the schemas.
                int i = MapIndex(objs);
                while (i + 1 < int(dataMap.size()) && dataMap[size_t(i + 1)]->rect == objs->rect) ++i;
                ins = i + 1;
                continue;
            }
            if (code == 2 && aData.pobj[0] && aData.pobj[0]->subId >= 2) {
                MapInsert(aData.pobj[0], ins, 0, 0, mapPlain, qtDatabases, nullptr, 0)->JoinToRect(objs);
            } else if (code == 3 && aData.pobj[1] && aData.pobj[1]->subId >= 2) {
                MapInsert(aData.pobj[1], ins, 0, 0, mapPlain, qtSchemas, nullptr, 0)->JoinToRect(objs);
            } else if (code == 5 && !aData.isDot && IsObjectList(aData.qType)) {
                MapInsertVars(ins, false);
            } else if (code == 24 && !aData.isDot && IsObjectList(aData.qType)) {
                if (TAPMap* t = MapInsertTmpTbl(ins)) t->JoinToRect(objs);
            } else if (code == 25 && ctxItems && !ctxItems->empty() &&
                       !((ctx == ctxUpdate || ctx == ctxDelete) && aData.ctxKw == kwNone)) {
                insertItems(ins, mapHeaderOpen);
            } else if (code == 26) {
                // The first test is a range over the context values and depends on their order in
                // the enumeration.
                const bool ctxOk =
                    (ctx >= ctxSelect && ctx <= ctxDelete) || ctx == ctxFrom || ctx == ctxExec || ctx == ctxCall;
                const bool noItems = !ctxItems || ctxItems->empty() || aData.ctxKw == kwFrom;
                if (aPref && aPref->historyCtx >= 1 && ctxOk && noItems && !aData.isForce && ObjFilterOf(otLast) != 2) {
                    TAPMap* line = aPref->historyDock ? MapInsertLine(ins, 0, false) : MapInsertLine(ins, 0, true);
                    TAPMap* hist = MapInsertHistory(line ? ins + 1 : ins, mapHistInList);
                    if (!hist) {
                        // dataLen is not adjusted here because the rows are counted anew at the
                        // end.
                        if (line) dataMap.erase(dataMap.begin() + MapIndex(line)); // no rows: no separator either
                    } else if (aPref->historyDock) {
                        histBottom = line;
                    } else {
                        MapInsertLine(MapIndex(hist) + 1, 0, false); // apart from what follows
                    }
                }
            } else if (code == 30) {
                MapInsertBuiltIn(ins, k > 0, k + 1 < order.size());
            }
            // Moves on by as many groups as this part added, so the next part follows it.
            ins += int(dataMap.size()) - before;
        }
        if (histBottom) {
            // Dock the history at the bottom: separator, history, separator.
            int i = MapIndex(histBottom);
            // Moving the owning pointers leaves the groups where they are in memory, so histBottom
            // and sizeMap stay valid.
            std::unique_ptr<TAPMap> sep = std::move(dataMap[size_t(i)]);
            std::unique_ptr<TAPMap> hist = std::move(dataMap[size_t(i + 1)]);
            dataMap.erase(dataMap.begin() + i, dataMap.begin() + i + 2);
            sep->sizeMap = hist.get();
            sep->sizeMapTop = true;
            dataMap.push_back(std::move(sep));
            dataMap.push_back(std::move(hist));
        }
    }
    // Some steps above change groups without keeping dataLen up to date, so it is set from the
    // groups themselves.
    dataLen = CountRows();
    // Repeated names are dropped only by a filter pass, so one is run with an empty filter.
    if (dataLen > 0 && removeDupl) SetFilter(L"");
    for (auto& m : dataMap)
        if (m->isRect && m->qType != qtNone) m->AdjustRect(0);
    return dataLen > 0;
}

// Filters each group, then settles headers and separators by what is left, and ranks the rows
// last. A null newKeys repeats the pass with the present text and leaves the column widths alone.
// Returns whether any row is left.
bool TAssistListModel::SetFilter(const wchar_t* newKeys) {
    if (newKeys) keys = newKeys;
    const int oldLen = dataLen;
    int sel = -1, running = 0;
    for (size_t i = 0; i < dataMap.size(); ++i) {
        TAPMap& g = *dataMap[i];
        // Each group also opens or shuts the header before it, so the groups are handled from top
        // to bottom.
        const int n = g.SetFilter(keys.c_str(), int(keys.size()), int(i));
        if (sel < 0 && autoSel && g.exp >= 1 && g.exp <= 8 && n > 0 && g.qType != qtNone) sel = running;
        running += n;
    }
    // A collapsed section keeps its header while nothing is typed.
    for (auto& m : dataMap)
        if (m->exp == mapHeaderShut && m->qType == qtNone && keys.empty()) m->len = 1;
    // Separators and headers follow the rows around them.
    for (size_t i = 1; i < dataMap.size(); ++i) {
        TAPMap& g = *dataMap[i];
        TAPMap& prev = *dataMap[i - 1];
        if (g.len > 0 && g.exp != mapLine && prev.qType == qtNone && prev.exp == mapHeaderOpen && prev.len == 0)
            prev.len = 1;
        if (g.len > 0 && (g.exp == mapHistInList || g.exp == mapHistList) && prev.exp == mapLine && prev.len == 0) {
            // The history needs a separator above it only if something other than separators is
            // shown besides it.
            int others = 0;
            for (auto& m : dataMap)
                if (m.get() != &g && m->exp != mapLine) others += m->len;
            if (others > 0) prev.len = 1;
        }
        if (g.level > 0 && g.len > 0) {
            // Rows inside an expanded item keep the items above them. The walk upwards takes the
            // nearest group of each lower level and gives it a row if the filter had emptied it.
            for (int k = int(i) - 1, lvl = g.level; k >= 0 && lvl > 0; --k) {
                TAPMap& up = *dataMap[size_t(k)];
                if (up.level >= lvl) continue;
                lvl = up.level;
                if (up.len == 0) {
                    up.len = 1;
                    if (!up.filter.empty()) up.filter[0].len = 1;
                }
            }
        }
    }
    // A leading or trailing separator has nothing to separate, nor has a second one in a row.
    auto dropLines = [](auto first, auto last) {
        // Clears separators from one end up to the first group with rows, passing over empty
        // groups on the way. The reverse iterators make the same code work from the bottom.
        for (auto it = first; it != last; ++it) {
            if ((*it)->exp != mapLine) {
                if ((*it)->len > 0) break;
                continue;
            }
            (*it)->len = 0;
        }
    };
    dropLines(dataMap.begin(), dataMap.end());
    dropLines(dataMap.rbegin(), dataMap.rend());
    bool lineShown = false;
    for (auto& m : dataMap) {
        // Empty groups do not break up a row of separators, so two with nothing shown between them
        // count as neighbours.
        if (m->len == 0) continue;
        if (m->exp == mapLine && lineShown) m->len = 0;
        lineShown = m->exp == mapLine && m->len > 0;
    }
    const int newLen = CountRows();
    // The list is hidden only when it was empty before this pass as well. When the last rows have
    // just gone, visible is left as it is.
    if (oldLen == 0 && newLen == 0) {
        visible = false;
        return false;
    }
    dataLen = newLen;
    dataSel = IsFiltered() && sel >= 0 ? std::min(sel, dataLen - 1) : -1;
    // Ranking is limited to lists of fewer than 5000 rows, and needs a typed filter to score
    // against.
    if (aPref && (aPref->flt_Style == 3 || aPref->flt_Style == 4) && dataLen < 5000 && IsFiltered()) SortBestMatch();
    topRow = 0;
    // A new text: the columns fit the rows that are left.
    if (newKeys)
        for (auto& m : dataMap)
            if (m->isRect && m->qType != qtNone) m->AdjustRect(0);
    return dataLen > 0;
}

// Orders matches by score, best first, for the two ranking methods. It moves groups and not rows,
// which works because MapInsert made one group per row for these methods.
void TAssistListModel::SortBestMatch() {
    const int method = aPref ? aPref->flt_Style : 0;
    const std::wstring& f = keys;
    size_t i = 0;
    while (i < dataMap.size()) {
        // A run of groups of one level over one array; deeper groups ride with the group above them.
        const int lvl = dataMap[i]->level, arr = dataMap[i]->arrId;
        size_t j = i;
        std::vector<std::vector<std::unique_ptr<TAPMap>>> units;
        std::vector<std::unique_ptr<TAPMap>> rest;
        while (j < dataMap.size() && dataMap[j]->level == lvl && dataMap[j]->arrId == arr && arr >= 2) {
            std::vector<std::unique_ptr<TAPMap>> unit;
            // The groups are moved out and leave empty pointers in dataMap until put refills the
            // same slots. Each unit goes back exactly once, so positions i to j are complete
            // again.
            unit.push_back(std::move(dataMap[j++]));
            while (j < dataMap.size() && dataMap[j]->level > lvl) unit.push_back(std::move(dataMap[j++]));
            units.push_back(std::move(unit));
        }
        // Headers, separators and other groups without an array stay in place.
        if (units.empty()) {
            ++i;
            continue;
        }
        struct Key {
            int score;
            std::wstring name;
            size_t unit;
        };
        std::vector<Key> sorted;
        std::vector<size_t> others;
        for (size_t u = 0; u < units.size(); ++u) {
            TAPMap& m = *units[u][0];
            // Groups of several rows or of no rows cannot be scored as one name; they follow the
            // ranked ones in their former order.
            if (m.len == 1 && IsObjectList(m.qType)) {
                std::wstring n = m.RowText(m.GetRowData(0));
                sorted.push_back({MatchScore(method == 4 ? 4 : 3, n, f), n, u});
            } else {
                others.push_back(u);
            }
        }
        // The lowest score comes first, and equal scores are sorted by name.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Key& a, const Key& b) {
            if (a.score != b.score) return a.score < b.score;
            return CompareIdentText(a.name, b.name) < 0;
        });
        size_t k = i;
        auto put = [&](size_t u) {
            for (auto& m : units[u]) dataMap[k++] = std::move(m);
        };
        for (auto& s : sorted) put(s.unit);
        for (size_t u : others) put(u);
        i = j;
    }
}

namespace {
using TRuns = std::vector<TAPMapFilter>;
// The first n rows of runs, and the rest.
std::pair<TRuns, TRuns> CutRows(const TRuns& v, int n) {
    // Cutting 5 rows from 3 at position 5 and 4 at position 20 gives positions 5 to 7 and 20 to 21
    // as the head, and 22 to 23 as the tail. Once n is used up, whole entries go to the tail.
    TRuns head, tail;
    for (const auto& e : v) {
        const int take = std::clamp(n, 0, e.len);
        PushRun(head, e.pos, take);
        PushRun(tail, e.pos + take, e.len - take);
        n -= take;
    }
    return {head, tail};
}
// The runs below array position p, and those above it.
std::pair<TRuns, TRuns> CutAt(const TRuns& v, int p) {
    // Position p is in neither half. A run of 5 from position 5, cut at 7, gives 5 to 6 and 8 to
    // 9. For a run wholly on one side the other length is zero or less, and PushRun drops it.
    TRuns below, above;
    for (const auto& e : v) {
        PushRun(below, e.pos, std::min(e.len, p - e.pos));
        const int from = std::max(e.pos, p + 1);
        PushRun(above, from, e.pos + e.len - from);
    }
    return {below, above};
}
} // namespace

// Expands one row: it becomes a group of its own, with its children as a new group one level
// deeper right after it. Returns the children, or null when the row does not exist. MapJoin undoes
// it.
TAPMap* TAssistListModel::MapSplit(PCacheObject obj, int objId, int pos, TQueryType qType) {
    int row = pos;
    int id = MapFind(row);
    if (id < 0) return nullptr;
    TAPMap* g = dataMap[size_t(id)].get();
    const int at = g->GetRowCachePos(row);
    if (at < 0) return nullptr;
    // The rows before the chosen one stay in g, the chosen row is a group of its own and the rows
    // after it a third; shown rows and the rows before filtering are divided alike, so the next
    // filter pass gives each part its own rows.
    auto [shownBefore, shownRest] = CutRows(g->Visible(), row);
    auto [shownRow, shownAfter] = CutRows(shownRest, 1);
    auto [baseBefore, baseAfter] = CutAt(g->Ranges(), at);
    auto part = [&](int exp) {
        // Position 1 keeps the constructor from making new widths; the part shares those of g. Its
        // rows are set by Assign.
        auto m = std::make_unique<TAPMap>(this, nullptr, g->arrId, 1, g->level, exp, g->qType, g->ctxData);
        m->rect = g->rect;
        m->isChBoxes = g->isChBoxes;
        m->isAlias1 = g->isAlias1;
        m->isCommaEnd = g->isCommaEnd;
        m->isFrom = g->isFrom;
        m->ctxPrefix = g->ctxPrefix;
        m->len = m->len0 = 0;
        return m;
    };
    TAPMap* expanded = g;
    // Rows hidden by the filter can lie before the first shown one, and then the split is needed
    // too. Otherwise g itself becomes the expanded row. In split, bit 2 records a part cut off
    // before the row and bit 1 one cut off after it, which MapJoin reads.
    if (row > 0 || !baseBefore.empty()) {
        auto e = part(mapExpanded);
        e->split = 2;
        g->Assign(baseBefore, shownBefore);
        id = InsertAt(id + 1, std::move(e));
        expanded = dataMap[size_t(id)].get();
    }
    expanded->exp = mapExpanded;
    if (!baseAfter.empty()) {
        auto a = part(mapPlain);
        a->Assign(baseAfter, shownAfter);
        expanded->split |= 1;
        InsertAt(id + 1, std::move(a));
    }
    // The row keeps its place in the unfiltered range as well, so later filter passes can test it
    // by itself.
    expanded->Assign({{1, at}}, shownRow);
    TAPMap* kids = MapInsert(obj, id + 1, 0, expanded->level + 1, mapPlain, qType, expanded->ctxData, objId);
    kids->rect->distH = 20 * (expanded->level + 1);
    kids->AdjustRect(0); // its columns as wide as its rows' texts
    // Recounted as a whole, since Assign changes lengths without touching dataLen.
    dataLen = CountRows();
    return kids;
}

// Collapses an expanded row and puts the parts made by MapSplit together again. pos is a group
// index if isMapId is set, otherwise a row of the list, which must be the last one of its group.
void TAssistListModel::MapJoin(int pos, bool isMapId) {
    int id = pos;
    if (!isMapId) {
        int row = pos;
        id = MapFind(row);
        if (id < 0 || row != dataMap[size_t(id)]->len - 1) return;
    }
    if (id < 0 || id >= int(dataMap.size())) return;
    TAPMap* g = dataMap[size_t(id)].get();
    if (g->exp != mapExpanded) return;
    g->exp = mapPlain;
    // Removes the children with anything expanded inside them, since those groups are deeper
    // still.
    while (id + 1 < int(dataMap.size()) && dataMap[size_t(id + 1)]->level > g->level)
        dataMap.erase(dataMap.begin() + id + 1);
    // Joining both views lets Assign merge ranges that touch, so positions 0 to 4, 5 and 6 to 9
    // become one range of 10 again.
    auto appendRuns = [](TAPMap& into, const TAPMap& from) {
        auto base = into.Ranges(), vis = into.Visible();
        for (const auto& r : from.Ranges()) base.push_back(r);
        for (const auto& r : from.Visible()) vis.push_back(r);
        into.Assign(base, vis);
    };
    // The part after the row is taken in first, because joining with the part before it destroys
    // g. A neighbour is merged only if it shows the same array at the same level.
    if ((g->split & 1) && id + 1 < int(dataMap.size())) {
        TAPMap* a = dataMap[size_t(id + 1)].get();
        if (a->arrId == g->arrId && a->level == g->level) {
            appendRuns(*g, *a);
            dataMap.erase(dataMap.begin() + id + 1);
        }
    }
    g->split &= ~1;
    if ((g->split & 2) && id > 0) {
        TAPMap* b = dataMap[size_t(id - 1)].get();
        if (b->arrId == g->arrId && b->level == g->level) {
            appendRuns(*b, *g);
            dataMap.erase(dataMap.begin() + id);
        }
    } else {
        g->split = 0;
    }
    dataLen = CountRows();
}

// Expands the join rows within the given rows of the list and returns how many. joinExpCnt is set
// in MapInit and used up across calls, so the number of automatic expansions per list is limited.
int TAssistListModel::AutoExpandJoins(int first, int count) {
    if (aData.ctxType != ctxJoin) return 0;
    int done = 0;
    // dataLen grows with each expansion and is read again each time. Rows just added can lie in
    // the range and be looked at too.
    for (int r = std::max(0, first); joinExpCnt > 0 && r < std::min(dataLen, first + count); ++r) {
        int inGroup = r;
        const int id = MapFind(inGroup);
        if (id < 0) break;
        TAPMap* g = dataMap[size_t(id)].get();
        PCacheObject o = g->GetRowData(inGroup);
        // An expanded row is its group's last row; its children follow it.
        if (g->qType != qtJoins || !o || o->OType() != otJoinTbl || o->subId < 2 ||
            (g->exp == mapExpanded && inGroup == g->len - 1))
            continue;
        // A row that could not be split does not use up the allowance.
        if (!MapSplit(o, 0, r, o->QType())) continue;
        --joinExpCnt;
        ++done;
    }
    return done;
}

void TAssistListModel::CollapseAll() {
    // Goes from the bottom up, because MapJoin removes groups after the index and may merge the
    // group into the one before. The size is checked again since more than one group can vanish at
    // a time.
    for (int i = int(dataMap.size()) - 1; i >= 0; --i)
        if (i < int(dataMap.size()) && dataMap[size_t(i)]->exp == mapExpanded) MapJoin(i, true);
    for (size_t i = 0; i < dataMap.size(); ++i) {
        TAPMap& h = *dataMap[i];
        if (h.exp != mapHeaderOpen || h.qType != qtNone) continue;
        // Changing expInit as well makes SetFilter treat the section as collapsed from the start:
        // it opens when a typed filter matches and shuts when the filter is emptied.
        h.exp = h.expInit = mapHeaderShut;
        // Hides the rows up to the section's separator. Their len0 is kept, so a filter pass can
        // show them again.
        for (size_t k = i + 1; k < dataMap.size() && dataMap[k]->exp != mapLine; ++k) dataMap[k]->len = 0;
    }
    dataLen = CountRows();
}

} // namespace qv
