// The data compare's engine: both sides loaded from the catalogue caches, the rows of every
// chosen pair read in key order and merged, the destination synchronised by statements or a
// script, and the result file.
#include "compare/data/DataCompare.h"

#include "assist/cache/AssistCache.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/ExportWriter.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/AssistPref.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>

#ifndef QV_DC_VERSION
// Used when the build does not define a version. It has to be a narrow string literal, because
// DataCompareResultXml joins it to the neighbouring literals at compile time.
#define QV_DC_VERSION "0.0.0"
#endif

namespace qv {

namespace {

// The largest number of rows asked for in one fetch. FetchTable looks at the break flag and
// reports progress between blocks, so this also sets how often both happen.
constexpr int kFetchBlock = 10000;

// The arguments are passed as long long whatever the caller's type, so a format has to use %lld
// for each of them. Arguments the format does not mention are ignored.
std::wstring Fmt(const wchar_t* format, long long a, long long b = 0, long long c = 0, long long d = 0) {
    wchar_t buf[512];
    std::swprintf(buf, 512, format, a, b, c, d);
    return buf;
}

// Taken from the steady clock, so only the difference between two readings means anything, and a
// change of the system time does not disturb it.
uint64_t NowMs() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

bool PgFamily(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// A text key in the kind's code-point order.
std::wstring OrderedKey(TDbType t, const std::wstring& key, TObjType type) {
    // The merge in CompareTable only works if the server sorts as CompareCells does, so a text key
    // is forced out of the column's own collation. On PostgreSQL a text key "name" becomes "name"
    // COLLATE "C" NULLS FIRST, and on MySQL it becomes CAST(name AS BINARY). Keys of other types
    // keep their natural order.
    std::wstring k = key;
    if (type == odtStr) {
        switch (t) {
            case dbPostgre:
            case dbRedshift:
            case dbGreenplum:
                k += L" COLLATE \"C\"";
                break;
            case dbMySql:
                k = L"CAST(" + k + L" AS BINARY)";
                break;
            case dbSqlite:
                k += L" COLLATE BINARY";
                break;
            case dbSqlServer:
                k += L" COLLATE Latin1_General_BIN2";
                break;
            case dbOracle:
                k = L"NLSSORT(" + k + L", 'NLS_SORT=BINARY')";
                break;
            default:
                break;
        }
    }
    // NULL first, as the cell comparison places it.
    if (PgFamily(t) || t == dbOracle || t == dbDB2) k += L" NULLS FIRST";
    return k;
}

// The separator goes between items, not after the last: a, b, c with "," gives "a,b,c", and an
// empty list gives an empty string.
std::wstring Joined(const std::vector<std::wstring>& v, const wchar_t* sep) {
    std::wstring out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? sep : L"") + v[i];
    return out;
}

std::wstring ElapsedText(std::chrono::steady_clock::duration d) {
    const double s = std::chrono::duration<double>(d).count();
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.3f sec", s);
    return buf;
}

// Quotes are escaped as well, because the results are placed inside double-quoted attributes. The
// text is walked once, so the ampersand of an inserted entity is not escaped again: a<b becomes
// a&lt;b.
std::string XmlEsc(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        switch (c) {
            case L'"':
                out += L"&quot;";
                break;
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            default:
                out += c;
        }
    }
    return EncodeUtf8(out);
}

} // namespace

// One flag for the whole process, created on first use. It is atomic so that one thread can set it
// while another polls it.
std::atomic<bool>& DataCompareBreak() {
    static std::atomic<bool> flag{false};
    return flag;
}

// A missing manager or missing preferences count as no limit. Limits 0 and 100 give 100, 50 and
// 100 give 50, and 0 and 0 give 0.
int CompareLimitOf(TAssistManager* src, TAssistManager* dst) {
    const int a = src && src->pref ? src->pref->compareLimit : 0, b = dst && dst->pref ? dst->pref->compareLimit : 0;
    // 0 is no limit: the tighter of two limits, else the one set.
    if (a > 0 && b > 0) return std::min(a, b);
    return std::max(a, b);
}

int CompareLimit(const TComparatorParams& p) { return CompareLimitOf(p.Src.am, p.Dst.am); }

// ---- loading -----------------------------------------------------------------------------------

void TDataComparator::LoadTables(TCmdTables& side, const TItemParams& p, bool showSys) {
    // The manager is stored before any early return, because Init of both threads later clones its
    // connection from here even if nothing was loaded.
    side.am = p.am;
    TAssistManager* am = p.am;
    TAssistData root;
    if (!am || !am->dbm || !am->InitAssistData(root)) return;
    const TDbType kind = am->dbm->dbType;
    // Loads one level of the catalogue and returns the live cache array, or null when there is
    // nothing to use. The pointer is good only until the next call, which may move the arrays, so
    // the code below copies names out and looks the objects up again before going a level deeper.
    auto level = [&](TAssistData& ad, TQueryType q) -> std::vector<TCacheObject>* {
        ad.qType = q;
        const int arr = am->CacheGetData(ad);
        if (arr < 2 || size_t(arr) >= am->cache->obj.size()) return nullptr;
        return &am->cache->obj[size_t(arr)];
    };
    TAssistData ad = root;
    std::vector<TCacheObject>* dbs = level(ad, qtDatabases);
    if (!dbs) return;
    const std::vector<TCacheObject> dbList = *dbs; // the cache's arrays may move as levels load
    for (const TCacheObject& dbc : dbList) {
        TCacheObject db = dbc;
        const std::wstring dbn = db.name();
        const bool noDb = EqualIdentText(dbn, L"noDB");
        // A database is taken when its name matches, when it is the "noDB" placeholder of kinds
        // without that level, or when none was asked for and it is not a system one (unless
        // showSys is set). Schemas go through the same three tests further down.
        if (!(EqualIdentText(dbn, p.dbName) || noDb || (p.dbName.empty() && (showSys || !IsSysDatabase(dbn, kind)))))
            continue;
        TAssistData sd = root;
        sd.pobj[1] = &const_cast<TCacheObject&>(dbc);
        // Re-find the database row in the live cache so that pointers stay valid.
        if (std::vector<TCacheObject>* live = level(ad, qtDatabases)) {
            for (TCacheObject& o : *live)
                if (o.name() == dbn) sd.pobj[1] = &o;
        }
        std::vector<TCacheObject>* schs = level(sd, qtSchemas);
        if (!schs) continue;
        // The names are copied because loading objects and columns inside the loop can invalidate
        // schs.
        std::vector<std::wstring> schemaNames;
        for (TCacheObject& s : *schs) schemaNames.push_back(s.name());
        for (const std::wstring& sn : schemaNames) {
            const bool noSch = EqualIdentText(sn, L"noSchema");
            if (!(EqualIdentText(sn, p.schName) || noSch || (p.schName.empty() && (showSys || !IsSysSchema(sn, kind)))))
                continue;
            TAssistData od = sd;
            std::vector<TCacheObject>* live = level(od, qtSchemas);
            if (!live) break;
            // Cleared first so that a schema which is no longer in the reloaded level is skipped
            // instead of being used through an old pointer.
            od.pobj[2] = nullptr;
            for (TCacheObject& o : *live)
                if (o.name() == sn) od.pobj[2] = &o;
            if (!od.pobj[2]) continue;
            std::vector<TCacheObject>* objs = level(od, qtObjects);
            if (!objs) continue;
            // The chosen objects are first noted by name and type. The next loop loads columns,
            // which may move the array being read here.
            std::vector<std::pair<std::wstring, TObjType>> taken;
            for (TCacheObject& o : *objs) {
                const TObjType t = o.OType();
                // Without an object name only tables, views and materialised views are taken. With
                // one, the name has to match exactly, case included, and the type and system tests
                // do not apply.
                if (p.tabelName.empty()) {
                    if (t != otTable && t != otView && t != otMView) continue;
                    if (!showSys && TAssistCache::IsSysObject(kind, &o, od.pobj[2])) continue;
                } else if (o.name() != p.tabelName) {
                    continue;
                }
                taken.emplace_back(o.name(), t);
            }
            for (const auto& [name, type] : taken) {
                auto t = std::make_unique<TCmdTable>();
                t->Name = name;
                t->OType = type;
                // The database is left empty for kinds with two-part names and for the
                // placeholder. ChangeDatabase reads an empty database as no need to switch.
                if (!IsTwoPartNaming(kind) && !noDb) t->Database = dbn;
                if (!noSch) t->Schema = sn;
                TAssistData cd = od;
                std::vector<TCacheObject>* liveObjs = level(cd, qtObjects);
                cd.pobj[3] = nullptr;
                if (liveObjs)
                    for (TCacheObject& o : *liveObjs)
                        if (o.name() == name) cd.pobj[3] = &o;
                if (!cd.pobj[3]) continue;
                TAssistData rc = cd;
                rc.qType = qtColumns;
                const int64_t n = am->GetRecCount(rc, 1);
                // -1 stands for an unknown count, used for a negative answer and for one that does
                // not fit 32 bits: 3000000000 becomes -1. The progress estimate replaces such a
                // value with a minimum of 10.
                t->RowCount = n < 0 || n > INT32_MAX ? -1 : int32_t(n);
                cd.pobj[4] = nullptr;
                if (std::vector<TCacheObject>* cols = level(cd, qtColumns)) {
                    for (TCacheObject& co : *cols) {
                        if (!co.raw) continue;
                        const std::wstring typeText = co.raw->ColumnType();
                        const TObjType cls = StrToDType(Str16(co.raw->col_type, 60));
                        // Columns whose type has no comparable class are left out, so they are
                        // neither selected nor compared.
                        if (cls < odtStr || cls > odtLast) continue;
                        if (cls == odtRaw && CompareOptions.IgnorBlob) continue;
                        const char nul = co.raw->col_isnull, key = co.raw->col_key;
                        // The mark 'A' is the one SyncTable treats as identity. Such a column is
                        // dropped on request, but not when it belongs to the primary key, since
                        // the rows could not be paired without it.
                        if (CompareOptions.IgnorSystemColumns && nul == 'A' && key != 'P') continue;
                        auto c = std::make_unique<TCmdColumn>();
                        c->name = co.name();
                        c->colType = cls;
                        c->dataType = typeText;
                        c->isKey = key == 'P';
                        c->isNull = nul > ' ' ? wchar_t(nul) : L' ';
                        // The position counts the columns kept so far, so it is an index into
                        // Columns and can differ from the catalogue position when earlier columns
                        // were skipped.
                        c->position = int32_t(t->Columns.size());
                        if (c->isKey) t->KeyCols.push_back(c->name);
                        t->Columns.push_back(std::move(c));
                    }
                }
                side.items.push_back(std::move(t));
            }
        }
    }
}

// Both sides have to be loaded before they can be mapped, and CompareOptions has to be set before
// this call because LoadTables filters columns by it.
void TDataComparator::DoMapObjects(const TComparatorParams& params) {
    LoadTables(Src, params.Src, params.showSys);
    LoadTables(Dst, params.Dst, params.showSys);
    MapTables();
}

// ---- the result file ---------------------------------------------------------------------------

std::string TDataComparator::DataCompareResultXml(const TComparatorParams& params) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    out += "<root generator=\"Quorvane\" version=\"" QV_DC_VERSION "\">\r\n";
    out += "\t<targets>\r\n";
    for (int side = 0; side < 2; ++side) {
        const TItemParams& p = side ? params.Dst : params.Src;
        out += std::string("\t\t<") + (side ? "dst" : "src") + " server=\"" + XmlEsc(p.connName) + "\" database=\"" +
               XmlEsc(p.dbName) + "\"";
        if (!p.schName.empty())
            out += " schema=\"" + XmlEsc(p.schName) + "\"/>\r\n";
        else
            out += " />\r\n";
    }
    out += "\t</targets>\r\n";
    for (const auto& m : items) {
        // Only pairs that were compared to the end and have differences get an element. Failed,
        // interrupted and identical pairs do not appear in the file.
        if (!m->theSame || !m->IsCompared || !m->HasDiffRows() || !m->Src || !m->Dst) continue;
        out += "\t<table src_schema=\"" + XmlEsc(m->Src->Schema) + "\" dst_schema=\"" + XmlEsc(m->Dst->Schema) +
               "\" name=\"" + XmlEsc(m->Src->Name) + "\">\r\n";
        std::vector<const TCmdColumnMap*> cols;
        for (const auto& c : m->ColumnsMap.items)
            if (c->theSame) cols.push_back(c.get());
        const TCmdDataMapHolder& h = m->DataMapHolder;
        // Relies on the holder keeping its matched entries ahead of the different ones. With 5
        // matched and 2 different, the loop covers entries 5 and 6.
        for (int i = h.MatchCount(); i < h.MatchCount() + h.DiffCount(); ++i) {
            const TCmdDataMap& d = h.items[size_t(i)];
            std::string row = "\t\t<row ";
            try {
                for (size_t k = 0; k < cols.size(); ++k) {
                    row += "src_" + XmlEsc(cols[k]->Src->name) + "=\"" +
                           XmlEsc(m->SrcTable->GetCell(int(k), d.SrcRow)) + "\" ";
                    row += "dst_" + XmlEsc(cols[k]->Dst->name) + "=\"" +
                           XmlEsc(m->DstTable->GetCell(int(k), d.DstRow)) + "\" ";
                }
            } catch (const std::exception& e) {
                // A cell that cannot be read ends its row but not the file: the attributes
                // gathered so far are still written and the element is closed below.
                ShowError(L"Exception: " + ExceptionText(e), false);
            }
            out += row + "/>\r\n";
        }
        out += "\t</table>\r\n";
    }
    out += "</root>\r\n";
    return out;
}

// Returns an error text, which the command line takes as success when it is empty.
std::wstring TDataComparator::SaveResultToXml(const std::wstring& fileName, const TComparatorParams& params) {
    return WriteUserFile(fileName, DataCompareResultXml(params));
}

// ---- the threads -------------------------------------------------------------------------------

TCmdScanThread::TCmdScanThread(TDcSink sink, std::atomic<bool>* pBreak) : FSink(std::move(sink)), FpBreak(pBreak) {}

// The sessions are this object's own clones, so closing their statements does not touch the
// connections the assist managers hold.
TCmdScanThread::~TCmdScanThread() {
    if (srcDbm) srcDbm->StmtClose(true);
    if (dstDbm) dstDbm->StmtClose(true);
}

// The object has to be on the heap and must not be touched by the caller afterwards: the detached
// thread deletes it as its last act, after Execute has returned.
void TCmdScanThread::Start() {
    std::thread([this] {
        GuardBoundary([] { return std::wstring(L"DataCompareThread"); }, [this] { Execute(); });
        delete this;
    }).detach();
}

// FetchBoth logs from two threads at once, and the lock keeps the callbacks from overlapping.
// SendProgress shares it. The mutex is not recursive, so a callback must not call back into either
// method.
void TCmdScanThread::LogMsg(const std::wstring& text, int msgType) {
    std::lock_guard<std::mutex> lock(FSinkLock);
    if (FSink.log) FSink.log(text, msgType);
}

void TCmdScanThread::SendProgress(int units, int totalChange) {
    std::lock_guard<std::mutex> lock(FSinkLock);
    if (FSink.progress) FSink.progress(units, totalChange);
}

// Gives the thread a session of its own, or null when there is no manager, no connection or the
// clone did not connect. Callers have to test for null before using it.
std::unique_ptr<TDBManager> TCmdScanThread::CloneOf(TAssistManager* am) {
    if (!am || !am->dbm) return nullptr;
    std::unique_ptr<TDBManager> c = am->dbm->Clone(true);
    if (c && !c->connected) c.reset();
    return c;
}

// A PostgreSQL session is bound to one database, so reaching a table in another one takes a
// reconnect. Other kinds, tables without a database and a name already in use return true at once.
// lastError is cleared in each case, so a later reading of it belongs to this table.
bool TCmdScanThread::ChangeDatabase(TDBManager& dbm, const TCmdTable& table) {
    dbm.lastError.clear();
    if (!dbm.isPG() || table.Database.empty() || EqualIdentText(table.Database, dbm.dbConn.dbName)) return true;
    dbm.dbConn.dbName = table.Database;
    if (dbm.Reconnect()) return true;
    LogMsg(L"Processing table " + table.ObjPath() + L" failed. Failed to change database.", 2);
    return false;
}

// ---- comparing ---------------------------------------------------------------------------------

std::wstring TSpeedupScanThread::MakeSQL(TDbType t, const std::wstring& table, const std::vector<std::wstring>& keys,
                                         const std::vector<TObjType>& keyTypes, const std::vector<std::wstring>& others,
                                         int n) {
    // Keys come first in the select list, and FetchTable and CompareTable rely on that: with K
    // keys, columns 0 to K-1 of the result are the key. For key id, column name and limit 100, a
    // MySQL statement on t reads SELECT id, name FROM t ORDER BY id LIMIT 100.
    std::wstring body = L" " + Joined(keys, L",");
    if (!others.empty()) body += L", " + Joined(others, L",");
    body += L" FROM " + table;
    std::vector<std::wstring> order;
    // A key without a known type is treated as a number and so gets no collation.
    for (size_t i = 0; i < keys.size(); ++i)
        order.push_back(OrderedKey(t, keys[i], i < keyTypes.size() ? keyTypes[i] : odtNum));
    const std::wstring by = L" ORDER BY " + Joined(order, L",");
    if (n <= 0) return L"SELECT" + body + by;
    const std::wstring lim = std::to_wstring(n);
    switch (t) {
        case dbOracle:
            // The limit applies to the ordered rows, never before the sort.
            return L"SELECT * FROM (SELECT" + body + by + L") WHERE ROWNUM <= " + lim;
        case dbSqlServer:
        case dbSybASE:
        case dbTeradata:
            return L"SELECT TOP " + lim + body + by;
        case dbDB2:
            return L"SELECT" + body + by + L" FETCH FIRST " + lim + L" ROWS ONLY";
        // These two kinds get no limit in the text. FetchTable still keeps to it by asking for no
        // more rows than the limit allows.
        case dbSybASA:
        case dbAccess:
            return L"SELECT" + body + by;
        default:
            return L"SELECT" + body + by + L" LIMIT " + lim;
    }
}

// Returns the expected progress units. The model is kept by pointer together with pointers to its
// pairs, so it has to outlive the thread and its items must not be replaced meanwhile.
int TSpeedupScanThread::Init(TTabelMapModel& model) {
    FModel = &model;
    FFetchLimit = CompareLimitOf(model.Src.am, model.Dst.am);
    FObjs.clear();
    int total = 0;
    for (const auto& m : model.items) {
        if (!m->Src || !m->Dst || !m->theSame) continue;
        FObjs.push_back(m.get());
        // A count below 10 or unknown is taken as 10. The extra tenth stands for the compare step:
        // 100 rows against an unknown count gives 100 + 10 + 11 = 121 units.
        const int a = std::max(m->Src->RowCount, 10), b = std::max(m->Dst->RowCount, 10);
        total += a + b + (a + b) / 10;
    }
    if (!FObjs.empty()) {
        srcDbm = CloneOf(model.Src.am);
        dstDbm = CloneOf(model.Dst.am);
    }
    return total;
}

// Reads one side into result and returns false with a text in failure when the database, the
// statement or a fetch fails. It works only on the session and table passed in and on the locked
// callbacks, which lets both sides run at once.
bool TSpeedupScanThread::FetchTable(TDBManager& dbm, std::wstring& failure, const TCmdTable& table,
                                    const std::vector<std::wstring>& keys, const std::vector<TObjType>& keyTypes,
                                    const std::vector<std::wstring>& others, const wchar_t* side,
                                    std::unique_ptr<TTableData>& result) {
    if (!ChangeDatabase(dbm, table)) {
        failure = L"failed to change database";
        return false;
    }
    const std::wstring sql = MakeSQL(dbm.dbType, table.SqlName(dbm.dbType), keys, keyTypes, others, FFetchLimit);
    Trace(L"TSpeedupScanThread.MakeSQL: " + sql);
    result = std::make_unique<TTableData>(&dbm);
    result->fetchCnt = kFetchBlock;
    const bool ok = dbm.Execute(sql, true, dbm.dbType == dbOracle) && result->PrepareFetch();
    if (!ok) {
        Trace(L"SQL execution failed with error:\r\n" + dbm.lastError);
        LogMsg(std::wstring(L"Retrieving data from ") + side + L" table " + table.Name + L" failed. " + dbm.lastError,
               2);
        failure = dbm.lastError;
        result.reset();
        return false;
    }
    result->tblName = table.SqlName(dbm.dbType);
    // The result set is given the nullability and key marks of the catalogue, because the
    // statements built later for synchronising start from these columns.
    for (TDescRec& c : result->cols) {
        if (const TCmdColumn* tc = table.FindColumn(c.colName, false, true, false)) {
            c.col_isnull = tc->isNull;
            if (tc->isKey) c.col_key = L'P';
        }
    }
    // Columns the user made keys are keys of the statements too.
    for (size_t k = 0; k < keys.size() && k < result->cols.size(); ++k) result->cols[k].col_key = L'P';
    if (!dbm.lastError.empty()) Trace(L"SQL execution error:\r\n" + dbm.lastError);
    LogMsg(std::wstring(L"Retrieving data from ") + side + L" table " + table.ObjPath(), 0);
    const int expected = std::max(table.RowCount, 0);
    int fetched = 0;
    for (;;) {
        // A break leaves the loop with part of the rows and the method still returns true.
        // CompareTable therefore tests Broken again before it merges.
        if (Broken()) break;
        // The last block is cut to fit the limit. With a limit of 25000 and full blocks, the
        // requests are 10000, 10000 and 5000, and the next size of 0 ends the loop.
        result->fetchCnt = FFetchLimit > 0 ? std::min(kFetchBlock, FFetchLimit - fetched) : kFetchBlock;
        if (result->fetchCnt <= 0) break;
        const int n = result->Fetch();
        if (result->fetchFailed) {
            Trace(std::wstring(L"Error fetching data from ") + side + L" table " + table.Name + L":\r\n" +
                  result->fetchError);
            LogMsg(std::wstring(L"Retrieving data from ") + side + L" table " + table.ObjPath() + L" failed. " +
                       result->fetchError,
                   2);
            failure = result->fetchError;
            return false;
        }
        if (n <= 0) break;
        fetched += n;
        TCmdTable& t = const_cast<TCmdTable&>(table);
        int excess = 0;
        if (fetched > t.RowCount) {
            // Rows beyond the known count enlarge the progress total by the same amount. With 100
            // expected and 150 fetched the excess is 50; an unknown count of -1 is taken as 0, so
            // 30 rows give 30.
            excess = fetched - std::max(t.RowCount, 0);
            t.RowCount = fetched;
        }
        if (expected < fetched)
            LogMsg(Fmt(L"Retrieved %lld rows", fetched), 5);
        else
            LogMsg(Fmt(L"Retrieved %lld out of %lld rows ( %lld%% )", fetched, expected,
                       expected ? (long long)fetched * 100 / expected : 100),
                   5);
        SendProgress(n, excess);
    }
    // Corrects the minimum of 10 that Init assumed. For 4 expected rows, 4 units were sent and 1
    // is added here, while the total drops by 5, from 10 to 5, so both meet.
    if (expected < 10) SendProgress(1, expected - 9);
    return true;
}

// Both sides are read at once, the destination on a thread of its own: each has its session.
bool TSpeedupScanThread::FetchBoth(TCmdTableMap& map, const std::vector<std::wstring>& sk,
                                   const std::vector<TObjType>& skt, const std::vector<std::wstring>& so,
                                   const std::vector<std::wstring>& dk, const std::vector<TObjType>& dkt,
                                   const std::vector<std::wstring>& dO) {
    std::wstring srcFailure, dstFailure;
    bool srcOk = false, dstOk = false;
    // A failure's text: the fetch's own, else the exception's.
    auto failureOf = [](const std::exception_ptr& e) -> std::wstring {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            return ExceptionText(x);
        } catch (...) {
            return L"the fetch failed";
        }
    };
    std::exception_ptr srcThrew, dstThrew;
    // Exceptions are caught inside the thread and carried out as pointers, because one that left a
    // thread function would terminate the program.
    std::thread dst([&] {
        try {
            dstOk = FetchTable(*dstDbm, dstFailure, *map.Dst, dk, dkt, dO, L"destination", map.DstTable);
        } catch (...) {
            dstThrew = std::current_exception();
        }
    });
    // The source is read on the calling thread. Its exceptions are held back too, since leaving
    // before the join would destroy a running thread object and end the process.
    try {
        srcOk = FetchTable(*srcDbm, srcFailure, *map.Src, sk, skt, so, L"source", map.SrcTable);
    } catch (...) {
        srcThrew = std::current_exception();
    }
    // Nothing the destination thread writes (dstOk, dstFailure, dstThrew, map.DstTable) may be
    // read before this join.
    dst.join();
    // Only exceptions are logged here, as FetchTable has already logged the failures it returns.
    for (auto [threw, failure] : {std::pair{&srcThrew, &srcFailure}, std::pair{&dstThrew, &dstFailure}})
        if (*threw) {
            *failure = failureOf(*threw);
            LogMsg(*failure, 2);
        }
    if (srcOk && dstOk) return true;
    map.IsCorrupted = true;
    // When both sides fail, the pair keeps the source's text. The destination's is found only in
    // the log.
    map.failure = srcOk ? dstFailure : srcFailure;
    return false;
}

// Compares one pair by a merge of two sorted streams. The stores and the row map of an earlier run
// are dropped first, so a failure cannot leave old results behind.
void TSpeedupScanThread::CompareTable(TCmdTableMap& map) {
    map.SrcTable.reset();
    map.DstTable.reset();
    map.DataMapHolder.Clear();
    const TDbType st = srcDbm->dbType, dt = dstDbm->dbType;
    std::vector<std::wstring> sk, dk, so, dO;
    std::vector<TObjType> skt, dkt;
    for (const auto& c : map.ColumnsMap.items) {
        if (!c->theSame || !c->Src || !c->Dst) continue;
        // The source's key mark decides for both sides. The lists are filled in step, so column k
        // of one result always pairs with column k of the other.
        if (c->Src->isKey) {
            sk.push_back(DelimName(c->Src->name, st));
            dk.push_back(DelimName(c->Dst->name, dt));
            skt.push_back(c->Src->colType);
            dkt.push_back(c->Dst->colType);
        } else {
            so.push_back(DelimName(c->Src->name, st));
            dO.push_back(DelimName(c->Dst->name, dt));
        }
    }
    const int K = int(sk.size());
    // Worked out before fetching, because FetchTable raises RowCount and the step would then no
    // longer equal the tenth that Init counted.
    const int step = (std::max(map.Src->RowCount, 10) + std::max(map.Dst->RowCount, 10)) / 10;
    try {
        if (K == 0) {
            LogMsg(L"Cannot compare keys.", 2);
            map.IsCorrupted = true;
            map.failure = L"no key";
        } else if (FetchBoth(map, sk, skt, so, dk, dkt, dO) && !Broken()) {
            TTableData& S = *map.SrcTable;
            TTableData& D = *map.DstTable;
            const int ns = S.RowsCnt(), nd = D.RowsCnt(), nc = std::min(S.ColsCnt(), D.ColsCnt());
            // A side cut off by the limit ends the merge at its last key.
            const bool srcCut = FFetchLimit > 0 && ns >= FFetchLimit, dstCut = FFetchLimit > 0 && nd >= FFetchLimit;
            LogMsg(Fmt(L"Comparing %lld vs %lld rows", ns, nd), 0);
            // Returns -1, 0 or 1 like a usual comparison. CompareCells answers 1 for a smaller
            // left cell and 2 for a greater one, and the first key column that differs decides.
            auto keyOrder = [&](TTableData& a, int i, TTableData& b, int j) {
                for (int k = 0; k < K; ++k) {
                    const int r = a.CompareCells(k, i, b, k, j, 0);
                    if (r == 1) return -1;
                    if (r == 2) return 1;
                }
                return 0;
            };
            // Rows merged from a wrongly sorted stream would show up as missing on one side or the
            // other, so the partial row map is thrown away and the pair marked as failed.
            auto outOfOrder = [&](const wchar_t* side, const TCmdTable& t) {
                LogMsg(std::wstring(L"Processing table ") + t.ObjPath() + L" failed: the " + side +
                           L" keys out of order (or repeated) under the compare's key order.",
                       2);
                map.IsCorrupted = true;
                map.failure = L"keys out of order";
                map.DataMapHolder.Clear();
            };
            // With source keys 1, 2, 4 and destination keys 2, 3, 4 the merge records 1 as source
            // only, 2 as a pair, 3 as destination only and 4 as a pair. Each index moves forward
            // only when its row is used up.
            int i = 0, j = 0;
            int checkedS = 0, checkedD = 0; // rows whose order against the one before was checked
            const int total = ns + nd;
            while ((i < ns || j < nd) && !Broken()) {
                // Each stream strictly ascending under the local comparison.
                if (i < ns && i > checkedS) {
                    // Equal neighbours fail as well as descending ones, because a repeated key
                    // such as 5, 5 could not be paired one to one. A row waiting for the other
                    // side is checked once only, thanks to checkedS.
                    if (keyOrder(S, i - 1, S, i) >= 0) return outOfOrder(L"source", *map.Src);
                    checkedS = i;
                }
                if (j < nd && j > checkedD) {
                    if (keyOrder(D, j - 1, D, j) >= 0) return outOfOrder(L"destination", *map.Dst);
                    checkedD = j;
                }
                int c;
                if (i >= ns) {
                    if (srcCut) break;
                    c = 1;
                } else if (j >= nd) {
                    if (dstCut) break;
                    c = -1;
                } else {
                    c = keyOrder(S, i, D, j);
                }
                if (c < 0) {
                    // -1 stands for the side that has no such row.
                    map.DataMapHolder.Add(i++, -1, false);
                } else if (c > 0) {
                    map.DataMapHolder.Add(-1, j++, false);
                } else {
                    bool equal = true;
                    // Stops at the first cell that differs. Which cells differ is not stored;
                    // SyncTable works it out again.
                    for (int k = 0; k < nc && equal; ++k) equal = map.IsMatchCells(k, i, k, j);
                    map.DataMapHolder.Add(i++, j++, equal);
                }
                if ((i + j) % 100000 == 0)
                    LogMsg(Fmt(L"Compared %lld out of %lld rows ( %lld%% ).", i + j, total,
                               total ? (long long)(i + j) * 100 / total : 100),
                           5);
            }
            SendProgress(step, 0);
            const TCmdDataMapHolder& h = map.DataMapHolder;
            LogMsg(Fmt(L"Comparison results: %lld matched, %lld different, %lld source only, %lld destination only",
                       h.MatchCount(), h.DiffCount(), h.SrcCount(), h.DstCount()),
                   5);
        }
    } catch (const std::exception& e) {
        LogMsg(ExceptionText(e), 2);
        map.IsCorrupted = true;
        map.failure = ExceptionText(e);
    }
    // Only the statements are closed. The sessions stay open for the next pair.
    srcDbm->StmtClose(false);
    dstDbm->StmtClose(false);
}

// Sets the flags that the result file and the synchronisation rely on. They are cleared first so
// that a repeated run does not inherit them.
void TSpeedupScanThread::ProcessTable(TCmdTableMap& map) {
    map.IsCompared = false;
    map.IsCorrupted = false;
    map.failure.clear();
    const std::wstring sp = map.Src->ObjPath(), dp = map.Dst->ObjPath();
    LogMsg(L"Start processing for Tables \"" + sp + L"\" vs \"" + dp + L"\"", 0);
    const auto t0 = std::chrono::steady_clock::now();
    CompareTable(map);
    // Read once, so that IsCompared and the message below agree even if the break arrives in
    // between.
    const bool broken = Broken();
    map.IsCompared = !map.IsCorrupted && !broken;
    // Only a destination that is a real table is offered for synchronising. A view can be compared
    // but is not written to.
    map.IsToSync = map.IsCompared && map.HasDiffRows() && map.Dst->OType == otTable;
    if (map.IsCorrupted) {
        ++failed;
        LogMsg(L"Compare " + sp + L"-" + dp + L" failed. See details in the log file", 2);
    } else if (!broken) {
        LogMsg(L"Compare " + sp + L"-" + dp + L" completed successfully (" +
                   ElapsedText(std::chrono::steady_clock::now() - t0) + L")",
               4);
    }
}

void TSpeedupScanThread::Execute() {
    skipped = 0;
    // Every pair is marked as failed and the list emptied, so the loop below does nothing but the
    // closing messages still go out.
    if (!FObjs.empty() && (!srcDbm || !dstDbm)) {
        LogMsg(L"Cannot open a connection of its own for the comparison.", 2);
        for (TCmdTableMap* m : FObjs) {
            m->IsCorrupted = true;
            m->failure = L"no connection";
        }
        failed = int(FObjs.size());
        FObjs.clear();
    }
    for (TCmdTableMap* m : FObjs) {
        // After a break the loop runs on only to count the remaining pairs as skipped.
        if (Broken()) {
            ++skipped;
            continue;
        }
        try {
            ProcessTable(*m);
        } catch (const std::exception& e) {
            ++skipped;
            LogMsg(L"Exception: " + ExceptionText(e), 2);
        }
    }
    LogMsg(Fmt(L"Skiped: %lld", skipped), 0);
    LogMsg(L"Comparison completed.", 0);
    SendProgress(0, 0);
}

// ---- synchronising -----------------------------------------------------------------------------

TSyncDataThread::~TSyncDataThread() = default;

// Takes only pairs whose rows are still held from the compare and that have rows selected for
// synchronising. Returns the number of those rows, which is the progress total; 0 means that
// neither a session nor a script was opened.
int TSyncDataThread::Init(TTabelMapModel& model, const std::wstring& scriptFile) {
    FObjs.clear();
    int total = 0;
    for (const auto& m : model.items) {
        if (!m->SrcTable || !m->DstTable || !m->IsToSync || m->DataMapHolder.RowsToSync() <= 0) continue;
        FObjs.push_back(m.get());
        total += m->DataMapHolder.RowsToSync();
    }
    if (FObjs.empty()) return 0;
    if (scriptFile.empty()) {
        dstDbm = CloneOf(model.Dst.am);
    } else {
        try {
            FExp = MakeExportWriter(scriptFile, 1200);
        } catch (const std::exception& e) {
            // The error is kept, not thrown. Execute reports it when it finds neither a script
            // writer nor a session.
            scriptError = ExceptionText(e);
        }
    }
    return total;
}

namespace {

// The cell k of a store's row as a copy of another's: the very bytes when both keep the column
// the same way, else the value (never its display text).
void CopyCell(TTableData& from, int fromCol, int fromRow, TTableData& to, int toCol, int toRow) {
    const TRawStorage a = from.cols[size_t(fromCol)].rawStorage, b = to.cols[size_t(toCol)].rawStorage;
    if (a == b) {
        // A negative length marks NULL, whose cell is a single byte. Any other cell is its length
        // head followed by len bytes. They are copied into a buffer of their own, so editing the
        // target row cannot disturb them.
        const uint8_t* cell = from.CellAt(fromCol, fromRow);
        const int32_t len = TBaseTableData::CellLen(cell);
        const TRawData bytes(cell, cell + (len < 0 ? 1 : RawCellHeadSize(len) + size_t(len)));
        TRawData& row = to.EditRaw(toRow);
        // The offset is looked up in the target row, because the cells before it can have other
        // lengths than in the source row.
        const size_t at = size_t(TBaseTableData::FindCell(row.data(), toCol) - row.data());
        TBaseTableData::ResizeCell(row, at, len, len < 0 ? nullptr : TBaseTableData::CellData(bytes.data()));
        return;
    }
    // With different storage the bytes would be misread, so the value is handed over and SetCell
    // stores it in the target's own form.
    to.SetCell(toCol, toRow, from.GetCellValue(fromCol, fromRow, false));
}

} // namespace

// An empty text means there is nothing to run: another database kind, no identity column or no
// added rows. For a table dbo.T it gives SET IDENTITY_INSERT dbo.T ON.
std::wstring TSyncDataThread::IdentityInsertText(TDbType t, const std::wstring& table, bool hasIdentity, int rowsAdded,
                                                 bool on) {
    if ((t != dbSqlServer && t != dbSybASE) || !hasIdentity || rowsAdded <= 0) return L"";
    return L"SET IDENTITY_INSERT " + table + (on ? L" ON" : L" OFF");
}

void TSyncDataThread::SyncLogCallback(const std::wstring& msg, int kind) {
    // The statement runner's messages carry the log's types: 2 is an error.
    LogMsg(msg, kind);
    // Holds for the current table only: SyncTable clears it before running the statements and
    // reads it at the end.
    if (kind == 2) FHasErrors = true;
}

// Called as the statements advance. Progress is gathered in FProgAcc and sent at most about once a
// second, and SyncTable sends what remains. The break flag is passed on at every call, outside
// that throttle.
void TSyncDataThread::SyncProgressCallback(int steps, bool& needBreak) {
    ++FProgAcc;
    const uint64_t now = NowMs();
    if (now - FLastProgEvt > 1000) {
        SendProgress(int(FProgAcc), 0);
        LogMsg(Fmt(L"Updating row %lld out of %lld ( %lld%% )", steps, FCurTblDiffs,
                   FCurTblDiffs ? (long long)steps * 100 / FCurTblDiffs : 100),
               5);
        FProgAcc = 0;
        FLastProgEvt = now;
    }
    needBreak = Broken();
}

// Applies the differences to the destination's rows in memory first, then turns those edits into a
// script or runs them. The return value says whether the run goes on to the next table; completed
// says whether this one was carried through without a break.
bool TSyncDataThread::SyncTable(TCmdTableMap& map, bool& completed) {
    completed = false;
    TTableData& S = *map.SrcTable;
    TTableData& D = *map.DstTable;
    const TCmdOptions& opt = map.Owner->CompareOptions;
    const bool script = FExp != nullptr;
    if (!script && !ChangeDatabase(*dstDbm, *map.Dst)) return true;
    const std::wstring dp = map.Dst->ObjPath();
    const int nc = std::min(S.ColsCnt(), D.ColsCnt());
    FCurTblDiffs = map.DataMapHolder.RowsToSync();
    LogMsg(script ? L"Make script for table " + dp : L"Updating table " + dp + L".", 0);
    std::vector<std::unique_ptr<TTblEditUndo>> undo;
    // Deletions wait until all rows have been visited, because deleting at once would shift the
    // row numbers the remaining entries refer to.
    std::vector<int> toDelete;
    D.BeginUpdate();
    bool abandon = false, stopRun = false;
    for (const TCmdDataMap& d : map.DataMapHolder.items) {
        if (d.IsEqual || !d.Selected) continue;
        try {
            switch (d.MapState()) {
                case mapLike:
                    for (int k = 0; k < nc; ++k) {
                        // Only differing cells are edited and recorded, so equal ones get no undo
                        // entry.
                        if (map.IsMatchCells(k, d.SrcRow, k, d.DstRow)) continue;
                        auto u = std::make_unique<TTblEditUndo>();
                        u->colId = k;
                        u->rowId = D.RawIdOfRow(d.DstRow);
                        // The old value has to be read before CopyCell overwrites it. The undo
                        // list later goes to the statement builder along with the edited rows.
                        u->value = D.GetCellValue(k, d.DstRow, false);
                        undo.push_back(std::move(u));
                        CopyCell(S, k, d.SrcRow, D, k, d.DstRow);
                    }
                    break;
                case mapSrc: {
                    const int r = D.AddRow();
                    for (int k = 0; k < nc; ++k) CopyCell(S, k, d.SrcRow, D, k, r);
                    break;
                }
                case mapDst:
                    toDelete.push_back(d.DstRow);
                    break;
                default:
                    break;
            }
        } catch (const std::exception& e) {
            LogMsg(L"Exception: " + ExceptionText(e), 2);
            // With oeContinue only this row is given up. Any other setting abandons the table, and
            // oeStop ends the whole run too.
            if (opt.OnError == oeContinue) continue;
            abandon = true;
            stopRun = opt.OnError == oeStop;
            break;
        }
    }
    if (abandon) {
        // Nothing has been sent to the database at this point, as the statements are built only
        // after all rows were edited in memory.
        D.EndUpdate(false);
        ++failedTables;
        return !stopRun;
    }
    std::sort(toDelete.begin(), toDelete.end());
    // Deletes from the highest row number down, so the numbers still to come stay right: for rows
    // 3 and 7, removing 7 first leaves 3 in place.
    for (auto it = toDelete.rbegin(); it != toDelete.rend(); ++it) D.DeleteRow(*it, false);
    FHasErrors = false;
    auto logProc = [this](const std::wstring& msg, int kind) { SyncLogCallback(msg, kind); };
    if (script) {
        FExp->WriteWideStr(L"/*   " + dp + L"   */");
        FExp->NewLine(2);
        // Uses the destination's own database kind, so the script has its syntax and not the
        // source's. The table's progress is sent in one piece afterwards.
        D.MakeUpdateScript(
            *FExp, D.dbType, logProc, [this] { return Broken(); }, &undo, klPrimary, false);
        SendProgress(FCurTblDiffs, 0);
        completed = !Broken();
    } else {
        TDBManager& dbm = *dstDbm;
        const std::wstring table = D.tblName;
        bool disabled = false;
        // Rows of an identity table keep their source keys: the identity column is written
        // with IDENTITY_INSERT on, which is asked for only when the table has one.
        std::vector<size_t> identity;
        for (size_t k = 0; k < D.cols.size(); ++k)
            if (D.cols[k].col_isnull == L'A') identity.push_back(k);
        const std::wstring identityOn = IdentityInsertText(dbm.dbType, table, !identity.empty(), D.RowsAdded(), true);
        bool identityIsOn = false;
        try {
            if (!identityOn.empty()) {
                // If the switch is refused, the exception skips the statements altogether and the
                // table counts as failed. identityIsOn then stays false and no OFF is sent.
                if (!dbm.ExecNonQuery(identityOn)) throw std::runtime_error(EncodeUtf8(dbm.lastError));
                identityIsOn = true;
                // The columns lose their identity mark while the statements are built, so they are
                // treated as ordinary ones and written. The mark is put back below.
                for (size_t k : identity) D.cols[k].col_isnull = L'N';
            }
            if (opt.DisableTriggers || opt.DisableConstraints) {
                EnableConstraints(dbm, table, L"", false, opt.DisableConstraints, opt.DisableTriggers,
                                  [this](const std::wstring& t, int k) { LogMsg(t, k); });
                disabled = true;
            }
            FProgAcc = 0;
            FLastProgEvt = NowMs();
            D.ExecDML(
                dbm, logProc, [this](int steps, bool& needBreak) { SyncProgressCallback(steps, needBreak); }, &undo,
                klPrimary);
            // Sends the units gathered since the last timed report.
            SendProgress(int(FProgAcc), 0);
        } catch (const std::exception& e) {
            LogMsg(L"Exception: " + ExceptionText(e), 2);
            FHasErrors = true;
        }
        if (identityIsOn) {
            // Reached after an exception as well, since the catch above does not leave the method.
            // SQL Server allows the setting for one table per session at a time, so leaving it on
            // would make the next table's ON fail. The row count of 1 only makes sure that the
            // text is not empty.
            for (size_t k : identity) D.cols[k].col_isnull = L'A';
            if (!dbm.ExecNonQuery(IdentityInsertText(dbm.dbType, table, true, 1, false))) LogMsg(dbm.lastError, 2);
        }
        if (disabled)
            EnableConstraints(dbm, table, L"", true, opt.DisableConstraints, opt.DisableTriggers,
                              [this](const std::wstring& t, int k) { LogMsg(t, k); });
        dbm.StmtClose(false);
        LogMsg(L"Table " + dp + L" has been updated.", 0);
        completed = !Broken();
    }
    D.EndUpdate(true);
    if (FHasErrors) ++failedTables;
    // Errors end the run only under oeStop; otherwise the table is counted as failed and the next
    // one follows.
    return !(FHasErrors && opt.OnError == oeStop);
}

void TSyncDataThread::Execute() {
    int done = 0;
    // Having neither a writer nor a session means that Init could not open what it needed.
    // scriptError tells the two cases apart.
    if (!FObjs.empty() && !FExp && !dstDbm) {
        LogMsg(scriptError.empty() ? L"Cannot open a connection of its own for the synchronization."
                                   : L"Cannot create the script file: " + scriptError,
               2);
        failedTables = int(FObjs.size());
    } else {
        try {
            for (TCmdTableMap* m : FObjs) {
                if (Broken()) break;
                bool completed = false;
                const bool go = SyncTable(*m, completed);
                if (completed) ++done;
                if (!go) break;
            }
            // Committed once after the loop, so a break or a stop on error still keeps what was
            // scripted until then. An exception that leaves the loop bypasses it.
            if (FExp) FExp->Commit();
        } catch (const std::exception& e) {
            LogMsg(L"Exception: " + ExceptionText(e), 2);
            scriptError = ExceptionText(e);
            ++failedTables;
        }
    }
    // Counts the tables that were not completed for whatever reason, failure to open included: 3
    // tables with 1 done gives 2.
    if (done < int(FObjs.size())) LogMsg(Fmt(L"Skiped: %lld", int(FObjs.size()) - done), 0);
    LogMsg(L"Data synchronization completed.", 0);
    SendProgress(0, 2);
}

} // namespace qv
