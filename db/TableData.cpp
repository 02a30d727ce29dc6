// The result-set store: rows, raw ids, pending copies, the update bracket and the data file.
#include "db/TableData.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <new>
#include <string>

#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TempDataFile.h"

namespace qv {

namespace {

// Display rows are a list of raw ids, and an id leads to a byte buffer that starts with a
// four-byte header. A read goes from display row to raw id, then to a pending copy if one exists,
// otherwise to the buffer in memory or the row in the data file. Edits go to copies in raw_edit,
// while added rows sit in raw_new with ids that follow the fetched ones. BeginUpdate snapshots the
// display list and both pending stores so that EndUpdate can put them back. Spilling moves fetched
// rows to a temporary file, read through a mapped view or a one-row buffer.
int32_t Header(const uint8_t* row) {
    int32_t h;
    std::memcpy(&h, row, 4);
    return h;
}

void SetHeader(TRawData& row, int32_t h) { std::memcpy(row.data(), &h, 4); }

[[noreturn]] void AllocError(size_t size) {
    throw ETableDataError("Memory allocation error. Allocated 0, but required " + std::to_string(size));
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

} // namespace

TBaseTableData::TBaseTableData() = default;

TBaseTableData::~TBaseTableData() { Clear(); }

// Searches the display list from the front, so the cost grows with the row count; -1 means the raw
// id is not on display.
int TBaseTableData::RowForRawId(int rawId) const {
    const auto it = std::find(rows.begin(), rows.end(), rawId);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

int TBaseTableData::FindColumn(const std::wstring& colName) const {
    for (size_t i = 0; i < cols.size(); ++i)
        if (EqualText(cols[i].colName, colName)) return int(i);
    return -1;
}

void TBaseTableData::CheckIndex(int nCol, int nRow) const {
    if (nCol < 0 || nCol >= ColsCnt())
        throw ETableDataError("Column index " + std::to_string(nCol) + " is out of bounds.");
    if (nRow < 0 || nRow >= RowsCnt())
        throw ETableDataError("Row index " + std::to_string(nRow) + " is out of bounds.");
}

TRawData& TBaseTableData::NewRaw(size_t size) { return AppendRaw(raw, size); }

// The returned reference lasts only until arr grows again, since growth may move its elements.
// Both ways the allocation can fail surface as ETableDataError.
TRawData& TBaseTableData::AppendRaw(std::vector<TRawData>& arr, size_t size) {
    try {
        arr.emplace_back(size, uint8_t(0));
    } catch (const std::bad_alloc&) {
        AllocError(size);
    } catch (const std::length_error&) {
        AllocError(size);
    }
    return arr.back();
}

void TBaseTableData::CopyRaws(const std::vector<TRawData>& source, std::vector<TRawData>& dest) {
    dest = source; // a vector of byte vectors copies every buffer
}

namespace {
// A copy marked as deleted carries -1 - rawId in its header, so it still matches its row: raw id 5
// matches 5 and -6. The offset by one lets raw id 0 be marked too, as -1.
bool CopyOf(const TRawData& r, int rawId) {
    const int32_t h = Header(r.data());
    return h == rawId || (h < 0 && h == -1 - rawId);
}
} // namespace

// Added rows are found by position, because their ids start at FetchedCnt(): with 10 fetched rows,
// id 12 is raw_new[2]. Edited copies go through editAt_, a lazily built index from raw id to
// position in raw_edit. The pointer is good only until the store it points into changes.
TRawData* TBaseTableData::PendingRaw(int rawId) {
    const int k = rawId - FetchedCnt();
    if (k >= 0 && k < RowsAdded()) return &raw_new[size_t(k)];
    if (raw_edit.empty()) return nullptr;
    // The first pass uses the index as it stands if its size matches, and a hit is checked against
    // the copy's header. A stale hit leads to a second pass that rebuilds the index. A miss
    // returns at once, which is why code that removes or replaces copies must call EditsMoved.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 || editIndexed_ != raw_edit.size()) {
            editAt_.clear();
            for (size_t i = 0; i < raw_edit.size(); ++i) {
                const int32_t h = Header(raw_edit[i].data());
                // Undoes the deletion mark, so -6 is filed under raw id 5.
                editAt_[h < 0 ? -1 - h : h] = uint32_t(i);
            }
            editIndexed_ = raw_edit.size();
        }
        const auto it = editAt_.find(rawId);
        if (it == editAt_.end()) return nullptr;
        if (it->second < raw_edit.size() && CopyOf(raw_edit[it->second], rawId)) return &raw_edit[it->second];
    }
    return nullptr;
}

// Discards the edited copy of a fetched row, so later reads see the stored row again. Added rows
// are refused, as they have no stored row to fall back on.
bool TBaseTableData::DropPendingRaw(int rawId) {
    if (rawId < 0 || rawId >= FetchedCnt()) return false;
    TRawData* p = PendingRaw(rawId);
    if (!p) return false;
    raw_edit.erase(raw_edit.begin() + (p - raw_edit.data()));
    EditsMoved();
    return true;
}

// Pending copies win over stored data, so callers see edits before they are written anywhere. Null
// with size 0 means the row has no bytes: it was freed, or it could not be written to the data
// file. A pointer into rawBuf is overwritten when another row is read that way.
const uint8_t* TBaseTableData::RawData(int rawId, size_t* size) {
    if (rawId < 0 || rawId >= RawsCnt())
        throw ETableDataError("Raw id " + std::to_string(rawId) + " is out of bounds.");
    if (TRawData* p = PendingRaw(rawId)) {
        if (size) *size = p->size();
        return p->data();
    }
    if (!dataFileObj) {
        const TRawData& r = raw[size_t(rawId)];
        if (size) *size = r.size();
        return r.empty() ? nullptr : r.data(); // empty: freed by DeleteRow
    }
    const int64_t off = rawOffs.Offset(size_t(rawId));
    const size_t bytes = rawOffs.Size(size_t(rawId));
    if (size) *size = off < 0 ? 0 : bytes;
    if (off < 0) return nullptr;
    // State 0 means mapping has not been tried, 1 that the view is in use and 2 that mapping
    // failed, in which case the row is read into rawBuf below.
    if (mapState == 0) MapDataFile();
    if (mapState == 1) {
        NoteViewRead(off);
        return pFileData + off;
    }
    if (rawBufId != rawId || rawBuf.size() < 4) {
        // The id is cleared before the buffer is refilled, so a read that throws cannot leave a
        // half-filled buffer that passes for a cached row.
        rawBufId = -1;
        try {
            rawBuf.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            AllocError(bytes);
        }
        if (!dataFileObj->ReadAt(off, rawBuf.data(), bytes))
            throw ETableDataError("Row " + std::to_string(rawId) + " cannot be read from the data file " +
                                  Narrow(dataFile) + ".");
        rawBufId = rawId;
    }
    return rawBuf.data();
}

const uint8_t* TBaseTableData::RowData(int nRow, size_t* size) {
    if (nRow < 0 || nRow >= RowsCnt())
        throw ETableDataError("Row index " + std::to_string(nRow) + " is out of bounds.");
    return RawData(rows[size_t(nRow)], size);
}

// Gives a writable copy of the row, made on the first edit and reused after that. The copy keeps
// the header of its source, and PendingRaw relies on that header to recognise it. Another call may
// grow raw_edit and invalidate the reference.
TRawData& TBaseTableData::EditRaw(int nRow) {
    if (nRow < 0 || nRow >= RowsCnt())
        throw ETableDataError("Row index " + std::to_string(nRow) + " is out of bounds.");
    const int rawId = rows[size_t(nRow)];
    if (TRawData* p = PendingRaw(rawId)) return *p;
    size_t bytes = 0;
    const uint8_t* src = RawData(rawId, &bytes);
    // Tested before the append, which changes raw_edit.size(). If the index was current, the one
    // new entry is added below, which spares a full rebuild for each edited row.
    if (!src) throw ETableDataError("Row " + std::to_string(rawId) + " holds no data.");
    // src may point into rawBuf or the mapped view: both stay put while raw_edit grows.
    const bool indexed = editIndexed_ == raw_edit.size();
    TRawData& copy = AppendRaw(raw_edit, bytes);
    std::memcpy(copy.data(), src, bytes);
    if (indexed) {
        editAt_[rawId] = uint32_t(raw_edit.size() - 1);
        editIndexed_ = raw_edit.size();
    }
    return copy;
}

// Cells vary in length, so reaching cell k means stepping over the k cells before it. Nothing here
// checks k; CellAt does so through CheckIndex.
const uint8_t* TBaseTableData::FindCell(const uint8_t* row, int k) {
    const uint8_t* p = row + 4;
    for (int i = 0; i < k; ++i) p = RawNextCell(p);
    return p;
}

const uint8_t* TBaseTableData::CellAt(int nCol, int nRow) {
    CheckIndex(nCol, nRow);
    const uint8_t* row = RowData(nRow);
    if (!row) throw ETableDataError("Row " + std::to_string(rows[size_t(nRow)]) + " holds no data.");
    return FindCell(row, nCol);
}

// The new row is the header plus one null marker byte per column: 7 bytes for 3 columns. Its raw
// id is the count before the append, which keeps ids dense, and the result is the display index.
int TBaseTableData::AddRow() {
    const int rawId = RawsCnt();
    TRawData& r = AppendRaw(raw_new, 4 + size_t(ColsCnt()));
    SetHeader(r, rawId);
    std::memset(r.data() + 4, kRawCellNull, size_t(ColsCnt()));
    rows.push_back(rawId);
    return RowsCnt() - 1;
}

// A fetched row is either freed or marked as deleted in its pending copy; an added row is removed
// outright. With a data file the row is marked even if freeMem is set, as there is no buffer in
// memory to free.
void TBaseTableData::DeleteRow(int nRow, bool freeMem) {
    if (nRow < 0 || nRow >= RowsCnt())
        throw ETableDataError("Row index " + std::to_string(nRow) + " is out of bounds.");
    const int rawId = rows[size_t(nRow)];
    const int fetched = FetchedCnt();
    if (rawId < fetched) {
        if (!dataFileObj && freeMem) {
            // The buffer goes, and with it any edited copy: a freed row is never written back.
            TRawData().swap(raw[size_t(rawId)]);
            raw_edit.erase(
                std::remove_if(raw_edit.begin(), raw_edit.end(), [&](const TRawData& r) { return CopyOf(r, rawId); }),
                raw_edit.end());
            EditsMoved();
        } else {
            TRawData& copy = EditRaw(nRow);
            // A header that is already negative is left alone, since marking it again would not
            // change anything that PendingRaw reads.
            if (Header(copy.data()) >= 0) SetHeader(copy, -1 - rawId);
        }
    } else {
        const size_t k = size_t(rawId - fetched);
        raw_new.erase(raw_new.begin() + std::ptrdiff_t(k));
        // Closes the gap in the ids of added rows. With 10 fetched rows and added ids 10, 11 and
        // 12, deleting 11 turns 12 into 11, both in its header and in the display list.
        for (size_t j = k; j < raw_new.size(); ++j) SetHeader(raw_new[j], int32_t(fetched + int(j)));
        for (int32_t& r : rows)
            if (r > rawId) --r;
    }
    // Comes last because EditRaw above still looks the row up by its display index.
    rows.erase(rows.begin() + nRow);
}

// Only the display order changes; raw ids and row data stay where they are.
void TBaseTableData::SwapRows(int vr1, int vr2) {
    if (vr1 < 0 || vr1 >= RowsCnt()) throw ETableDataError("Row index " + std::to_string(vr1) + " is out of bounds.");
    if (vr2 < 0 || vr2 >= RowsCnt()) throw ETableDataError("Row index " + std::to_string(vr2) + " is out of bounds.");
    std::swap(rows[size_t(vr1)], rows[size_t(vr2)]);
}

// A second call while the bracket is open is ignored, so the first snapshot stands and the first
// EndUpdate closes the bracket.
void TBaseTableData::BeginUpdate() {
    if (upd_data.open) return;
    upd_data.rows = rows;
    CopyRaws(raw_new, upd_data.raw_new);
    CopyRaws(raw_edit, upd_data.raw_edit);
    upd_data.open = true;
}

void TBaseTableData::EndUpdate(bool save) {
    if (!upd_data.open) return;
    if (!save) {
        rows = upd_data.rows;
        CopyRaws(upd_data.raw_new, raw_new);
        CopyRaws(upd_data.raw_edit, raw_edit);
        // The restored copies may sit at other positions than the index recorded, even when their
        // count is the same.
        EditsMoved();
    }
    upd_data.rows.clear();
    upd_data.raw_new.clear();
    upd_data.raw_edit.clear();
    upd_data.open = false;
}

void TBaseTableData::Clear() {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<TRawData>().swap(raw);
    std::vector<int32_t>().swap(rows);
    raw_new.clear();
    raw_edit.clear();
    EditsMoved();
    if (dataFileObj) {
        // Has to run before the file object is reset, since unmapping goes through that object.
        UnmapDataFile();
        rawOffs.Clear();
        dataFileObj.reset(); // closes and deletes the file
        dataFile.clear();
    }
    TRawData().swap(rawBuf);
    rawBufId = -1;
    mapState = 0;
    spillError.clear();
}

bool TBaseTableData::SpillToFile() {
    if (raw.empty()) return true;
    if (!dataFileObj) {
        dataFileObj = TempDataFileFactory()(L"td");
        if (!dataFileObj) {
            // Nothing moved: the rows stay in memory and the caller decides.
            spillError = L"The temporary data file for the result rows cannot be created.";
            return false;
        }
        dataFile = dataFileObj->Path();
        mapState = 0;
    }
    // The file is about to grow, so the view is dropped; the next read maps it again at its new
    // length.
    UnmapDataFile();
    const bool ok = WriteFileRows(raw.size(), [&](size_t i) { return std::make_pair(raw[i].data(), raw[i].size()); });
    // The buffers are released even when some rows failed to write; until this point the callback
    // hands out pointers into them.
    std::vector<TRawData>().swap(raw);
    return ok;
}

bool TBaseTableData::AppendRowsToFile(const TRawData& block, const std::vector<uint32_t>& sizes) {
    if (sizes.empty()) return true;
    if (!dataFileObj) {
        spillError = L"The result rows have no data file to go to.";
        return false;
    }
    UnmapDataFile();
    std::vector<size_t> starts(sizes.size());
    // Running start of each row in the block: sizes 10, 20 and 5 give starts 0, 10 and 30. The
    // sizes must not add up to more than the block holds.
    for (size_t i = 1; i < sizes.size(); ++i) starts[i] = starts[i - 1] + sizes[i - 1];
    return WriteFileRows(
        sizes.size(), [&](size_t i) { return std::make_pair(block.data() + starts[i], size_t(sizes[i])); },
        block.data());
}

// Appends n rows and records an offset for each, so a row's place in rawOffs is its raw id. A
// contiguous source lets a batch be written straight from the caller's block without being copied
// together first.
bool TBaseTableData::WriteFileRows(size_t n, const std::function<std::pair<const uint8_t*, size_t>(size_t)>& rowAt,
                                   const uint8_t* contiguous) {
    const int first = int(rawOffs.size());
    bool ok = true;
    int failedCnt = 0, firstFailed = -1;
    // Rows go out in batches of about 1 MiB, one write each; a batch whose write fails is
    // written again row by row after what of it landed, so only the rows that cannot be
    // written are lost, and each of them is counted.
    constexpr size_t kBatchBytes = 1u << 20;
    std::vector<uint8_t> batch;
    const auto writeRow = [&](size_t i) {
        const auto r = rowAt(i);
        // The position is asked for anew for each row, because a failed write may have left some
        // bytes behind.
        const int64_t pos = dataFileObj->Size();
        if (dataFileObj->Append(r.first, r.second)) {
            rawOffs.Append(pos, uint32_t(r.second));
        } else {
            // A lost row still takes an entry, otherwise every later row would get the wrong raw
            // id.
            rawOffs.Append(-1, 0);
            ok = false;
            if (firstFailed < 0) firstFailed = first + int(i);
            ++failedCnt;
        }
    };
    for (size_t i = 0; i < n;) {
        // The first row is always taken, so one larger than the limit goes out alone. With rows of
        // 400,000 bytes a batch holds two, as a third would pass 1,048,576.
        size_t j = i, bytes = 0;
        while (j < n && (j == i || bytes + rowAt(j).second <= kBatchBytes)) bytes += rowAt(j++).second;
        if (j == i + 1) {
            writeRow(i);
        } else {
            const uint8_t* from = contiguous ? rowAt(i).first : nullptr;
            if (!from) {
                batch.resize(bytes);
                size_t at = 0;
                for (size_t k = i; k < j; ++k) {
                    const auto r = rowAt(k);
                    std::memcpy(batch.data() + at, r.first, r.second);
                    at += r.second;
                }
                from = batch.data();
            }
            int64_t pos = dataFileObj->Size();
            if (dataFileObj->Append(from, bytes)) {
                for (size_t k = i; k < j; ++k) {
                    const size_t size = rowAt(k).second;
                    rawOffs.Append(pos, uint32_t(size));
                    pos += int64_t(size);
                }
            } else {
                for (size_t k = i; k < j; ++k) writeRow(k);
            }
        }
        i = j;
    }
    // The first spill lists every stored row in raw-id order; a later one keeps the display
    // rows as they are and appends the new rows, so a block costs what it adds.
    if (first == 0) {
        rows.clear();
    } else if (!raw_new.empty()) {
        // Added rows took the raw ids the new rows now have: they are not kept on display.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int32_t r) { return r >= first; }), rows.end());
    }
    for (int id = first; id < int(rawOffs.size()); ++id)
        if (rawOffs.Size(size_t(id)) > 0) rows.push_back(id);
    if (!ok) {
        spillError = std::to_wstring(failedCnt) + L" result row(s) from row " + std::to_wstring(firstFailed + 1) +
                     L" could not be written to the data file " + dataFile + L".";
    }
    return ok;
}

// Keeps the windows of the view in order of last use, newest first, so that only a bounded number
// stay resident. A repeat read in the newest window returns at once.
void TBaseTableData::NoteViewRead(int64_t offset) {
    const int64_t w = offset >> viewWindowBits;
    if (w == viewWindows[0]) return;
    size_t at = 0;
    while (at < kViewWindows && viewWindows[at] != w) ++at;
    if (at == kViewWindows) {
        // A window not among the latest: the oldest leaves the resident set.
        at = kViewWindows - 1;
        if (viewWindows[at] >= 0) dataFileObj->Release(viewWindows[at] << viewWindowBits, size_t(1) << viewWindowBits);
    }
    // Moves the window to the front: if the list starts 7, 3, 5, a read in window 5 makes it 5, 7,
    // 3.
    for (; at > 0; --at) viewWindows[at] = viewWindows[at - 1];
    viewWindows[0] = w;
}

void TBaseTableData::MapDataFile() {
    if (!dataFileObj || mapState == 2 || (mapState == 1 && pFileData)) return;
    pFileData = dataFileObj->Map();
    mapState = pFileData ? 1 : 2;
}

// A failed mapping, state 2, is left as it is, so appending rows does not cause another attempt.
void TBaseTableData::UnmapDataFile() {
    if (mapState != 1) return;
    if (dataFileObj) dataFileObj->Unmap();
    for (int64_t& w : viewWindows) w = -1;
    pFileData = nullptr;
    mapState = 0;
}

// Without a manager the fields keep their defaults. The server name is taken only when the manager
// has a connection or is connected.
TTableData::TTableData(TDBManager* _dbm) : dbm(_dbm) {
    if (dbm) {
        dcType = dbm->dcType;
        dbType = dbm->dbType;
        if (dbm->hasConn || dbm->connected) srvName = dbm->dbConn.srvName;
    }
}

TTableData::~TTableData() = default;

} // namespace qv
