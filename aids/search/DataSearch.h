// The multi-server data search: the per-column conditions a server filters with (values
// escaped for their place, LIKE patterns with an ESCAPE clause so that % and _ in the value
// are themselves), the row-limit clause of each kind, the worker that reads each table's
// matching rows (a private connection per database where the kind reaches one database a
// connection), the occurrence finder the grid and the replace share, the cell and column
// exclusions, and the replace: UPDATE statements per table and column, set-based or row by
// row, executed or written to a script, with one transaction per table when asked.
#pragma once
#include "aids/search/SearchScan.h"
#include "db/TableData.h"

#include <functional>
#include <set>

namespace qv {

enum TDataSearchType { dstString, dstNumber, dstDate, dstDateTime };

struct TSearchDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "yyyy-MM-dd" (dateOnly) or "yyyy-MM-dd HH:mm[:ss]"; a date that does not exist is refused.
bool ParseSearchDate(const std::wstring& text, bool dateOnly, TSearchDate& d);
// The date (and time) as a literal of the kind; the PostgreSQL family keeps the time through
// TO_TIMESTAMP. Empty for kinds without one.
std::wstring DateLiteral(TDbType dbType, const TSearchDate& d, bool dateOnly);

struct TDataSearchOptions {
    TDataSearchType type = dstString;
    std::wstring value; // as typed (lower-cased for a caseless string search)
    TSearchDate date;   // the parsed value of a date search
    bool regExpr = false, wholeValue = false, directScan = false, ignoreCase = false;
    TObjSet colTypes = ObjBit(odtStr) | ObjBit(odtNum) | ObjBit(odtDate);
    int fetchLimit = 10000; // 0: unlimited
    // The server filters unless a client-side check is asked for.
    bool ServerSide() const { return type != dstString || !(directScan || regExpr); }
};
// Checks and completes the options of a run: the value fits the type (an integer, a date), a
// caseless value is lower-cased, a pattern compiles (re made). False with err set otherwise.
bool PrepareDataSearch(TDataSearchOptions& o, std::unique_ptr<TRegExpr>& re, std::wstring& err);

// A column's searched expression: empty when the kind cannot search that type; the quoted name,
// SQL Server's odd types cast to text, lowered for a caseless search.
std::wstring ColumnExpr(const std::wstring& name, const std::wstring& typeName, TDbType dbType, bool ignoreCase);
// What follows "(" + expr on the kind: " = value)", " = 'text')" or " LIKE '%text%' ESCAPE '!')".
std::wstring ColumnComparison(const TDataSearchOptions& o, TDbType dbType);
// A LIKE pattern's value with the escape character, % and _ (and [ on the T-SQL family) escaped
// by "!".
std::wstring LikeEscape(const std::wstring& value, TDbType dbType);
// SELECT * FROM table [WHERE condition] with the kind's row limit asking for limit + 1 rows.
std::wstring BuildSelect(const std::wstring& condition, const std::wstring& table, TDbType dbType, int limit);

class TDataScanObj : public TScanObject {
public:
    ~TDataScanObj() override;
    std::wstring condition;         // the server-side WHERE; empty for a client-side scan
    std::unique_ptr<TTableData> td; // the matching rows read
    bool isLoaded = true;           // read to the end (false: cut off by the fetch limit)
    struct TCol {
        std::wstring name;
        bool excluded = false; // the whole column is left out of the replace
    };
    std::vector<TCol> cols;                       // the searched columns
    std::vector<std::wstring> keyCols;            // the primary key's columns
    std::vector<std::pair<int, int>> notSelCells; // excluded cells: (column in td, row)

    void ToggleCheck(int col, int row);
    bool IsUnchecked(int col, int row) const;
    bool ColHasUnchecked(int col) const;
    void ClearCol(int col);
    // The column of td (by its name) is one of cols and excluded.
    bool IsUncheckedCol(int col) const;
    // The searched column of that name (an identifier's comparison), null when not searched.
    TCol* FindCol(const std::wstring& colName);
    int hits = 0; // rows found (the largest int: cut off without a matching row)
};

// The occurrences of the search value in a cell's text, each (0-based position, length).
int FindMatches(const TDataSearchOptions& o, TRegExpr* re, const std::wstring& text,
                std::vector<std::pair<int, int>>& fnd);

// A table's columns as the catalogue lists them, for building its scan object.
struct TDataColumn {
    std::wstring name, typeName;
    TObjType dtype = otNone; // odtStr, odtNum, odtDate, odtRaw ...
    bool primaryKey = false;
};
// Fills obj's cols, keyCols and condition from the columns; false when none is searched.
bool SetupDataScanObj(TDataScanObj& obj, const std::vector<TDataColumn>& columns, const TDataSearchOptions& o);
// The columns of a table from am's catalogue cache (loaded when needed); false when unknown.
bool CatalogColumns(TAssistManager& am, const std::wstring& database, const std::wstring& schema,
                    const std::wstring& table, TObjType type, std::vector<TDataColumn>& columns);

class TDataScanThread : public TBaseScanThread {
public:
    TDataScanThread(IScanSink& sink, const TDataSearchOptions& o, const std::atomic<bool>* pBreak)
        : TBaseScanThread(sink, o.value, o.regExpr, pBreak), FOpt(o) {}
    ~TDataScanThread() override { Wait(); }

protected:
    int ProcessObject(TScanObject& obj) override;

private:
    bool Matches(TTableData& td, int row);
    TDataSearchOptions FOpt;
};

// The replace of one run over the checked tables.
enum TDataErrorAction { deContinue, deNextColumn, deNextTable, deRollbackTable, deStop };
struct TDataReplaceOptions {
    std::wstring replaceText; // "NULL" (any case) sets NULL
    TSearchDate replaceDate;
    bool replaceWhole = false;
    TDataErrorAction onError = deContinue;
    std::wstring scriptFile; // statements written there instead of executed
};
class TDataReplace {
public:
    TDataReplace(const TDataSearchOptions& search, TRegExpr* re, const TDataReplaceOptions& opt)
        : FS(search), FRe(re), FO(opt) {}
    // Checks the replacement (it must fit the type unless NULL); err set when it does not.
    bool Validate(std::wstring& err);
    // Runs over the tables in order; false when stopped by an error (deStop), a failed script
    // file or needBreak.
    bool Run(const std::vector<TDataScanObj*>& tables);
    std::function<void(const std::wstring& text, int kind)> onLog;
    std::function<bool()> needBreak;
    // Every UPDATE built, in order (also in script mode).
    std::vector<std::wstring> statements;
    std::wstring lastError;

private:
    bool Exec(TDBManager& dbm, const std::wstring& sql, const std::wstring& info, const std::wstring& rows);
    bool Column(TDataScanObj& t, TDBManager& dbm, const std::wstring& colName);
    void Log(const std::wstring& s, int kind) {
        if (onLog) onLog(s, kind);
    }
    std::wstring Literal(TDbType dbType, const std::wstring& text, bool isNew) const;
    TDataSearchOptions FS;
    TRegExpr* FRe;
    TDataReplaceOptions FO;
    std::wstring FScript;
    bool FExact = false, FCaseless = false;
};

} // namespace qv
