// The data file's row index: sizes in blocks, an offset per group, the moved rows apart.
#include "db/RowFileIndex.h"

#include <algorithm>

namespace qv {

// Stores row sizes as they arrive and finds a row by adding sizes to the nearest offset kept
// before it. Append alone extends the index and moves end_, the expected start of the next row.
// Offset then sums at most 15 sizes.
void TRowFileIndex::Append(int64_t offset, uint32_t bytes) {
    const size_t i = count_;
    if ((i & kBlockMask) == 0) blocks_.push_back(std::make_unique<uint32_t[]>(size_t(1) << kBlockBits));
    const bool ok = offset >= 0 && bytes > 0;
    // A failed row that opens a group still needs an entry, or later groups would shift; end_
    // serves as the base for its neighbours.
    if (i % kGroup == 0)
        groupStart_.push_back(ok ? offset : end_);
    else if (ok && offset != end_)
        moved_.emplace_back(i, offset);
    blocks_[i >> kBlockBits][i & kBlockMask] = ok ? bytes : 0;
    if (ok) end_ = offset + int64_t(bytes);
    ++count_;
}

int64_t TRowFileIndex::Offset(size_t row) const {
    if (Size(row) == 0) return -1;
    // Without moved rows, row 37 starts from groupStart_[2], the offset of row 32, and adds the
    // sizes of rows 32 to 36.
    size_t from = row - row % kGroup;
    int64_t off = groupStart_[row / kGroup];
    if (!moved_.empty()) {
        // The last moved row in (from, row] starts the sum instead.
        auto it = std::upper_bound(moved_.begin(), moved_.end(), row,
                                   [](size_t r, const std::pair<size_t, int64_t>& m) { return r < m.first; });
        if (it != moved_.begin() && std::prev(it)->first > from) {
            --it;
            from = it->first;
            off = it->second;
        }
    }
    for (size_t k = from; k < row; ++k) off += Size(k);
    return off;
}

void TRowFileIndex::Clear() {
    std::vector<std::unique_ptr<uint32_t[]>>().swap(blocks_);
    std::vector<int64_t>().swap(groupStart_);
    std::vector<std::pair<size_t, int64_t>>().swap(moved_);
    count_ = 0;
    end_ = 0;
}

size_t TRowFileIndex::Bytes() const {
    return blocks_.size() * (sizeof(uint32_t) << kBlockBits) + groupStart_.capacity() * sizeof(int64_t) +
           moved_.capacity() * sizeof(moved_[0]) + blocks_.capacity() * sizeof(blocks_[0]);
}

} // namespace qv
