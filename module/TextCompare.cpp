#include "module/TextCompare.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<ITextCompare*> gCompare{nullptr};
} // namespace

ITextCompare* TextCompare() { return gCompare.load(); }

void SetTextCompare(ITextCompare* compare) { gCompare.store(compare); }

} // namespace qv
