// The in-memory copy of one connection's catalogue: fixed 272-byte rows fetched straight from the
// catalogue queries, 20-byte objects that point at them, and child levels named by the integer id
// of another object array. Nothing is copied when a list is shown.
//
// Addresses: adding arrays (every Fill, AllocRaw, AllocObj) never moves an existing row or object.
// AddObj, GetTmpObj, CompressObj, MoveObj and ClearObjSub change the one array they name; Clear
// invalidates everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assist/cache/CacheRows.h"

namespace qv {

class TColumnListParser;
class TCustomObjects;
class TPackageParser;
class TEditManager;
class TEditCtrl;

// Counts the commas at bracket depth 0 outside literals and quoted names, and blanks every
// comment in place (line breaks kept); comments and quoting follow the kind (db/sql/SqlScan.h).
int CountTopCommas(wchar_t* text, TDbType dbType);

class TAssistCache {
public:
    TAssistCache();
    virtual ~TAssistCache();
    TAssistCache(const TAssistCache&) = delete;
    TAssistCache& operator=(const TAssistCache&) = delete;

    std::vector<TCacheRawArr> raw;
    std::vector<TCacheObjArr> obj;
    std::vector<TCacheMapArr> map;
    std::vector<wchar_t> mapKw;
    int rawCnt = 0;
    int tmpCnt = 0;
    int initCnt = 0;
    int customId = 0;
    std::vector<std::vector<int64_t>> rowCnts;
    std::vector<TKwSnipsRef> kwSnips;
    bool autoUpdCache = true;

    void Init();
    // refresh true keeps the memory of the rows for the loads that follow (up to kSpareRawBytes);
    // false gives it all back.
    virtual void Clear(bool refresh);
    // Also gives back the memory of the rounds the level was loaded into (see SetLevelRows).
    void ClearObjSub(PCacheObject pobj);
    // Rows come zeroed, in memory given back by Clear or ClearObjSub when a block of about the
    // size is there.
    int AllocRaw(int size, bool updtCnt);
    // The raw arrays [rawFrom, rawEnd) hold the rows of object array objId and of no other: the
    // rounds of one catalogue query made into one level.
    void SetLevelRows(int objId, int rawFrom, int rawEnd);
    static constexpr size_t kSpareRawBytes = size_t(64) << 20;
    int AllocObj(int size);
    int ReAllocRaw(int size);
    int AddObj(int objArrId, int rawPerObj);
    int AddContext(const std::wstring& srv, const std::wstring& login, const std::wstring& db,
                   const std::wstring& schema);
    int GetContext(const std::wstring& srv, const std::wstring& login, const std::wstring& db,
                   const std::wstring& schema);
    bool SetRowCount(const TAssistData& ad, int64_t cnt);
    bool GetRowCount(const TAssistData& ad, int64_t& cnt) const;

    // typed: each object's kind (OType) is read from its row as the rows are walked, in memory
    // order, for a level whose rows nothing changes afterwards.
    int FillObj(int rawId, bool typed = false);
    // FillObj then OrderObj; for rawId -1 it uses what TakeRounds made of exactly those rounds.
    int FillObjects(int rawId, bool typed = false);
    // The objects and sort keys of a sorted level, made round by round while its rows arrive,
    // each round while its rows are still in the processor's cache: takes the row arrays from
    // rawCnt on that are not taken yet (kinds read as FillObj's typed does). Any other change of
    // the row arrays drops what was taken.
    void TakeRounds();
    int FillArgs(TAssistData& ad);
    int FillJoins();
    int FillObjAttrs();
    int GetNoDbObj(bool noSchema);
    PCacheObject GetTmpObj(int rawSize);
    int FillObjMap(int objId, bool bySingle);

    // Orders one object array by name in identifier case (as FindObj searches), stably: equal
    // names keep the order of the fetch.
    void OrderObj(int objId);
    void CompressObj(int objId);
    void MoveObj(int objArrId, int objOld, int objNew);
    PCacheObject FindObj(int objArrId, const std::wstring& txt, int rawOffs, int toId);
    int FindObjIdx(const TCacheObjArr& arr, const std::wstring& txt) const;
    PCacheObject FindObjL(int objArrId, const std::wstring& txt, int txtLen);
    PCacheObject FindObj(PCacheObject objPar, const std::wstring& txt, TObjSet objTypes);
    PCacheObject FindObjIn(int objArrId, const std::wstring& txt, TObjSet objTypes);
    static PCacheObject FindObj_(TCacheObjArr& arr, const wchar_t* txt, int& nearest, int maxIdx);
    bool FindObjectIdx(PCacheObject pObj, int& arrId, int& idx);
    int FindObjId(int objArrId, PCacheObject pobj);
    int FindRawArrId(const TCacheRaw* praw) const;
    static bool IsSysObject(TDbType dbType, PCacheObject obj, PCacheObject schemaObj);

    // Display widths of a row (see TCacheRawDisp); null for a row outside the cache.
    TCacheRawDisp* RawDisp(const TCacheRaw* praw);

    // Column list starting after its opening bracket; the text is changed in place. asRows
    // false: a temporary otTable object with the columns as children. asRows true: the columns go
    // into a new raw array whose index is *rawIdOut (the caller makes objects); null is returned.
    PCacheObject ParseColumns(wchar_t* text, TDbType dbType, bool asRows, int* rawIdOut = nullptr);
    // The custom section named `name` (header line with brackets, any case), parsed once per cache.
    PCacheObject GetCustomObj(const std::wstring& customText, const std::wstring& name);
    // Package header members from one fetched source line, which the caller has put into
    // the editor's line cache (text from its third character, ended by a NUL). Null starts a new
    // package: the header up to its AS or IS is skipped again. One source at a time per cache.
    void ParsePackage(TEditManager* edit);
    // The array of package members parsed so far (0 before the first one).
    int PackageRawId() const;

    // Keyword and snippet lists: the part that needs no editor. `word` is the text to match.
    struct TKwItem {
        std::wstring body;
        bool preferred = false;
    };
    struct TSnipItem {
        std::wstring caption, body;
        bool enabled = true;
    };
    PCacheObject GetKwList(TAssistData& ad, const void* kwList, const std::vector<TKwItem>& items, const void* snipList,
                           const std::vector<TSnipItem>* snips, const std::wstring& word);
    // What a target hands the keyword list: its formatter's keyword list (identified by the list
    // object, so each list is turned into cache objects once), its snippets only when its options
    // have snippets and the completion options show them, and its editor.
    struct TKwSource {
        const void* kwList = nullptr;
        const std::vector<TKwItem>* items = nullptr;
        const void* snipList = nullptr;
        const std::vector<TSnipItem>* snips = nullptr;
        TEditCtrl* ec = nullptr;
    };
    // The list offered while a word is typed outside any catalogue context. The word is cmpltn
    // when given; else the showAfter - 1 characters before the caret (none blank, preceded by a
    // separator) plus the typed key ad.key, which is written into the editor's line cache. Null:
    // showAfter 0 or less, no keyword list, no word, or nothing begins with the word.
    PCacheObject GetKwList(TAssistData& ad, int showAfter, const wchar_t* cmpltn, const TKwSource& src);

protected:
    std::vector<std::vector<TCacheRawDisp>> rawDisp_;
    // Emptied arrays whose memory the next allocations take again: fresh memory costs more to
    // touch than the fetch that fills it (a level of 100,000 objects is 27 MB of rows).
    template <class Arr>
    struct TSpare {
        // What is kept: arrays of minCount elements or more, up to maxBytes in all.
        TSpare(size_t maxBytes_, size_t minCount_) : maxBytes(maxBytes_), minCount(minCount_) {}
        size_t maxBytes, minCount;
        std::vector<Arr> arrs;
        size_t bytes = 0;
        // Empties `a`, keeping its memory when there is room.
        void GiveBack(Arr& a);
        // An array with room for n elements and not much more, its old elements still in it, or a
        // new empty one.
        Arr Take(size_t n);
        void Drop();
    };
    TSpare<TCacheRawArr> spareRaw_{kSpareRawBytes, 1};
    TSpare<TCacheObjArr> spareObj_{size_t(16) << 20, 4096};
    std::vector<std::pair<int, int>> levelRows_; // by object array id: [first, end) of raw
    // The sort keys of OrderObj and its second buffer, kept for the next level of the size.
    struct TSortKey {
        uint64_t hi, lo;
        uint32_t idx; // the object's place before the sort
    };
    std::vector<TSortKey> sortKeys_, sortTmp_;
    // What is the same in every sort key (bits set in all, bits set in any): a byte that is the
    // same everywhere takes no pass of the sort.
    struct TKeyMasks {
        uint64_t orHi = 0, andHi = ~uint64_t(0), orLo = 0, andLo = ~uint64_t(0);
    };
    // The rounds TakeRounds took: the first array's index (-1 none), each array's rows as they
    // were taken, and the objects and keys made of them with the counts of the keys' bytes (16 x
    // 256: lo's bytes from the lowest, then hi's; empty before the first round).
    struct TAhead {
        int from = -1;
        std::vector<std::pair<const TCacheRaw*, size_t>> arrs;
        TCacheObjArr objs;
        std::vector<TSortKey> keys;
        std::vector<uint32_t> counts;
        TKeyMasks masks;
    } ahead_;
    void DropAhead();
    // The sort keys of objs[from, to) into keys[from, to), their masks added to m.
    static void FoldKeys(const TCacheObject* objs, size_t from, size_t to, TSortKey* keys, TKeyMasks& m);
    // Orders obj[objId] by its keys (one per object, in the objects' order); byteCounts: the
    // keys' byte counts in TAhead's layout, or null to count them here.
    void SortByKeys(int objId, std::vector<TSortKey>& keyed, const TKeyMasks& m, const uint32_t* byteCounts = nullptr);
    std::vector<std::pair<int, int>> tmpExtra_; // temporary slots past the pool: object and raw array ids
    std::unique_ptr<TPackageParser> pkg_;
    std::unique_ptr<TCustomObjects> custom_;
    int RowsFromRange(int from, int to, std::vector<TCacheRaw*>& rows);
};

} // namespace qv
