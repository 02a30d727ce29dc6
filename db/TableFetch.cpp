// Fetching a result set into the store, client by client, and the texts made of a fetched
// result (the column list as a query, the rows as text or a text table, a CREATE TABLE).
// A fetch that fails says so (fetchFailed, fetchError); it never passes for a shorter result.
#include "db/TableData.h"

#include "db/DbText.h"
#include "db/DbUnit.h"
#include "db/DbValues.h"
#include "db/MySqlNative.h"
#include "db/OdbcDBM.h"
#include "db/OraClient.h"
#include "db/OraManager.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qv {

namespace {

bool IsTimeKind(TRawStorage st) { return st == rsDATE || st == rsTIME || st == rsDATETIME || st == rsDATETIMETZ; }

void PutHeader(TRawData& row, int32_t id) {
    if (row.size() >= 4) std::memcpy(row.data(), &id, 4);
}

// A text value of a column as the cell of its storage kind: what the MySQL text protocol, and
// prepared statements read as text, deliver. Numbers the server wrote cannot fail to parse; a
// value that fits no cell of the kind (a TIME of 100 hours) raises, so the fetch fails visibly
// instead of guessing.
void AppendTextAsCell(TRawData& out, const TDescRec& col, const char* v, int32_t len) {
    auto put = [&](const void* p, size_t n) { RawAppendCell(out, p, int32_t(n)); };
    const std::string text(v, size_t(len));
    auto bad = [&]() {
        throw ETableDataError("The value '" + text + "' of column " + EncodeUtf8(col.colName) +
                              " does not fit its column type.");
    };
    auto asInt = [&](auto zero) {
        using T = decltype(zero);
        errno = 0;
        char* end = nullptr;
        T x;
        if constexpr (std::is_signed_v<T>) {
            const long long y = std::strtoll(text.c_str(), &end, 10);
            x = T(y);
            if (T(y) != y) bad();
        } else {
            const unsigned long long y = std::strtoull(text.c_str(), &end, 10);
            x = T(y);
            if (T(y) != y) bad();
        }
        if (errno == ERANGE || end == text.c_str()) bad();
        put(&x, sizeof x);
    };
    switch (col.rawStorage) {
        case rsWCHAR: {
            const std::u16string u = Utf8ToUtf16(v, size_t(len));
            put(u.data(), u.size() * 2);
            return;
        }
        case rsCHAR:
        case rsINTERVALSTR: {
            const std::string a = AnsiEncode(DecodeUtf8(text));
            put(a.data(), a.size());
            return;
        }
        case rsINT8:
            return asInt(int8_t());
        case rsUINT8:
            return asInt(uint8_t());
        case rsINT16:
            return asInt(int16_t());
        case rsUINT16:
            return asInt(uint16_t());
        case rsINT32:
            return asInt(int32_t());
        case rsUINT32:
            return asInt(uint32_t());
        case rsINT64:
            return asInt(int64_t());
        case rsUINT64:
            return asInt(uint64_t());
        case rsFLOAT: {
            const float x = std::strtof(text.c_str(), nullptr);
            put(&x, 4);
            return;
        }
        case rsDOUBLE: {
            const double x = std::strtod(text.c_str(), nullptr);
            put(&x, 8);
            return;
        }
        case rsBOOL: {
            const uint8_t b = len > 0 && (v[0] == '1' || v[0] == 't' || v[0] == 'T');
            put(&b, 1);
            return;
        }
        case rsDATE:
        case rsTIME:
        case rsDATETIME:
        case rsDATETIMETZ: {
            // A value no date-time parts hold (a negative TIME, one of 100 hours) keeps its text.
            const TSQLDateTime dt = ServerDateTime(DecodeUtf8(text), col.rawStorage == rsTIME);
            std::vector<uint8_t> b(size_t(dt.GetStoreSize()));
            dt.SaveToBuffer(b.data());
            put(b.data(), b.size());
            return;
        }
        default: // binary, bit strings (the server's bytes, most significant first), decimal text
            put(v, size_t(len));
            return;
    }
}

// The column's type in another kind's dialect, from its storage kind: the portable types each
// kind has for that kind of value.
std::wstring StorageTypeName(const TDescRec& c, TDbType dst) {
    const bool ora = dst == dbOracle, ms = dst == dbSqlServer || dst == dbSybASE || dst == dbSybASA,
               pg = dst == dbPostgre || dst == dbRedshift || dst == dbGreenplum, my = dst == dbMySql;
    const int len = c.colLen > 0 ? c.colLen : c.colSize > 0 ? c.colSize : 0;
    auto sized = [&](const wchar_t* name, const wchar_t* unbounded) {
        return len > 0 && len <= 4000 ? std::wstring(name) + L"(" + std::to_wstring(len) + L")"
                                      : std::wstring(unbounded);
    };
    switch (c.rawStorage) {
        case rsCHAR:
        case rsINTERVALSTR:
            return ora  ? sized(L"VARCHAR2", L"CLOB")
                   : ms ? sized(L"varchar", L"varchar(max)")
                   : pg ? sized(L"varchar", L"text")
                        : sized(L"varchar", L"text");
        case rsWCHAR:
            return ora  ? sized(L"NVARCHAR2", L"NCLOB")
                   : ms ? sized(L"nvarchar", L"nvarchar(max)")
                   : pg ? sized(L"varchar", L"text")
                        : sized(L"varchar", L"longtext");
        case rsBINARY:
        case rsTEXTBINARY:
            return ora ? std::wstring(L"BLOB") : ms ? L"varbinary(max)" : pg ? L"bytea" : L"longblob";
        case rsINT8:
        case rsUINT8:
        case rsINT16:
        case rsUINT16:
            return ora ? L"NUMBER(5)" : ms ? L"smallint" : L"smallint";
        case rsINT32:
        case rsUINT32:
            return ora ? L"NUMBER(10)" : L"integer";
        case rsINT64:
        case rsUINT64:
            return ora ? L"NUMBER(19)" : L"bigint";
        case rsFLOAT:
            return ora ? L"BINARY_FLOAT" : ms ? L"real" : pg ? L"real" : L"float";
        case rsDOUBLE:
            return ora ? L"BINARY_DOUBLE" : ms ? L"float" : pg ? L"double precision" : L"double";
        case rsBIT:
        case rsBOOL:
            return ora ? L"NUMBER(1)" : ms ? L"bit" : pg ? L"boolean" : my ? L"tinyint(1)" : L"smallint";
        case rsBITSTR:
            return ora        ? L"RAW(" + std::to_wstring(std::max(1, (len + 7) / 8)) + L")"
                   : pg || my ? L"bit(" + std::to_wstring(std::max(1, len)) + L")"
                              : std::wstring(L"varbinary(8000)");
        case rsDATE:
            return ora ? L"DATE" : L"date";
        case rsTIME:
            return ora ? L"INTERVAL DAY TO SECOND" : L"time";
        case rsDATETIME:
            return ora ? L"TIMESTAMP" : ms ? L"datetime2" : pg ? L"timestamp" : L"datetime(6)";
        case rsDATETIMETZ:
            return ora ? L"TIMESTAMP WITH TIME ZONE" : ms ? L"datetimeoffset" : pg ? L"timestamptz" : L"datetime(6)";
        case rsINTERVAL:
        case rsINTERVALDS:
            return ora ? L"INTERVAL DAY TO SECOND" : pg ? L"interval" : L"varchar(100)";
        case rsINTERVALYM:
            return ora ? L"INTERVAL YEAR TO MONTH" : pg ? L"interval" : L"integer";
        case rsGUID:
            return ora ? L"RAW(16)" : ms ? L"uniqueidentifier" : pg ? L"uuid" : L"char(36)";
        case rsDECIMALSTR: {
            std::wstring t = ora ? L"NUMBER" : L"numeric";
            if (c.precision > 0)
                t += L"(" + std::to_wstring(c.precision) + (c.decimals > 0 ? L"," + std::to_wstring(c.decimals) : L"") +
                     L")";
            return t;
        }
    }
    return c.typeName;
}

} // namespace

bool TTableData::PrepareFetch() {
    if (!dbm) return false;
    if (!dbm->DescribeCols(cols, 1, 0, nullptr)) return false;
    return InitTypes();
}

bool TTableData::InitTypes() {
    rowSize = 0;
    for (TDescRec& c : cols) {
        if (dcType == dcOci) {
            if (c.colKind == 0 && c.rawSize <= 0) c.rawSize = 256;
            // The environment speaks UTF-16 (OCIEnvNlsCreate): text arrives in two bytes a
            // character where the describe counted one, numbers arrive as their UTF-16 text.
            if (c.colKind == 0 && (c.rawStorage == rsCHAR || c.rawStorage == rsWCHAR || c.rawStorage == rsDECIMALSTR))
                c.rawSize = std::max(c.rawSize, c.rawStorage == rsDECIMALSTR ? 48 : 1) * 2 + 2;
            if (c.rawStorage == rsCHAR) c.rawStorage = rsWCHAR;
            // Every column's length word and indicator (16-bit each) start 4-byte aligned, as the
            // client writes them as such: a 7-byte DATE would misplace all after it.
            if (c.colKind == 0) c.rawSize = (c.rawSize + 3) & ~3;
            rowSize += c.rawSize + 4;
        } else if (dcType == dcMySql) {
            rowSize += 4;
            if (c.rawTypeId != 254) rowSize += c.rawSize;
        }
    }
    return true;
}

bool TTableData::FetchAll(int maxCnt) {
    if (!PrepareFetch()) return false;
    fetchCnt = maxCnt > 0 ? maxCnt : 200;
    if (maxCnt > 0)
        Fetch();
    else
        while (Fetch() > 0) {}
    return true;
}

namespace {

void FailFetch(TTableData& t, const std::wstring& why) {
    t.fetchFailed = true;
    if (t.fetchError.empty()) t.fetchError = why.empty() ? std::wstring(L"The client failed to read the rows.") : why;
}

// The rows of one block went in at raw[from..]: numbered, then kept in memory or moved to the
// data file. False (the fetch failed) when rows could not be kept.
bool KeepBlock(TTableData& t, size_t from) {
    const size_t n = t.raw.size();
    if (n <= from) return true;
    if (t.HasDataFile()) {
        const int32_t base = int32_t(t.rawOffs.size());
        for (size_t i = from; i < n; ++i) PutHeader(t.raw[i], base + int32_t(i));
    } else {
        for (size_t i = from; i < n; ++i) t.fetchedBytes += t.raw[i].size();
        if (t.fetchedBytes < TBaseTableData::kSpillBytes) {
            // Room for the rows up to the move to the file, at the size a row took so far:
            // raw grows once instead of doubling (and copying) its way there. The display rows
            // grow by push_back: a reserve of exactly one block more would copy them per block.
            if (from == 0)
                t.raw.reserve(std::min<size_t>(TBaseTableData::kSpillBytes / (t.fetchedBytes / n + 1) + 1, 1u << 22));
            for (size_t i = from; i < n; ++i) {
                PutHeader(t.raw[i], int32_t(i));
                t.rows.push_back(int32_t(i));
            }
            return true;
        }
        for (size_t i = 0; i < n; ++i) PutHeader(t.raw[i], int32_t(i));
    }
    if (t.SpillToFile()) return true;
    FailFetch(t, L"The fetched rows could not be kept: " + t.spillError);
    return false;
}

int FetchOci(TTableData& t, int n);

// libpq and the .NET manager with the data file open: up to n rows into one block, then
// the block into the file. The rows of a call that raises are lost with it, as in memory.
template <class ClientError>
int FetchBlockToFile(TTableData& t, int n, const ClientError& clientError) {
    // The buffers stay with the store from call to call (their pages are not faulted in anew).
    TRawData& block = t.fileBlock;
    std::vector<uint32_t>& sizes = t.fileBlockSizes;
    block.clear();
    sizes.clear();
    sizes.reserve(size_t(n));
    int32_t id = int32_t(t.rawOffs.size());
    int result = n;
    for (int i = 0; i < n; ++i) {
        const size_t at = block.size();
        block.resize(at + 4);
        std::memcpy(block.data() + at, &id, 4);
        const int rc = t.dbm->FetchRow(block);
        if (rc != 0) {
            block.resize(at);
            result = i;
            if (rc != 1 || !clientError().empty())
                FailFetch(t, rc == 2 ? std::wstring(L"Out of memory while fetching the rows.") : clientError());
            break;
        }
        sizes.push_back(uint32_t(block.size() - at));
        ++id;
    }
    if (!t.AppendRowsToFile(block, sizes)) FailFetch(t, L"The fetched rows could not be kept: " + t.spillError);
    if (result < n) {
        // The result ended: the buffers go.
        TRawData().swap(block);
        std::vector<uint32_t>().swap(sizes);
    }
    return result;
}

} // namespace

bool TTableData::AppendFetched(std::vector<TRawData>&& block) {
    const size_t from = raw.size();
    if (from == 0) {
        raw = std::move(block);
    } else {
        // Geometric growth: a reserve of exactly this block more would copy raw per block.
        for (TRawData& r : block) raw.push_back(std::move(r));
    }
    block.clear();
    return KeepBlock(*this, from);
}

int TTableData::Fetch() {
    if (!dbm || fetchCnt <= 0 || fetchFailed) return 0;
    const int n = fetchCnt;
    const size_t m = raw.size();
    int result = n;
    // A failure of the client shows in lastError; what was there before is not this fetch's.
    const std::wstring errBefore = dbm->lastError;
    auto clientError = [&]() -> std::wstring {
        return dbm->lastError != errBefore && !dbm->lastError.empty() ? dbm->lastError : std::wstring();
    };
    try {
        switch (dcType) {
            case dcOdbc: {
                auto* od = dynamic_cast<TOdbcDBM*>(dbm);
                if (!od) return 0;
                for (int i = 0; i < n; ++i) {
                    uint32_t cnt = 1;
                    if (!dbm->Fetch(cnt) || cnt < 1) {
                        result = i;
                        if (!clientError().empty()) FailFetch(*this, clientError());
                        break;
                    }
                    TRawData& row = NewRaw(4);
                    int rc = 0;
                    for (size_t k = 0; k < cols.size() && rc == 0; ++k)
                        rc = od->GetColumnData(int(k + 1), cols[k], row);
                    if (rc != 0) {
                        raw.pop_back();
                        result = i;
                        FailFetch(*this,
                                  rc == 2 ? std::wstring(L"Out of memory while fetching the rows.") : clientError());
                        break;
                    }
                }
                break;
            }
            case dcOci:
                result = FetchOci(*this, n);
                break;
            case dcMySql: {
                // Plain queries and prepared statements alike hand every value as its text; each
                // becomes the cell of its column's kind.
                TRawData text;
                for (int i = 0; i < n; ++i) {
                    text.clear();
                    const int rc = dbm->FetchRow(text);
                    if (rc != 0) {
                        result = i;
                        if (rc != 1 || !clientError().empty())
                            FailFetch(*this, rc == 2 ? std::wstring(L"Out of memory while fetching the rows.")
                                                     : clientError());
                        break;
                    }
                    TRawData& row = NewRaw(4);
                    size_t pos = 0;
                    for (size_t k = 0; k < cols.size(); ++k) {
                        const uint8_t* data = nullptr;
                        int32_t len = -1;
                        if (!RawReadCell(text, pos, data, len))
                            throw ETableDataError("The client gave fewer cells than the result has columns.");
                        if (len <= 0)
                            RawAppendCell(row, nullptr, len);
                        else
                            AppendTextAsCell(row, cols[k], reinterpret_cast<const char*>(data), len);
                    }
                }
                break;
            }
            default: {
                if (HasDataFile()) {
                    // Rows that go straight to the data file are built in one buffer, back to
                    // back, and written once the block is whole: no buffer of their own each.
                    result = FetchBlockToFile(*this, n, clientError);
                    break;
                }
                // libpq and the .NET manager append typed cells themselves; a row takes about
                // what the one before took.
                size_t lastSize = 64;
                for (int i = 0; i < n; ++i) {
                    raw.emplace_back();
                    TRawData& row = raw.back();
                    row.reserve(lastSize);
                    row.resize(4);
                    const int rc = dbm->FetchRow(row);
                    if (rc != 0) {
                        raw.pop_back();
                        result = i;
                        if (rc != 1 || !clientError().empty())
                            FailFetch(*this, rc == 2 ? std::wstring(L"Out of memory while fetching the rows.")
                                                     : clientError());
                        break;
                    }
                    lastSize = row.size() + 16;
                }
                break;
            }
        }
    } catch (const EAbort&) {
        raw.resize(m);
        throw;
    } catch (const std::exception& e) {
        // The rows of this call are dropped, those of earlier calls stay, and the fetch is
        // marked failed: a reader never takes the shorter result for the whole one.
        {
            TNoLog quiet(*dbm);
            dbm->LogError(L"Data Fetch", &e);
        }
        raw.resize(m);
        FailFetch(*this, dbm->lastError.empty() ? ExceptionText(e) : dbm->lastError);
        return 0;
    }
    if (result > 0) KeepBlock(*this, m);
    return result;
}

namespace {

// Oracle: one row buffer of rowSize bytes (per column a 16-bit length, a 16-bit indicator and
// rawSize value bytes), descriptors for datetime and interval columns, LONG values in pieces.
int FetchOci(TTableData& t, int n) {
    TDBManager* dbm = t.dbm;
    auto& cols = t.cols;
    auto* ora = dynamic_cast<TOciDBM*>(dbm);
    if (!ora || !ora->client || !ora->server) return 0;
    struct TExtra {
        std::vector<uint8_t> bytes;
        void* handle = nullptr; // the descriptor, or the define handle of a piece-wise column
        uint32_t descType = 0;
    };
    std::vector<uint8_t> buf(size_t(std::max(t.rowSize, 1)), 0);
    std::vector<TExtra> extras;
    std::vector<int> extraOf(cols.size(), -1);
    struct TFree {
        TOciDBM& o;
        std::vector<TExtra>& x;
        ~TFree() {
            for (auto& e : x)
                if (e.descType && e.handle) o.client->oci.OCIDescriptorFree(e.handle, e.descType);
        }
    } freeAll{*ora, extras};
    extras.reserve(cols.size());
    uint8_t* cur = buf.data();
    for (size_t k = 0; k < cols.size(); ++k) {
        const TDescRec& c = cols[k];
        TOciDefRec d;
        d.pos = uint32_t(k + 1);
        d.dty = uint16_t(c.rawTypeId);
        d.rlenp = cur;
        d.indp = cur + 2;
        d.charset = uint16_t(c.charSet);
        cur += 4;
        if (c.colKind == 2) {
            TExtra e;
            e.descType = OciDescriptorType(c.rawTypeId);
            if (ora->client->oci.OCIDescriptorAlloc(ora->server->hEnv, &e.handle, e.descType, 0, nullptr) != 0)
                throw ETableDataError("OCIDescriptorAlloc failed.");
            extras.push_back(std::move(e));
            extraOf[k] = int(extras.size() - 1);
            d.valuep = &extras.back().handle;
            d.value_sz = 8;
        } else if (c.colKind == 1) {
            d.valuep = nullptr;
            d.value_sz = 0x1000000;
            d.dynFetch = true;
            extras.emplace_back();
            extraOf[k] = int(extras.size() - 1);
        } else {
            d.valuep = cur;
            d.value_sz = c.rawSize;
        }
        cur += c.rawSize;
        if (!dbm->Define(&d)) {
            ShowInfo(L"This type of result set or referenced data types are not supported.");
            t.fetchCnt = 0;
            return 0;
        }
        if (c.colKind == 1) extras[size_t(extraOf[k])].handle = d.hDef;
    }
    std::vector<uint8_t> piece;
    int result = n;
    for (int i = 0; i < n; ++i) {
        uint32_t cnt = 1;
        const std::wstring errBefore = dbm->lastError;
        const bool ok = dbm->Fetch(cnt);
        if (!ok || (cnt < 1 && ora->fetch_res != 99)) {
            if (dbm->lastError != errBefore && !dbm->lastError.empty()) FailFetch(t, dbm->lastError);
            result = i;
            break;
        }
        for (auto& e : extras)
            if (!e.descType) e.bytes.clear();
        while (ora->fetch_res == 99) {
            ora->fetch_res = 0;
            void* h = nullptr;
            uint8_t p = 0;
            ora->GetPieceInfo(h, p);
            if (!h) break;
            TExtra* x = nullptr;
            for (auto& e : extras)
                if (!e.descType && e.handle == h) x = &e;
            if (!x) break;
            if (piece.empty()) piece.resize(4001);
            uint32_t alen = 4001;
            ora->SetPieceInfo(h, piece.data(), alen, p);
            uint32_t one = 1;
            dbm->Fetch(one);
            x->bytes.insert(x->bytes.end(), piece.begin(), piece.begin() + std::min<uint32_t>(alen, 4001));
        }
        TRawData& row = t.NewRaw(4);
        cur = buf.data();
        for (size_t k = 0; k < cols.size(); ++k) {
            const TDescRec& c = cols[k];
            uint16_t rlen;
            int16_t ind;
            std::memcpy(&rlen, cur, 2);
            std::memcpy(&ind, cur + 2, 2);
            const uint8_t* val = cur + 4;
            if (ind == -1) {
                RawAppendCell(row, nullptr, -1);
            } else if (c.colKind == 2) {
                TExtra& e = extras[size_t(extraOf[k])];
                if (c.rawStorage == rsINTERVALYM) {
                    int32_t y = 0, mo = 0;
                    ora->client->oci.OCIIntervalGetYearMonth(ora->server->hEnv, ora->server->hErr, &y, &mo, e.handle);
                    const int32_t months = y * 12 + mo;
                    RawAppendCell(row, &months, 4);
                } else if (c.rawStorage == rsINTERVALDS) {
                    int32_t dd = 0, hh = 0, mi = 0, ss = 0, fs = 0;
                    ora->client->oci.OCIIntervalGetDaySecond(ora->server->hEnv, ora->server->hErr, &dd, &hh, &mi, &ss,
                                                             &fs, e.handle);
                    uint8_t cell[23] = {};
                    cell[0] = 10; // day to second
                    const uint16_t sign = dd < 0 || hh < 0 || mi < 0 || ss < 0 || fs < 0;
                    std::memcpy(cell + 1, &sign, 2);
                    const uint32_t f[5] = {uint32_t(std::abs(dd)), uint32_t(std::abs(hh)), uint32_t(std::abs(mi)),
                                           uint32_t(std::abs(ss)), uint32_t(std::abs(fs))};
                    std::memcpy(cell + 3, f, 20);
                    RawAppendCell(row, cell, 23);
                } else {
                    TSQLDateTime v;
                    ora->OCIDateTimeToSQL(e.handle, c.rawTypeId, v);
                    v.dtDecimals = uint8_t(c.decimals);
                    std::vector<uint8_t> b(size_t(v.GetStoreSize()));
                    v.SaveToBuffer(b.data());
                    RawAppendCell(row, b.data(), int32_t(b.size()));
                }
            } else if (c.colKind == 1) {
                const TExtra& e = extras[size_t(extraOf[k])];
                RawAppendCell(row, e.bytes.data(), int32_t(e.bytes.size()));
            } else if (ind != 0) {
                // Oracle's indicator of a value cut to its buffer: never stored as if whole.
                throw ETableDataError("A value of column " + EncodeUtf8(c.colName) + " is longer than its buffer.");
            } else if (IsTimeKind(c.rawStorage)) {
                TSQLDateTime v;
                TOciDBM::RawTimeToWinTime(val, c.colSize, v);
                std::vector<uint8_t> b(size_t(v.GetStoreSize()));
                v.SaveToBuffer(b.data());
                RawAppendCell(row, b.data(), int32_t(b.size()));
            } else if (c.rawStorage == rsDECIMALSTR) {
                // The number's UTF-16 text as 8-bit text with "." for the decimal separator.
                std::string t;
                for (int32_t u = 0; u + 1 < std::min<int32_t>(rlen, c.rawSize); u += 2) {
                    const char ch = char(val[u]);
                    if (!ch && !val[u + 1]) break;
                    t += ch == ',' ? '.' : ch;
                }
                RawAppendCell(row, t.data(), int32_t(t.size()));
            } else {
                RawAppendCell(row, val, std::min<int32_t>(rlen, c.rawSize));
            }
            cur += c.rawSize + 4;
        }
    }
    return result;
}

} // namespace

bool TTableData::IsStmtSimple() {
    if (!tblName.empty()) return true;
    const std::wstring text = stmText + L'\0';
    TToken tok;
    tok.Init(text.c_str(), dbType);
    const wchar_t delim = GetDelimChar(dbType);
    const wchar_t* p = text.c_str();
    auto next = [&]() { return GetToken(p, tok, delim, true, false); };
    TTokenType t = next();
    if (t != ttIdent || !tok.IsEqv(L"SELECT")) return false;
    for (;;) {
        t = next();
        if (t == ttEof) return false;
        if (t == ttIdent) {
            if (tok.IsEqv(L"FROM")) break;
            if (tok.IsEqv(L"AS", L"INTO")) return false;
            continue;
        }
        if (t == ttDelimIdent || t == ttNumber) continue;
        if (t == ttSymbol && tok.len == 1 && (*tok.p == L'.' || *tok.p == L',' || *tok.p == L'*')) continue;
        return false;
    }
    std::vector<std::wstring> parts;
    for (;;) {
        t = next();
        if (t != ttIdent && t != ttDelimIdent) return false;
        if (t == ttIdent && tok.IsEqv(L"WHERE", L"ORDER", L"LIMIT")) return false;
        parts.push_back(tok.Text());
        t = next();
        if (t == ttSymbol && tok.len == 1 && *tok.p == L'.') continue;
        break;
    }
    auto ends = [&](TTokenType x) { return x == ttEof || (x == ttIdent && tok.IsEqv(L"WHERE", L"ORDER", L"LIMIT")); };
    // A closing ";" is the end of the statement too.
    auto isEnd = [&](TTokenType x) {
        if (x == ttSymbol && tok.len == 1 && *tok.p == L';') return next() == ttEof;
        return ends(x);
    };
    if (!isEnd(t)) {
        if (!(t == ttIdent && tok.IsEqv(L"AS"))) return false;
        if (next() != ttIdent) return false;
        if (!isEnd(next())) return false;
    }
    tblNameParts = parts;
    tblName.clear();
    for (size_t i = 0; i < parts.size(); ++i) tblName += (i ? L"." : L"") + parts[i];
    return true;
}

std::wstring TTableData::GetQueryText() {
    std::wstring s = L"select";
    for (size_t k = 0; k < cols.size(); ++k) {
        s += L"\n    " + cols[k].colName;
        if (k + 1 < cols.size()) s += L",";
    }
    return s;
}

std::wstring TTableData::GetAsString(bool splitRows) {
    // Every row, tab-separated, without header; rows end with CR LF (splitRows) or a blank.
    std::wstring s;
    for (int r = 0; r < RowsCnt(); ++r) {
        for (int c = 0; c < ColsCnt(); ++c) {
            if (c) s += L'\t';
            s += GetCell(c, r);
        }
        s += splitRows ? L"\r\n" : L" ";
    }
    // A lone line feed inside a cell becomes CR LF, so the text has one kind of line break.
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'\n' && i > 0 && s[i - 1] != L'\r') out += L'\r';
        out += s[i];
    }
    return out;
}

std::wstring TTableData::GetAsTable(bool addGrid, bool addHeader) {
    constexpr size_t kMaxCell = 200;
    if (ColsCnt() == 0 || RowsCnt() == 0) return {};
    std::vector<size_t> width(static_cast<size_t>(ColsCnt()), 0);
    for (int c = 0; c < ColsCnt(); ++c) {
        width[size_t(c)] = cols[size_t(c)].colName.size();
        for (int r = 0; r < RowsCnt(); ++r)
            width[size_t(c)] = std::max(width[size_t(c)], std::min(GetCell(c, r).size(), kMaxCell));
    }
    const std::wstring sep = addGrid ? L"|" : L" ";
    std::wstring border;
    if (addGrid) {
        for (size_t w : width) border += L"+" + std::wstring(w, L'-');
        border += L"+\r\n";
    }
    std::wstring s;
    if (addHeader) {
        s += border;
        if (addGrid) s += L"|";
        for (int c = 0; c < ColsCnt(); ++c) {
            const std::wstring& n = cols[size_t(c)].colName;
            const size_t w = width[size_t(c)], before = (w - std::min(w, n.size())) / 2;
            s += std::wstring(before, L' ') + n + std::wstring(w - std::min(w, n.size()) - before, L' ') + sep;
        }
        s += L"\r\n";
    }
    s += border;
    for (int r = 0; r < RowsCnt(); ++r) {
        if (addGrid) s += L"|";
        for (int c = 0; c < ColsCnt(); ++c) {
            std::wstring v = GetCell(c, r);
            if (v.size() > kMaxCell) v = v.substr(0, kMaxCell - 3) + L"...";
            s += v + std::wstring(width[size_t(c)] - v.size(), L' ') + sep;
        }
        s += L"\r\n";
    }
    s += border;
    return s;
}

namespace {
TDataTypeConverter& Converter() {
    static TDataTypeConverter c = nullptr;
    return c;
}
} // namespace

void SetDataTypeConverter(TDataTypeConverter convert) { Converter() = convert; }

std::wstring ColumnTypeText(const TDescRec& c) {
    if (c.typeName.empty() || c.typeName.find(L'(') != std::wstring::npos) return c.typeName;
    const int len = c.colLen > 0 ? c.colLen : c.colSize;
    if ((c.rawStorage == rsCHAR || c.rawStorage == rsWCHAR) && len > 0)
        return c.typeName + L"(" + std::to_wstring(len) + L")";
    if (c.rawStorage == rsDECIMALSTR && c.precision > 0)
        return c.typeName + L"(" + std::to_wstring(c.precision) + L"," + std::to_wstring(std::max(0, c.decimals)) +
               L")";
    return c.typeName;
}

std::wstring TTableData::MakeSQLCreate(TDbType dstDb) {
    std::wstring s = L"CREATE TABLE " + DelimQualName(tblName, dstDb, false) + L" (\r\n\t";
    for (size_t k = 0; k < cols.size(); ++k) {
        const TDescRec& c = cols[k];
        if (k) s += L",\r\n\t";
        std::wstring type;
        if (dstDb == dbType)
            type = c.typeName;
        else if (!Converter() || !Converter()(dbType, dstDb, ColumnTypeText(c), type) || type.empty())
            // Unknown to the map: the kind's own type for this storage, never a narrower text.
            type = StorageTypeName(c, dstDb);
        s += DelimName(c.colName, dstDb) + L" " + type;
        if (!c.isNull) s += L" NOT NULL";
    }
    return s + L"\r\n)";
}

} // namespace qv
