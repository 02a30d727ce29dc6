// A block of zeroed memory taken straight from the system, for large buffers that are filled
// once and kept (a bird's view picture of a long script holds some 20 MB). Memory touched for
// the first time is paid for page by page; where the system offers large pages on request (Linux
// transparent huge pages), a block of 2 MB or more asks for them, so its first use takes a fault
// per 2 MB instead of one per 4 KB. Moving hands the block over; the memory goes back to the
// system when the block ends.
#pragma once
#include <cstddef>
#include <cstdint>

namespace qv {

class TPageBlock {
public:
    TPageBlock() = default;
    // bytes zeroed bytes; throws std::bad_alloc when the system refuses.
    explicit TPageBlock(std::size_t bytes);
    ~TPageBlock() { Release(); }
    TPageBlock(TPageBlock&& o) noexcept : p_(o.p_), size_(o.size_) { o.p_ = nullptr, o.size_ = 0; }
    TPageBlock& operator=(TPageBlock&& o) noexcept {
        if (this != &o) {
            Release();
            p_ = o.p_, size_ = o.size_;
            o.p_ = nullptr, o.size_ = 0;
        }
        return *this;
    }
    TPageBlock(const TPageBlock&) = delete;
    TPageBlock& operator=(const TPageBlock&) = delete;

    std::uint8_t* data() const { return p_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    void Release();
    std::uint8_t* p_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace qv
