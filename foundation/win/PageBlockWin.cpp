#include "foundation/PageBlock.h"

#include <windows.h>

#include <new>

namespace qv {

// Committed pages come zeroed; large pages need a privilege an editor's process does not hold.
TPageBlock::TPageBlock(std::size_t bytes) {
    if (bytes == 0) return;
    void* p = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!p) throw std::bad_alloc();
    p_ = static_cast<std::uint8_t*>(p);
    size_ = bytes;
}

void TPageBlock::Release() {
    if (p_) ::VirtualFree(p_, 0, MEM_RELEASE);
    p_ = nullptr;
    size_ = 0;
}

} // namespace qv
