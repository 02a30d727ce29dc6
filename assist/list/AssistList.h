// The model behind the completion list: groups of rows (TAPMap), each a window over one of the
// catalogue cache's child arrays with its own filter state, built for one request, filtered as
// the user types by one of five name-matching methods, ordered, and expanded or collapsed in
// place. Nothing is copied out of the cache: a row is a position in a child array. The painted
// pane (win/) owns one model and draws its rows; everything here is portable.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "assist/cache/CtxTypes.h"

namespace qv {

class TAssistCache;
class TAssistPref;
class TAssistListModel;
class TMyStringList;

struct TAPMapFilter {
    int len = 0, pos = 0;
}; // a run of len rows from array position pos

// Column widths in pixels (0 the button, 1 the image, 2.. texts) and the rows' left indent.
struct TAPMapRect {
    std::vector<int> cols;
    int distH = 0;
    // Sum of the widths before colId, 3 pixels more for each column after the second.
    int ColLeft(int colId) const;
};

// Group states (exp).
enum : uint8_t {
    mapPlain = 1,
    mapExpanded = 2,
    mapHeaderShut = 3,
    mapHeaderOpen = 4,
    mapLine = 9,
    mapHistInList = 10,
    mapHistList = 11
};

class TAPMap {
public:
    TAssistListModel* owner;
    int len = 0;    // rows shown now
    int arrId = 0;  // cache child array (0 separators and headers)
    int arrPos = 0; // first position shown without filter entries
    std::shared_ptr<TAPMapRect> rect;
    TAssistCtxData* ctxData = nullptr;
    std::wstring ctxPrefix;
    std::vector<TAPMapFilter> filter; // entries up to the first of length 0
    int len0 = 0, pos0 = 0;           // before filtering
    // The rows before filtering when they are not the one range pos0..pos0+len0-1: runs of
    // wanted kinds with rows of unwanted kinds between them, kept as one group. Empty otherwise.
    std::vector<TAPMapFilter> runs;
    TQueryType qType = qtNone;
    uint8_t level = 0, exp = 0, split = 0, expInit = 0;
    bool isRect = false;
    char isHide = 0; // 0 shown, 1 hidden until filtered, 2 empty
    bool isChBoxes = false, isAlias1 = false, isCommaEnd = false, isFrom = false;
    int joinRows = 0;
    bool isHistMFU = false;
    void* fromBox = nullptr; // the FROM entry its checked items added
    TAPMap* sizeMap = nullptr;
    bool sizeMapTop = false, isDog2 = false, isOnResize = false;

    // A group over child array objId (or obj's children when 0) from _arrPos.
    TAPMap(TAssistListModel* model, PCacheObject obj, int objId, int _arrPos, int _level, int _exp, TQueryType _qType,
           TAssistCtxData* _ctx);

    // Filters by the first flen characters of fstr; mapId is this group's index. Returns len.
    int SetFilter(const wchar_t* fstr, int flen, int mapId);
    // Cache position of row i (-1 past the end).
    int GetRowCachePos(int i) const;
    // Object of row i; null for headers, separators and positions outside the array.
    PCacheObject GetRowData(int i) const;
    int GetLen0() const;
    bool HasFilter() const { return !filter.empty() && filter[0].len > 0; }
    // The text a row is filtered and scored by.
    std::wstring RowText(PCacheObject o) const;
    // Measures the text columns (maxLen 0: this and every group sharing the columns, 1000 rows).
    void AdjustRect(int maxLen);
    // Uses other's columns: each shared column takes the larger width.
    void JoinToRect(TAPMap* other);
    // The rows before filtering, and the rows shown now, as runs of array positions.
    std::vector<TAPMapFilter> Ranges() const;
    std::vector<TAPMapFilter> Visible() const;
    // Takes base as the rows before filtering and vis (a part of them) as the rows shown.
    void Assign(std::vector<TAPMapFilter> base, const std::vector<TAPMapFilter>& vis);
    // Adds n rows from array position pos to the rows before filtering (and shown).
    void AppendRows(int pos, int n);
    // Shows every row before filtering.
    void ShowAllRows();
};

// Name matching (the option flt_Style): 0 starts with, 1 contains (alphabetical), 2 holds the
// characters in order (alphabetical), 3 contains (best match), 4 characters in order (best match).
bool NameMatches(int method, std::wstring_view name, std::wstring_view filter);
// Lower is better; 0 no match (method 3), see the .cpp for the rules.
int MatchScore(int method, std::wstring_view name, std::wstring_view filter);

// The text split into pieces of match colour and text colour, as the filter matches it by the
// method: 0 the first filter-length characters, 1 and 3 the first occurrence, 2 and 4 each
// character that matches the next unmatched filter character. Pieces point into text.
struct TMatchPiece {
    const wchar_t* txt;
    int len;
    uint32_t color;
};
std::vector<TMatchPiece> BuildMatchChain(const std::wstring& text, std::wstring_view filter, int method,
                                         uint32_t matchColor, uint32_t textColor);

class TAssistListModel {
public:
    TAssistCache* cache = nullptr;
    const TAssistPref* aPref = nullptr;
    TAssistData aData;
    TAssistCtxArr* ctxItems = nullptr; // the statement's context entries
    std::vector<std::unique_ptr<TAPMap>> dataMap;
    int dataLen = 0, dataSel = -1, topRow = 0;
    std::wstring keys; // the typed filter (without its terminating 0)
    std::vector<TAPMap*> resizeMap;
    TAPMap* histBottom = nullptr;
    bool removeDupl = false, autoSel = true, visible = false;
    int joinExpCnt = 0;
    bool isModal = false;
    int adapterCode = 0; // the editor adapter's code (3 has no check boxes)
    bool isSnipCheck = false;
    bool isSnipPick = false;         // a snippet's catalogue pick: rows are chosen, never checked
    PCacheObject builtIns = nullptr; // custom built-in functions of the options, if any
    // The script's declared names (TEditVar items of the editor's context manager), or null.
    const TMyStringList* declVars = nullptr;
    // Headers of the variables, package variables and package header sections.
    TAssistCtxData varsCtx, packVarsCtx, packHeaderCtx;
    // Width in pixels of a text on the pane's canvas; portable default: 7 per character.
    std::function<int(const std::wstring&)> measure;
    // Loads a level for the request (the manager's CacheGetData); 0 when it cannot.
    std::function<int(TAssistData&)> loadLevel;
    // The history rows for the context (null: none).
    std::function<PCacheObject(TKwType kwFilter, bool isFrom)> historyRows;

    TAssistListModel();
    ~TAssistListModel();
    TAssistListModel(const TAssistListModel&) = delete;
    TAssistListModel& operator=(const TAssistListModel&) = delete;

    void Clear();
    // Builds the groups for aData; true when the list has rows.
    bool MapInit();
    TAPMap* MapInsert(PCacheObject pobj, int pos, int arrPos, int level, int exp, TQueryType qType, TAssistCtxData* ctx,
                      int arrId);
    TAPMap* MapInsertLine(int pos, int level, bool checkBefore);
    TAPMap* MapInsertCtx(int pos, TAssistCtxData* ctx, int exp);
    TAPMap* MapInsertBuiltIn(int pos, bool lineBefore, bool lineAfter);
    TAPMap* MapInsertHistory(int pos, int exp);
    // The script's variables (isPack: its package variables) as a collapsed section; for Oracle
    // and the PostgreSQL family the package section first. Null when nothing was inserted.
    TAPMap* MapInsertVars(int pos, bool isPack);
    // The script's temporary tables, table variables and common table expressions as objects.
    TAPMap* MapInsertTmpTbl(int pos);
    // The members of the package the script declares, looked up in the request's schema, and
    // then the package variables.
    TAPMap* MapInsertPackage(int pos);
    // Expands row pos (a list row number) with obj's children; MapJoin collapses it again.
    TAPMap* MapSplit(PCacheObject obj, int objId, int pos, TQueryType qType);
    void MapJoin(int pos, bool isMapId);
    void CollapseAll();
    // In a JOIN list, expands the collapsed join suggestions among the count rows from first, one
    // less of joinExpCnt each, until it is used up. Returns how many were expanded.
    int AutoExpandJoins(int first, int count);
    // New typed text (null: the stored keys again); false when the list is to hide.
    bool SetFilter(const wchar_t* newKeys);
    bool IsFiltered() const { return !keys.empty(); }
    void SortBestMatch();

    // Group of list row pos, turning pos into the row inside it; -1 past the end.
    int MapFind(int& pos) const;
    int MapIndex(const TAPMap* m) const;
    TAPMap* MapFindUp(int mapId) const; // nearest earlier group of a smaller level
    PCacheObject RowObject(int row) const;
    TAPMap* RowMap(int row) const;
    int MatchMethod(const TAPMap& m) const;
    int CountRows() const;

    // Which object kinds a group of the request may show.
    TObjSet ObjKinds(TQueryType qt, int arrPos) const;
    char ObjFilterOf(TObjType t) const; // '\0' show, 1 hide until typed, 2 never

private:
    int InsertAt(int pos, std::unique_ptr<TAPMap> m);
    void ShapeArgs(int mapId);
    void DecideCheckBoxes(TAPMap& m) const;
    friend class TAPMap;
};

} // namespace qv
