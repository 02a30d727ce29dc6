// Fetching a result set into the store: every cell is read as text from the client (UTF-16,
// 8-bit for none), text columns are stored as rsWCHAR, and after each block the new rows get
// their raw ids and are shown, or move to the data file once the rows in memory reach the
// spill size.
#include "db/TableData.h"

#include <algorithm>
#include <cstring>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/OraClient.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

constexpr int kCellChars = 4000; // UTF-16 units per text cell

void AppendText(TRawData& row, const char16_t* units, size_t n) {
    RawAppendCell(row, units, int32_t(n * 2));
}

// Headers and display rows of the rows that came since `first`, or the move to the data file.
void StoreBlock(TTableData& t, size_t first) {
    if (t.raw.size() <= first && !t.HasDataFile()) return;
    if (t.HasDataFile()) {
        const int base = int(t.rawOffs.size());
        for (size_t k = 0; k < t.raw.size(); ++k) {
            const int32_t id = int32_t(base + int(k));
            std::memcpy(t.raw[k].data(), &id, 4);
        }
    } else {
        size_t total = 0;
        for (size_t k = 0; k < t.raw.size(); ++k) {
            const int32_t id = int32_t(k);
            std::memcpy(t.raw[k].data(), &id, 4);
            total += t.raw[k].size();
        }
        if (total < TBaseTableData::kSpillBytes) {
            for (size_t k = first; k < t.raw.size(); ++k) t.rows.push_back(int32_t(k));
            return;
        }
    }
    if (!t.SpillToFile()) {
        t.fetchFailed = true;
        t.fetchError = t.spillError;
        if (!t.HasDataFile()) // nothing moved: the rows stay in memory and are shown
            for (size_t k = first; k < t.raw.size(); ++k) t.rows.push_back(int32_t(k));
    }
}

} // namespace

bool TTableData::InitTypes() {
    rowSize = 0;
    // The text fetch stores every text column as UTF-16.
    for (TDescRec& d : cols)
        if (d.rawStorage == rsCHAR) d.rawStorage = rsWCHAR;
    return !cols.empty();
}

bool TTableData::PrepareFetch() {
    if (!dbm || !dbm->DescribeCols(cols, 1, 0, nullptr)) return false;
    return InitTypes();
}

int TTableData::Fetch() {
    const size_t nc = cols.size();
    if (nc == 0 || !dbm || fetchCnt <= 0) return 0;
    TDBManager& m = *dbm;
    const size_t first = raw.size();
    int got = 0;
    if (m.dcType == dcOci) {
        // The Oracle client defines with its own records (16-bit indicators and lengths): one
        // row at a time into a buffer of its own.
        std::vector<char16_t> buf(nc * kCellChars, u'\0');
        std::vector<int16_t> ind(nc, 0);
        std::vector<uint16_t> len(nc, 0);
        std::vector<TOciDefRec> defs(nc);
        for (size_t c = 0; c < nc; ++c) {
            TOciDefRec& d = defs[c];
            d.pos = uint32_t(c + 1);
            d.valuep = buf.data() + c * kCellChars;
            d.value_sz = kCellChars * 2;
            d.dty = 1;
            d.indp = &ind[c];
            d.rlenp = &len[c];
            if (!m.Define(&d)) {
                fetchFailed = true;
                return 0;
            }
        }
        uint32_t cnt = 1;
        if (!m.Fetch(cnt) || cnt == 0) return 0;
        TRawData& row = NewRaw(4);
        for (size_t c = 0; c < nc; ++c) {
            if (ind[c] == -1)
                RawAppendCell(row, nullptr, -1);
            else
                AppendText(row, buf.data() + c * kCellChars, std::min<size_t>(len[c] / 2, kCellChars));
        }
        got = 1;
    } else {
        const uint32_t rowBytes = uint32_t(nc * (sizeof(intptr_t) + kCellChars * 2));
        // The block grows from 100 rows to fetchCnt, so a small result does not zero a buffer
        // of the full round (8 KB a text cell); a client that holds the whole result tells what
        // is left. (Rounds of up to 1,000 rows stay whole: callers count on their block size.)
        const int64_t ahead = m.RowsAhead();
        int rounds = fetchCnt > 1000 ? std::min(fetchCnt, fetchRound) : fetchCnt;
        if (ahead >= 0) rounds = int(std::clamp<int64_t>(ahead, 1, rounds));
        fetchRound = int(std::min<int64_t>(fetchCnt, int64_t(fetchRound) * 8));
        std::vector<char> buf(size_t(rowBytes) * size_t(rounds));
        for (size_t c = 0; c < nc; ++c) {
            TOdbcDefRec d;
            d.ColNumber = uint16_t(c + 1);
            d.TargetType = SQL_C_WCHAR_;
            d.StrInd = reinterpret_cast<intptr_t*>(buf.data() + c * sizeof(intptr_t));
            d.TargetValue = buf.data() + nc * sizeof(intptr_t) + c * kCellChars * 2;
            d.BufLen = kCellChars * 2;
            d.RowSize = rowBytes;
            d.RowCnt = uint32_t(rounds);
            if (!m.Define(&d)) {
                fetchFailed = true;
                return 0;
            }
        }
        uint32_t cnt = uint32_t(rounds);
        // Clients differ on a short last block: some return false with the rows they fetched.
        m.Fetch(cnt);
        // A short block is the end of what the client has: the next (growing) round only asks
        // whether more came, instead of zeroing a block eight times larger for nothing.
        if (cnt < uint32_t(rounds)) fetchRound = 1;
        for (uint32_t r = 0; r < cnt; ++r) {
            char* src = buf.data() + size_t(r) * rowBytes;
            TRawData& row = NewRaw(4);
            for (size_t c = 0; c < nc; ++c) {
                intptr_t ind;
                std::memcpy(&ind, src + c * sizeof(intptr_t), sizeof ind);
                const auto* t = reinterpret_cast<const char16_t*>(src + nc * sizeof(intptr_t) + c * kCellChars * 2);
                size_t n = 0;
                while (n < kCellChars && t[n]) ++n;
                if (ind == -1)
                    RawAppendCell(row, nullptr, -1);
                else
                    AppendText(row, t, n);
            }
        }
        got = int(cnt);
    }
    StoreBlock(*this, first);
    return got;
}

bool TTableData::FetchAll(int maxCnt) {
    if (!PrepareFetch()) return false;
    if (maxCnt <= 0) {
        fetchCnt = 200;
        while (Fetch() > 0) {
        }
        return true;
    }
    // Client blocks are smaller than a large maxCnt: ask until it is reached or the rows end.
    for (int left = maxCnt; left > 0;) {
        fetchCnt = left;
        const int n = Fetch();
        if (n <= 0) break;
        left -= n;
    }
    return true;
}

std::wstring TTableData::GetQueryText() {
    std::wstring s = L"select";
    for (size_t c = 0; c < cols.size(); ++c) s += L"\n    " + cols[c].colName + (c + 1 < cols.size() ? L"," : L"");
    return s;
}

std::wstring TTableData::GetAsString(bool splitRows) {
    std::wstring s;
    for (int r = 0; r < RowsCnt(); ++r) {
        for (int c = 0; c < ColsCnt(); ++c) {
            if (c) s += L'\t';
            s += GetCell(c, r);
        }
        s += splitRows ? L"\r\n" : L" ";
    }
    return s;
}

namespace {
[[noreturn]] void NotYet(const char* what) { throw ETableDataError(std::string(what) + " is not available."); }
} // namespace

bool TTableData::IsStmtSimple() { NotYet("IsStmtSimple"); }
std::wstring TTableData::GetAsTable(bool, bool) { NotYet("GetAsTable"); }
std::wstring TTableData::MakeSQLCreate(TDbType) { NotYet("MakeSQLCreate"); }

} // namespace qv
