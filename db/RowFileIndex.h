// Where each fetched row of a result set lies in its data file, in about four bytes a row:
// ten million rows must not cost the 120 MB that an offset and a size per row would. Rows
// are appended in raw-id order as they are written, back to back; each keeps its size, a
// group of kGroup rows keeps the offset of its first row, and the rare row that does not start
// where the one before it ended (after a write that failed half-way) keeps its own offset.
// The sizes live in fixed blocks, so growing never copies what is there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class TRowFileIndex {
public:
    static constexpr size_t kGroup = 16;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int64_t operator[](size_t row) const { return Offset(row); }
    // The next row: written at offset with bytes (> 0), or offset -1 when its write failed.
    void Append(int64_t offset, uint32_t bytes);
    // The row's offset; -1 for a row whose write failed. No bounds check.
    int64_t Offset(size_t row) const;
    // The row's bytes; 0 for a row whose write failed. No bounds check.
    uint32_t Size(size_t row) const { return blocks_[row >> kBlockBits][row & kBlockMask]; }
    void Clear();
    // Bytes the index itself holds (for the store's accounting).
    size_t Bytes() const;

private:
    static constexpr size_t kBlockBits = 16, kBlockMask = (size_t(1) << kBlockBits) - 1;
    std::vector<std::unique_ptr<uint32_t[]>> blocks_; // sizes, 65,536 rows a block
    std::vector<int64_t> groupStart_;                 // offset of rows 0, kGroup, 2 kGroup ...
    std::vector<std::pair<size_t, int64_t>> moved_;   // rows (not a group's first) with own offsets
    size_t count_ = 0;
    int64_t end_ = 0; // where the next row starts when it follows the last one written
};

} // namespace qv
