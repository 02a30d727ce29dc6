#ifndef _WIN32
#include "foundation/PageBlock.h"

#include <new>

#include <sys/mman.h>

namespace qv {

TPageBlock::TPageBlock(std::size_t bytes) {
    if (bytes == 0) return;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block works the same, page by page.
    if (bytes >= (std::size_t(2) << 20)) (void)::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    p_ = static_cast<std::uint8_t*>(p);
    size_ = bytes;
}

void TPageBlock::Release() {
    if (p_) ::munmap(p_, size_);
    p_ = nullptr;
    size_ = 0;
}

} // namespace qv
#endif
