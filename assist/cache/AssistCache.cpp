// Storage, type codes, fills and lookups of the catalogue cache.
#include "assist/cache/AssistCache.h"

#include "assist/cache/AssistCacheEx.h"
#include "assist/cache/ColumnListParser.h"
#include "assist/cache/CustomObjects.h"
#include "assist/cache/PackageParser.h"
#include "db/sql/dbUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <cstring>
#include <functional>

namespace qv {

namespace {

// Row texts are object names: sorting and searching both compare them by identifier case.
int Cmp16(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        // Equal units and ASCII fold inline: sorting a level of 100,000 names is mostly this loop.
        if (*a == *b) {
            // Both names end at the same place without a difference, so they are equal.
            if (!*a) return 0;
            continue;
        }
        wchar_t x, y;
        if (*a < 0x80 && *b < 0x80)
            x = AsciiUpper(wchar_t(*a)), y = AsciiUpper(wchar_t(*b));
        else
            x = IdentUpper(wchar_t(*a)), y = IdentUpper(wchar_t(*b));
        // When one name ends first, its 0 is below the other's unit, so "ORDER" sorts before
        // "ORDERS". Units that differ only in case fold to the same value and the loop goes on.
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

} // namespace

// memset of an empty vector's null data pointer is undefined even for zero bytes.
static void ZeroBytes(void* p, size_t n) {
    if (n) std::memset(p, 0, n);
}

// n zeroed elements: the ones the array had (a spare array keeps its old bytes) are cleared in one
// memset, the ones it grows by are value-initialised, which zeroes them.
template <class Arr>
static void SizeZeroed(Arr& a, size_t n) {
    // Clearing elements by memset is valid for trivial types only.
    static_assert(std::is_trivial_v<typename Arr::value_type>);
    // Taken before the resize: growing from 10 to 25 elements, the first 10 are cleared by the
    // memset below and the other 15 come zeroed from resize.
    const size_t had = std::min(a.size(), n);
    a.resize(n);
    ZeroBytes(a.data(), had * sizeof(typename Arr::value_type));
}

// ---- helper ----

int CountTopCommas(wchar_t* text, TDbType dbType) {
    // Counts the commas outside parentheses, literals and quoted names, and overwrites comments
    // with blanks in the caller's buffer. "a, f(b, c) -- x, y" gives 1: the comma in the call is
    // at depth 1 and the one in the comment is blanked. FillArgs calls it for the blanking and
    // drops the count.
    const unsigned flags = SqlDialectFlags(dbType);
    int depth = 0, commas = 0;
    wchar_t prev = 0;
    for (wchar_t* p = text; *p;) {
        const wchar_t* after = nullptr;
        switch (SqlSpanAt(p, nullptr, prev, flags, &after)) {
            case ssLineComment:
            case ssBlockComment:
                // Line feeds inside a comment survive, so the text keeps its length and its line
                // structure.
                for (; p < after; ++p)
                    if (*p != L'\n') *p = L' ';
                prev = L' ';
                continue;
            case ssStringLit:
            case ssQuotedName:
            case ssDollarQuote:
                // The scanner returns a pointer to const while p must stay writable, so p moves by
                // the distance instead of being assigned.
                p += after - p;
                prev = p[-1];
                continue;
            case ssNone:
                break;
        }
        if (*p == L'(')
            ++depth;
        else if (*p == L')')
            --depth;
        else if (*p == L',' && depth == 0)
            ++commas;
        prev = *p++;
    }
    return commas;
}

// ---- cache ----

TAssistCache::TAssistCache()
    : pkg_(std::make_unique<TPackageParser>(*this)), custom_(std::make_unique<TCustomObjects>(*this)) {
    // Must run before the cache is used: the methods below take arrays 0 and 1 of obj and array 0
    // of raw for granted.
    Init();
    autoUpdCache = true;
}
// The qualified call binds to this class with no virtual dispatch. Passing false frees the memory
// and does not set up the base arrays again.
TAssistCache::~TAssistCache() { TAssistCache::Clear(false); }

void TAssistCache::ParsePackage(TEditManager* edit) {
    // A null edit means that there is no package text, so the parser's state is dropped.
    if (edit)
        pkg_->Feed(*edit);
    else
        pkg_->Reset();
}

int TAssistCache::PackageRawId() const { return pkg_->RawId(); }

PCacheObject TAssistCache::ParseColumns(wchar_t* text, TDbType dbType, bool asRows, int* rawIdOut) {
    return TColumnListParser(*this).Parse(text, dbType, asRows, rawIdOut);
}

PCacheObject TAssistCache::GetCustomObj(const std::wstring& customText, const std::wstring& name) {
    return custom_->Get(customText, name);
}

void TAssistCache::Init() {
    // The order fixes the ids. obj[0] is the pool of 32 slots for GetTmpObj, raw[0] holds the rows
    // of the contexts, and obj[1] is the context list. Ids 0 and 1 therefore never name a loaded
    // level, and the fills return 1 for "no rows".
    AllocObj(32);
    AllocRaw(0, true);
    AllocObj(0);
    // AddObj advances this counter as well, after it has added an object.
    ++initCnt;
}

void TAssistCache::Clear(bool refresh) {
    // On a refresh the arrays go to the spare lists, so the reload can use their memory again;
    // otherwise the spare lists and the sort buffers are freed too.
    if (refresh) {
        for (auto& rows : raw) spareRaw_.GiveBack(rows);
        for (auto& objs : obj) spareObj_.GiveBack(objs);
    } else {
        spareRaw_.Drop();
        spareObj_.Drop();
        // clear() would keep the capacity; swapping with an empty temporary gives the memory back.
        std::vector<TSortKey>().swap(sortKeys_);
        std::vector<TSortKey>().swap(sortTmp_);
        TCacheObjArr().swap(ahead_.objs);
        std::vector<TSortKey>().swap(ahead_.keys);
        std::vector<uint32_t>().swap(ahead_.counts);
    }
    // The objects taken ahead point into rows that are about to go.
    DropAhead();
    obj.clear();
    map.clear();
    raw.clear();
    levelRows_.clear();
    rawDisp_.clear();
    if (custom_) custom_->Reset();
    tmpExtra_.clear();
    rawCnt = 0;
    customId = 0;
    rowCnts.clear();
    kwSnips.clear();
    if (pkg_) pkg_->Reset(); // its member array is gone
    // Comes last, because the base arrays get their ids 0 and 1 only while obj and raw are empty.
    if (refresh) Init();
}

void TAssistCache::ClearObjSub(PCacheObject pobj) {
    if (!pobj) return;
    // Objects taken ahead could point into row arrays that are freed below.
    DropAhead();
    // The child id is read before it is reset. Afterwards 0 marks the object as having no loaded
    // level, which differs from 1, a level loaded without rows.
    const size_t sub = pobj->subId;
    pobj->subId = 0;
    // Ids 0 and 1 are the shared base arrays and must not be freed along with a level.
    if (sub <= 1 || sub >= obj.size()) return;
    // The level and every level below it go, and with them the row arrays that no object left
    // in the cache points into: a level loaded again gets rows of its own. The rounds a level
    // was loaded into are known (SetLevelRows); other levels' rows are found from their objects.
    const auto tracked = [this](size_t l) {
        return l < levelRows_.size() && levelRows_[l].second > levelRows_[l].first;
    };
    // A work list that grows while it is walked, hence the loop by index. The seen flags keep an
    // array that is reached twice from being queued twice.
    std::vector<size_t> levels{sub};
    std::vector<bool> seen(obj.size(), false);
    seen[sub] = true;
    std::vector<int> freedRows;
    for (size_t i = 0; i < levels.size(); ++i) {
        const bool known = tracked(levels[i]);
        for (TCacheObject& o : obj[levels[i]]) {
            if (o.subId > 1 && o.subId < obj.size() && !seen[o.subId]) {
                seen[o.subId] = true;
                levels.push_back(o.subId);
            }
            // A tracked level gives up its rows by their range further down, so its objects need
            // no search for their arrays.
            if (known) continue;
            // These arrays are only candidates: an object in a level that stays may share them.
            const int k = FindRawArrId(o.raw);
            if (k >= 0 && std::find(freedRows.begin(), freedRows.end(), k) == freedRows.end()) freedRows.push_back(k);
        }
    }
    for (size_t l : levels) {
        if (tracked(l)) {
            // The rounds stay in place, empty, so that no other array's index changes.
            const auto [from, end] = levelRows_[l];
            for (int i = from; i < end && i < int(raw.size()); ++i) {
                // GiveBack leaves an empty array behind at the same index.
                spareRaw_.GiveBack(raw[size_t(i)]);
                if (i < int(rawDisp_.size())) rawDisp_[size_t(i)].clear();
            }
            // The range is spent; left in place, it would make the level count as tracked with
            // rows that are gone.
            levelRows_[l] = {0, 0};
        }
        // The freed levels must be empty before the search below, or their own objects would count
        // as users of the candidate arrays.
        spareObj_.GiveBack(obj[l]);
        map[l].clear();
    }
    if (freedRows.empty()) return;
    // Only the few candidate arrays are looked at for each object still in the cache.
    const auto inArray = [this](const TCacheRaw* p, int k) {
        const TCacheRawArr& a = raw[size_t(k)];
        return !a.empty() && p >= a.data() && p < a.data() + a.size();
    };
    for (const TCacheObjArr& arr : obj)
        for (const TCacheObject& o : arr) {
            if (!o.raw) continue;
            for (size_t i = 0; i < freedRows.size(); ++i)
                if (inArray(o.raw, freedRows[i])) {
                    // One remaining user is enough to keep the whole array, so it leaves the
                    // candidate list. The break is needed because the erase shifts the list, and
                    // an object's row lies in one array only.
                    freedRows.erase(freedRows.begin() + std::ptrdiff_t(i));
                    break;
                }
            if (freedRows.empty()) return;
        }
    // What is left in the list has no user in any object array.
    for (int k : freedRows) {
        spareRaw_.GiveBack(raw[size_t(k)]);
        if (size_t(k) < rawDisp_.size()) rawDisp_[size_t(k)].clear();
    }
}

void TAssistCache::SetLevelRows(int objId, int rawFrom, int rawEnd) {
    // The range is half open, from rawFrom up to but not including rawEnd. Ids 0 and 1 are refused
    // because ClearObjSub does not free them.
    if (objId < 2 || objId >= int(obj.size()) || rawFrom < 0 || rawFrom >= rawEnd) return;
    if (levelRows_.size() <= size_t(objId)) levelRows_.resize(size_t(objId) + 1);
    // The end is cut to the arrays that exist: rounds 5 to 9 with seven arrays present are stored
    // as {5, 7}. A start past the last array leaves an empty range, which counts as not tracked.
    levelRows_[size_t(objId)] = {rawFrom, std::min(rawEnd, int(raw.size()))};
}

template <class Arr>
void TAssistCache::TSpare<Arr>::GiveBack(Arr& a) {
    // The limit is counted in capacity, the memory really held, not in the number of elements in
    // use.
    const size_t b = a.capacity() * sizeof(typename Arr::value_type);
    if (a.capacity() >= minCount && bytes + b <= maxBytes) {
        // The elements stay: whoever takes the array zeroes it in one pass (SizeZeroed).
        bytes += b;
        arrs.push_back(std::move(a));
    }
    // Leaves the caller's array empty either way: after the move it is a formality, and for an
    // array that was not kept it frees the memory.
    Arr().swap(a);
}

template <class Arr>
Arr TAssistCache::TSpare<Arr>::Take(size_t n) {
    // The rounds of a level are all one size, and a level loaded again has about its old size.
    for (size_t i = arrs.size(); n && i-- > 0;) {
        const size_t cap = arrs[i].capacity();
        // Takes an array that is big enough but not much more than twice as big: for n = 100,
        // capacities from 100 to 201 fit. Without the upper limit a small level could hold on to a
        // huge block.
        if (cap < n || cap / 2 > n) continue;
        // Swapping the hit to the end lets it be removed without shifting the others; the order of
        // the spare arrays carries no meaning.
        if (i + 1 != arrs.size()) std::swap(arrs[i], arrs.back());
        Arr a = std::move(arrs.back());
        arrs.pop_back();
        // Subtracts the capacity that was read before the move, the same measure GiveBack added.
        bytes -= cap * sizeof(typename Arr::value_type);
        return a;
    }
    // Reached at once when n is 0, since an empty array needs no spare memory.
    return Arr();
}

template <class Arr>
void TAssistCache::TSpare<Arr>::Drop() {
    std::vector<Arr>().swap(arrs);
    bytes = 0;
}

int TAssistCache::AllocRaw(int size, bool updtCnt) {
    // The rows come zeroed: a round of rows is written once, and nothing of the rows that used
    // the memory before stays.
    const size_t n = size_t(std::max(size, 0));
    TCacheRawArr rows = spareRaw_.Take(n);
    SizeZeroed(rows, n);
    raw.push_back(std::move(rows));
    // rawCnt is the first row array that no fill has taken yet. With updtCnt the new array counts
    // as taken; without it the next FillObj(-1) turns its rows into objects.
    if (updtCnt) rawCnt = int(raw.size());
    return int(raw.size()) - 1;
}

int TAssistCache::AllocObj(int size) {
    // Child ids are 16 bits wide: an array past them could not be named and a wrapped id would
    // name another array.
    if (obj.size() >= 0xFFFF) throw std::length_error("The catalogue cache is full: refresh it to load more");
    // A negative size counts as 0.
    const size_t n = size_t(std::max(size, 0));
    obj.push_back(spareObj_.Take(n));
    SizeZeroed(obj.back(), n);
    // map runs parallel to obj, with one run list per object array; it stays empty until
    // FillObjMap builds it.
    map.emplace_back();
    return int(obj.size()) - 1;
}

int TAssistCache::ReAllocRaw(int size) {
    // Resizes the last row array, or removes it for a size of 0 or less, and returns the index of
    // the array that is then last, -1 for none. Growing can move the rows and no object is
    // corrected here, so this must happen before objects point into them.
    if (raw.empty()) return -1;
    // The last array has been taken ahead already, and its recorded address and size would no
    // longer hold. With from = 3 and two arrays taken, arrays 3 and 4 are covered, so five arrays
    // in raw lead to the drop.
    if (ahead_.from >= 0 && raw.size() <= size_t(ahead_.from) + ahead_.arrs.size()) DropAhead();
    if (size <= 0) {
        raw.pop_back();
        if (rawDisp_.size() > raw.size()) rawDisp_.resize(raw.size());
        // rawCnt may equal the number of arrays but must not exceed it, or the next array added
        // would be skipped by the fills.
        if (rawCnt > int(raw.size())) rawCnt = int(raw.size());
    } else {
        size_t old = raw.back().size();
        raw.back().resize(size_t(size));
        // Only the rows past the old size are zeroed; those already fetched keep their content.
        if (size_t(size) > old) ZeroBytes(raw.back().data() + old, (size_t(size) - old) * sizeof(TCacheRaw));
    }
    return int(raw.size()) - 1;
}

int TAssistCache::FindRawArrId(const TCacheRaw* praw) const {
    if (!praw) return -1;
    // Finds the owner by address range, newest array first. The cost grows with the number of
    // arrays, which is why ClearObjSub skips this call for tracked levels.
    for (int i = int(raw.size()) - 1; i >= 0; --i) {
        const auto& a = raw[size_t(i)];
        if (!a.empty() && praw >= a.data() && praw < a.data() + a.size()) return i;
    }
    return -1;
}

int TAssistCache::AddObj(int objArrId, int rawPerObj) {
    // Appends one object with its own zeroed rows and returns its index. There are two failures:
    // -1 for a bad array id, and the unchanged size, an index past the end, when no row array can
    // be found. Callers have to test for both.
    if (objArrId < 0 || objArrId >= int(obj.size())) return -1;
    auto& arr = obj[size_t(objArrId)];
    int rawId;
    // The contexts keep their rows in raw[0], which Init made. The other arrays grow the row array
    // that their last object points into.
    if (objArrId == 1)
        rawId = 0;
    else {
        if (arr.empty()) return int(arr.size());
        rawId = FindRawArrId(arr.back().raw);
        if (rawId < 0) return int(arr.size());
    }
    auto& ra = raw[size_t(rawId)];
    // Base and size are kept from before the resize, because they are needed to tell which objects
    // pointed into the old block and how far in.
    const TCacheRaw* oldBase = ra.data();
    size_t oldSize = ra.size();
    ra.resize(oldSize + size_t(std::max(rawPerObj, 1)));
    ZeroBytes(ra.data() + oldSize, (ra.size() - oldSize) * sizeof(TCacheRaw));
    if (oldBase && ra.data() != oldBase) {
        // The block moved: every object of this array that pointed into it follows it.
        for (auto& o : arr)
            if (o.raw >= oldBase && o.raw < oldBase + oldSize) o.raw = ra.data() + (o.raw - oldBase);
    }
    TCacheObject o{};
    o.raw = ra.data() + oldSize;
    arr.push_back(o);
    // The run list was built for the old number of objects and has to be made anew.
    map[size_t(objArrId)].clear();
    ++initCnt;
    return int(arr.size()) - 1;
}

int TAssistCache::AddContext(const std::wstring& srv, const std::wstring& login, const std::wstring& db,
                             const std::wstring& schema) {
    // A context takes two rows: server and login go into the first, database and schema into the
    // second. GetContext reads them by the same layout.
    int i = AddObj(1, 2);
    if (i < 0) return -1;
    TCacheRaw* r = obj[1][size_t(i)].raw;
    Copy16(r[0].server, srv, 71);
    Copy16(r[0].login, login, 63);
    Copy16(r[1].database, db, 71);
    Copy16(r[1].schema, schema, 63);
    return i;
}

int TAssistCache::GetContext(const std::wstring& srv, const std::wstring& login, const std::wstring& db,
                             const std::wstring& schema) {
    // A context is identified by server and login alone. Database and schema are overwritten with
    // the current ones, and the levels below are adjusted so that both can be found there.
    auto& ctx = obj[1];
    for (size_t i = 0; i < ctx.size(); ++i) {
        TCacheRaw* r = ctx[i].raw;
        if (CompareText16(r[0].server, srv.c_str(), 71) != 0 || CompareText16(r[0].login, login.c_str(), 63) != 0)
            continue;
        Copy16(r[1].database, db, 71);
        Copy16(r[1].schema, schema, 63);
        int dbArr = ctx[i].subId;
        if (dbArr > 1 && dbArr < int(obj.size())) {
            int nearest = 0;
            PCacheObject d = FindObj_(obj[size_t(dbArr)], db.c_str(), nearest, int(obj[size_t(dbArr)].size()) - 1);
            if (!d) {
                int k = AddObj(dbArr, 1);
                // Covers both failure results of AddObj, the negative one and the index past the
                // end.
                if (k >= 0 && k < int(obj[size_t(dbArr)].size())) {
                    obj[size_t(dbArr)][size_t(k)].raw->SetName(db);
                    obj[size_t(dbArr)][size_t(k)].raw->SetTyp("DB");
                    // The new entry was appended at the end; without sorting, the binary search of
                    // FindObj_ could miss it and its neighbours.
                    OrderObj(dbArr);
                    map[size_t(dbArr)].clear();
                }
            } else if (d->subId < 2) {
                // Turns 1, a level loaded without rows, into 0, so that the database no longer
                // counts as loaded.
                d->subId = 0;
            } else {
                int schArr = d->subId;
                // FindObjIn falls back to an object of the same name but another kind, so the kind
                // is checked again before the schema counts as present.
                if (!FindObjIn(schArr, schema, ObjBit(otSchema)) ||
                    FindObjIn(schArr, schema, ObjBit(otSchema))->OType() != otSchema) {
                    int k = AddObj(schArr, 1);
                    if (k >= 0 && k < int(obj[size_t(schArr)].size())) {
                        obj[size_t(schArr)][size_t(k)].raw->SetName(schema);
                        obj[size_t(schArr)][size_t(k)].raw->SetTyp("SC");
                        OrderObj(schArr);
                        map[size_t(schArr)].clear();
                    }
                }
            }
        } else {
            // No database level is loaded, or it was loaded empty; 0 marks it as not loaded.
            ctx[i].subId = 0;
        }
        return int(i);
    }
    return AddContext(srv, login, db, schema);
}

bool TAssistCache::SetRowCount(const TAssistData& ad, int64_t cnt) {
    // The count is stored under the id of the child array of pobj[2] and the position of pobj[3]
    // in it. Both must be set, and pobj[3] must point into that very array.
    if (!ad.pobj[2] || !ad.pobj[3]) return false;
    int arrId = ad.pobj[2]->subId;
    if (arrId < 2 || arrId >= int(obj.size())) return false;
    int idx = FindObjId(arrId, ad.pobj[3]);
    if (idx < 0) return false;
    if (int(rowCnts.size()) <= arrId) rowCnts.resize(size_t(arrId) + 1);
    auto& e = rowCnts[size_t(arrId)];
    // New places are filled with -1, which GetRowCount reads as "no count known"; 0 stays a valid
    // count.
    if (int(e.size()) <= idx) e.resize(size_t(idx) + 1, -1);
    e[size_t(idx)] = cnt;
    return true;
}

bool TAssistCache::GetRowCount(const TAssistData& ad, int64_t& cnt) const {
    if (!ad.pobj[2] || !ad.pobj[3]) return false;
    int arrId = ad.pobj[2]->subId;
    if (arrId < 2 || arrId >= int(obj.size()) || arrId >= int(rowCnts.size())) return false;
    const auto& a = obj[size_t(arrId)];
    // The object must lie inside the array before its position can be computed from the pointers.
    if (a.empty() || ad.pobj[3] < a.data() || ad.pobj[3] >= a.data() + a.size()) return false;
    size_t idx = size_t(ad.pobj[3] - a.data());
    const auto& e = rowCnts[size_t(arrId)];
    if (idx >= e.size() || e[idx] == -1) return false;
    cnt = e[idx];
    return true;
}

// ---- fills ----

int TAssistCache::RowsFromRange(int from, int to, std::vector<TCacheRaw*>& rows) {
    // Both ends are inclusive and are cut to the arrays present. The pointers are appended to rows
    // and hold only as long as the row arrays are not resized.
    for (int i = std::max(from, 0); i <= to && i < int(raw.size()); ++i)
        for (auto& r : raw[size_t(i)]) rows.push_back(&r);
    return int(rows.size());
}

int TAssistCache::FillObj(int rawId, bool typed) {
    int from, to;
    // An id of 0 or more selects that one array, -1 all arrays from rawCnt on, and anything lower
    // the arrays from rawCnt up to -rawId. With rawCnt at 4, -6 takes the arrays 4 to 6.
    if (rawId >= 0) {
        from = to = rawId;
    } else if (rawId == -1) {
        from = rawCnt;
        to = int(raw.size()) - 1;
    } else {
        from = rawCnt;
        to = std::min(-rawId, int(raw.size()) - 1);
    }
    size_t total = 0;
    for (int i = std::max(from, 0); i <= to && i < int(raw.size()); ++i) total += raw[size_t(i)].size();
    // Moves on even when there are no rows, so that empty arrays are not looked at again by the
    // next fill.
    if (rawId < 0) rawCnt = int(raw.size());
    // 1 is the id for a level without rows; no object array is used up for it.
    if (total == 0) return 1;
    int id = AllocObj(int(total));
    auto& arr = obj[size_t(id)];
    size_t k = 0;
    for (int i = std::max(from, 0); i <= to && i < int(raw.size()); ++i)
        for (auto& r : raw[size_t(i)]) {
            // The TD and AR rows are split before OType is called for the object.
            if ((r.typ[0] == 'T' && r.typ[1] == 'D') || (r.typ[0] == 'A' && r.typ[1] == 'R')) r.SplitType();
            arr[k].raw = &r;
            if (typed) arr[k].OType();
            ++k;
        }
    return id;
}

int TAssistCache::FillObjects(int rawId, bool typed) {
    // Work done by TakeRounds during the fetch is used only when it started at the first array not
    // yet taken and the caller wants all the arrays from there on.
    if (rawId == -1 && ahead_.from == rawCnt) {
        TakeRounds(); // the last round, when it came short
        // Only rounds still as they were taken: each array's rows where they were, as many.
        bool same = ahead_.arrs.size() == raw.size() - size_t(rawCnt);
        // An array that was resized or replaced since has another address or size; one mismatch
        // sends the call to the ordinary fill below.
        for (size_t a = 0; same && a < ahead_.arrs.size(); ++a) {
            const TCacheRawArr& rows = raw[size_t(rawCnt) + a];
            same = ahead_.arrs[a].first == rows.data() && ahead_.arrs[a].second == rows.size();
        }
        if (same) {
            const size_t total = ahead_.objs.size();
            rawCnt = int(raw.size());
            int id = 1;
            // Without rows the result stays 1, as in FillObj.
            if (total) {
                id = AllocObj(int(total));
                std::copy(ahead_.objs.begin(), ahead_.objs.end(), obj[size_t(id)].begin());
                // Keys, masks and byte counts are ready, so the sort does not have to read the
                // rows for them again.
                SortByKeys(id, ahead_.keys, ahead_.masks, ahead_.counts.data());
            }
            DropAhead();
            return id;
        }
    }
    DropAhead();
    int id = FillObj(rawId, typed);
    // Id 1 is the context list, which a fill without rows must not sort.
    if (id > 1) OrderObj(id);
    return id;
}

void TAssistCache::TakeRounds() {
    // The prepared rounds belong to a level that starts elsewhere, so the work begins anew at
    // rawCnt.
    if (ahead_.from != rawCnt) {
        DropAhead();
        ahead_.from = rawCnt;
    }
    // Starts behind the arrays already taken, so calling this after each round handles every round
    // once.
    for (size_t a = size_t(ahead_.from) + ahead_.arrs.size(); a < raw.size(); ++a) {
        TCacheRawArr& rows = raw[a];
        const size_t base = ahead_.objs.size(), n = rows.size();
        ahead_.objs.resize(base + n);
        for (size_t i = 0; i < n; ++i) {
            TCacheRaw& r = rows[i];
            if ((r.typ[0] == 'T' && r.typ[1] == 'D') || (r.typ[0] == 'A' && r.typ[1] == 'R')) r.SplitType();
            TCacheObject& o = ahead_.objs[base + i];
            o.raw = &r;
            o.OType();
        }
        // The keys keep their room from one level to the next; they grow by doubling.
        if (ahead_.keys.size() < base + n) ahead_.keys.resize(std::max(base + n, ahead_.keys.size() * 2));
        // Folds the new objects only, but into positions that count from the start of the level,
        // so the keys' indexes hold for all rounds together.
        FoldKeys(ahead_.objs.data(), base, base + n, ahead_.keys.data(), ahead_.masks);
        // The sort's counts of every key byte, while the keys are at hand.
        if (ahead_.counts.empty()) ahead_.counts.assign(16 * 256, 0);
        // Sixteen tables of 256 counts: tables 0 to 7 for the bytes of lo, 8 to 15 for those of
        // hi, lowest byte first. A name that starts with A adds one to table 14 at value 65.
        // SortByKeys picks its tables by the same layout.
        uint32_t* counts = ahead_.counts.data();
        for (size_t i = base; i < base + n; ++i) {
            const uint64_t lo = ahead_.keys[i].lo, hi = ahead_.keys[i].hi;
            for (int b = 0; b < 8; ++b) {
                ++counts[b * 256 + ((lo >> (8 * b)) & 0xFF)];
                ++counts[(8 + b) * 256 + ((hi >> (8 * b)) & 0xFF)];
            }
        }
        // Address and size are kept so that FillObjects can see whether the array is still the
        // same.
        ahead_.arrs.emplace_back(rows.data(), n);
    }
}

void TAssistCache::DropAhead() {
    // rawCnt is never negative, so -1 cannot pass for a start that matches. The keys keep their
    // memory, and only their first objs.size() entries count.
    ahead_.from = -1;
    ahead_.arrs.clear();
    ahead_.objs.clear();
    ahead_.counts.clear();
    ahead_.masks = TKeyMasks();
}

int TAssistCache::GetNoDbObj(bool noSchema) {
    // Makes a level with a placeholder row. The row array is left as not taken, which is what lets
    // FillObj(-1) pick it up.
    int r = AllocRaw(1, false);
    raw[size_t(r)][0].SetName(noSchema ? L"noSchema" : L"noDB");
    raw[size_t(r)][0].SetTyp(noSchema ? "SC" : "DB");
    return FillObj(-1);
}

int TAssistCache::FillJoins() {
    std::vector<TCacheRaw*> rows;
    RowsFromRange(rawCnt, int(raw.size()) - 1, rows);
    rawCnt = int(raw.size());
    // Three rows make one join, and the first of them carries the table name used for grouping. An
    // incomplete rest is ignored: 7 rows give 2 joins.
    size_t joins = rows.size() / 3;
    if (joins == 0) return 1;
    // Sized for the worst case, a group per join, and cut to the real number at the end.
    int top = AllocObj(int(joins));
    size_t groups = 0;
    int child = AllocObj(int(joins));
    size_t inGroup = 0;
    TCacheRaw* groupFirst = rows[0];
    // Finishes the current group: it gets its first row and its child array, which is cut to the
    // joins it received.
    auto close = [&] {
        TCacheObject& g = obj[size_t(top)][groups++];
        g.raw = groupFirst;
        g.typ = otJoinTbl;
        g.subId = uint16_t(child);
        obj[size_t(child)].resize(inGroup);
    };
    for (size_t j = 0; j < joins; ++j) {
        TCacheRaw* r = rows[j * 3];
        // Only neighbours are compared, so the rows must arrive ordered by this field; a table
        // that comes back later starts a second group. Joins to A, A, B, B, B give two groups with
        // 2 and 3 children.
        if (inGroup > 0 && std::memcmp(r->join_reftbl, groupFirst->join_reftbl, sizeof r->join_reftbl) != 0) {
            close();
            // The joins not yet placed are the most that the new group can receive.
            child = AllocObj(int(joins - j));
            inGroup = 0;
            groupFirst = r;
        }
        TCacheObject& o = obj[size_t(child)][inGroup++];
        o.raw = r;
        o.typ = otJoinCol;
    }
    // The loop closes a group only when the next one begins, so the last one is closed here.
    close();
    obj[size_t(top)].resize(groups);
    return top;
}

int TAssistCache::FillObjAttrs() {
    std::vector<TCacheRaw*> rows;
    // Takes only the AT rows and keeps their fetched order. rawCnt does not move, so the same
    // arrays are still open to a later fill.
    for (int i = rawCnt; i < int(raw.size()); ++i)
        for (auto& r : raw[size_t(i)])
            if (r.typ[0] == 'A' && r.typ[1] == 'T') {
                r.SplitType();
                rows.push_back(&r);
            }
    if (rows.empty()) return 1;
    int id = AllocObj(int(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k) obj[size_t(id)][k].raw = rows[k];
    return id;
}

int TAssistCache::FillArgs(TAssistData& ad) {
    int result;
    if (ad.dbType == dbMySql && ad.qType == qtArgs) {
        // Without a text block there is nothing to parse, and the result is the id for an empty
        // level.
        if (rawCnt >= int(raw.size()) || raw[size_t(rawCnt)].empty()) {
            rawCnt = int(raw.size());
            return 1;
        }
        // The whole parameter list arrives as one text block over the rows of the fetch array.
        const auto& block = raw[size_t(rawCnt)];
        const char16_t* b = block[0].name;
        // The block is read as plain UTF-16 units, starting at the first row's name and running on
        // across the row borders; this is the number of units up to the end of the array.
        size_t cap = block.size() * sizeof(TCacheRaw) / 2;
        std::wstring text = Str16(b, int(cap));
        text.push_back(0);
        // Called for its side effect: comments become blanks, so the parser below need not know
        // them.
        CountTopCommas(text.data(), dbMySql);
        std::vector<TCacheRaw> parsed;
        const wchar_t* p = text.c_str();
        while (*p) {
            while (IsBlank(*p)) ++p;
            if (!*p) break;
            // The comma that ended the previous parameter is passed here, and an empty place
            // between two commas yields no row.
            if (*p == L',') {
                ++p;
                continue;
            }
            TCacheRaw r;
            ZeroBytes(&r, sizeof r);
            // A parameter without a mode word counts as input.
            r.arg_inout = 'I';
            static const struct {
                const wchar_t* w;
                char m;
            } modes[] = {{L"INOUT", 'U'}, {L"IN", 'I'}, {L"OUT", 'O'}, {L"RET", 'R'}};
            for (const auto& m : modes) {
                size_t n = std::wcslen(m.w);
                // The word must be followed by a blank or the end, so IN matches neither the start
                // of INOUT nor a name such as INDEX_ID.
                if (StartsAsciiText(p, m.w) && (p[n] == 0 || p[n] <= L' ')) {
                    r.arg_inout = m.m;
                    p += n;
                    break;
                }
            }
            while (IsBlank(*p)) ++p;
            // A RET entry has no name; what follows it is the type.
            if (r.arg_inout != 'R') {
                std::wstring nm;
                if (*p == L'`') {
                    // A quoted name keeps its blanks and commas; a doubled quote stands for one.
                    for (++p; *p; ++p) {
                        if (*p == L'`' && p[1] != L'`') {
                            ++p;
                            break;
                        }
                        if (*p == L'`') ++p;
                        nm += *p;
                    }
                } else {
                    while (*p && *p > L' ' && *p != L',') nm += *p++;
                }
                r.SetArgName(nm);
                while (IsBlank(*p)) ++p;
            }
            std::wstring ty;
            int depth = 0;
            // A comma ends the type only outside parentheses. "INOUT total DECIMAL(10, 2), IN b
            // INT" gives the mode U, the name total and the type DECIMAL(10, 2), then a second row
            // for b.
            while (*p && !(*p == L',' && depth == 0)) {
                if (*p == L'(')
                    ++depth;
                else if (*p == L')')
                    --depth;
                if (*p <= L' ') {
                    while (IsBlank(*p)) ++p;
                    // A run of blanks becomes one blank, and blanks before the ending comma or the
                    // end of the text are dropped.
                    if (!ty.empty() && *p && !(*p == L',' && depth == 0)) ty += L' ';
                    continue;
                }
                ty += *p++;
            }
            r.SetArgType(ty);
            parsed.push_back(r);
        }
        // The parsed rows replace the text block. The text was copied before, so nothing below
        // reads the erased arrays.
        raw.erase(raw.begin() + rawCnt, raw.end());
        DropAhead();
        // Widths measured for the erased arrays must not pass to arrays made at their indexes.
        if (rawDisp_.size() > raw.size()) rawDisp_.resize(raw.size());
        // Without a parameter nothing is added, and FillObj then finds no rows and returns 1.
        if (!parsed.empty()) raw.push_back(std::move(parsed));
        result = FillObj(-1);
    } else if (ad.dbType != dbOracle) {
        result = FillObj(-1);
    } else {
        std::vector<TCacheRaw*> rows;
        RowsFromRange(rawCnt, int(raw.size()) - 1, rows);
        rawCnt = int(raw.size());
        if (rows.empty()) {
            result = 1;
        } else {
            // Overload values of the catalogue become 0 (none) or 1.. (groups in order).
            int group = 0, prev = rows[0]->arg_overload;
            std::vector<int> grp(rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                int v = rows[i]->arg_overload;
                // Leading zeros do not open a group; the first value other than 0 becomes the one
                // to compare with.
                if (prev == 0) prev = v;
                if (v != prev) {
                    ++group;
                    prev = v;
                }
                grp[i] = group;
            }
            // Written in a second pass, since only then is it known whether there is more than one
            // group. The values 5, 5, 7 become 1, 1, 2, whereas 5, 5 becomes 0, 0.
            for (size_t i = 0; i < rows.size(); ++i) rows[i]->arg_overload = uint16_t(group > 0 ? grp[i] + 1 : 0);
            // Nesting by level: record members become children of the row before them.
            struct TNode {
                TCacheRaw* r;
                std::vector<TNode> kids;
            };
            std::vector<TNode> top;
            // The top of the stack is the list that receives rows. A list grows only while it is
            // on top, when all pointers to deeper lists are popped, so no pointer to a moved node
            // stays in use.
            std::vector<std::vector<TNode>*> stack{&top};
            int lvl = rows[0]->arg_level;
            for (size_t i = 0; i < rows.size(); ++i) {
                int l = rows[i]->arg_level;
                // A deeper level opens the child list of the row just placed; a lower one goes
                // back as many lists as the level fell, but not past the outermost. The levels 0,
                // 1, 1, 0 give two top rows, the first with two children.
                if (i > 0 && l > lvl && !stack.back()->empty()) {
                    stack.push_back(&stack.back()->back().kids);
                } else if (l < lvl) {
                    for (int d = lvl - l; d > 0 && stack.size() > 1; --d) stack.pop_back();
                }
                lvl = l;
                stack.back()->push_back(TNode{rows[i], {}});
            }
            // The parents are known from the tree, so no nested array keeps a parent link in its run
            // map: a link left there would read as a run when the list maps the array.
            std::function<int(std::vector<TNode>&)> build = [&](std::vector<TNode>& nodes) -> int {
                int id = AllocObj(int(nodes.size()));
                for (size_t k = 0; k < nodes.size(); ++k) {
                    obj[size_t(id)][k].raw = nodes[k].r;
                    if (!nodes[k].kids.empty()) {
                        // The nested call adds arrays to obj, so obj is indexed again afterwards
                        // instead of through a reference held across the call.
                        int kid = build(nodes[k].kids);
                        obj[size_t(id)][k].subId = uint16_t(kid);
                    }
                }
                return id;
            };
            result = build(top);
        }
    }
    // A table function's first argument stands for the table it returns.
    PCacheObject fn = ad.pobj[3];
    if (fn && fn->OType() == otTblFunc) {
        // Id 1 is the shared context list and nothing may be inserted into it, so a function
        // without arguments gets an array of its own.
        if (result <= 1) result = AllocObj(0);
        // Marked as taken, so that the next fill does not include this made-up row.
        int r = AllocRaw(1, true);
        TCacheRaw& row = raw[size_t(r)][0];
        row.SetArgType(L"TABLE");
        row.arg_inout = 'R';
        row.objId = fn->raw ? fn->raw->objId : 0;
        auto& arr = obj[size_t(result)];
        TCacheObject entry{};
        entry.raw = &row;
        entry.typ = otTable;
        arr.insert(arr.begin(), entry);
        map[size_t(result)].clear();
        if (ad.dbType == dbDB2) {
            std::vector<TCacheObject> cols;
            // Starts behind the table entry. After an erase the next argument moves into place k,
            // so k advances only when nothing was removed.
            for (size_t k = 1; k < arr.size();) {
                if (arr[k].raw && arr[k].raw->arg_inout == 'Y') {
                    cols.push_back(arr[k]);
                    arr.erase(arr.begin() + long(k));
                } else
                    ++k;
            }
            if (!cols.empty()) {
                int c = AllocObj(int(cols.size()));
                std::copy(cols.begin(), cols.end(), obj[size_t(c)].begin());
                // The column rows become the children of the table entry. AllocObj has added an
                // array by now, so the entry is reached through obj again and not through arr.
                obj[size_t(result)][0].subId = uint16_t(c);
            }
        }
    }
    return result;
}

PCacheObject TAssistCache::GetTmpObj(int rawSize) {
    rawSize = std::max(rawSize, 0);
    auto& pool = obj[0];
    PCacheObject o;
    int rawId;
    // Hands out slot tmpCnt: an object with rawSize children, each with a row of its own. A slot
    // used before keeps its child array and its row array.
    if (tmpCnt < int(pool.size())) {
        auto& pm = map[0];
        // For the pool, pos in this map holds the slot's row array id, with -1 for none yet; it
        // does not describe runs as in the other arrays.
        if (pm.size() != pool.size()) pm.assign(pool.size(), TCacheMap{-1, 0});
        o = &pool[size_t(tmpCnt)];
        if (pm[size_t(tmpCnt)].pos < 0) pm[size_t(tmpCnt)].pos = AllocRaw(rawSize, true);
        rawId = pm[size_t(tmpCnt)].pos;
        ++tmpCnt;
    } else {
        // Past the pool, each slot is a one-object array of its own. They are kept for the next
        // requests: made anew each time, a session would use up the cache's array ids.
        const size_t slot = size_t(tmpCnt) - pool.size();
        if (slot >= tmpExtra_.size()) {
            int id = AllocObj(1);
            tmpExtra_.push_back({id, AllocRaw(rawSize, true)});
        }
        o = &obj[size_t(tmpExtra_[slot].first)][0];
        rawId = tmpExtra_[slot].second;
        ++tmpCnt;
    }
    auto& ra = raw[size_t(rawId)];
    // The row array only grows. The move this may cause does no harm, because all children are
    // pointed at their rows again below.
    if (int(ra.size()) < rawSize) {
        size_t old = ra.size();
        ra.resize(size_t(rawSize));
        ZeroBytes(ra.data() + old, (ra.size() - old) * sizeof(TCacheRaw));
    }
    if (o->subId < 2) o->subId = uint16_t(AllocObj(rawSize));
    auto& kids = obj[o->subId];
    // Unlike the rows, the children are cut to the requested number, so the list shows nothing of
    // a larger former request.
    kids.resize(size_t(rawSize));
    map[o->subId].clear();
    for (int i = 0; i < rawSize; ++i) {
        kids[size_t(i)].raw = &ra[size_t(i)];
        kids[size_t(i)].typ = 0;
        kids[size_t(i)].subId = 0;
        kids[size_t(i)].exProps = nullptr;
        // Only the type code, subId and objId of a reused row are reset; its name and other fields
        // keep their former values until the caller sets them.
        ra[size_t(i)].typ[0] = ra[size_t(i)].typ[1] = 0;
        ra[size_t(i)].subId = 0;
        ra[size_t(i)].objId = 0;
        if (auto* d = RawDisp(&ra[size_t(i)])) *d = TCacheRawDisp();
    }
    // A request for no rows leaves the object without a row, so code that reads raw must expect
    // null here.
    o->raw = ra.empty() ? nullptr : &ra[0];
    o->typ = otLast;
    return o;
}

int TAssistCache::FillObjMap(int objId, bool bySingle) {
    if (objId < 2 || objId >= int(obj.size())) return 0;
    auto& m = map[size_t(objId)];
    // A list already built is returned whatever bySingle says; to change the grouping the map must
    // be cleared first.
    if (!m.empty()) return int(m.size());
    auto& arr = obj[size_t(objId)];
    // A run per object when single: its size is known; runs of kinds grow the usual way (a fixed
    // step copied the whole map again every few runs).
    if (bySingle) m.reserve(arr.size());
    for (size_t i = 0; i < arr.size();) {
        size_t j = i + 1;
        if (!bySingle) {
            // Only neighbours of the same kind and synonym kind are joined. The kinds table,
            // table, view give the runs {0, 2} and {2, 1}; a table after them would start a third
            // run.
            TObjType t = arr[i].OType(), s = arr[i].SynType();
            while (j < arr.size() && arr[j].OType() == t && arr[j].SynType() == s) ++j;
        }
        m.push_back(TCacheMap{int(i), int(j - i)});
        i = j;
    }
    m.shrink_to_fit();
    return int(m.size());
}

// ---- ordering and lookup ----

void TAssistCache::FoldKeys(const TCacheObject* objs, size_t from, size_t to, TSortKey* keys, TKeyMasks& m) {
    // The first eight folded units of each name, packed in order beside the object's index, decide
    // most comparisons without reading the rows (272 bytes apart) again.
    // hi: units 0-3, lo: units 4-7, the first in the top bits; 0 past the name's end.
    for (size_t i = from; i < to; ++i) {
        // The rows lie 272 bytes apart and mostly outside the cache by now: the name a few
        // objects on is asked for while this one is folded.
        if (i + 8 < to) __builtin_prefetch(objs[i + 8].raw->name);
        const char16_t* nm = objs[i].raw->name;
        uint64_t k[2] = {0, 0};
        // Stops at the name's end, and the units left at 0 put a short name before a longer one
        // that begins with it.
        for (int u = 0; u < 8 && *nm; ++u, ++nm) {
            const wchar_t f = *nm < 0x80 ? AsciiUpper(wchar_t(*nm)) : IdentUpper(wchar_t(*nm));
            // "Ab1" gives 0x0041, 0x0042, 0x0031 and 0 from the top of the first word, so
            // comparing the words as numbers compares the names from left to right.
            k[u / 4] |= uint64_t(uint16_t(f)) << (16 * (3 - u % 4));
        }
        keys[i] = {k[0], k[1], uint32_t(i)};
        // A bit that is set in the OR but not in the AND differs between keys; SortByKeys uses
        // this to leave out bytes that are all the same.
        m.orHi |= k[0], m.andHi &= k[0], m.orLo |= k[1], m.andLo &= k[1];
    }
}

void TAssistCache::OrderObj(int objId) {
    if (objId < 0 || objId >= int(obj.size())) return;
    auto& arr = obj[size_t(objId)];
    // The buffer only grows and is shared by all sorts, so its size says nothing about the array
    // at hand.
    if (sortKeys_.size() < arr.size()) sortKeys_.resize(arr.size());
    TKeyMasks m;
    FoldKeys(arr.data(), 0, arr.size(), sortKeys_.data(), m);
    // The run map is not touched, so an array whose map is already built needs it cleared by the
    // caller, as GetContext does.
    SortByKeys(objId, sortKeys_, m);
}

void TAssistCache::SortByKeys(int objId, std::vector<TSortKey>& keyed, const TKeyMasks& m, const uint32_t* byteCounts) {
    // keyed[i] must hold the key of arr[i] with idx = i, and the masks and counts must cover
    // exactly these n keys. The keys are used as working memory, so their content is spent on
    // return.
    auto& arr = obj[size_t(objId)];
    const size_t n = arr.size();
    // The order is the one a stable sort by Cmp16 of the names gives: equal names keep the order
    // they were fetched in.
    if (keyed.size() < n) keyed.resize(n);
    if (sortTmp_.size() < n) sortTmp_.resize(n);
    const uint64_t orHi = m.orHi, andHi = m.andHi, orLo = m.orLo, andLo = m.andLo;
    // Names equal in their first eight units and longer than that go on from the ninth.
    const auto tail = [&arr](const TSortKey& a, const TSortKey& b) {
        return Cmp16(arr[a.idx].raw->name + 8, arr[b.idx].raw->name + 8) < 0;
    };
    // Rows the server sent in this order already (a catalogue query that sorts) need no sort;
    // the first pair out of order ends the check.
    const auto before = [&](const TSortKey& a, const TSortKey& b) {
        if (a.hi != b.hi) return a.hi < b.hi;
        if (a.lo != b.lo) return a.lo < b.lo;
        // The low 16 bits of lo are the eighth unit. If it is 0 the names ended within the key and
        // are equal; only otherwise may the comparison go on at the ninth unit.
        return (a.lo & 0xFFFF) != 0 && tail(a, b);
    };
    // Strictly "before" is asked, so equal neighbours count as in order.
    size_t inOrder = 1;
    while (inOrder < n && !before(keyed[inOrder], keyed[inOrder - 1])) ++inOrder;
    if (inOrder >= n) return;
    TSortKey* sorted = keyed.data();
    if (n < 256) {
        std::stable_sort(keyed.begin(), keyed.begin() + std::ptrdiff_t(n), before);
    } else {
        // A stable radix sort on the key's bytes, least significant first; a byte that is the
        // same in every key (the high bytes of ASCII units, the units past short names) takes no
        // pass. All passes count in one read of the keys.
        struct TPass {
            bool hi;
            int shift;
        };
        TPass passes[16];
        int np = 0;
        // The word lo holds the later units and must be sorted first: a radix sort from the least
        // significant byte ends with the most significant one.
        for (int w = 0; w < 2; ++w)
            for (int b = 0; b < 8; ++b) {
                // Zero bits in the difference are the same in every key. If all names share their
                // first eight units there is no pass at all, and the tail sort below does the
                // whole work.
                const uint64_t diff = w == 0 ? orLo ^ andLo : orHi ^ andHi;
                if ((diff >> (8 * b)) & 0xFF) passes[np++] = {w == 1, 8 * b};
            }
        std::vector<uint32_t> counts(size_t(np) * 256, 0);
        if (byteCounts)
            for (int p = 0; p < np; ++p)
                std::memcpy(&counts[size_t(p) * 256], byteCounts + (passes[p].hi * 8 + passes[p].shift / 8) * 256,
                            256 * sizeof(uint32_t));
        else
            for (size_t i = 0; i < n; ++i)
                for (int p = 0; p < np; ++p)
                    ++counts[size_t(p) * 256 + ((passes[p].hi ? keyed[i].hi : keyed[i].lo) >> passes[p].shift & 0xFF)];
        TSortKey* from = keyed.data();
        TSortKey* to = sortTmp_.data();
        for (int p = 0; p < np; ++p) {
            uint32_t* c = &counts[size_t(p) * 256];
            uint32_t at = 0;
            // Turns the counts into start positions: counts of 3 and 2 for the first two values
            // become the starts 0 and 3.
            for (int d = 0; d < 256; ++d) {
                const uint32_t k = c[d];
                c[d] = at;
                at += k;
            }
            const bool hi = passes[p].hi;
            const int shift = passes[p].shift;
            // Reading from left to right and filling each value's range upwards keeps equal bytes
            // in their former order; the later passes depend on that.
            for (size_t i = 0; i < n; ++i) to[c[((hi ? from[i].hi : from[i].lo) >> shift) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
        // After an odd number of passes the result lies in sortTmp_, after an even number in
        // keyed.
        sorted = from;
        for (size_t i = 0; i < n;) {
            size_t j = i + 1;
            while (j < n && sorted[j].hi == sorted[i].hi && sorted[j].lo == sorted[i].lo) ++j;
            // Keys that are equal through eight units are ordered by the rest of the name, and
            // only when there is a rest.
            if (j - i > 1 && (sorted[i].lo & 0xFFFF) != 0) std::stable_sort(sorted + i, sorted + j, tail);
            i = j;
        }
    }
    // The objects in their new order, from a copy of the old one in the key buffer not in use.
    static_assert(sizeof(TSortKey) >= sizeof(TCacheObject) && std::is_trivially_copyable_v<TCacheObject>);
    unsigned char* old = reinterpret_cast<unsigned char*>(sorted == keyed.data() ? sortTmp_.data() : keyed.data());
    if (n) std::memcpy(old, arr.data(), n * sizeof(TCacheObject));
    // The objects themselves change places, so a pointer or index taken before the sort may name
    // another object afterwards.
    for (size_t i = 0; i < n; ++i)
        std::memcpy(&arr[i], old + size_t(sorted[i].idx) * sizeof(TCacheObject), sizeof(TCacheObject));
}

void TAssistCache::CompressObj(int objId) {
    if (objId < 0 || objId >= int(obj.size())) return;
    auto& arr = obj[size_t(objId)];
    // Equal names, to the letter; what lies past a name's end (another text, old bytes) is no part of it.
    auto same = [](const char16_t* a, const char16_t* b) {
        for (size_t i = 0; i < 132; ++i) {
            if (a[i] != b[i]) return false;
            if (!a[i]) return true;
        }
        return true;
    };
    // Only neighbours are compared, so equal names must stand together already. The first object
    // of such a group stays; objects without a row are never merged.
    auto e = std::unique(arr.begin(), arr.end(), [&](const TCacheObject& a, const TCacheObject& b) {
        return a.raw && b.raw && same(a.raw->name, b.raw->name);
    });
    arr.erase(e, arr.end());
    map[size_t(objId)].clear();
}

void TAssistCache::MoveObj(int objArrId, int objOld, int objNew) {
    if (objArrId < 0 || objArrId >= int(obj.size())) return;
    auto& arr = obj[size_t(objArrId)];
    if (objOld < 0 || objNew < 0 || objOld >= int(arr.size()) || objNew >= int(arr.size()) || objOld == objNew) return;
    // objNew is the position in the finished array: moving 0 to 2 in a, b, c, d gives b, c, a, d.
    // Afterwards the order by name that FindObj_ needs may be gone.
    TCacheObject o = arr[size_t(objOld)];
    arr.erase(arr.begin() + objOld);
    arr.insert(arr.begin() + objNew, o);
}

PCacheObject TAssistCache::FindObj(int objArrId, const std::wstring& txt, int rawOffs, int toId) {
    if (objArrId < 0 || objArrId >= int(obj.size()) || rawOffs < 0 || rawOffs >= 132) return nullptr;
    auto& arr = obj[size_t(objArrId)];
    // toId is the last index to look at, and a negative one means the whole array. The search is
    // linear and so works on arrays that are not sorted.
    int last = toId < 0 ? int(arr.size()) - 1 : std::min(toId, int(arr.size()) - 1);
    for (int i = 0; i <= last; ++i)
        if (arr[size_t(i)].raw && CompareText16(arr[size_t(i)].raw->name + rawOffs, txt.c_str(), 132 - rawOffs) == 0)
            return &arr[size_t(i)];
    return nullptr;
}

int TAssistCache::FindObjIdx(const TCacheObjArr& arr, const std::wstring& txt) const {
    // Returns the first match in array order, with no need for a sorted array.
    for (size_t i = 0; i < arr.size(); ++i)
        if (arr[i].raw && CompareText16(arr[i].raw->name, txt.c_str(), 132) == 0) return int(i);
    return -1;
}

PCacheObject TAssistCache::FindObjL(int objArrId, const std::wstring& txt, int txtLen) {
    if (objArrId < 0 || objArrId >= int(obj.size())) return nullptr;
    for (auto& o : obj[size_t(objArrId)]) {
        bool ok = true;
        // Compares the first txtLen units only, so "ord" with 3 finds ORDERS. A txtLen of 4
        // compares the fourth unit with 0, so the name has to end there.
        for (int i = 0; i < txtLen && ok; ++i)
            ok = IdentUpper(wchar_t(o.raw->name[i])) == IdentUpper(i < int(txt.size()) ? txt[size_t(i)] : 0);
        if (ok) return &o;
    }
    return nullptr;
}

PCacheObject TAssistCache::FindObj_(TCacheObjArr& arr, const wchar_t* txt, int& nearest, int maxIdx) {
    // nearest is read as the first index to search and written as the result. The part searched
    // must be sorted by name.
    int lo = std::max(nearest, 0), hi = std::min(maxIdx, int(arr.size()) - 1);
    if (lo > hi || !txt) return nullptr;
    // First index whose name is not below txt.
    int a = lo, b = hi + 1;
    // Finds the lowest index not below txt, so the first of several equal names is the hit.
    while (a < b) {
        int m = a + (b - a) / 2;
        if (CompareText16(arr[size_t(m)].raw->name, txt, 132) < 0)
            a = m + 1;
        else
            b = m;
    }
    if (a <= hi && CompareText16(arr[size_t(a)].raw->name, txt, 132) == 0) {
        nearest = a;
        return &arr[size_t(a)];
    }
    // On a miss this is the last name below txt, or the start of the range. With A, C, E and the
    // text D the search ends at 2, and nearest becomes 1.
    nearest = std::max(lo, a - 1);
    return nullptr;
}

PCacheObject TAssistCache::FindObjIn(int objArrId, const std::wstring& txt, TObjSet objTypes) {
    if (objArrId < 0 || objArrId >= int(obj.size())) return nullptr;
    auto& arr = obj[size_t(objArrId)];
    if (arr.empty()) return nullptr;
    int nearest = 0;
    PCacheObject hit = FindObj_(arr, txt.c_str(), nearest, int(arr.size()) - 1);
    // An empty set accepts any kind.
    if (!hit || !objTypes) return hit;
    auto fits = [&](PCacheObject o) {
        TObjType t = o->OType();
        // The set has 64 bits, so a kind of 64 or more cannot be a member and must not be used as
        // a shift.
        return t < 64 && (objTypes & ObjBit(t));
    };
    if (fits(hit)) return hit;
    for (int i = nearest - 1; i >= 0 && CompareText16(arr[size_t(i)].raw->name, txt.c_str(), 132) == 0; --i)
        if (fits(&arr[size_t(i)])) return &arr[size_t(i)];
    // Equal names stand together, so the walk ends at the first other name.
    for (int i = nearest + 1; i < int(arr.size()) && CompareText16(arr[size_t(i)].raw->name, txt.c_str(), 132) == 0;
         ++i)
        if (fits(&arr[size_t(i)])) return &arr[size_t(i)];
    // No object of that name has a wanted kind, yet the hit is returned; a caller that depends on
    // the kind must check it.
    return hit;
}

PCacheObject TAssistCache::FindObj(PCacheObject objPar, const std::wstring& txt, TObjSet objTypes) {
    // A child id of 0 or 1 means that no level with rows hangs below the parent.
    if (!objPar || objPar->subId <= 1) return nullptr;
    return FindObjIn(objPar->subId, txt, objTypes);
}

bool TAssistCache::FindObjectIdx(PCacheObject pObj, int& arrId, int& idx) {
    // Stops at 1, so an object in the temporary pool, array 0, is not found. On failure arrId and
    // idx keep their former values.
    for (int i = int(obj.size()) - 1; i >= 1; --i) {
        auto& a = obj[size_t(i)];
        if (!a.empty() && pObj >= a.data() && pObj < a.data() + a.size()) {
            arrId = i;
            idx = int(pObj - a.data());
            return true;
        }
    }
    return false;
}

int TAssistCache::FindObjId(int objArrId, PCacheObject pobj) {
    if (objArrId < 0 || objArrId >= int(obj.size()) || !pobj) return -1;
    auto& a = obj[size_t(objArrId)];
    // Looks the object up by address, not by name: a copy of a cached object gives -1.
    if (a.empty() || pobj < a.data() || pobj >= a.data() + a.size()) return -1;
    return int(pobj - a.data());
}

bool TAssistCache::IsSysObject(TDbType dbType, PCacheObject o, PCacheObject schemaObj) {
    if (!o) return false;
    switch (o->OType()) {
        case otDatabase:
            return IsSysDatabase(o->name(), dbType);
        case otSchema:
            return IsSysSchema(o->name(), dbType);
        case otTable:
        case otView: {
            // The type code S followed by a blank marks a system table or view on any database
            // type.
            if (o->raw->typ[0] == 'S' && o->raw->typ[1] == ' ') return true;
            // SQL Server has one more rule: in the schema dbo, names that begin with sys count as
            // system objects. Without a schema object the rule does not apply.
            if (dbType == dbSqlServer && schemaObj && EqualIdentText(schemaObj->name(), L"dbo")) {
                std::wstring n = o->name();
                return n.size() >= 3 && EqualIdentText(std::wstring_view(n).substr(0, 3), L"sys");
            }
            return false;
        }
        default:
            return false;
    }
}

TCacheRawDisp* TAssistCache::RawDisp(const TCacheRaw* praw) {
    // The display data lies in arrays parallel to raw, found by the row's array and position. They
    // are made on the first request, and a row outside the cache gives null.
    int id = FindRawArrId(praw);
    if (id < 0) return nullptr;
    if (rawDisp_.size() < raw.size()) rawDisp_.resize(raw.size());
    auto& d = rawDisp_[size_t(id)];
    // Growing this list can move it, so a pointer returned earlier for the same row array should
    // not be kept across a later call.
    if (d.size() < raw[size_t(id)].size()) d.resize(raw[size_t(id)].size());
    return &d[size_t(praw - raw[size_t(id)].data())];
}

} // namespace qv
