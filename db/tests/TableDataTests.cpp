// The result-set store: raw ids and display rows, pending copies, the update bracket, and the
// data file with its mapping, its read fallback and its failures.
#include "db/TableData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TempDataFile.h"

namespace qv {

namespace {

using TCells = std::vector<std::optional<std::string>>;

int32_t Word(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A row buffer as the fetch builds it: header, then length and bytes per cell.
TRawData Row(int32_t header, const TCells& cells) {
    TRawData r(4);
    std::memcpy(r.data(), &header, 4);
    for (const auto& c : cells) RawAppendCell(r, c ? c->data() : nullptr, c ? int32_t(c->size()) : -1);
    return r;
}

// A store with `cols` rsCHAR columns and `n` fetched rows shown in fetch order; cell c of row i
// holds "r<i>c<c>".
void Fill(TBaseTableData& t, int cols, int n) {
    for (int c = 0; c < cols; ++c) {
        TDescRec d;
        d.colName = c == 0 ? L"NAME" : L"C" + std::to_wstring(c);
        d.rawStorage = rsCHAR;
        t.cols.push_back(d);
    }
    for (int i = 0; i < n; ++i) {
        TCells cells;
        for (int c = 0; c < cols; ++c) cells.push_back("r" + std::to_string(i) + "c" + std::to_string(c));
        t.NewRaw(0) = Row(i, cells);
        t.rows.push_back(i);
    }
}

std::string CellText(TBaseTableData& t, int nCol, int nRow) {
    const uint8_t* p = t.CellAt(nCol, nRow);
    const int32_t len = TBaseTableData::CellLen(p);
    return len < 0 ? "<null>" : std::string(reinterpret_cast<const char*>(TBaseTableData::CellData(p)), size_t(len));
}

// Puts text into cell nCol of a row buffer (a test's own edit of a copy).
void PutCell(TRawData& row, int nCol, const std::string& text) {
    const size_t at = size_t(TBaseTableData::FindCell(row.data(), nCol) - row.data());
    const size_t next = size_t(RawNextCell(row.data() + at) - row.data());
    TRawData out(row.begin(), row.begin() + std::ptrdiff_t(at));
    RawAppendCell(out, text.data(), int32_t(text.size()));
    out.insert(out.end(), row.begin() + std::ptrdiff_t(next), row.end());
    row.swap(out);
}

// A data file that can be told to refuse its mapping, or every write that would touch the
// bytes [badFrom, badTo) of the file (half of such a write lands, as on a failing disk).
struct TFaultyFile final : ITempDataFile {
    static inline bool failMap = false;
    static inline int64_t badFrom = -1, badTo = -1;
    static inline int maps = 0, releases = 0;
    std::unique_ptr<ITempDataFile> real;
    explicit TFaultyFile(std::unique_ptr<ITempDataFile> r) : real(std::move(r)) {}
    const std::wstring& Path() const override { return real->Path(); }
    bool Append(const void* data, size_t bytes) override {
        const int64_t at = real->Size();
        if (at < badTo && at + int64_t(bytes) > badFrom) {
            real->Append(data, bytes / 2);
            return false;
        }
        return real->Append(data, bytes);
    }
    int64_t Size() const override { return real->Size(); }
    bool ReadAt(int64_t offset, void* dest, size_t bytes) override { return real->ReadAt(offset, dest, bytes); }
    const uint8_t* Map() override {
        ++maps;
        return failMap ? nullptr : real->Map();
    }
    void Unmap() override { real->Unmap(); }
    void Release(int64_t offset, size_t bytes) override {
        ++releases;
        real->Release(offset, bytes);
    }
};

class TableDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = TempDataFileFactory();
        TFaultyFile::failMap = false;
        TFaultyFile::badFrom = TFaultyFile::badTo = -1;
        TFaultyFile::maps = TFaultyFile::releases = 0;
        TempDataFileFactory() = [](const std::wstring& prefix) -> std::unique_ptr<ITempDataFile> {
            auto f = NewTempDataFile(prefix);
            if (!f) return nullptr;
            return std::make_unique<TFaultyFile>(std::move(f));
        };
    }
    void TearDown() override { TempDataFileFactory() = saved_; }

    // Fetches `n` rows of about `bytes` bytes each in blocks of `block` rows, the way the fetch
    // does: in memory until the block that reaches the spill size, then straight to the file.
    static bool FetchRows(TBaseTableData& t, int n, size_t bytes, int block) {
        bool ok = true;
        for (int start = 0; start < n; start += block) {
            const int first = t.FetchedCnt();
            for (int i = start; i < std::min(n, start + block); ++i)
                t.NewRaw(0) = Row(0, {Payload(i, bytes), std::nullopt});
            if (t.HasDataFile()) {
                // As the fetch: the block's rows back to back in one buffer, then to the file.
                TRawData blockRows;
                std::vector<uint32_t> sizes;
                for (size_t k = 0; k < t.raw.size(); ++k) {
                    const int32_t id = int32_t(first + int(k));
                    std::memcpy(t.raw[k].data(), &id, 4);
                    blockRows.insert(blockRows.end(), t.raw[k].begin(), t.raw[k].end());
                    sizes.push_back(uint32_t(t.raw[k].size()));
                }
                t.raw.clear();
                ok = t.AppendRowsToFile(blockRows, sizes) && ok;
                continue;
            }
            size_t total = 0;
            for (size_t k = 0; k < t.raw.size(); ++k) {
                const int32_t id = int32_t(k);
                std::memcpy(t.raw[k].data(), &id, 4);
                total += t.raw[k].size();
            }
            if (total < TBaseTableData::kSpillBytes) {
                for (size_t k = size_t(first); k < t.raw.size(); ++k) t.rows.push_back(int32_t(k));
            } else {
                ok = t.SpillToFile() && ok;
            }
        }
        return ok;
    }
    static std::string Payload(int i, size_t bytes) {
        std::string s(bytes, '\0');
        for (size_t k = 0; k < bytes; ++k) s[k] = char((size_t(i) * 131 + k * 7) & 0xFF);
        return s;
    }
    static TRawData Expected(int id, size_t bytes) { return Row(id, {Payload(id, bytes), std::nullopt}); }

    TTempDataFileFactory saved_ = nullptr;
};

} // namespace

TEST(TableData, NewStoreIsEmpty) {
    TTableData t(nullptr);
    EXPECT_EQ(t.RowsCnt(), 0);
    EXPECT_EQ(t.RawsCnt(), 0);
    EXPECT_EQ(t.RowsAdded(), 0);
    EXPECT_EQ(t.ColsCnt(), 0);
    EXPECT_EQ(t.FindColumn(L"anything"), -1);
    EXPECT_TRUE(t.srvName.empty());
    EXPECT_EQ(t.dbm, nullptr);
}

TEST(TableData, FindColumnIgnoresCaseAndTakesTheFirst) {
    TTableData t(nullptr);
    Fill(t, 3, 0);
    t.cols[2].colName = L"name";
    EXPECT_EQ(t.FindColumn(L"name"), 0);
    EXPECT_EQ(t.FindColumn(L"c1"), 1);
    EXPECT_EQ(t.FindColumn(L"C"), -1);
}

TEST(TableData, IndexChecksNameTheIndex) {
    TTableData t(nullptr);
    Fill(t, 2, 3);
    struct Case {
        int col, row;
        const char* msg;
    };
    const Case cases[] = {
        {2, 0, "Column index 2 is out of bounds."},  {-1, 0, "Column index -1 is out of bounds."},
        {0, -1, "Row index -1 is out of bounds."},   {0, 3, "Row index 3 is out of bounds."},
        {5, -1, "Column index 5 is out of bounds."}, // the column first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        try {
            t.CellAt(c.col, c.row);
            ADD_FAILURE() << "no error";
        } catch (const ETableDataError& e) {
            EXPECT_STREQ(e.what(), c.msg);
        }
    }
    EXPECT_EQ(CellText(t, 1, 2), "r2c1");
}

TEST(TableData, FindCellWalksNullEmptyShortAndLongCells) {
    // 253 bytes is the longest cell of a one-byte prefix; 254 and a 70,000-byte cell take the
    // long prefix of five bytes.
    const std::string s253(253, 'a'), s254(254, 'b'), big(70000, 'c');
    const TRawData r = Row(7, {std::string("abc"), std::nullopt, std::string(), s253, s254, big, std::string("z")});
    const uint8_t* p = r.data();
    struct Case {
        int col;
        int32_t len;
        ptrdiff_t at;
    };
    const Case cases[] = {{0, 3, 4},
                          {1, -1, 4 + 4},
                          {2, 0, 4 + 4 + 1},
                          {3, 253, 4 + 4 + 1 + 1},
                          {4, 254, 4 + 4 + 1 + 1 + 254},
                          {5, 70000, 4 + 4 + 1 + 1 + 254 + 259},
                          {6, 1, 4 + 4 + 1 + 1 + 254 + 259 + 70005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        const uint8_t* cell = TBaseTableData::FindCell(p, c.col);
        EXPECT_EQ(cell - p, c.at);
        EXPECT_EQ(TBaseTableData::CellLen(cell), c.len);
    }
    EXPECT_EQ(*TBaseTableData::CellData(TBaseTableData::FindCell(p, 6)), 'z');
    EXPECT_EQ(*TBaseTableData::CellData(TBaseTableData::FindCell(p, 5)), 'c');
    EXPECT_EQ(TBaseTableData::FindCell(p, 7) - p, ptrdiff_t(r.size()));
}

TEST(TableData, AddRowAppendsAllNullRowWithNextRawId) {
    TTableData t(nullptr);
    Fill(t, 2, 3);
    EXPECT_EQ(t.AddRow(), 3);
    ASSERT_EQ(t.raw_new.size(), 1u);
    const TRawData& r = t.raw_new[0];
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(Word(r.data()), 3);
    EXPECT_EQ(TBaseTableData::CellLen(TBaseTableData::FindCell(r.data(), 0)), -1);
    EXPECT_EQ(TBaseTableData::CellLen(TBaseTableData::FindCell(r.data(), 1)), -1);
    EXPECT_EQ(t.rows.back(), 3);
    EXPECT_EQ(t.RowsCnt(), 4);
    EXPECT_EQ(t.RawsCnt(), 4);
    EXPECT_EQ(t.RowsAdded(), 1);
    EXPECT_EQ(CellText(t, 0, 3), "<null>");
    EXPECT_EQ(CellText(t, 1, 3), "<null>");
    EXPECT_TRUE(t.IsAddedRawId(3));
    EXPECT_FALSE(t.IsAddedRawId(2));
}

TEST(TableData, DeletingAFetchedRowKeepsTheFetchedBuffer) {
    TTableData t(nullptr);
    Fill(t, 2, 6);
    std::reverse(t.rows.begin(), t.rows.end()); // display row 0 shows raw id 5
    const TRawData before = t.raw[5];
    t.DeleteRow(0, false);
    ASSERT_EQ(t.raw_edit.size(), 1u);
    EXPECT_EQ(Word(t.raw_edit[0].data()), -6);
    EXPECT_EQ(t.RowForRawId(5), -1);
    EXPECT_EQ(t.raw[5], before);
    EXPECT_EQ(t.RowsCnt(), 5);
    EXPECT_EQ(t.RawsCnt(), 6);
    // The deleted copy stands for the raw id; a second delete of an edited row keeps one copy.
    EXPECT_EQ(t.PendingRaw(5), &t.raw_edit[0]);
    PutCell(t.EditRaw(0), 1, "edited"); // display row 0 now shows raw id 4
    t.DeleteRow(0, false);
    ASSERT_EQ(t.raw_edit.size(), 2u);
    EXPECT_EQ(Word(t.raw_edit[1].data()), -5);
    EXPECT_EQ(t.raw[4], Row(4, {std::string("r4c0"), std::string("r4c1")}));
}

TEST(TableData, DeletingAFetchedRowWithFreeMemFreesItAndItsCopy) {
    TTableData t(nullptr);
    Fill(t, 1, 3);
    PutCell(t.EditRaw(1), 0, "x");
    t.DeleteRow(1, true);
    EXPECT_TRUE(t.raw[1].empty());
    EXPECT_TRUE(t.raw_edit.empty());
    EXPECT_EQ(t.RawsCnt(), 3);
    EXPECT_EQ(t.RawData(1), nullptr);
    EXPECT_EQ(t.rows, (std::vector<int32_t>{0, 2}));
}

TEST(TableData, DeletingAnAddedRowRenumbersTheLaterOnes) {
    TTableData t(nullptr);
    Fill(t, 1, 10);
    for (int i = 0; i < 3; ++i) t.AddRow(); // raw ids 10, 11, 12
    t.SwapRows(0, 12);                      // raw id 12 shown first
    t.DeleteRow(t.RowForRawId(11), false);
    ASSERT_EQ(t.raw_new.size(), 2u);
    EXPECT_EQ(Word(t.raw_new[0].data()), 10);
    EXPECT_EQ(Word(t.raw_new[1].data()), 11);
    EXPECT_EQ(t.rows[0], 11);
    EXPECT_EQ(t.RowForRawId(12), -1);
    EXPECT_EQ(t.RawsCnt(), 12);
    // What keepers of raw ids map theirs with.
    EXPECT_EQ(TBaseTableData::RawIdAfterAddedDelete(11, 11), -1);
    EXPECT_EQ(TBaseTableData::RawIdAfterAddedDelete(12, 11), 11);
    EXPECT_EQ(TBaseTableData::RawIdAfterAddedDelete(10, 11), 10);
}

TEST(TableData, EditRawCopiesOnceAndNeverWritesTheFetchedRow) {
    TTableData t(nullptr);
    Fill(t, 2, 2);
    TRawData& copy = t.EditRaw(1);
    PutCell(copy, 0, "new");
    EXPECT_EQ(&t.EditRaw(1), &t.raw_edit[0]);
    EXPECT_EQ(t.raw_edit.size(), 1u);
    EXPECT_EQ(CellText(t, 0, 1), "new");
    EXPECT_EQ(CellText(t, 1, 1), "r1c1");
    EXPECT_EQ(t.raw[1], Row(1, {std::string("r1c0"), std::string("r1c1")}));
}

TEST(TableData, DroppingAWrittenBackCopyShowsTheFetchedRowAgain) {
    TTableData t(nullptr);
    Fill(t, 1, 3);
    PutCell(t.EditRaw(0), 0, "saved");
    t.DeleteRow(2, false);
    t.AddRow(); // raw id 3
    EXPECT_TRUE(t.DropPendingRaw(0));
    EXPECT_EQ(CellText(t, 0, 0), "r0c0");
    EXPECT_TRUE(t.DropPendingRaw(2)); // the deleted copy goes; the row stays off the display
    EXPECT_EQ(t.RowForRawId(2), -1);
    EXPECT_TRUE(t.raw_edit.empty());
    EXPECT_FALSE(t.DropPendingRaw(1)); // no copy
    EXPECT_FALSE(t.DropPendingRaw(3)); // an added row
    EXPECT_EQ(t.RowsAdded(), 1);
}

// Each raw id finds its own copy however raw_edit moved: copies dropped from the middle, freed
// with their rows, the bracket's saved list put back, the vector cleared from outside.
TEST(TableData, EveryRawIdFindsItsOwnCopyAfterTheCopiesMoved) {
    TTableData t(nullptr);
    Fill(t, 1, 8);
    auto mark = [&](int raw) { PutCell(t.EditRaw(t.RowForRawId(raw)), 0, "e" + std::to_string(raw)); };
    auto shows = [&](int raw) {
        const TRawData* p = t.PendingRaw(raw);
        if (!p) return std::string("none");
        std::ostringstream s;
        s << Word(p->data()) << ":" << CellText(t, 0, t.RowForRawId(raw) < 0 ? 0 : t.RowForRawId(raw));
        return s.str();
    };
    for (int raw : {6, 1, 4, 3}) mark(raw);
    EXPECT_EQ(shows(4), "4:e4");
    EXPECT_TRUE(t.DropPendingRaw(1)); // 4 and 3 move up a place
    EXPECT_EQ(shows(1), "none");
    EXPECT_EQ(shows(4), "4:e4");
    EXPECT_EQ(shows(3), "3:e3");
    t.DeleteRow(t.RowForRawId(6), true); // freed with its copy: 4 and 3 move again
    EXPECT_EQ(t.PendingRaw(6), nullptr);
    EXPECT_EQ(shows(3), "3:e3");
    t.BeginUpdate(); // copies of 4 and 3
    EXPECT_TRUE(t.DropPendingRaw(4));
    mark(2);
    t.DeleteRow(t.RowForRawId(3), false); // its copy becomes the deleted one, in place
    EXPECT_EQ(Word(t.PendingRaw(3)->data()), -4);
    t.EndUpdate(false); // as many copies as before, in other places
    EXPECT_EQ(shows(4), "4:e4");
    EXPECT_EQ(shows(3), "3:e3");
    EXPECT_EQ(shows(2), "none");
    t.raw_edit.clear();
    EXPECT_EQ(t.PendingRaw(3), nullptr);
    mark(5);
    EXPECT_EQ(shows(5), "5:e5");
    EXPECT_EQ(shows(4), "none");
}

TEST(TableData, UpdateBracketUndoesOrKeepsEverything) {
    TTableData t(nullptr);
    Fill(t, 1, 3);
    const auto edit = [&] {
        PutCell(t.EditRaw(0), 0, "one");
        PutCell(t.EditRaw(1), 0, "two");
        t.AddRow();
        t.DeleteRow(2, false);
    };
    t.BeginUpdate();
    edit();
    t.BeginUpdate(); // inside a bracket: nothing
    t.EndUpdate(false);
    EXPECT_FALSE(t.InUpdate());
    EXPECT_EQ(CellText(t, 0, 0), "r0c0");
    EXPECT_EQ(CellText(t, 0, 1), "r1c0");
    EXPECT_EQ(t.rows, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(t.raw_new.empty());
    EXPECT_TRUE(t.raw_edit.empty());

    t.BeginUpdate();
    edit();
    t.EndUpdate(true);
    EXPECT_EQ(CellText(t, 0, 0), "one");
    EXPECT_EQ(CellText(t, 0, 1), "two");
    EXPECT_EQ(t.rows, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_TRUE(t.upd_data.rows.empty());
}

TEST(TableData, UpdateBracketOverAnEmptyStoreStillUndoes) {
    TTableData t(nullptr);
    Fill(t, 1, 0);
    t.BeginUpdate();
    t.AddRow();
    t.BeginUpdate(); // must not take the one-row state as the saved one
    t.AddRow();
    t.EndUpdate(false);
    EXPECT_EQ(t.RowsCnt(), 0);
    EXPECT_EQ(t.RowsAdded(), 0);
}

TEST(TableData, ClearKeepsColumnsAndDropsRows) {
    TTableData t(nullptr);
    Fill(t, 2, 4);
    t.AddRow();
    PutCell(t.EditRaw(0), 0, "x");
    t.Clear();
    EXPECT_EQ(t.ColsCnt(), 2);
    EXPECT_EQ(t.RowsCnt(), 0);
    EXPECT_EQ(t.RawsCnt(), 0);
    EXPECT_TRUE(t.raw_edit.empty());
}

TEST_F(TableDataFile, LargeResultMovesToTheMappedFileAndReadsBackByteForByte) {
    TTableData t(nullptr);
    Fill(t, 2, 0);
    constexpr int kRows = 9000;
    constexpr size_t kBytes = 4000; // about 35 MiB in all
    ASSERT_TRUE(FetchRows(t, kRows, kBytes, 700));
    ASSERT_TRUE(t.HasDataFile());
    const std::filesystem::path file(t.dataFile);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(t.raw.empty());
    EXPECT_EQ(t.rawOffs.size(), size_t(kRows));
    EXPECT_EQ(t.FetchedCnt(), kRows);
    EXPECT_EQ(t.RowsCnt(), kRows);
    // Windows of 1 MiB: the walk releases the pages of all but the latest four as it goes,
    // and rows in released pages read the same when read again (row 0 at the end).
    t.viewWindowBits = 20;
    for (int k = 0; k <= kRows; ++k) {
        const int i = k % kRows;
        ASSERT_EQ(t.rows[size_t(i)], i);
        size_t size = 0;
        const uint8_t* p = t.RawData(i, &size);
        const TRawData want = Expected(i, kBytes);
        ASSERT_EQ(size, want.size()) << i;
        ASSERT_EQ(std::memcmp(p, want.data(), size), 0) << i;
        ASSERT_EQ(t.FileRawSize(i), int64_t(want.size()));
    }
    EXPECT_GE(TFaultyFile::releases, 30); // about 35 windows walked, four of them kept
    EXPECT_EQ(t.mapState, 1);
    // An edit copies out of the read-only view; the file keeps the fetched row.
    PutCell(t.EditRaw(7), 1, "edited");
    EXPECT_EQ(CellText(t, 1, 7), "edited");
    t.UnmapDataFile();
    std::string onDisk(t.FileRawSize(7), '\0');
    ASSERT_TRUE(t.dataFileObj->ReadAt(t.rawOffs[7], onDisk.data(), onDisk.size()));
    const TRawData want = Expected(7, kBytes);
    EXPECT_EQ(onDisk, std::string(want.begin(), want.end()));

    t.Clear();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(t.HasDataFile());
    EXPECT_TRUE(t.dataFile.empty());
    EXPECT_EQ(t.RawsCnt(), 0);
}

TEST_F(TableDataFile, FreeingTheStoreDeletesTheFile) {
    std::filesystem::path file;
    {
        TTableData t(nullptr);
        Fill(t, 2, 0);
        ASSERT_TRUE(FetchRows(t, 5000, 4000, 5000));
        file = t.dataFile;
        ASSERT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(TableDataFile, FailedMappingReadsEveryRowThroughTheFile) {
    TFaultyFile::failMap = true;
    TTableData t(nullptr);
    Fill(t, 2, 0);
    constexpr int kRows = 4400;
    ASSERT_TRUE(FetchRows(t, kRows, 4000, 4400));
    ASSERT_TRUE(t.HasDataFile());
    const auto check = [&](int id) {
        size_t size = 0;
        const uint8_t* p = t.RawData(id, &size);
        const TRawData want = Expected(id, 4000);
        return size == want.size() && std::memcmp(p, want.data(), size) == 0;
    };
    EXPECT_TRUE(check(3));
    EXPECT_EQ(t.mapState, 2);
    EXPECT_TRUE(check(3)); // the same row twice in a row
    EXPECT_TRUE(check(kRows - 1));
    EXPECT_TRUE(check(0));
    EXPECT_EQ(TFaultyFile::maps, 1); // not tried again for this store
    EXPECT_EQ(CellText(t, 0, 17), Payload(17, 4000));
    EXPECT_EQ(CellText(t, 1, 18), "<null>");
}

TEST_F(TableDataFile, FailedRowWritesAreReportedAndSizesStayTrue) {
    // A stretch of about three rows cannot be written: at 5 MB it falls in the first move of
    // the rows from memory, at 22 MB in a block that goes straight to the file.
    for (const int64_t from : {int64_t(5'000'000), int64_t(22'000'000)}) {
        SCOPED_TRACE(from);
        TearDown();
        SetUp();
        TTableData t(nullptr);
        Fill(t, 2, 0);
        TFaultyFile::badFrom = from;
        TFaultyFile::badTo = from + 12'000;
        constexpr int kRows = 6000;
        EXPECT_FALSE(FetchRows(t, kRows, 4000, 1000));
        int lost = 0, firstLost = -1;
        for (int id = 0; id < kRows; ++id) {
            size_t size = 0;
            const uint8_t* p = t.RawData(id, &size);
            ASSERT_GE(t.FileRawSize(id), 0) << id;
            if (t.rawOffs[size_t(id)] < 0) {
                EXPECT_EQ(p, nullptr) << id;
                EXPECT_EQ(t.FileRawSize(id), 0) << id;
                EXPECT_EQ(t.RowForRawId(id), -1) << id;
                if (firstLost < 0) firstLost = id;
                ++lost;
                continue;
            }
            // Every row that was written reads back whole, also those after the failure.
            const TRawData want = Expected(id, 4000);
            ASSERT_EQ(size, want.size()) << id;
            ASSERT_EQ(std::memcmp(p, want.data(), size), 0) << id;
        }
        ASSERT_GT(lost, 0);
        EXPECT_LT(lost, 10);
        EXPECT_EQ(t.RowsCnt(), kRows - lost);
        EXPECT_NE(
            t.spillError.find(std::to_wstring(lost) + L" result row(s) from row " + std::to_wstring(firstLost + 1)),
            std::wstring::npos)
            << std::string(t.spillError.begin(), t.spillError.end());
    }
}

TEST_F(TableDataFile, UncreatableFileKeepsTheRowsInMemory) {
    TempDataFileFactory() = [](const std::wstring&) -> std::unique_ptr<ITempDataFile> { return nullptr; };
    TTableData t(nullptr);
    Fill(t, 2, 0);
    for (int i = 0; i < 3; ++i) t.NewRaw(0) = Row(i, {Payload(i, 10), std::nullopt});
    EXPECT_FALSE(t.SpillToFile());
    EXPECT_FALSE(t.spillError.empty());
    EXPECT_FALSE(t.HasDataFile());
    EXPECT_EQ(t.FetchedCnt(), 3);
    size_t size = 0;
    const TRawData want = Row(2, {Payload(2, 10), std::nullopt});
    const uint8_t* p = t.RawData(2, &size);
    ASSERT_EQ(size, want.size());
    EXPECT_EQ(std::memcmp(p, want.data(), size), 0);
}

} // namespace qv

namespace qv {

TEST(RowFileIndex, OffsetsFollowSizesGroupsMovedAndFailedRows) {
    // 40 rows of 10 + i bytes back to back, except: row 5 failed, row 16 (a group's first)
    // failed, row 20 starts 7 bytes late (half of a failed write landed before it), row 70,000
    // lies in the second block of sizes.
    TRowFileIndex idx;
    std::vector<int64_t> want;
    int64_t pos = 0;
    for (size_t i = 0; i < 70001; ++i) {
        const uint32_t bytes = uint32_t(10 + i % 40);
        if (i == 5 || i == 16) {
            idx.Append(-1, 0);
            want.push_back(-1);
            continue;
        }
        if (i == 20) pos += 7;
        idx.Append(pos, bytes);
        want.push_back(pos);
        pos += bytes;
    }
    ASSERT_EQ(idx.size(), want.size());
    for (size_t i : {size_t(0), size_t(4), size_t(5), size_t(6), size_t(15), size_t(16), size_t(17), size_t(19),
                     size_t(20), size_t(21), size_t(31), size_t(32), size_t(65535), size_t(65536), size_t(70000)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(idx[i], want[i]);
        EXPECT_EQ(idx.Size(i), want[i] < 0 ? 0u : uint32_t(10 + i % 40));
    }
    idx.Clear();
    EXPECT_TRUE(idx.empty());
}

} // namespace qv
