/*
 * Carries a search value from typed text to changed cells. PrepareDataSearch normalises the
 * options first, because the later SQL builders insert the value as they find it. SetupDataScanObj
 * then combines ColumnExpr and ColumnComparison into a table's condition, and
 * TDataScanThread::ProcessObject runs the SELECT and keeps the matching rows in the scan object's
 * td. TDataReplace::Run reads the same object back: td, the excluded cells and columns, the key
 * columns and isLoaded decide which UPDATE statements Column builds. Validate has to come before
 * Run for a date search, since it parses the new date.
 */
#include "aids/search/DataSearch.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "explorer/DbTree.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <climits>
#include <cstdio>
#include <cwctype>

namespace qv {

static std::wstring Trimmed(const std::wstring& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::iswspace(s[a])) ++a;
    while (b > a && std::iswspace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Accepted text goes into SQL without quotes, so nothing but an optional sign and digits may pass.
// A sign counts as one only when something follows it: "-5" is accepted, "-" alone fails the digit
// check.
static bool IsInteger(const std::wstring& s) {
    size_t i = s.size() > 1 && (s[0] == L'-' || s[0] == L'+') ? 1 : 0;
    // Eighteen digits at most keep the number within a signed 64-bit integer. The first test
    // refuses empty text.
    if (i >= s.size() || s.size() - i > 18) return false;
    for (; i < s.size(); ++i)
        if (s[i] < L'0' || s[i] > L'9') return false;
    return true;
}

// Resets d before parsing. After a false return d may hold the fields read so far, so it is not to
// be used then.
bool ParseSearchDate(const std::wstring& text, bool dateOnly, TSearchDate& d) {
    const std::wstring t = Trimmed(text);
    d = TSearchDate();
    wchar_t tail = 0;
    int n = 0;
    if (dateOnly) {
        // The extra %lc catches text after the day: "2024-03-05" converts three fields,
        // "2024-03-05x" four and is refused.
        n = std::swscanf(t.c_str(), L"%4d-%2d-%2d%lc", &d.year, &d.month, &d.day, &tail);
        if (n != 3) return false;
    } else {
        n = std::swscanf(t.c_str(), L"%4d-%2d-%2d %2d:%2d:%2d%lc", &d.year, &d.month, &d.day, &d.hour, &d.minute,
                         &d.second, &tail);
        // Five fields mean the seconds were left out and stay 0, as in "2024-03-05 10:20"; six
        // mean they were given. A character after the seconds makes seven.
        if (n != 5 && n != 6) return false;
    }
    // February is listed with 29 days; the leap year test below takes the 29th away again in
    // common years. The month's range is tested before it indexes this table.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > days[d.month - 1]) return false;
    // The Gregorian rule: 2000 is a leap year through the 400 test, 1900 is not.
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.month == 2 && d.day == 29 && !leap) return false;
    return d.hour <= 23 && d.minute <= 59 && d.second <= 59 && d.hour >= 0 && d.minute >= 0 && d.second >= 0;
}

static std::wstring Fmt(const wchar_t* f, const TSearchDate& d) {
    wchar_t buf[64];
    // All six fields are passed whatever the format: a date-only format consumes the first three
    // and the surplus arguments are ignored. The longest text, the TO_TIMESTAMP form with a
    // four-digit year, takes 59 characters plus the terminator, so a longer format needs a larger
    // buffer.
    std::swprintf(buf, 64, f, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return buf;
}

std::wstring DateLiteral(TDbType t, const TSearchDate& d, bool dateOnly) {
    switch (t) {
        case dbOracle:
            return dateOnly ? Fmt(L"TO_DATE('%04d-%02d-%02d','YYYY-mm-dd')", d)
                            : Fmt(L"TO_DATE('%04d-%02d-%02d %02d:%02d:%02d','YYYY-mm-dd HH24:mi:ss')", d);
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            // TO_DATE would drop the time.
            return dateOnly ? Fmt(L"TO_DATE('%04d-%02d-%02d','YYYY-mm-dd')", d)
                            : Fmt(L"TO_TIMESTAMP('%04d-%02d-%02d %02d:%02d:%02d','YYYY-MM-DD HH24:MI:SS')", d);
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            // A date without separators, such as '20240305', does not depend on the session's day
            // and month order.
            return dateOnly ? Fmt(L"'%04d%02d%02d'", d) : Fmt(L"'%04d%02d%02dT%02d:%02d:%02d'", d);
        case dbMySql:
        case dbSqlite: // dates are ISO texts there
            return dateOnly ? Fmt(L"'%04d-%02d-%02d'", d) : Fmt(L"'%04d-%02d-%02d %02d:%02d:%02d'", d);
        case dbDB2:
            return dateOnly ? Fmt(L"'%04d-%02d-%02d'", d) : Fmt(L"'%04d-%02d-%02d %02d.%02d.%02d'", d);
        default:
            return {};
    }
}

static std::wstring Lowered(const std::wstring& s) { return LowerStr(s); }

// Works on the options in place. On success re is set for a regular expression search and null for
// the others, which is how the later steps tell the two apart.
bool PrepareDataSearch(TDataSearchOptions& o, std::unique_ptr<TRegExpr>& re, std::wstring& err) {
    re.reset();
    // The trimmed copy serves this test alone: a string value keeps its outer spaces and is
    // searched with them.
    if (Trimmed(o.value).empty()) {
        err = L"Please enter the data value to search for.";
        return false;
    }
    switch (o.type) {
        case dstNumber:
            o.value = Trimmed(o.value);
            if (!IsInteger(o.value)) {
                err = L"Invalid value to search for.";
                return false;
            }
            // Narrows the search to numeric columns, replacing the caller's choice of types, so
            // the comparison is not put on text or dates.
            o.colTypes = ObjBit(odtNum);
            break;
        case dstDate:
        case dstDateTime:
            // The parsed date goes to o.date, from which the SQL literals are made; o.value keeps
            // the typed text.
            if (!ParseSearchDate(o.value, o.type == dstDate, o.date)) {
                err = L"Invalid value to search for.";
                return false;
            }
            o.colTypes = ObjBit(odtDate);
            break;
        case dstString:
            break;
    }
    // The text options have no meaning for numbers and dates. Clearing them makes ServerSide()
    // true, and wholeValue makes FindMatches compare the entire cell.
    if (o.type != dstString) {
        o.directScan = o.regExpr = o.ignoreCase = false;
        o.wholeValue = true;
        return true;
    }
    if (o.regExpr) {
        // Cleared so that the pattern is not lower-cased below, which would change its meaning: \D
        // would become \d.
        o.ignoreCase = false;
        re = std::make_unique<TRegExpr>();
        std::wstring e;
        if (!re->SetPattern(o.value, &e)) {
            re.reset();
            err = L"Regular expression error: " + e;
            return false;
        }
    }
    // The value is lowered once here to match the LOWER() that SetupDataScanObj puts around the
    // columns.
    if (o.ignoreCase) o.value = Lowered(o.value);
    return true;
}

// An empty result tells SetupDataScanObj to leave the column out of both the condition and the
// searched columns.
std::wstring ColumnExpr(const std::wstring& name, const std::wstring& typeName, TDbType t, bool ignoreCase) {
    const auto is = [&](const wchar_t* s) { return EqualIdentText(typeName, s); };
    if (is(L"BLOB") && (t == dbOracle || t == dbMySql || t == dbDB2)) return {};
    // TIMESTAMP on SQL Server is a binary row version, not a date.
    if ((is(L"TIMESTAMP") || is(L"IMAGE")) && t == dbSqlServer) return {};
    std::wstring e = DelimName(name, t);
    // LIKE does not work on these types directly, so their text form is searched.
    if (t == dbSqlServer && (is(L"HIERARCHYID") || is(L"SQL_VARIANT") || is(L"XML")))
        e = L"CAST(" + e + L" AS VARCHAR(max))";
    if (ignoreCase) e = L"LOWER(" + e + L")";
    return e;
}

// The value "50%_!" becomes "50!%!_!!". The escape character has to be escaped too, or it would
// swallow the character after it. Quoting is left to the caller, which must escape first and quote
// afterwards.
std::wstring LikeEscape(const std::wstring& value, TDbType t) {
    std::wstring r;
    // On these servers "[" opens a character set in a LIKE pattern.
    const bool brackets = t == dbSqlServer || t == dbSybASE || t == dbSybASA;
    for (wchar_t c : value) {
        if (c == L'!' || c == L'%' || c == L'_' || (brackets && c == L'[')) r += L'!';
        r += c;
    }
    return r;
}

static bool StringOnly(const TDataSearchOptions& o) { return o.colTypes == ObjBit(odtStr); }

// The text closes the parenthesis that the caller opens in front of the column expression, so the
// two must be changed together.
std::wstring ColumnComparison(const TDataSearchOptions& o, TDbType t) {
    switch (o.type) {
        case dstNumber:
            return L" = " + o.value + L")";
        case dstDate:
            return L" = " + DateLiteral(t, o.date, true) + L")";
        case dstDateTime:
            return L" = " + DateLiteral(t, o.date, false) + L")";
        case dstString:
            break;
    }
    // Equality is used when string columns alone are searched. With numbers or dates among the
    // types, a whole-value search takes the LIKE below without percent signs, so one comparison
    // serves all the columns.
    if (StringOnly(o) && o.ServerSide() && o.wholeValue) return L" = " + QuotedSqlStr(o.value, t) + L")";
    const std::wstring w = o.wholeValue ? L"" : L"%";
    // A partial search for "a_b" gives the pattern %a!_b%, in which the underscore stands for
    // itself.
    return L" LIKE " + QuotedSqlStr(w + LikeEscape(o.value, t) + w, t) + L" ESCAPE '!')";
}

// Asks for one row more than the limit so that ProcessObject can tell a full table from a cut one:
// with a limit of 100, a 101st row proves there was more. A limit of zero or less adds no clause.
std::wstring BuildSelect(const std::wstring& condition, const std::wstring& table, TDbType t, int limit) {
    std::wstring base = L" * FROM " + table;
    if (limit <= 0) return L"SELECT" + base + (condition.empty() ? L"" : L" WHERE " + condition);
    const std::wstring n = std::to_wstring(limit + 1);
    switch (t) {
        case dbOracle:
            // Oracle's limit is a condition in the WHERE itself. The parentheses in the line after
            // are needed because the condition is a chain of ORs, and AND would otherwise bind to
            // its last term alone.
            if (condition.empty()) return L"SELECT" + base + L" WHERE (rownum <= " + n + L")";
            return L"SELECT" + base + L" WHERE (" + condition + L") AND (rownum <= " + n + L")";
        default:
            break;
    }
    if (!condition.empty()) base += L" WHERE " + condition;
    switch (t) {
        case dbSqlServer:
        case dbSybASE:
        case dbTeradata:
            return L"SELECT TOP " + n + base;
        case dbDB2:
            return L"SELECT" + base + L" FETCH FIRST " + n + L" ROWS ONLY";
        case dbMySql:
        case dbPostgre:
        case dbRedshift:
        case dbSqlite:
        case dbNetezza:
        case dbGreenplum:
            return L"SELECT" + base + L" LIMIT " + n;
        default:
            // Kinds without a clause here send the plain SELECT; the fetch loop in ProcessObject
            // then does the limiting.
            return L"SELECT" + base;
    }
}

// ---- Scan objects ----

TDataScanObj::~TDataScanObj() = default;

// Being listed means unchecked, so the first call excludes the cell and the second includes it
// again. A pair is never stored twice. Column and row are positions in td, so the list loses its
// meaning if td's rows move.
void TDataScanObj::ToggleCheck(int col, int row) {
    for (auto it = notSelCells.begin(); it != notSelCells.end(); ++it)
        if (it->first == col && it->second == row) {
            // Erasing invalidates the iterator, hence the return straight after.
            notSelCells.erase(it);
            return;
        }
    notSelCells.emplace_back(col, row);
}
bool TDataScanObj::IsUnchecked(int col, int row) const {
    for (const auto& c : notSelCells)
        if (c.first == col && c.second == row) return true;
    return false;
}
bool TDataScanObj::ColHasUnchecked(int col) const {
    for (const auto& c : notSelCells)
        if (c.first == col) return true;
    return false;
}
void TDataScanObj::ClearCol(int col) {
    std::erase_if(notSelCells, [col](const std::pair<int, int>& c) { return c.first == col; });
}
bool TDataScanObj::IsUncheckedCol(int col) const {
    if (!td || col < 0 || col >= td->ColsCnt()) return false;
    // The index is a position in td, which can hold more columns than cols, so the name links the
    // two. The const_cast is there because FindCol hands out a writable pointer; nothing is
    // changed through it here.
    const TCol* c = const_cast<TDataScanObj*>(this)->FindCol(td->cols[size_t(col)].colName);
    return c && c->excluded;
}
// The pointer leads into the cols vector and stops being valid when SetupDataScanObj fills cols
// again.
TDataScanObj::TCol* TDataScanObj::FindCol(const std::wstring& colName) {
    for (auto& c : cols)
        if (EqualIdentText(c.name, colName)) return &c;
    return nullptr;
}

// Uses the pattern when re is given, a substring search for a partial string search, and a
// comparison of the entire text otherwise. Substring matches come in ascending order and do not
// overlap.
int FindMatches(const TDataSearchOptions& o, TRegExpr* re, const std::wstring& text,
                std::vector<std::pair<int, int>>& fnd) {
    fnd.clear();
    if (re) {
        const int n = re->Execute(text);
        for (int i = 0; i < n; ++i) {
            int p = 0, l = 0;
            re->GetMatch(i, p, l);
            fnd.emplace_back(p, l);
        }
        // A whole-value pattern must cover the cell: the first match has to be as long as the
        // text, or all matches are dropped.
        if (o.wholeValue && !fnd.empty() && size_t(fnd[0].second) != text.size()) fnd.clear();
        return int(fnd.size());
    }
    const std::wstring& v = o.value;
    if (o.type == dstString && !o.wholeValue) {
        if (v.empty()) return 0;
        for (size_t p = 0; p + v.size() <= text.size();) {
            bool eq = true;
            // Comparing character by character, rather than lowering both texts, keeps the
            // positions valid for the original text.
            for (size_t k = 0; k < v.size() && eq; ++k)
                eq = o.ignoreCase ? IdentUpper(text[p + k]) == IdentUpper(v[k]) : text[p + k] == v[k];
            if (eq) {
                fnd.emplace_back(int(p), int(v.size()));
                // Continues behind the match: "aa" in "aaaa" is found at 0 and 2, not at 1.
                // ReplaceAllText steps the same way, so what is found and what is replaced agree.
                p += v.size();
            } else {
                ++p;
            }
        }
        return int(fnd.size());
    }
    const bool eq = o.ignoreCase ? Lowered(text) == Lowered(v) : text == v;
    // An empty cell is never a match.
    if (eq && !text.empty()) fnd.emplace_back(0, int(text.size()));
    return int(fnd.size());
}

// obj.dbType must be set beforehand, as it decides the SQL dialect. When the options ask for a
// client-side check, cols is still filled but the condition stays empty, which makes ProcessObject
// read and test the rows itself.
bool SetupDataScanObj(TDataScanObj& obj, const std::vector<TDataColumn>& columns, const TDataSearchOptions& o) {
    obj.cols.clear();
    obj.keyCols.clear();
    obj.condition.clear();
    const std::wstring cmp = ColumnComparison(o, obj.dbType);
    const bool like = cmp.rfind(L" LIKE ", 0) == 0;
    for (const auto& c : columns) {
        // Lowering is not asked for here because LOWER has to go outside the text cast added
        // further down.
        std::wstring expr = ColumnExpr(c.name, c.typeName, obj.dbType, false);
        if (!expr.empty() && (o.colTypes & ObjBit(c.dtype))) {
            obj.cols.push_back({c.name, false});
            if (o.ServerSide()) {
                // The PostgreSQL family has no LIKE on numbers and dates: their text is matched.
                if (like && c.dtype != odtStr && IsPgFamily(obj.dbType)) expr = L"CAST(" + expr + L" AS TEXT)";
                if (o.ignoreCase) expr = L"LOWER(" + expr + L")";
                if (!obj.condition.empty()) obj.condition += L" OR ";
                // For the number 5 and two numeric columns a and b the result has the form (a = 5)
                // OR (b = 5), with the names delimited for the server.
                obj.condition += L"(" + expr + cmp;
            }
        }
        // Key columns are gathered whether or not they are searched, since the replace needs them
        // to name a row.
        if (c.primaryKey) obj.keyCols.push_back(c.name);
    }
    return !obj.cols.empty();
}

bool CatalogColumns(TAssistManager& am, const std::wstring& database, const std::wstring& schema,
                    const std::wstring& table, TObjType type, std::vector<TDataColumn>& columns) {
    columns.clear();
    TAssistData ad;
    if (!am.InitAssistData(ad)) return false;
    const TDbType t = am.dbm ? am.dbm->dbType : dbOracle;
    std::wstring path;
    // "noDB" and, below, "noSchema" are placeholder names and must not become part of the object
    // path.
    if (!database.empty() && !EqualIdentText(database, L"noDB")) path = DelimName(database, t) + L".";
    if (!schema.empty() && !EqualIdentText(schema, L"noSchema")) path += DelimName(schema, t) + L".";
    path += DelimName(table, t);
    if (!am.FindObject(path, ad, ObjBit(type), 2) || !ad.pobj[3]) return false;
    std::vector<TColParRow> rows;
    bool isColumns = false;
    // Rows that describe parameters instead of columns are refused.
    if (!ColumnOrParamRows(am, ad, rows, isColumns) || !isColumns) return false;
    for (const auto& r : rows) {
        TDataColumn c;
        c.name = r.name;
        c.typeName = r.type;
        c.dtype = StrToDType(r.type);
        // A row without a catalogue object behind it counts as a non-key column.
        c.primaryKey = r.obj && r.obj->raw && r.obj->raw->col_key == 'P';
        columns.push_back(std::move(c));
    }
    return !columns.empty();
}

// ---- The worker ----

static TObjType StorageClass(TRawStorage k) {
    switch (TBaseTableData::StorageKindChar(k)) {
        case L'#':
            return odtStr;
        case L'$':
            return odtNum;
        case L'%':
            return odtDate;
        case L'&':
            return odtRaw;
        default:
            return odtLast;
    }
}

// One matching cell is enough to keep the row. The columns are chosen by how the result stores
// them, not by the catalogue types that filled obj.cols.
bool TDataScanThread::Matches(TTableData& td, int row) {
    for (int c = 0; c < td.ColsCnt(); ++c) {
        const TDescRec& col = td.cols[size_t(c)];
        if (!(FOpt.colTypes & ObjBit(StorageClass(col.rawStorage)))) continue;
        // The row version type that ColumnExpr refuses on the server side is skipped here as well.
        if (FOpt.type == dstString && td.dbType == dbSqlServer && EqualIdentText(col.typeName, L"TIMESTAMP")) continue;
        const std::wstring text = td.GetCell(c, row);
        // Skipping empty cells keeps a pattern that accepts empty text, such as a*, from matching
        // them.
        if (text.empty()) continue;
        if (FRegExpr) {
            const int n = FRegExpr->Execute(text);
            // A whole-value pattern needs exactly one match, and that match must span the cell.
            if (!FOpt.wholeValue ? n > 0 : n == 1 && [&] {
                    int p = 0, l = 0;
                    FRegExpr->GetMatch(0, p, l);
                    return size_t(l) == text.size();
                }())
                return true;
            continue;
        }
        std::vector<std::pair<int, int>> fnd;
        if (FindMatches(FOpt, nullptr, text, fnd) > 0) return true;
    }
    return false;
}

// Returns the number of rows kept, 0 when nothing matched, or INT_MAX when the limit cut the table
// off before a match was seen. A failed read leaves as an exception carrying UTF-8 text.
int TDataScanThread::ProcessObject(TScanObject& o) {
    auto& obj = static_cast<TDataScanObj&>(o);
    TDBManager& dbm = ConnFor(obj);
    obj.td = std::make_unique<TTableData>(&dbm);
    obj.isLoaded = true;
    obj.hits = 0;
    // Held until the function ends, because the open result belongs to this connection while its
    // rows are fetched.
    TDbLock lock(dbm);
    TNoLog quiet(dbm);
    dbm.lastError.clear();
    // direct means that the fetched rows still have to pass Matches. That is so for patterns, for
    // a requested direct scan and for a string search without a condition.
    bool direct = FRegExpr || FOpt.directScan || (FOpt.type == dstString && obj.condition.empty());
    const TDbType t = dbm.dbType;
    auto open = [&](const std::wstring& cond) -> bool {
        obj.td = std::make_unique<TTableData>(&dbm);
        if (!dbm.Execute(BuildSelect(cond, obj.objName(), t, FOpt.fetchLimit), true, t == dbOracle)) return false;
        obj.td = OpenResultTable(dbm);
        return obj.td != nullptr;
    };
    bool ok = open(obj.condition);
    if (!ok && !obj.condition.empty()) {
        // A condition the server refuses (a type mismatch): the table is checked here instead.
        dbm.StmtClose(false);
        // Clears the refusal of the first SELECT so that a failure of the second reports its own
        // message.
        dbm.lastError.clear();
        direct = true;
        // Without the condition the limit counts rows read, not rows matching, so matches beyond
        // it stay unseen.
        ok = open(L"");
    }
    if (!ok) {
        // The message is copied before the statement is closed.
        std::wstring err = dbm.lastError.empty() ? std::wstring(L"The table cannot be read.") : dbm.lastError;
        dbm.StmtClose(false);
        obj.td.reset();
        throw std::runtime_error(EncodeUtf8(err));
    }
    TTableData& td = *obj.td;
    long long total = 0;
    const int limit = FOpt.fetchLimit;
    td.fetchCnt = 1000;
    while (!Stopped()) {
        const int before = td.RowsCnt();
        const int n = td.Fetch();
        if (n <= 0) break;
        total += n;
        // Rows before this index passed in earlier rounds and are not tested again. Going
        // backwards keeps the indexes still to visit valid: deleting row 1999 does not move row
        // 1998.
        if (direct)
            for (int r = td.RowsCnt() - 1; r >= before; --r)
                if (!Matches(td, r)) td.DeleteRow(r, true);
        // Reports rows read so far, including those just deleted, clamped to what an int can hold.
        FSink.ScanMessage(&obj, {}, int(total > INT_MAX ? INT_MAX : total));
        if (limit > 0 && total > limit) break;
    }
    // Fetch ends the loop the same way at the end of the data and on an error, so this flag tells
    // them apart. It is copied along with its message before the statement closes.
    const bool failed = td.fetchFailed;
    const std::wstring fetchErr = td.fetchError;
    dbm.StmtClose(false);
    if (failed) {
        obj.td.reset();
        throw std::runtime_error(EncodeUtf8(fetchErr.empty() ? std::wstring(L"The fetch failed.") : fetchErr));
    }
    // With a limit of 10000 this takes the 10001st row. TDataReplace::Column then goes row by row
    // instead of using one UPDATE for the table.
    if (limit > 0 && total > limit) obj.isLoaded = false;
    obj.hits = td.RowsCnt();
    if (obj.hits == 0) {
        if (obj.isLoaded) {
            obj.td.reset();
            return 0;
        }
        // Not a count but a mark: zero would claim that the table holds no match, although part of
        // it was not read.
        obj.hits = INT_MAX;
    }
    return obj.hits;
}

// ---- Replace ----

bool TDataReplace::Validate(std::wstring& err) {
    // NULL fits all the types and needs no parsing.
    if (EqualIdentText(FO.replaceText, L"NULL")) return true;
    bool ok = true;
    switch (FS.type) {
        case dstNumber:
            ok = IsInteger(Trimmed(FO.replaceText));
            break;
        case dstDate:
            ok = ParseSearchDate(FO.replaceText, true, FO.replaceDate);
            // Parsing also fills FO.replaceDate, from which Literal makes the new value.
            break;
        case dstDateTime:
            ok = ParseSearchDate(FO.replaceText, false, FO.replaceDate);
            break;
        case dstString:
            break;
    }
    if (!ok) err = L"Invalid value to replace with.";
    return ok;
}

// For dates the text argument is ignored: isNew picks between the parsed replacement and the
// parsed search date.
std::wstring TDataReplace::Literal(TDbType t, const std::wstring& text, bool isNew) const {
    switch (FS.type) {
        case dstNumber:
            return Trimmed(text);
        case dstString:
            return QuotedSqlStr(text, t);
        case dstDate:
            return DateLiteral(t, isNew ? FO.replaceDate : FS.date, true);
        case dstDateTime:
            return DateLiteral(t, isNew ? FO.replaceDate : FS.date, false);
    }
    return {};
}

bool TDataReplace::Exec(TDBManager& dbm, const std::wstring& sql, const std::wstring& info, const std::wstring& rows) {
    // Recorded before the outcome is known, so statements that fail are in the list too.
    statements.push_back(sql);
    const std::wstring rowsPart = rows.empty() ? L"" : L" (" + rows + L" rows)";
    if (!FO.scriptFile.empty()) {
        // Script mode collects the text in memory; Run writes the file at the end.
        FScript += sql + L"\r\n\r\n";
        Log(L"Update SQL for column " + info + L" generated" + rowsPart + L".", 4);
        return true;
    }
    TDbLock lock(dbm);
    dbm.lastError.clear();
    if (ExecSql(dbm, sql, true, nullptr, nullptr)) {
        Log(L"Column " + info + L" updated" + rowsPart + L".", 4);
        return true;
    }
    Log(L"Update of column " + info + L" failed.", 2);
    if (!dbm.lastError.empty()) Log(L"Error: " + dbm.lastError, 2);
    return false;
}

static std::wstring ReplaceAllText(const std::wstring& text, const std::wstring& what, const std::wstring& by,
                                   bool ignoreCase) {
    // An empty search text would match everywhere without moving forward, and the loop would not
    // end.
    if (what.empty()) return text;
    std::wstring r;
    for (size_t p = 0; p < text.size();) {
        bool eq = p + what.size() <= text.size();
        for (size_t k = 0; eq && k < what.size(); ++k)
            eq = ignoreCase ? IdentUpper(text[p + k]) == IdentUpper(what[k]) : text[p + k] == what[k];
        if (eq) {
            // Inserted text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa".
            r += by;
            p += what.size();
        } else {
            r += text[p++];
        }
    }
    return r;
}

namespace {
// Whether every key column of the table is among the rows read.
bool HasKeyColumns(const TDataScanObj& t) {
    // Part of a composite key could name several rows, so one missing key column is enough to
    // refuse.
    if (t.keyCols.empty() || !t.td) return false;
    for (const auto& k : t.keyCols)
        if (t.td->FindColumn(k) < 0) return false;
    return true;
}
} // namespace

// Changes one column of one table, either with an UPDATE per matching row or with a single UPDATE
// for all matches. Needs t.td, which Run has checked. False means that a statement or the count
// failed.
bool TDataReplace::Column(TDataScanObj& t, TDBManager& dbm, const std::wstring& colName) {
    TTableData& td = *t.td;
    const int ci = td.FindColumn(colName);
    // A column that is not in the result has nothing to change and is no failure.
    if (ci < 0) return true;
    const TDbType db = dbm.dbType;
    const std::wstring col = DelimName(colName, db);
    const bool isNull = EqualIdentText(FO.replaceText, L"NULL");
    const std::wstring newLit = isNull ? std::wstring(L"NULL") : Literal(db, FO.replaceText, true);
    const std::wstring prefix = L"UPDATE " + t.objName() + L"\r\nSET ";
    // One UPDATE cannot leave out unchecked cells, apply a pattern or stay within the rows read.
    // Caseless partial replaces go by row too: LOWER would find "ABC" for the value "abc", but a
    // case-sensitive REPLACE would leave it as it is.
    const bool rowByRow = !t.isLoaded || FRe || t.ColHasUnchecked(ci) || (FCaseless && !isNull && !FO.replaceWhole);
    if (rowByRow) {
        std::vector<int> keyIdx;
        for (const auto& k : t.keyCols)
            if (int i = td.FindColumn(k); i >= 0) keyIdx.push_back(i);
        std::set<std::wstring> done;
        bool failed = false;
        std::vector<std::pair<int, int>> fnd;
        for (int r = 0; r < td.RowsCnt(); ++r) {
            const std::wstring text = td.GetCell(ci, r);
            if (text.empty() || FindMatches(FS, FRe, text, fnd) == 0 || t.IsUnchecked(ci, r)) continue;
            // Without a key the WHERE names the old value, so one statement reaches all rows
            // holding it and a repeated value needs no second one.
            if (keyIdx.empty() && !done.insert(text).second) continue;
            std::wstring val;
            if (isNull || FO.replaceWhole || FExact) {
                val = newLit;
            } else if (FRe) {
                std::wstring s = text;
                // Works from the last match to the first so that earlier positions stay valid: in
                // "a1b2" the 2 is replaced before the 1. The replacement is inserted literally,
                // with no group references.
                for (size_t k = fnd.size(); k-- > 0;)
                    s.replace(size_t(fnd[k].first), size_t(fnd[k].second), FO.replaceText);
                val = QuotedSqlStr(s, db);
            } else {
                val = QuotedSqlStr(ReplaceAllText(text, FS.value, FO.replaceText, FS.ignoreCase), db);
            }
            std::wstring where;
            if (!keyIdx.empty()) {
                for (size_t k = 0; k < keyIdx.size(); ++k) {
                    if (k) where += L" AND ";
                    where += L"(" + DelimName(td.cols[size_t(keyIdx[k])].colName, db) + L" = " +
                             td.GetCellScriptValue(keyIdx[k], r, db) + L")";
                }
            } else {
                where = col + L" = " + td.GetCellScriptValue(ci, r, db);
            }
            if (!Exec(dbm, prefix + col + L" = " + val + L"\r\nWHERE " + where, col + L", value '" + text + L"'", {})) {
                failed = true;
                // deContinue goes on with the column's next row; the other actions give the column
                // up here and leave the next step to Run.
                if (FO.onError != deContinue) break;
            }
        }
        return !failed;
    }
    std::wstring where;
    if (FExact) {
        where = L"WHERE " + col + L" = " + Literal(db, FS.value, false);
    } else {
        std::wstring e = col;
        // Repeats the cast and the LOWER of SetupDataScanObj so that the UPDATE selects by the
        // same rule as the search.
        if (IsPgFamily(db) && StorageClass(td.cols[size_t(ci)].rawStorage) != odtStr) e = L"CAST(" + e + L" AS TEXT)";
        if (FCaseless) e = L"LOWER(" + e + L")";
        where = L"WHERE " + e + L" LIKE " + QuotedSqlStr(L"%" + LikeEscape(FS.value, db) + L"%", db) + L" ESCAPE '!'";
    }
    std::wstring count;
    {
        // The count supplies the row number for the log and avoids an UPDATE that would change
        // nothing. It runs in script mode as well, so a script also needs the connection. The
        // block releases its result before the UPDATE follows.
        auto c = ExecQueryTable(dbm, L"SELECT COUNT(" + col + L") FROM " + t.objName() + L" " + where, 1);
        if (!c || c->RowsCnt() < 1) {
            Log(L"Update of column " + col + L" failed.", 2);
            if (!dbm.lastError.empty()) Log(L"Error: " + dbm.lastError, 2);
            return false;
        }
        count = c->GetCell(0, 0);
    }
    if (count == L"0") return true;
    // A partial replace lets the server do the work, in the form REPLACE(col, old, new); in the
    // other cases the new value takes the place of the entire cell.
    const std::wstring val = FExact || isNull || FO.replaceWhole
                                 ? newLit
                                 : L"REPLACE(" + col + L", " + Literal(db, FS.value, false) + L", " + newLit + L")";
    return Exec(dbm, prefix + col + L" = " + val + L"\r\n" + where, col, count);
}

// Empty text means that Run sends no BEGIN, COMMIT or ROLLBACK of its own for that kind.
static std::wstring BeginStatement(TDbType t) {
    switch (t) {
        case dbSqlServer:
            return L"BEGIN TRAN";
        case dbMySql:
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return L"BEGIN WORK";
        case dbSqlite:
            return L"BEGIN";
        default:
            return {};
    }
}

// Works through the tables in order and applies onError between columns and tables, while Column
// applies it between rows. The flags and lists are reset at the start, so the object can run
// again.
bool TDataReplace::Run(const std::vector<TDataScanObj*>& tables) {
    // FExact means that a match is the entire cell, so the new value can be set without looking
    // inside the old one.
    FExact = FS.type != dstString || (!FRe && FS.wholeValue);
    FCaseless = FS.ignoreCase && FS.type == dstString && !FRe;
    FScript.clear();
    statements.clear();
    const bool script = !FO.scriptFile.empty();
    if (script) {
        // Creating the file empty at the start makes a bad path fail before any table is
        // processed.
        if (std::string e = SaveFileWhole(FO.scriptFile, {}); !e.empty()) {
            lastError = L"Can not create file " + FO.scriptFile;
            return false;
        }
    }
    TPrivateConns conns;
    bool stopped = false;
    Log(L"Start replace operation", 0);
    for (TDataScanObj* t : tables) {
        if (stopped) break;
        // ProcessObject drops td when a table has no match, so such tables are passed over.
        if (!t || !t->td) continue;
        // A table the fetch limit cut off is changed only in the rows read, by key: a set-based
        // UPDATE would change rows the user never saw. Without a key they cannot be named.
        if (!t->isLoaded && !HasKeyColumns(*t)) {
            Log(L"The table " + t->objName() +
                    L" was not read whole (the fetch limit cut it off) and has no primary key to name the rows "
                    L"read: it is not changed. Search again with a higher Fetch Limit.",
                2);
            if (FO.onError == deStop) {
                stopped = true;
                Log(L"Stop replace operation after error", 0);
            }
            continue;
        }
        TDBManager& dbm = conns.For(*t);
        if (script) FScript += L"/*  Update object  " + t->objName() + L"   */\r\n\r\n";
        Log(L"Update table " + t->objName(), 1);
        // One transaction a table: all its columns are committed together or none is.
        const std::wstring begin = FO.onError == deRollbackTable && !script ? BeginStatement(dbm.dbType) : L"";
        if (!begin.empty()) {
            TDbLock lock(dbm);
            if (!ExecSql(dbm, begin, true, nullptr, nullptr)) {
                Log(L"The transaction of " + t->objName() + L" cannot begin: " + dbm.lastError, 2);
                // Without its transaction the table is left unchanged, and the run goes on with
                // the next one.
                continue;
            }
        }
        bool failed = false;
        for (const auto& c : t->cols) {
            if (c.excluded) continue;
            // Asked between columns; a column already begun runs to its end.
            if (needBreak && needBreak()) {
                Log(L"Operation canceled by user.", 0);
                stopped = true;
                // Marks the table as failed so that an open transaction is rolled back on cancel
                // instead of committed.
                failed = true;
                break;
            }
            if (!Column(*t, dbm, c.name)) {
                failed = true;
                // deContinue and deNextColumn pass this point and go on with the table's next
                // column.
                if (FO.onError == deNextTable || FO.onError == deRollbackTable) break;
                if (FO.onError == deStop) {
                    Log(L"Stop replace operation after error", 0);
                    stopped = true;
                    break;
                }
            }
        }
        if (!begin.empty()) {
            TDbLock lock(dbm);
            if (failed) {
                const bool rb = ExecSql(dbm, L"ROLLBACK", true, nullptr, nullptr);
                Log(rb ? L"The update of " + t->objName() + L" was rolled back."
                       : L"The rollback of " + t->objName() + L" failed: " + dbm.lastError,
                    2);
            } else if (!ExecSql(dbm, L"COMMIT", true, nullptr, nullptr)) {
                Log(L"The commit of " + t->objName() + L" failed: " + dbm.lastError, 2);
                stopped = FO.onError == deStop;
            }
        }
    }
    // Written after a stop too, with the statements built up to then.
    if (script) {
        if (std::string e = SaveFileWhole(FO.scriptFile, EncodeUtf8(FScript)); !e.empty()) {
            lastError = L"Can not create file " + FO.scriptFile;
            Log(lastError, 2);
            return false;
        }
    }
    // A run cut short ends with the line that says why.
    if (!stopped) Log(L"End replace operation", 0);
    return !stopped;
}

} // namespace qv
