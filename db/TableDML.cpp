// Writing a store's edits back: parameterised DELETE, INSERT and UPDATE statements run on a
// connection, the same statements as a script of literals, and bulk inserts of every row. The
// rows are identified by their key as it was before the edits, so a key that was changed or a
// row that was then deleted still reaches the row the user saw.
#include "db/TableData.h"

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/DbValues.h"
#include "db/ExportWriter.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/OraClient.h"
#include "db/OraManager.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace qv {

namespace {

bool PgKind(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// One key rule for the statements and the script: the catalogue's mark in either case.
bool IsKeyCol(const TDescRec& c, TDMLKeyLinking keyLink) {
    if (keyLink == klPrimary) return AsciiUpper(c.col_key) == L'P';
    if (keyLink == klUnique) return AsciiUpper(c.col_key) == L'U';
    return false;
}

// Columns the server fills itself (identity, computed, read-only): left out of INSERT and SET.
// The statements test the flag in either case and let "A" through where the server takes an
// explicit value for an auto-increment column; the script leaves out exactly A, D and L.
bool ExcludedForExec(const TDescRec& c, TDbType connType) {
    const wchar_t f = AsciiUpper(c.col_isnull);
    if (f == L'D' || f == L'L') return true;
    return f == L'A' && !(PgKind(connType) || connType == dbSqlite);
}
bool ExcludedForScript(const TDescRec& c) {
    return c.col_isnull == L'A' || c.col_isnull == L'D' || c.col_isnull == L'L';
}

int32_t HeaderOf(const TRawData& r) {
    int32_t h = 0;
    if (r.size() >= 4) std::memcpy(&h, r.data(), 4);
    return h;
}
int32_t HeaderOf(const uint8_t* p) {
    int32_t h = 0;
    std::memcpy(&h, p, 4);
    return h;
}

// A row of all-NULL cells with header 0: where the earlier values of changed key columns go.
TRawData NullRow(int cols) {
    TRawData r(4 + size_t(cols), kRawCellNull);
    std::memset(r.data(), 0, 4);
    return r;
}

// The earliest edit of each column of every row since the last save, indexed once per
// write-back: a walk of the whole undo list for each row made a write-back of n edited rows
// take n * n steps.
class TEarliestEdits {
public:
    TEarliestEdits(int cols, const std::vector<std::unique_ptr<TTblEditUndo>>* editData) : cols_(cols) {
        if (!editData) return;
        for (const auto& e : *editData) {
            if (!e || e->colId < 0 || e->colId >= cols) continue;
            auto& first = rows_[e->rowId];
            if (first.empty()) first.assign(size_t(cols), nullptr);
            if (!first[size_t(e->colId)]) first[size_t(e->colId)] = e.get();
        }
    }
    // Index: column; null when the column was not changed.
    std::vector<const TTblEditUndo*> Of(int rawId) const {
        const auto it = rows_.find(rawId);
        return it == rows_.end() ? std::vector<const TTblEditUndo*>(size_t(cols_), nullptr) : it->second;
    }

private:
    int cols_;
    std::unordered_map<int, std::vector<const TTblEditUndo*>> rows_;
};

std::wstring Num(int64_t n) { return std::to_wstring(n); }

} // namespace

// ---- placeholders and binding -------------------------------------------------------------

std::wstring TTableData::BindMarker(TDBManager& dbm, int n, int column) {
    std::wstring m;
    switch (dbm.dcType) {
        case dcOci:
            m = L":b" + Num(n);
            break;
        case dcAdoNet:
            m = (dbm.dbType == dbOracle ? L":b" : L"@b") + Num(n);
            break;
        case dcPgLib:
            m = L"$" + Num(n + 1);
            break;
        default:
            m = L"?";
    }
    if (column < 0 || column >= ColsCnt()) return m;
    const TDescRec& c = cols[size_t(column)];
    if (dbm.dbType == dbMySql && (c.rawStorage == rsBIT || c.rawStorage == rsBITSTR)) return L"BINARY " + m;
    if (PgKind(dbm.dbType)) {
        const std::wstring& t = c.typeName;
        // The type name goes into the statement: only a plain one (letters, digits, blanks and a
        // precision in parentheses) is written as a cast.
        const bool plain = std::all_of(t.begin(), t.end(), [](wchar_t ch) {
            return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') ||
                   ch == L' ' || ch == L'_' || ch == L'(' || ch == L')' || ch == L',';
        });
        if (StartsText(L"NUMERIC", t) || StartsText(L"DECIMAL", t) || EqualText(t, L"MONEY")) return m + L"::numeric";
        if (StartsText(L"BIT", t)) return m + L"::bit(" + Num(c.colLen) + L")";
        if (StartsText(L"TIME", t) && plain) return m + L"::" + t;
        if (EqualText(t, L"DATE")) return m + L"::date";
        // Text-bound kinds the server does not cast from a character parameter by itself.
        if (EqualText(t, L"UUID")) return m + L"::uuid";
        if (StartsText(L"INTERVAL", t)) return m + L"::interval";
    }
    return m;
}

bool TTableData::BindCell(TDBManager& dbm, int n, int column, const uint8_t* row) {
    if (n == 0) FreeBindBuffers();
    // Bound addresses must stay put until the statement ran: one buffer per bound value at
    // most, so the reserve keeps every string and descriptor slot where it is.
    if (bindbuf.capacity() < size_t(2 * ColsCnt() + 4)) bindbuf.reserve(size_t(2 * ColsCnt() + 4));
    if (bindOciObj.capacity() < size_t(2 * ColsCnt() + 4)) bindOciObj.reserve(size_t(2 * ColsCnt() + 4));
    const TDescRec& c = cols[size_t(column)];
    const uint8_t* lw = FindCell(row, column);
    const int32_t len = CellLen(lw);
    const bool isNull = len < 0;
    const uint8_t* data = CellData(lw);
    TRawStorage st = c.rawStorage;
    const void* value = isNull ? nullptr : data;
    intptr_t bytes = isNull ? 0 : len;
    auto own = [&](std::string s) {
        bindbuf.push_back(std::move(s));
        value = bindbuf.back().data();
        bytes = intptr_t(bindbuf.back().size());
    };
    const bool mysqlClient = dbm.dcType == dcMySql, oci = dbm.dcType == dcOci, odbc = dbm.dcType == dcOdbc;
    const bool pgClient = dbm.dcType == dcPgLib;
    uint8_t timeBuf[40] = {};
    // Oracle timestamps with fractions or zones and both interval kinds travel as descriptors:
    // the SQL type bound (187, 188, 232, 189, 190) and the slot that holds the descriptor.
    uint16_t ociDescSqlt = 0;
    TOciDBM* ora = oci ? dynamic_cast<TOciDBM*>(&dbm) : nullptr;
    auto newDescriptor = [&](int descType) -> void* {
        bindOciObj.push_back({nullptr, descType, ora});
        bindOciObj.back().handle = ora->NewDescriptor(descType);
        value = &bindOciObj.back().handle;
        bytes = intptr_t(sizeof(void*));
        return bindOciObj.back().handle;
    };
    if (!isNull) {
        switch (st) {
            case rsBIT:
                if (dbm.dbType == dbMySql) {
                    own(std::string(1, char(data[0] ? 1 : 0)));
                    st = rsCHAR;
                }
                break;
            case rsBITSTR:
                if (dbm.dbType == dbMySql) {
                    own(std::string(reinterpret_cast<const char*>(data), size_t(len)));
                    st = rsCHAR;
                } else if (PgKind(dbm.dbType)) {
                    std::wstring bits = BitsToStr(data, len, c.colLen > 0 ? c.colLen : len * 8);
                    own(std::string(bits.begin(), bits.end()));
                    st = rsCHAR;
                } else {
                    int64_t v = BytesToInt64(data, len);
                    own(std::string(reinterpret_cast<const char*>(&v), 8));
                    st = rsINT64;
                }
                break;
            case rsDATE:
            case rsTIME:
            case rsDATETIME:
            case rsDATETIMETZ: {
                TSQLDateTime dt;
                dt.ReadFromBuffer(data, size_t(len));
                if (odbc) {
                    const int size = TOdbcDBM::RawTimeSize(st);
                    TOdbcDBM::RawTimeFromWinTime(dt, timeBuf, st, size);
                    own(std::string(reinterpret_cast<const char*>(timeBuf), size_t(size)));
                } else if (oci && c.colKind == 2 && OciDescriptorType(c.rawTypeId) != 0 && ora) {
                    // A 7-byte date would lose the fraction and the zone.
                    if (!BindDescriptor(
                            dbm, [&] { ora->OCIDateTimeFromSQL(newDescriptor(OciDescriptorType(c.rawTypeId)), dt); }))
                        return false;
                    ociDescSqlt = uint16_t(c.rawTypeId);
                } else if (oci) {
                    TOciDBM::RawTimeFromWinTime(dt, timeBuf);
                    own(std::string(reinterpret_cast<const char*>(timeBuf), 7));
                } else if (mysqlClient) {
                    TMySqlTime t{};
                    TMySqlNative::RawTimeFromWinTime(dt, t);
                    own(std::string(reinterpret_cast<const char*>(&t), sizeof t));
                } else if (pgClient) {
                    // The PostgreSQL client takes dates and times as ISO text.
                    own(EncodeUtf8(SQLDateTimeToIso(dt)));
                }
                break;
            }
            case rsGUID:
                if (dbm.dbType != dbSqlServer && len >= 16) {
                    static const char hex[] = "0123456789ABCDEF";
                    // The GUID record: a 32-bit, two 16-bit (little-endian) and eight single bytes.
                    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
                    std::string s = "{";
                    for (int i = 0; i < 16; ++i) {
                        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
                        s += hex[data[order[i]] >> 4];
                        s += hex[data[order[i]] & 15];
                    }
                    own(s + "}");
                    st = rsCHAR;
                }
                break;
            case rsINTERVAL:
            case rsINTERVALDS:
            case rsINTERVALYM:
                if (ora && st == rsINTERVALYM) {
                    // "[-]years-months" read by the library into a year-to-month descriptor.
                    int32_t months = 0;
                    std::memcpy(&months, data, std::min<size_t>(4, size_t(len)));
                    const int64_t m = months < 0 ? -int64_t(months) : int64_t(months);
                    const std::wstring text = (months < 0 ? L"-" : L"") + Num(m / 12) + L"-" + Num(m % 12);
                    if (!BindDescriptor(dbm, [&] { ora->OCIIntervalFromText(newDescriptor(62), text); })) return false;
                    ociDescSqlt = 189;
                } else if (ora && st == rsINTERVALDS) {
                    // Day to second from the 23-byte cell, every field negated with the sign.
                    TOdbcInterval cell;
                    std::memcpy(&cell, data, std::min(sizeof cell, size_t(len)));
                    TSQLInterval iv;
                    OdbcToInterval(iv, cell);
                    if (!BindDescriptor(dbm, [&] { ora->OCIIntervalFromSQL(newDescriptor(63), 190, iv); }))
                        return false;
                    ociDescSqlt = 190;
                } else if (pgClient || mysqlClient) {
                    // Neither client binds an interval record: its text, which both servers read.
                    TSQLInterval iv;
                    if (st == rsINTERVALYM) {
                        int32_t months = 0;
                        std::memcpy(&months, data, std::min<size_t>(4, size_t(len)));
                        MonthsToInterval(iv, months);
                    } else {
                        TOdbcInterval cell;
                        std::memcpy(&cell, data, std::min(sizeof cell, size_t(len)));
                        OdbcToInterval(iv, cell);
                    }
                    own(EncodeUtf8(IntervalToText(iv)));
                    st = rsCHAR;
                }
                break;
            case rsCHAR:
            case rsINTERVALSTR:
            case rsDECIMALSTR:
                if (oci) {
                    // The library reads up to a zero byte for these types: a terminated copy, so
                    // no read goes past the row buffer.
                    own(std::string(reinterpret_cast<const char*>(data), size_t(len)));
                    bindbuf.back().push_back('\0');
                    value = bindbuf.back().data();
                }
                break;
            default:
                break;
        }
    }
    bool ok = false;
    if (oci) {
        TOciBindRec r;
        const std::wstring num = Num(n);
        std::u16string name = u":b" + std::u16string(num.begin(), num.end());
        ociNames.push_back(name);
        r.placeh = ociNames.back().c_str();
        r.placeh_len = int32_t(ociNames.back().size());
        r.dty = dcType == dcOci ? uint16_t(c.rawTypeId) : TOciDBM::RawIdFromStorageId(st);
        if (st == rsDATE || st == rsDATETIME || st == rsTIME || st == rsDATETIMETZ) r.dty = 12; // 7-byte date
        if (ociDescSqlt)
            r.dty = ociDescSqlt;
        else if (isNull && c.colKind == 2 && OciDescriptorType(c.rawTypeId) != 0)
            r.dty = uint16_t(c.rawTypeId);
        r.valuep = const_cast<void*>(value);
        r.value_sz = int32_t(bytes);
        // A zero-terminated string type counts its terminator (the copy above has one).
        if (r.dty == 5 && !isNull && (st == rsCHAR || st == rsINTERVALSTR || st == rsDECIMALSTR)) ++r.value_sz;
        if (st == rsWCHAR) r.charset = 1000; // UTF-16
        static int16_t nullInd = -1, notNullInd = 0;
        r.indp = isNull ? &nullInd : &notNullInd;
        ok = dbm.Bind(&r);
    } else {
        TOdbcBindRec r;
        r.ParNumber = uint16_t(n + 1);
        r.IOType = 1;
        if (pgClient || (mysqlClient && st != rsWCHAR)) {
            // These clients take the storage kind itself (ParType 0).
            r.ValueType = int16_t(st);
            r.ParType = 0;
        } else {
            r.ValueType = int16_t(TOdbcDBM::RawIdFromStorageId(st));
            r.ParType = int16_t(TOdbcDBM::RawIdToTypeId(r.ValueType));
        }
        switch (c.rawStorage) {
            case rsCHAR:
            case rsWCHAR: {
                int size = c.colLen ? c.colLen : c.colSize;
                if (bytes > 0 && bytes < size) size = int(bytes);
                r.ColSize = uint32_t(std::max(size, 1));
                break;
            }
            case rsDATE:
                r.ColSize = uint32_t(c.precision);
                break;
            case rsDATETIME:
            case rsDATETIMETZ:
                r.ColSize = uint32_t(c.precision);
                r.DecDigits = int16_t(c.decimals);
                break;
            default:
                r.ColSize = uint32_t(c.colSize);
        }
        r.ParValue = const_cast<void*>(value);
        r.BufLen = bytes;
        bindInd.push_back(isNull ? intptr_t(-1) : bytes);
        r.StrInd = &bindInd.back();
        ok = dbm.Bind(&r);
    }
    return ok;
}

void TTableData::FreeBindBuffers() {
    bindbuf.clear();
    bindInd.clear();
    ociNames.clear();
    for (const TOciObj& o : bindOciObj)
        if (o.owner) o.owner->FreeDescriptor(o.handle, o.typ);
    bindOciObj.clear();
}

bool TTableData::BindDescriptor(TDBManager& dbm, const std::function<void()>& fill) {
    try {
        fill();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The descriptor, when there is one, is in bindOciObj already and goes with the others.
        dbm.lastError = ExceptionText(e);
        return false;
    }
}

// ---- statements -------------------------------------------------------------------------

namespace {

const wchar_t* OpName(int op) { return op == 0 ? L" DELETE" : op == 1 ? L" INSERT" : L" UPDATE"; }

} // namespace

bool TTableData::ExecRowStmt(TDBManager& dbm, const std::wstring& text, int r, int op,
                             const std::vector<std::pair<int, const uint8_t*>>& values, const TLogMsgProc& logMsg,
                             const std::function<bool()>& rowStillThere) {
    bool executed = false;
    int64_t n = -1;
    const std::wstring head = L"Row " + Num(r + 1) + L". ";
    auto fail = [&](const std::wstring& what) {
        if (logMsg) logMsg(head + what + L" failed. " + dbm.lastError, 2);
    };
    {
        TNoLog quiet(dbm);
        TDbLock lock(dbm);
        dbm.lastError.clear();
        if (!dbm.Prepare(text, false)) {
            fail(std::wstring(L"Prepare") + OpName(op));
        } else {
            bool bound = true;
            for (size_t i = 0; i < values.size() && bound; ++i)
                if (!BindCell(dbm, int(i), values[i].first, values[i].second)) {
                    fail(L"Bind column " + cols[size_t(values[i].first)].colName);
                    bound = false;
                }
            if (bound) {
                executed = dbm.Execute();
                if (!executed)
                    fail(std::wstring(L"Execute") + OpName(op));
                else
                    n = dbm.RowsAffected();
            }
        }
        dbm.StmtClose(false);
    }
    FreeBindBuffers();
    if (!executed) return false;
    // An edit is written back when it reached exactly its own row; a key that found no row
    // (changed or deleted meanwhile) or several rows is a failure. An INSERT adds its row.
    if (n < 0 || n == 1 || op == 1) return true;
    if (n == 0 && rowStillThere) {
        TNoLog quiet(dbm);
        if (rowStillThere()) return true;
    }
    dbm.lastError = std::wstring(OpName(op) + 1) + L" affected " + CountNoun(n, L"row") + L" instead of one.";
    fail(std::wstring(L"Execute") + OpName(op));
    return false;
}

int TTableData::ExecDML(TDBManager& dbm, TLogMsgProc logMsg, TLogProgProc logProg,
                        const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink) {
    return ExecDML(dbm, logMsg, logProg, editData, keyLink, nullptr);
}

int TTableData::ExecDML(TDBManager& dbm, TLogMsgProc logMsg, TLogProgProc logProg,
                        const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink,
                        TDMLOutcome* outcome) {
    if (outcome) *outcome = TDMLOutcome();
    const TDbType t = dbm.dbType;
    const std::wstring table = DelimQualName(tblName, t, false);
    const int nc = ColsCnt();
    const TEarliestEdits edits(nc, editData);
    std::vector<int> keys;
    for (int k = 0; k < nc; ++k)
        if (IsKeyCol(cols[size_t(k)], keyLink)) keys.push_back(k);
    int result = 0, tried = 0;
    bool needBreak = false;
    auto step = [&] {
        ++tried;
        if (logProg) logProg(tried, needBreak);
        return needBreak;
    };
    auto record = [&](std::vector<int> TDMLOutcome::*list, int rawId, bool ok) {
        if (ok) ++result;
        if (outcome) (ok ? (*outcome).*list : outcome->failed).push_back(rawId);
    };
    // The key of a row as it is in the database: a key column changed since the last save
    // gives its earliest saved value (in scratch), the others the row's own.
    auto keyValues = [&](int rawId, const uint8_t* row, TRawData& scratch,
                         std::vector<std::pair<int, const uint8_t*>>& values) {
        auto first = edits.Of(rawId);
        std::vector<bool> fromScratch(size_t(nc), false);
        for (int k : keys)
            if (first[size_t(k)]) {
                SetCell(k, 0, first[size_t(k)]->value, &scratch);
                fromScratch[size_t(k)] = true;
            }
        for (int k : keys) values.emplace_back(k, fromScratch[size_t(k)] ? nullptr : row);
        for (auto& v : values)
            if (!v.second) v.second = scratch.data(); // scratch is final now: no more SetCell
    };
    // DELETE
    if (!keys.empty()) {
        for (size_t i = 0; i < raw_edit.size(); ++i) {
            const int32_t h = HeaderOf(raw_edit[i]);
            if (h >= 0) continue;
            const int rawId = -1 - h;
            std::wstring text = L"DELETE FROM " + table + L"\r\nWHERE ";
            for (size_t j = 0; j < keys.size(); ++j)
                text += std::wstring(j ? L" AND " : L"") + L"(" + DelimName(cols[size_t(keys[j])].colName, t) + L" = " +
                        BindMarker(dbm, int(j), keys[j]) + L")";
            TRawData scratch = NullRow(nc);
            std::vector<std::pair<int, const uint8_t*>> values;
            const TRawData row = raw_edit[i]; // a copy: binding must not see the list move
            keyValues(rawId, row.data(), scratch, values);
            record(&TDMLOutcome::deleted, rawId, ExecRowStmt(dbm, text, int(i), 0, values, logMsg));
            if (step()) return result;
        }
    }
    // INSERT
    const int fetched = FetchedCnt();
    for (size_t i = 0; i < raw_new.size(); ++i) {
        const TRawData row = raw_new[i];
        std::wstring names, marks;
        std::vector<std::pair<int, const uint8_t*>> values;
        for (int k = 0; k < nc; ++k) {
            if (ExcludedForExec(cols[size_t(k)], t) || CellLen(FindCell(row.data(), k)) < 0) continue;
            if (!values.empty()) {
                names += L",";
                marks += L",";
            }
            names += DelimName(cols[size_t(k)].colName, t);
            marks += BindMarker(dbm, int(values.size()), k);
            values.emplace_back(k, row.data());
        }
        // A row left all NULL still becomes a row: the columns' defaults.
        std::wstring text = L"INSERT INTO " + table;
        if (values.empty())
            text += t == dbMySql ? L" () VALUES ()" : L" DEFAULT VALUES";
        else
            text += L" (" + names + L") VALUES (" + marks + L")";
        record(&TDMLOutcome::inserted, fetched + int(i), ExecRowStmt(dbm, text, int(i), 1, values, logMsg));
        if (step()) return result;
    }
    // UPDATE
    const bool anyEdits = editData && !editData->empty();
    if (anyEdits && !keys.empty()) {
        for (size_t i = 0; i < raw_edit.size(); ++i) {
            const int32_t h = HeaderOf(raw_edit[i]);
            if (h < 0) continue;
            auto first = edits.Of(h);
            std::vector<int> changed;
            for (int k = 0; k < nc; ++k)
                if (first[size_t(k)] && !ExcludedForExec(cols[size_t(k)], t)) changed.push_back(k);
            if (changed.empty()) continue;
            const TRawData row = raw_edit[i];
            std::vector<std::pair<int, const uint8_t*>> values;
            std::wstring text = L"UPDATE " + table + L"\r\nSET ";
            for (size_t j = 0; j < changed.size(); ++j) {
                text += std::wstring(j ? L"," : L"") + DelimName(cols[size_t(changed[j])].colName, t) + L" = " +
                        BindMarker(dbm, int(values.size()), changed[j]);
                values.emplace_back(changed[j], row.data());
            }
            text += L" WHERE ";
            for (size_t j = 0; j < keys.size(); ++j)
                text += std::wstring(j ? L" AND " : L"") + L"(" + DelimName(cols[size_t(keys[j])].colName, t) + L" = " +
                        BindMarker(dbm, int(values.size() + j), keys[j]) + L")";
            TRawData scratch = NullRow(nc);
            keyValues(h, row.data(), scratch, values);
            // MySQL counts the rows an UPDATE changed: one that wrote the values the row already
            // had reports 0 where the client cannot say it matched. The key then tells.
            std::function<bool()> stillThere;
            if (t == dbMySql)
                stillThere = [&] {
                    std::wstring q = L"SELECT COUNT(*) FROM " + table + L" WHERE ";
                    for (size_t j = 0; j < keys.size(); ++j) {
                        const auto& kv = values[values.size() - keys.size() + j];
                        q += std::wstring(j ? L" AND " : L"") + L"(" + DelimName(cols[size_t(kv.first)].colName, t) +
                             L" = ";
                        auto w = MakeExportWriter(L"", 1200);
                        GetCellScriptValue(kv.first, kv.second, t, *w);
                        q += w->GetText() + L")";
                    }
                    bool ok = false;
                    return ExecQueryText(dbm, q, &ok) == L"1" && ok;
                };
            record(&TDMLOutcome::updated, h, ExecRowStmt(dbm, text, int(i), 2, values, logMsg, stillThere));
            if (step()) return result;
        }
    }
    return result;
}

// ---- what a save leaves ------------------------------------------------------------------

void TTableData::AcceptSaved(const TDMLOutcome& o, std::vector<std::unique_ptr<TTblEditUndo>>* editData) {
    auto in = [](const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); };
    // Deleted in the database: the copy goes, the raw id stays hidden.
    raw_edit.erase(std::remove_if(raw_edit.begin(), raw_edit.end(),
                                  [&](const TRawData& r) {
                                      const int32_t h = HeaderOf(r);
                                      return h < 0 && in(o.deleted, -1 - h);
                                  }),
                   raw_edit.end());
    EditsMoved();
    // Updated: the copy stays (it shows what the database now holds); its entries go below.
    std::vector<int> saved = o.deleted;
    saved.insert(saved.end(), o.updated.begin(), o.updated.end());
    // Inserted: the row is in the database now, so it must never be inserted again. Without a
    // data file the saved added rows become fetched rows (first, in their order; the failed
    // ones follow with new raw ids); with one they leave the store until the next refresh.
    const int fetched = FetchedCnt();
    std::vector<int> newId(raw_new.size());
    if (!o.inserted.empty()) {
        if (!HasDataFile()) {
            std::vector<TRawData> keep;
            int next = fetched;
            for (size_t k = 0; k < raw_new.size(); ++k)
                if (in(o.inserted, fetched + int(k))) newId[k] = next++;
            for (size_t k = 0; k < raw_new.size(); ++k)
                if (!in(o.inserted, fetched + int(k))) newId[k] = next++;
            std::vector<TRawData> absorbed;
            for (size_t k = 0; k < raw_new.size(); ++k)
                (in(o.inserted, fetched + int(k)) ? absorbed : keep).push_back(std::move(raw_new[k]));
            for (auto& r : absorbed) raw.push_back(std::move(r));
            raw_new = std::move(keep);
            for (size_t k = 0; k < raw.size(); ++k) {
                const int32_t id = int32_t(k);
                if (k >= size_t(fetched)) std::memcpy(raw[k].data(), &id, 4);
            }
            for (size_t k = 0; k < raw_new.size(); ++k) {
                const int32_t id = int32_t(raw.size() + k);
                std::memcpy(raw_new[k].data(), &id, 4);
            }
            auto map = [&](int id) {
                return id >= fetched && size_t(id - fetched) < newId.size() ? newId[size_t(id - fetched)] : id;
            };
            for (auto& r : rows) r = map(r);
            if (editData)
                for (auto& e : *editData)
                    if (e) e->rowId = map(e->rowId);
            for (int id : o.inserted) saved.push_back(map(id));
        } else {
            std::vector<int> ids = o.inserted;
            std::sort(ids.rbegin(), ids.rend());
            for (int id : ids) {
                const int row = RowForRawId(id);
                if (row >= 0) DeleteRow(row, true);
                if (editData) {
                    auto& l = *editData;
                    l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return !e || e->rowId == id; }),
                            l.end());
                    for (auto& e : l) e->rowId = RawIdAfterAddedDelete(e->rowId, id);
                }
            }
        }
    }
    if (editData) {
        auto& l = *editData;
        l.erase(std::remove_if(l.begin(), l.end(), [&](const auto& e) { return !e || in(saved, e->rowId); }), l.end());
    }
}

// ---- bulk inserts ---------------------------------------------------------------------------

namespace {

// The clients run in autocommit: a bulk insert opens a transaction of its own, so that rows
// are committed commitRows at a time (and a SQLite or MariaDB table takes them at the speed of
// one commit per block, not one per row). Kinds whose transactions the insert does not open
// (Oracle's is implicit) get "" and keep the client's own.
const wchar_t* BeginTransactionText(TDbType t) {
    switch (t) {
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
        case dbSqlite:
        case dbNetezza:
            return L"BEGIN";
        case dbMySql:
            return L"START TRANSACTION";
        case dbSqlServer:
        case dbSybASE:
        case dbSybASA:
            return L"BEGIN TRANSACTION";
        default:
            return L"";
    }
}

// PostgreSQL ends a transaction at its first error: what follows fails until the end of the block.
bool AbortsTransactionOnError(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

} // namespace

int TTableData::ExecInsertDML(TDBManager& dbm, int commitRows, int errProcType, TLogMsgProc logMsg,
                              TLogProgProc logProg, TDMLInsertKind insKind, int maxSqlSize) {
    const TDbType t = dbm.dbType;
    const uint32_t vsn = dbm.ServerVsn ? dbm.ServerVsn : dbm.GetServerVsn();
    const uint32_t major = vsn >> 16, minor = vsn & 0xFFFF;
    const bool oracle = t == dbOracle;
    const bool unionForm =
        insKind == ikValuesBatch &&
        (t == dbAccess || t == dbSybASE || t == dbNetezza || t == dbTeradata || (t == dbSqlServer && major < 10) ||
         (t == dbSybASA && major < 12) || (t == dbPostgre && (major < 8 || (major == 8 && minor < 2))));
    const int nc = ColsCnt();
    std::wstring names;
    for (int k = 0; k < nc; ++k) names += (k ? L"," : L"") + DelimName(cols[size_t(k)].colName, t);
    std::wstring head = std::wstring(oracle && insKind == ikValuesBatch ? L"" : L"INSERT ") + L"INTO " +
                        DelimQualName(tblName, t, false) + L" (" + names + L") ";
    if (insKind == ikBind) {
        head += L"VALUES (";
        for (int k = 0; k < nc; ++k) head += (k ? L"," : L"") + BindMarker(dbm, k, k);
        head += L")";
    }
    int64_t limit = 0;
    const bool limited = insKind == ikValuesBatch && maxSqlSize >= 1;
    if (limited) limit = int64_t(maxSqlSize) * 512 - int64_t(head.size()) - (unionForm ? 22 : oracle ? 38 : 13);

    const std::wstring beginText = BeginTransactionText(t);
    // A policy that goes on after a failed statement keeps a PostgreSQL block alive by taking a
    // savepoint before each statement and going back to it when the statement fails.
    const bool savepoints = AbortsTransactionOnError(t) && !beginText.empty() && (errProcType == 0 || errProcType == 2);
    int committed = 0, pending = 0, batchCnt = 0;
    bool prepared = false, stop = false, needBreak = false, inTx = false;
    std::wstring batch;
    auto log = [&](const std::wstring& m, int kind) {
        if (logMsg) logMsg(m, kind);
    };
    auto direct = [&](const wchar_t* sql) { return ExecSql(dbm, sql, true, nullptr, nullptr); };
    auto begin = [&]() {
        if (inTx || beginText.empty()) return;
        if (insKind == ikBind && prepared) {
            dbm.StmtClose(false);
            prepared = false;
        }
        inTx = direct(beginText.c_str());
        if (!inTx) log(L"Error starting a transaction. " + dbm.lastError, 2);
    };
    // Runs one statement (body) inside its savepoint when savepoints are taken; the statement
    // that failed is undone alone.
    auto guarded = [&](const std::function<bool()>& body) -> bool {
        if (!savepoints || !inTx) return body();
        if (insKind == ikBind && prepared) {
            dbm.StmtClose(false);
            prepared = false;
        }
        if (!direct(L"SAVEPOINT qv_ins")) return false;
        const bool ok = body();
        if (insKind == ikBind) {
            dbm.StmtClose(false);
            prepared = false;
        }
        direct(ok ? L"RELEASE SAVEPOINT qv_ins" : L"ROLLBACK TO SAVEPOINT qv_ins");
        return ok;
    };
    auto sendBatch = [&]() -> bool {
        if (batch.empty()) return true;
        std::wstring sql = unionForm ? head + L"\r\n" + batch
                           : oracle  ? L"INSERT ALL " + batch + L"\r\nSELECT * FROM dual"
                                     : head + L" VALUES " + batch;
        const bool ok = guarded([&] { return ExecSql(dbm, sql, true, nullptr, nullptr); });
        if (!ok) {
            log(L"Error batch inserting " + CountNoun(batchCnt, L"record") + L". " + dbm.lastError, 2);
            pending -= batchCnt;
        }
        batch.clear();
        batchCnt = 0;
        return ok;
    };
    auto commitStep = [&]() -> bool {
        if (insKind == ikBind) {
            dbm.StmtClose(false);
            prepared = false;
        } else if (insKind == ikValuesBatch) {
            sendBatch();
        }
        if (pending <= 0) return false;
        log(Num(pending) + L" records inserted.", 1);
        committed += pending;
        pending = 0;
        const bool ok = direct(L"COMMIT");
        inTx = false;
        return ok;
    };

    TNoLog quiet(dbm);
    std::shared_ptr<IExportWriter> literals;
    const int total = RawsCnt();
    for (int r = 0; r < total && !stop; ++r) {
        size_t size = 0;
        const uint8_t* row = RawData(r, &size);
        // A deleted or freed row is no row of the result any more.
        if (!row || size < 4 || HeaderOf(row) < 0) continue;
        begin();
        bool ok = false;
        if (insKind == ikBind) {
            ok = guarded([&]() -> bool {
                if (!prepared) {
                    TDbLock lock(dbm);
                    if (!dbm.Prepare(head, true)) {
                        log(L"Error SQL statement preparing. " + dbm.lastError, 2);
                        dbm.StmtClose(false);
                        stop = true;
                        return false;
                    }
                    prepared = true;
                }
                bool bound = true, done = false;
                for (int k = 0; k < nc && bound; ++k)
                    if (!BindCell(dbm, k, k, row)) {
                        log(L"Error binding column \"" + cols[size_t(k)].colName + L"\" for record " + Num(r + 1) +
                                L". " + dbm.lastError,
                            2);
                        log(L"Error binding record " + Num(r + 1) + L". " + dbm.lastError, 2);
                        bound = false;
                    }
                if (bound) {
                    if (dbm.dcType == dcAdoNet) {
                        // The add-in takes the row's bound values as one buffer. Its command is closed
                        // after each row, and a closed command keeps no statement (Prepare closes the
                        // last one too), so the next row prepares again.
                        TDbLock lock(dbm);
                        done = dbm.ExecuteBuffered();
                        dbm.StmtClose(false);
                        prepared = false;
                    } else {
                        done = dbm.Execute();
                    }
                    if (!done) log(L"Error inserting record " + Num(r + 1) + L". " + dbm.lastError, 2);
                }
                FreeBindBuffers();
                return done;
            });
            if (stop) break;
        } else {
            // One memory writer takes every row's literals: emptied, not made again, per row.
            if (!literals)
                literals = MakeExportWriter(L"", 1200);
            else
                literals->Open(L"");
            for (int k = 0; k < nc; ++k) {
                if (k) literals->WriteWideStr(L",");
                GetCellScriptValue(k, row, t, *literals);
            }
            const std::wstring v = literals->GetText();
            if (insKind == ikValues) {
                ok = guarded([&] { return ExecSql(dbm, head + L" VALUES (" + v + L")", true, nullptr, nullptr); });
                if (!ok) log(L"Error inserting record " + Num(r + 1) + L". " + dbm.lastError, 2);
            } else {
                if (!batch.empty() && limited && int64_t(batch.size() + v.size()) > limit) sendBatch();
                if (unionForm)
                    batch += (batch.empty() ? L"" : L"\r\nUNION ALL\r\n") + std::wstring(L"SELECT ") + v;
                else if (oracle)
                    batch += L"\r\n" + head + L" VALUES (" + v + L")";
                else
                    batch += (batch.empty() ? L"" : L",\r\n") + std::wstring(L"(") + v + L")";
                ok = true;
            }
        }
        if (ok) {
            ++pending;
            ++batchCnt;
            if (commitRows >= 1 && pending >= commitRows) {
                if (!commitStep() && (errProcType == 1 || errProcType == 3)) stop = true;
            }
        } else if (errProcType == 1 || errProcType == 3) {
            stop = true;
        }
        if (logProg) {
            logProg(1, needBreak);
            if (needBreak) break;
        }
    }
    if (stop) {
        dbm.StmtClose(false);
        if (inTx) {
            // What the block inserted before the failure is kept where the server kept it; a
            // PostgreSQL block the failure aborted keeps nothing.
            if (AbortsTransactionOnError(t) && !savepoints) {
                direct(L"ROLLBACK");
            } else {
                if (pending > 0) log(Num(pending) + L" records inserted.", 1);
                committed += pending;
                direct(L"COMMIT");
            }
        }
        return committed;
    }
    commitStep();
    if (inTx) direct(L"COMMIT"); // a block without rows, or one whose statements all failed
    dbm.StmtClose(false);
    return committed;
}

// ---- the script -----------------------------------------------------------------------------

int TTableData::MakeUpdateScript(IExportWriter& exp, TDbType dstDB, TLogMsgProc logMsg, TNeedBreakProc needBreak,
                                 const std::vector<std::unique_ptr<TTblEditUndo>>* editData, TDMLKeyLinking keyLink,
                                 bool insertOnly) {
    const std::wstring table = DelimQualName(tblName, dstDB, false);
    const int nc = ColsCnt();
    const TEarliestEdits edits(nc, editData);
    std::vector<int> keys;
    for (int k = 0; k < nc; ++k)
        if (IsKeyCol(cols[size_t(k)], keyLink)) keys.push_back(k);
    int written = 0;
    // One statement: written whole, or (on an exception) cut back and reported.
    auto statement = [&](const wchar_t* what, size_t i, const std::function<void()>& body) {
        exp.SaveSize();
        try {
            body();
            exp.WriteWideStr(L";");
            exp.NewLine(2);
            ++written;
        } catch (const std::exception& e) {
            exp.RestoreSize();
            if (logMsg) logMsg(L"Row " + Num(int64_t(i)) + L". " + what + L": " + ExceptionText(e), 2);
        }
    };
    auto literal = [&](int k, const uint8_t* row) { GetCellScriptValue(k, row, dstDB, exp); };
    // WHERE of a row's original key (see ExecDML).
    auto where = [&](int rawId, const uint8_t* row) {
        auto first = edits.Of(rawId);
        TRawData scratch = NullRow(nc);
        for (int k : keys)
            if (first[size_t(k)]) SetCell(k, 0, first[size_t(k)]->value, &scratch);
        exp.WriteWideStr(L"WHERE ");
        for (size_t j = 0; j < keys.size(); ++j) {
            const int k = keys[j];
            exp.WriteWideStr(std::wstring(j ? L" AND " : L"") + L"(" + DelimName(cols[size_t(k)].colName, dstDB) +
                             L" = ");
            literal(k, first[size_t(k)] ? scratch.data() : row);
            exp.WriteWideStr(L")");
        }
    };
    auto broken = [&] { return needBreak && needBreak(); };

    if (!insertOnly && !keys.empty()) {
        for (size_t i = 0; i < raw_edit.size(); ++i) {
            const int32_t h = HeaderOf(raw_edit[i]);
            if (h >= 0) continue;
            if (broken()) return written;
            const TRawData row = raw_edit[i];
            statement(L"Error deleting row", i, [&] {
                exp.WriteWideStr(L"DELETE FROM " + table);
                exp.NewLine(1);
                where(-1 - h, row.data());
            });
        }
    }
    if (insertOnly || !raw_new.empty()) {
        std::wstring head = L"INSERT INTO " + table + L" (";
        bool firstCol = true;
        for (int k = 0; k < nc; ++k) {
            if (ExcludedForScript(cols[size_t(k)])) continue;
            head += (firstCol ? L"" : L",") + DelimName(cols[size_t(k)].colName, dstDB);
            firstCol = false;
        }
        head += L")\r\nVALUES (";
        auto insertRow = [&](size_t i, const uint8_t* row) {
            statement(L"Error inserting row", i, [&] {
                exp.WriteWideStr(head);
                bool firstVal = true;
                for (int k = 0; k < nc; ++k) {
                    if (ExcludedForScript(cols[size_t(k)])) continue;
                    if (!firstVal) exp.WriteWideStr(L", ");
                    literal(k, row);
                    firstVal = false;
                }
                exp.WriteWideStr(L")");
            });
        };
        if (insertOnly) {
            const int total = RawsCnt();
            for (int r = 0; r < total; ++r) {
                if (broken()) return written;
                size_t size = 0;
                const uint8_t* row = RawData(r, &size);
                if (!row || size < 4 || HeaderOf(row) < 0) continue; // deleted or freed
                const TRawData copy(row, row + size);
                insertRow(size_t(r), copy.data());
            }
        } else {
            for (size_t i = 0; i < raw_new.size(); ++i) {
                if (broken()) return written;
                const TRawData copy = raw_new[i];
                insertRow(i, copy.data());
            }
        }
    }
    if (!insertOnly && editData && !editData->empty() && !keys.empty()) {
        for (size_t i = 0; i < raw_edit.size(); ++i) {
            const int32_t h = HeaderOf(raw_edit[i]);
            if (h < 0) continue;
            auto first = edits.Of(h);
            std::vector<int> changed;
            for (int k = 0; k < nc; ++k)
                if (first[size_t(k)] && !ExcludedForScript(cols[size_t(k)])) changed.push_back(k);
            if (changed.empty()) continue;
            if (broken()) return written;
            const TRawData row = raw_edit[i];
            statement(L"Error updating row", i, [&] {
                exp.WriteWideStr(L"UPDATE " + table);
                exp.NewLine(1);
                exp.WriteWideStr(L"SET ");
                for (size_t j = 0; j < changed.size(); ++j) {
                    if (j) {
                        exp.WriteWideStr(L",");
                        exp.NewLine(1);
                        exp.WriteWideStr(L"    ");
                    }
                    exp.WriteWideStr(DelimName(cols[size_t(changed[j])].colName, dstDB) + L" = ");
                    literal(changed[j], row.data());
                }
                exp.NewLine(1);
                where(h, row.data());
            });
        }
    }
    return written;
}

} // namespace qv
