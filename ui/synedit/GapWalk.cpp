/*
 * Decides when a walk starts and what follows each slice. Both functions work from their arguments
 * alone, so the caller keeps the last caret position.
 */
#include "ui/synedit/GapWalk.h"

namespace qv {

bool WantsGapWalk(std::ptrdiff_t caret, std::ptrdiff_t lastCaret, std::ptrdiff_t gap) noexcept {
    const std::ptrdiff_t away = caret > gap ? caret - gap : gap - caret;
    return caret != lastCaret && away > kGapNear;
}

TGapWalkNext NextGapWalk(bool reached, bool inputOrPaintWaits, bool messagesWait) noexcept {
    // The order is the priority: waiting input wins over waiting messages.
    if (reached) return TGapWalkNext::gwDone;
    if (inputOrPaintWaits) return TGapWalkNext::gwTimer;
    if (messagesWait) return TGapWalkNext::gwPost;
    return TGapWalkNext::gwSlice;
}

} // namespace qv
