// The SQLite catalogue, read through PRAGMA statements and the master tables, and the table
// sub-objects of every kind. Names from the catalogue reach statements only quoted: identifiers
// in double quotes, values as string literals, the closing quote doubled in both.
#include "assist/cache/SqliteCatalog.h"

#include "assist/cache/AssistUnit.h"

#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"

#include <cstring>

namespace qv {

namespace {

// The error texts are cleared first, so what they hold afterwards comes from this statement. The
// result may be null, which callers check before reading rows.
std::unique_ptr<TTableData> Query(TDBManager& dbm, const std::wstring& sql) {
    dbm.lastError.clear();
    dbm.lastErrorShort.clear();
    return ExecQueryTable(dbm, sql, 0);
}

// One column of a foreign key; a key over two columns gives two of these with the same id.
struct TFk {
    std::wstring id, table, from, refTable, refCol;
};

} // namespace

// Returns the number of the array in the cache's obj that answers the request. 0 means nothing
// could be loaded or the request is not served here, and 1 means it was read and is empty.
int TSqliteCatalog::LoadLevel(TAssistData& ad) {
    if (!am_.dbm || !am_.dbm->connected) return 0;
    TDBManager& dbm = *am_.dbm;
    TAssistCache& c = *am_.cache;
    TNoLog quiet(dbm);
    switch (ad.qType) {
        case qtSchemas: {
            auto t = Query(dbm, L"PRAGMA database_list");
            if (!t || t->RowsCnt() == 0) return 0;
            int r = c.AllocRaw(t->RowsCnt(), false);
            for (int i = 0; i < t->RowsCnt(); ++i) {
                c.raw[size_t(r)][size_t(i)].SetName(t->GetCell(1, i));
                c.raw[size_t(r)][size_t(i)].SetTyp("SC");
            }
            return c.FillObj(-1);
        }
        case qtObjects: {
            // Only the temp schema's objects are read here; for other schemas the answer is 0.
            if (!ad.pobj[2] || !EqualIdentText(ad.pobj[2]->name(), L"temp")) return 0;
            // The first two letters serve as the type code: "table" gives TA, "view" VI and
            // "trigger" TR. Indexes are left out, as they belong to a table's sub-objects.
            auto t =
                Query(dbm, L"select name, upper(substr(type, 1, 2)) from sqlite_temp_master where type <> 'index'");
            if (!t) return 0;
            if (t->RowsCnt() == 0) return 1;
            int r = c.AllocRaw(t->RowsCnt(), false);
            for (int i = 0; i < t->RowsCnt(); ++i) {
                TCacheRaw& row = c.raw[size_t(r)][size_t(i)];
                row.SetName(t->GetCell(0, i));
                std::string code = EncodeUtf8(t->GetCell(1, i));
                // The blanks make sure that SetTyp gets at least two characters even if the type
                // text is empty.
                row.SetTyp((code + "  ").c_str());
            }
            return c.FillObjects(-1);
        }
        case qtColumns:
        case qtJoins: {
            PCacheObject sch = ad.pobj[2];
            // A subId below 2 means that the schema's object array is not loaded or is empty, so
            // there is no table to work on.
            if (!sch || sch->subId < 2 || !ad.pobj[3]) return 0;
            std::wstring schema = sch->name();
            int arr = sch->subId;
            std::vector<TFk> fks;
            std::vector<int> loaded;
            // All tables of the schema not yet loaded are read, not just the one asked for,
            // because a key that points to a table is listed only by the table that holds it.
            for (size_t k = 0; k < c.obj[size_t(arr)].size(); ++k) {
                TCacheObject& tbl = c.obj[size_t(arr)][k];
                if (tbl.OType() != otTable || tbl.subId != 0) continue;
                std::wstring name = tbl.name();
                auto cols = Query(
                    dbm, L"PRAGMA " + DelimName(schema, dbSqlite) + L".table_info(" + DelimName(name, dbSqlite) + L")");
                // The table keeps subId 0, so a later call tries it again.
                if (!cols) continue;
                int r = c.AllocRaw(cols->RowsCnt(), false);
                for (int i = 0; i < cols->RowsCnt(); ++i) {
                    TCacheRaw& row = c.raw[size_t(r)][size_t(i)];
                    row.SetColName(cols->GetCell(1, i));
                    row.SetColType(cols->GetCell(2, i));
                    // Blank attribute characters, as the columns query's padded text gives them.
                    row.col_isnull = cols->GetCell(3, i) == L"1" ? 'N' : 'Y';
                    // SQLite gives the column's place within the primary key, counted from 1, and
                    // 0 for a column outside it. Every part of a key over several columns is
                    // therefore marked.
                    row.col_key = cols->GetCell(5, i) != L"0" ? 'P' : ' ';
                    row.col_index = ' ';
                }
                // A column in any index of the table (the automatic ones of UNIQUE and PRIMARY
                // KEY constraints included) carries the index letter.
                auto idx = Query(
                    dbm, L"PRAGMA " + DelimName(schema, dbSqlite) + L".index_list(" + DelimName(name, dbSqlite) + L")");
                for (int x = 0; idx && x < idx->RowsCnt(); ++x) {
                    auto info = Query(dbm, L"PRAGMA " + DelimName(schema, dbSqlite) + L".index_info(" +
                                               DelimName(idx->GetCell(1, x), dbSqlite) + L")");
                    for (int k = 0; info && k < info->RowsCnt(); ++k) {
                        const std::wstring col = info->GetCell(2, k);
                        for (int i = 0; i < cols->RowsCnt(); ++i)
                            if (EqualIdentText(cols->GetCell(1, i), col)) c.raw[size_t(r)][size_t(i)].col_index = 'I';
                    }
                }
                int colArr = c.FillObj(-1);
                c.obj[size_t(arr)][k].subId = uint16_t(colArr);
                loaded.push_back(int(k));
                auto fk = Query(dbm, L"PRAGMA " + DelimName(schema, dbSqlite) + L".foreign_key_list(" +
                                         DelimName(name, dbSqlite) + L")");
                if (!fk) continue;
                for (int i = 0; i < fk->RowsCnt(); ++i) {
                    std::wstring from = fk->GetCell(3, i);
                    if (colArr > 1)
                        for (auto& col : c.obj[size_t(colArr)])
                            if (CompareText16(col.raw->col_name, from.c_str(), int(from.size())) == 0) {
                                // The primary key mark wins for a column that is in both keys.
                                if (col.raw->col_key != 'P') col.raw->col_key = 'F';
                                break;
                            }
                    fks.push_back({fk->GetCell(0, i), name, from, fk->GetCell(2, i), fk->GetCell(4, i)});
                }
            }
            // A second round, since the joins of one table need the foreign keys of all the others
            // collected above.
            for (int k : loaded) {
                std::wstring name = c.obj[size_t(arr)][size_t(k)].name();
                std::vector<TCacheRaw> rows;
                for (const TFk& f : fks) {
                    bool holds = EqualIdentText(f.table, name), referenced = EqualIdentText(f.refTable, name);
                    // Pass 0 writes the join from the table that holds the key, pass 1 from the
                    // one it refers to; a table that refers to itself gets both. If orders.cust_id
                    // refers to customers.id under key id 0, orders gets customers, id, cust_id
                    // and "F:0", while customers gets orders, cust_id, id and "P:0".
                    for (int pass = 0; pass < 2; ++pass) {
                        if ((pass == 0 && !holds) || (pass == 1 && !referenced)) continue;
                        TCacheRaw r0 = TCacheRaw::Zero(), r1 = TCacheRaw::Zero(), r2 = TCacheRaw::Zero();
                        Copy16(r0.join_reftbl, pass == 0 ? f.refTable : f.table, 71);
                        Copy16(r0.join_refsch, schema, 63);
                        Copy16(r1.join_refcol, pass == 0 ? f.refCol : f.from, 71);
                        Copy16(r1.join_col, pass == 0 ? f.from : f.refCol, 63);
                        Copy16(r2.join_typ, (pass == 0 ? L"F:" : L"P:") + f.id, 135);
                        // Each join column takes three raw rows in a fixed order: the other table
                        // with its schema, the column pair, then the type.
                        rows.push_back(r0);
                        rows.push_back(r1);
                        rows.push_back(r2);
                    }
                }
                int joins = 1;
                if (!rows.empty()) {
                    c.raw.push_back(std::move(rows));
                    joins = c.FillJoins();
                }
                // The joins' array number goes into the raw record's subId and the columns' number
                // into the object's own. The return below picks between the two.
                c.obj[size_t(arr)][size_t(k)].raw->subId = uint16_t(joins);
            }
            PCacheObject obj = ad.pobj[3];
            return ad.qType == qtJoins ? obj->raw->subId : obj->subId;
        }
        default:
            return 0;
    }
}

// Constraints come from the text of the table's CREATE statement, and indexes and triggers from
// the master table. Everything is added to list, and a failed query just leaves its part out.
void TSqliteCatalog::LoadTableObjects(TAssistData& ad, TTableObjList& list) {
    if (!am_.dbm || !am_.dbm->connected || !ad.pobj[3] || ad.pobj[3]->OType() != otTable) return;
    std::wstring table = ad.pobj[3]->name();
    std::wstring schema = ad.pobj[2] ? ad.pobj[2]->name() : L"main";
    bool temp = EqualIdentText(schema, L"temp");
    // The temp schema has a master table under a name of its own; the others are reached through
    // their quoted schema name.
    std::wstring master = temp ? L"sqlite_temp_master" : DelimName(schema, dbSqlite) + L".sqlite_master";
    auto ddl = Query(
        *am_.dbm, L"SELECT sql FROM " + master + L" WHERE type = 'table' AND name = " + QuotedSqlStr(table, dbSqlite));
    if (ddl && ddl->RowsCnt() > 0) ParseTableConstraints(ddl->GetCell(0, 0), list);
    // The table's own schema: an attached database's indexes are not in main's master table.
    auto subs = Query(*am_.dbm, L"select type, name, sql from " + master + L" where tbl_name = " +
                                    QuotedSqlStr(table, dbSqlite) + L" AND (type = 'index' OR type = 'trigger')");
    for (int i = 0; subs && i < subs->RowsCnt(); ++i) {
        std::wstring type = subs->GetCell(0, i), name = subs->GetCell(1, i);
        if (type == L"trigger") {
            AddTableObject(list, name, L"T", L"", L"");
            continue;
        }
        std::wstring sql = TrimStr(subs->GetCell(2, i));
        std::wstring cols;
        if (!sql.empty()) {
            cols = IndexColumnsFromSql(sql);
        } else {
            auto info = Query(*am_.dbm, L"PRAGMA " + DelimName(schema, dbSqlite) + L".index_info(" +
                                            QuotedSqlStr(name, dbSqlite) + L")");
            for (int r = 0; info && r < info->RowsCnt(); ++r) {
                if (!cols.empty()) cols += L",";
                cols += info->GetCell(2, r);
            }
        }
        // An index whose columns could not be found is not listed.
        if (!cols.empty()) AddTableObject(list, name, L"I", cols, L"");
    }
}

} // namespace qv
